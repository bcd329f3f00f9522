// What the real program says when it cannot write what it was asked to, and that it loses
// nothing then: standard output that cannot be written, images that cannot be written, bytes
// from the system that are not UTF-8, a full disk. And what it does in setups others may have
// prepared or left behind: links at the settings path, closed standard streams, the new files
// of writes killed before their rename.

#include "SnapshotFixture.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace testing_support;

namespace
{
    /** What stands at a path given as bytes: "png", "file", "folder" or "missing". */
    juce::String kindAt (const std::string& path)
    {
        struct stat info {};

        if (::lstat (path.c_str(), &info) != 0)
            return "missing";

        if (S_ISDIR (info.st_mode))
            return "folder";

        juce::MemoryBlock bytes;
        const auto fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
        char head[8] {};
        const auto got = fd >= 0 ? ::read (fd, head, sizeof (head)) : -1;

        if (fd >= 0)
            ::close (fd);

        return got == 8 && std::memcmp (head, "\x89PNG\r\n\x1a\n", 8) == 0 ? "png" : "file";
    }

    const juce::String replacement = juce::String::fromUTF8 ("\xef\xbf\xbd");

    struct ScriptCase
    {
        const char* what;
        std::string script;                 // for bash: $1 is the program, $2 the case's own folder;
                                            // exit code 77: the case cannot be set up here
        int exitCode;
        juce::StringArray out, err;         // "<dir>" stands for the case's folder as printed
        int entries;                        // in the case's folder afterwards: nothing lands beside
                                            // a working folder, where a name taken apart wrongly would go
        std::vector<std::pair<std::string, juce::String>> after = {};   // paths in the case's folder
    };

    /** Runs each case's script at once, each in a folder of its own, and checks its outcome. */
    void runScriptCases (const std::vector<ScriptCase>& cases)
    {
        TempFolder root;
        const auto program = programPath().toStdString();
        std::vector<ProcessRun> runs;
        auto env = isolatedEnvironment (root);
        env["DISPLAY"] = juce::String (unreachableDisplay);
        env["WAYLAND_DISPLAY"] = std::nullopt;

        for (size_t i = 0; i < cases.size(); ++i)
        {
            const auto folder = root.makeFolder ("case" + juce::String ((int) i));
            runs.push_back ({ { "/bin/bash", "-c", cases[i].script, "bash", program, folder.getFullPathName().toStdString() }, env, folder });
        }

        const auto results = runConcurrently (runs);
        juce::StringArray skipped;

        for (size_t i = 0; i < cases.size(); ++i)
        {
            const auto& c = cases[i];
            const auto& result = results[i];
            const auto folder = root / ("case" + juce::String ((int) i));
            const auto withFolder = [&] (juce::StringArray lines)
            {
                for (auto& line : lines)
                    line = line.replace ("<dir>", folder.getFullPathName());
                return lines;
            };
            SCOPED_TRACE (c.what);

            if (result.exitCode == 77)
            {
                skipped.add (c.what);
                continue;
            }

            EXPECT_FALSE (result.timedOut);
            EXPECT_EQ (result.exitCode, c.exitCode) << result.err;
            EXPECT_EQ (outputLines (result.out).joinIntoString ("\n"), withFolder (c.out).joinIntoString ("\n"));
            EXPECT_EQ (outputLines (result.err).joinIntoString ("\n"), withFolder (c.err).joinIntoString ("\n"));

            for (const auto& [path, kind] : c.after)
                EXPECT_EQ (kindAt (folder.getFullPathName().toStdString() + "/" + path), kind) << path;

            EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), c.entries);
        }

        if (! skipped.isEmpty())
            GTEST_SKIP() << "not run: " << skipped.joinIntoString ("; ") << " (making a link of another user needs root)";
    }
} // namespace

TEST (WriteFailures, EachIsReportedOnStandardErrorWithExitCodeOne)
{
    const std::string latin1 = "caf\xe9", invalid = "\xff";
    // As printed: U+FFFD for each byte that could not be decoded.
    const auto printedLatin1 = "<dir>/caf" + replacement, printedInvalid = "<dir>/" + replacement;

    const std::vector<ScriptCase> cases {
        { "the status list to a full device", "\"$1\" --status >/dev/full", 1, {},
          { "QIRO KORVELA: the status list could not be written to standard output" }, 0 },
        { "the status list to a reader that takes one line", "\"$1\" --status | head -1 >/dev/null; exit \"${PIPESTATUS[0]}\"", 0, {}, {}, 0 },
        { "snapshot paths to a full device", "cd \"$2\" && \"$1\" --snapshot shot.png >/dev/full", 1, {},
          { "QIRO KORVELA: standard output could not be written" }, 2, { { "shot.png", "png" }, { "shot-qiro.png", "png" } } },
        { "a folder that does not exist", "cd \"$2\" && exec \"$1\" --snapshot missing/shot.png", 1,
          { "<dir>/missing/shot.png", "<dir>/missing/shot-qiro.png" },
          { "QIRO KORVELA: could not write <dir>/missing/shot.png: its folder does not exist",
            "QIRO KORVELA: could not write <dir>/missing/shot-qiro.png: its folder does not exist" }, 0 },
        { "a name too long", "cd \"$2\" && exec \"$1\" --snapshot " + std::string (300, 'n') + ".png", 1,
          { "<dir>/" + juce::String::repeatedString ("n", 300) + ".png", "<dir>/" + juce::String::repeatedString ("n", 300) + "-qiro.png" },
          { "QIRO KORVELA: could not write <dir>/" + juce::String::repeatedString ("n", 300) + ".png: the name is too long",
            "QIRO KORVELA: could not write <dir>/" + juce::String::repeatedString ("n", 300) + "-qiro.png: the name is too long" }, 0 },
        { "a Latin-1 working folder", "mkdir \"$2/" + latin1 + "\" && cd \"$2/" + latin1 + "\" && exec \"$1\" --snapshot shot.png", 1,
          { printedLatin1 + "/shot.png", printedLatin1 + "/shot-qiro.png" },
          { "QIRO KORVELA: could not write " + printedLatin1 + "/shot.png" + ": the working folder's name is not valid UTF-8",
            "QIRO KORVELA: could not write " + printedLatin1 + "/shot-qiro.png" + ": the working folder's name is not valid UTF-8" },
          1, { { latin1 + "/shot.png", "missing" }, { latin1 + "/shot-qiro.png", "missing" } } },
        { "a working folder named by one byte that is never UTF-8",
          "mkdir \"$2/" + invalid + "\" && cd \"$2/" + invalid + "\" && exec \"$1\" --snapshot shot.png", 1,
          { printedInvalid + "/shot.png", printedInvalid + "/shot-qiro.png" },
          { "QIRO KORVELA: could not write " + printedInvalid + "/shot.png" + ": the working folder's name is not valid UTF-8",
            "QIRO KORVELA: could not write " + printedInvalid + "/shot-qiro.png" + ": the working folder's name is not valid UTF-8" },
          1, { { invalid + "/shot.png", "missing" } } },
        { "a path in a home folder whose name is not UTF-8",
          "mkdir \"$2/" + latin1 + "\" && cd \"$2\" && HOME=\"$2/" + latin1 + "\" exec \"$1\" --snapshot '~/shot.png'", 1,
          { "~/shot.png", "~/shot-qiro.png" },
          { "QIRO KORVELA: could not write ~/shot.png: the home folder's name is not valid UTF-8",
            "QIRO KORVELA: could not write ~/shot-qiro.png: the home folder's name is not valid UTF-8" },
          1, { { latin1 + "/shot.png", "missing" } } },
        { "a settings folder whose name is not UTF-8, from HOME",
          "mkdir \"$2/" + latin1 + "\" && cd \"$2\" && unset XDG_CONFIG_HOME && HOME=\"$2/" + latin1 + "\" exec \"$1\" --snapshot shot.png", 0,
          { "<dir>/shot.png", "<dir>/shot-qiro.png" },
          { "QIRO KORVELA: settings will not be kept: the settings folder's name (from XDG_CONFIG_HOME or HOME) is not valid UTF-8, or there is no home folder" },
          3, { { "shot.png", "png" }, { latin1 + "/.config", "missing" } } },
        { "a settings folder whose name is not UTF-8, from XDG_CONFIG_HOME",
          "cd \"$2\" && XDG_CONFIG_HOME=\"$2/" + latin1 + "\" exec \"$1\" --snapshot shot.png", 0,
          { "<dir>/shot.png", "<dir>/shot-qiro.png" },
          { "QIRO KORVELA: settings will not be kept: the settings folder's name (from XDG_CONFIG_HOME or HOME) is not valid UTF-8, or there is no home folder" },
          2, { { "shot-qiro.png", "png" }, { latin1, "missing" } } },
        // The probe's folders: a value that is not UTF-8 names no folder, even where a folder of
        // those bytes holds a plug-in (a name the program cannot spell is not probed).
        { "probe folders whose names are not UTF-8",
          "mkdir -p \"$2/" + latin1 + "/VST3/QIRO ZIRA.vst3\" && CommonProgramW6432=\"$2/" + latin1
              + "\" \"$1\" --status | grep '^QIRO ZIRA '", 0,
          { "QIRO ZIRA       -" }, {}, 1 },
        // An absolute path needs no working folder.
        { "an absolute path while the working folder has been removed",
          "mkdir \"$2/gone\" && cd \"$2/gone\" && rmdir \"$2/gone\" && exec \"$1\" --snapshot \"$2/shot.png\"", 0,
          { "<dir>/shot.png", "<dir>/shot-qiro.png" }, {}, 2, { { "shot.png", "png" }, { "shot-qiro.png", "png" } } },
    };

    runScriptCases (cases);
}

TEST (HostileSetups, LinksClosedStreamsAndWhatKilledWritesLeave)
{
    // The settings folder of a link case: $2-home/.config/QUENDAL, holding the link $s.
    const std::string settings = "export XDG_CONFIG_HOME=\"$2-home/.config\"; c=\"$XDG_CONFIG_HOME/QUENDAL\"; s=\"$c/QIRO KORVELA.settings\";"
                                 " mkdir -p \"$c\" || exit 1; ";
    const juce::String settingsPath = "<dir>-home/.config/QUENDAL/QIRO KORVELA.settings";
    const juce::StringArray images { "<dir>/shot.png", "<dir>/shot-qiro.png" };
    const auto withLines = [] (juce::StringArray lines, const juce::StringArray& more) { lines.addArray (more); return lines; };
    // The sanitizer build's leak check at exit traces the process itself, which it cannot
    // do under strace.
    const std::string untracedLeakCheck = "export ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\"; ";
    // What the program writes in place of a file it does not read.
    const std::string savedSkin = "grep -c '<VALUE name=\"skin\" val=\"1\"/>' ";

    const std::vector<ScriptCase> cases {
        // Another user can put a link into a folder everyone may write to (the sticky bit keeps
        // only entries apart); the file it names is not theirs to have replaced.
        { "another user's link in a sticky folder, naming a file of the user's",
          settings + "chmod 1777 \"$c\"; printf mine > \"$2-home/victim.rc\"; ln -s \"$2-home/victim.rc\" \"$s\";"
              " chown -h nobody \"$s\" || exit 77; cd \"$2\" && \"$1\" --snapshot shot.png; code=$?;"
              " cat \"$2-home/victim.rc\"; echo; exit $code", 0,
          withLines (images, { "mine" }),
          { "QIRO KORVELA: settings will not be kept: " + settingsPath + ": it leads through a link that belongs to another user" }, 2 },
        // The kernel's rule for sticky folders: a link of the folder's owner is followed.
        { "a link of the folder's owner, another user",
          settings + "chown nobody \"$c\" || exit 77; printf x > \"$2-home/theirs.rc\"; ln -s \"$2-home/theirs.rc\" \"$s\";"
              " chown -h nobody \"$s\"; cd \"$2\" && \"$1\" --snapshot shot.png >/dev/null; code=$?;"
              " [ -L \"$s\" ] && echo 'a link'; " + savedSkin + "\"$2-home/theirs.rc\"; exit $code", 0,
          { "a link", "1" }, {}, 2 },
        // Links there name open files by their paths: standard output's file among them.
        { "a link to /proc/self/fd/1, standard output sent to a file",
          settings + "ln -s /proc/self/fd/1 \"$s\"; cd \"$2\" && \"$1\" --snapshot shot.png > \"$2-home/out.txt\"; code=$?;"
              " cat \"$2-home/out.txt\"; exit $code", 0,
          images, { "QIRO KORVELA: settings will not be kept: " + settingsPath + ": it leads through a link into /proc or /dev" }, 2 },
        { "a link to /dev/stdout, standard output sent to a file",
          settings + "ln -s /dev/stdout \"$s\"; cd \"$2\" && \"$1\" --snapshot shot.png > \"$2-home/out.txt\"; code=$?;"
              " cat \"$2-home/out.txt\"; exit $code", 0,
          images, { "QIRO KORVELA: settings will not be kept: " + settingsPath + ": it leads through a link into /proc or /dev" }, 2 },
        { "a link to /dev/null",
          settings + "ln -s /dev/null \"$s\"; cd \"$2\" && \"$1\" --snapshot shot.png", 0,
          images, { "QIRO KORVELA: settings will not be kept: " + settingsPath + ": it leads through a link into /proc or /dev" }, 2 },
        // Taken from the link's folder, not the working folder: there, ../../dotfiles is a
        // folder of the case's own that must stay empty.
        { "the user's relative link into a dotfiles folder, saved from another working folder",
          settings + "mkdir -p \"$2-home/dotfiles\" \"$2/dotfiles\" \"$2/work/here\"; d=\"$2-home/dotfiles/korvela.settings\";"
              " printf 'not settings' > \"$d\"; chmod 640 \"$d\"; ln -s ../../dotfiles/korvela.settings \"$s\";"
              " cd \"$2/work/here\" && \"$1\" --snapshot shot.png >/dev/null; code=$?;"
              " [ -L \"$s\" ] && echo 'a link'; stat -c %a \"$d\"; " + savedSkin + "\"$d\"; ls -A \"$2/dotfiles\"; exit $code", 0,
          { "a link", "640", "1" }, {}, 2 },
        // A closed stream's number must not go to the next file the program opens.
        { "the status list with standard output closed", "exec \"$1\" --status >&-", 1, {},
          { "QIRO KORVELA: the status list could not be written to standard output" }, 0 },
        { "the status list with standard input closed", "\"$1\" --status <&- | wc -l; exit \"${PIPESTATUS[0]}\"", 0, { "31" }, {}, 0 },
        { "snapshot paths with standard output closed", "cd \"$2\" && exec \"$1\" --snapshot shot.png >&-", 1, {},
          { "QIRO KORVELA: standard output could not be written" }, 2, { { "shot.png", "png" }, { "shot-qiro.png", "png" } } },
        // Unseen otherwise: what each write of a line to standard error returned.
        { "lines on standard error, closed",
          "cd \"$2\" && " + untracedLeakCheck + "strace -f -qq -e trace=write -o \"$2.trace\" bash -c 'exec \"$0\" --snapshot missing/shot.png 2>&-' \"$1\"; code=$?;"
              " grep 'write(2, \"QIRO KORVELA' \"$2.trace\" | sed 's/.*) = //'; exit $code", 1,
          { "<dir>/missing/shot.png", "<dir>/missing/shot-qiro.png", "-1 EBADF (Bad file descriptor)", "-1 EBADF (Bad file descriptor)" }, {}, 0 },
        // The first run dies as its first image is about to take its place.
        { "a snapshot killed at its rename, then another into the same folder",
          "cd \"$2\" && (strace -f -qq -o /dev/null -e inject=/^rename:signal=KILL \"$1\" --snapshot shot.png; echo \"first run: $?\") 2>/dev/null;"
              " exec \"$1\" --snapshot shot.png", 0,
          withLines ({ "first run: 137" }, images), {}, 2, { { "shot.png", "png" }, { "shot-qiro.png", "png" } } },
        // Until its folder is on the disk, a crash of the machine can still undo a rename:
        // each of the three writes (two images, the settings) syncs the folder it renamed in.
        { "each replacement's folder synced after its rename",
          "cd \"$2\" && " + untracedLeakCheck + "strace -f -qq -e trace=/^rename,fsync -o \"$2.trace\" \"$1\" --snapshot shot.png >/dev/null; code=$?;"
              " grep -oE '(rename[a-z0-9]*|fsync)\\([0-9]+' \"$2.trace\""
              " | awk -F'(' '$1 == \"fsync\" && $2 == d { print \"folder synced after its rename\" } { d = $1 ~ /^rename/ ? $2 : \"\" }'; exit $code", 0,
          { "folder synced after its rename", "folder synced after its rename", "folder synced after its rename" }, {}, 2 },
        // Beside one left by a process that is gone: one of a process that runs (this shell),
        // and names, kinds and owners that are not such a file.
        { "what other writers keep in the folder",
          "cd \"$2\" || exit 1; (exit 0) & dead=$!; wait $dead; t() { echo \".korvela-$1.tmp\"; };"
              " touch \"$(t $$-1f)\" \"$(t $dead-2a)\" \"$(t $dead-zz)\" \"$(t 0$dead-2b)\" \".korvela-$dead-2c.txt\" \"$(t $dead-2d)\";"
              " mkdir \"$(t $dead-2e)\"; ln -s \"$(t $dead-2a)\" \"$(t $dead-2f)\"; chown nobody \"$(t $dead-2d)\" || exit 77;"
              " \"$1\" --snapshot shot.png >/dev/null; code=$?;"
              " ls -A | sed \"s/^\\.korvela-$$-/.korvela-LIVE-/; s/^\\.korvela-$dead-/.korvela-DEAD-/; s/^\\.korvela-0$dead-/.korvela-0DEAD-/\" | LC_ALL=C sort; exit $code", 0,
          { ".korvela-0DEAD-2b.tmp", ".korvela-DEAD-2c.txt", ".korvela-DEAD-2d.tmp", ".korvela-DEAD-2e.tmp", ".korvela-DEAD-2f.tmp",
            ".korvela-DEAD-zz.tmp", ".korvela-LIVE-1f.tmp", "shot-qiro.png", "shot.png" }, {}, 9 },
    };

    runScriptCases (cases);
}

namespace
{
    /** A small tmpfs of the test's own, mounted over a folder for as long as it lives. */
    struct SmallDisk
    {
        explicit SmallDisk (const juce::File& at) : folder (at)
        {
            if (::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m,mode=0755") != 0)
                whyNot = "mounting a small tmpfs was refused (" + juce::String (std::strerror (errno)) + ")";
        }

        ~SmallDisk()
        {
            if (whyNot.isEmpty())
                ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
        }

        /** Fills the disk until `left` bytes are free. */
        bool fill (juce::int64 left) const
        {
            const auto filler = folder.getChildFile ("filler").getFullPathName().toStdString();
            const auto fd = ::open (filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const std::string chunk (65536, 'x');
            juce::int64 size = 0;

            for (ssize_t n; (n = ::write (fd, chunk.data(), chunk.size())) > 0;)
                size += n;

            const auto full = errno == ENOSPC;
            const auto cut = ::ftruncate (fd, size - left) == 0;
            ::close (fd);
            return fd >= 0 && full && cut;
        }

        juce::int64 bytesFree() const
        {
            struct statvfs info {};
            return ::statvfs (folder.getFullPathName().toRawUTF8(), &info) == 0 ? (juce::int64) info.f_bavail * (juce::int64) info.f_frsize : -1;
        }

        juce::File folder;
        juce::String whyNot;
    };
} // namespace

TEST_F (SnapshotCommand, FullDiskKeepsTheOldImagesAndSaysSo)
{
    const SmallDisk disk (root.makeFolder ("work/disk"));

    if (disk.whyNot.isNotEmpty())
        GTEST_SKIP() << disk.whyNot << ": the full disk is not tried";

    const auto space = disk.folder.getChildFile ("shot.png");
    const auto qiro = disk.folder.getChildFile ("shot-qiro.png");

    // Good old images at both paths, with a product installed that the new ones would show.
    ASSERT_EQ (snapshot ({ "--snapshot", "disk/shot.png" }).exitCode, 0);
    juce::MemoryBlock oldSpace, oldQiro;
    ASSERT_TRUE (space.loadFileAsData (oldSpace) && qiro.loadFileAsData (oldQiro));
    installs.install (3, { "APP" });

    ASSERT_TRUE (disk.fill (8192));
    ASSERT_LE (disk.bytesFree(), 8192);

    const auto result = snapshot ({ "--snapshot", "disk/shot.png" });

    EXPECT_EQ (result.exitCode, 1);
    EXPECT_EQ (result.out, lines ({ space, qiro }));
    EXPECT_EQ (outputLines (result.err), juce::StringArray ("QIRO KORVELA: could not write " + space.getFullPathName() + ": the disk is full",
                                                        "QIRO KORVELA: could not write " + qiro.getFullPathName() + ": the disk is full"));

    juce::MemoryBlock nowSpace, nowQiro;
    EXPECT_TRUE (space.loadFileAsData (nowSpace) && nowSpace == oldSpace) << "the old SPACE image is whole";
    EXPECT_TRUE (qiro.loadFileAsData (nowQiro) && nowQiro == oldQiro) << "the old QIRO image is whole";
    EXPECT_EQ (disk.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3) << "nothing but the two images and the filler";
    EXPECT_LE (disk.bytesFree(), 8192) << "and no space taken by a half-written file";
}
