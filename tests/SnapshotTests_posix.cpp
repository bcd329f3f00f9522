// The snapshot command against what only POSIX systems have at a path: links, pipes, sockets,
// devices and folder modes, with runs as an unprivileged user.

#include "SnapshotFixture.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace testing_support;

namespace
{
    /** What stands at a path, links not followed: "png" for a plain file holding a whole image
        of the program and nothing else, "file", "link to <target>" (the target relative to
        `base` when it lies inside), "pipe", "socket", "folder with <n> entries", "device" or
        "missing". */
    juce::String describe (const juce::File& f, const juce::File& base = {})
    {
        // `lstat` rather than `stat`, so a link is described as itself and not as what it points
        // to.
        const auto path = f.getFullPathName().toStdString();
        struct stat info {};

        if (::lstat (path.c_str(), &info) != 0)
            return "missing";

        if (S_ISLNK (info.st_mode))
        {
            char target[4096] {};
            // `readlink` adds no terminator, so the buffer is zeroed and one byte kept free. A
            // failed call returns -1, which `jmax` turns into an empty text.
            const auto length = ::readlink (path.c_str(), target, sizeof (target) - 1);
            const auto text = juce::String::fromUTF8 (target, (int) juce::jmax ((ssize_t) 0, length));
            // Targets inside `base` are shown relative to it, so a link to the case's pipe reads
            // "link to pipe". A link to /dev/null stays absolute.
            return "link to " + (base != juce::File() && juce::File (text).isAChildOf (base) ? juce::File (text).getRelativePathFrom (base) : text);
        }

        if (S_ISFIFO (info.st_mode))   return "pipe";
        if (S_ISSOCK (info.st_mode))   return "socket";
        if (S_ISDIR (info.st_mode))    return "folder with " + juce::String (f.getNumberOfChildFiles (juce::File::findFilesAndDirectories)) + " entries";
        // Any other non-regular kind, such as a character or block device, counts as "device".
        if (! S_ISREG (info.st_mode))  return "device";

        // A regular file counts as "png" only when it loads as a 1840-wide image and holds no "OLD
        // CONTENT" text. A file rewritten in place with old bytes left over therefore counts as
        // "file".
        return loadPng (f).getWidth() == 1840 && ! f.loadFileAsString().contains ("OLD CONTENT") ? "png" : "file";
    }

    void makeSocket (const juce::File& f)
    {
        // Binding a Unix socket to a path creates a socket entry there, which stays after the
        // descriptor is closed.
        const auto s = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // At most one byte short of `sun_path` is copied, so the zeroed address keeps its
        // terminator.
        f.getFullPathName().toStdString().copy (address.sun_path, sizeof (address.sun_path) - 1);
        ::bind (s, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        ::close (s);
    }

    // The target comes first and the new link second, as `symlink` takes them.
    void link (const juce::File& target, const juce::File& at)
    {
        ::symlink (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8());
    }

    /** One case's own surroundings: the working folder and things elsewhere that a link at
        the output path may point to, none of which may change. */
    struct Surroundings
    {
        // `work` is the run's working folder. `victims`, `precious`, `pipe` and `linkedFolder` lie
        // beside it as targets for links placed in `work`.
        explicit Surroundings (const juce::File& folder)
            : base (folder), work (folder.getChildFile ("work")), victims (folder.getChildFile ("victims")),
              precious (folder.getChildFile ("precious.txt")), pipe (folder.getChildFile ("pipe")),
              linkedFolder (folder.getChildFile ("linked folder"))
        {
            work.createDirectory();
            victims.createDirectory();
            linkedFolder.createDirectory();
            precious.replaceWithText ("precious data");
            ::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600);
        }

        juce::String state (const juce::File& atTheRoot) const
        {
            // The contents of `precious` are added to its description, so any write into it
            // changes the state even when the file stays a plain file.
            return juce::StringArray { describe (victims), describe (precious) + " " + precious.loadFileAsString(), describe (pipe),
                                       describe (linkedFolder), describe (atTheRoot) }.joinIntoString (", ");
        }

        juce::File base, work, victims, precious, pipe, linkedFolder;
    };
} // namespace

TEST_F (SnapshotCommand, WritesNothingButTheNamedPathsWhateverStandsThere)
{
    UnprivilegedUser user;
    // The unprivileged runs must be able to pass through `root` to reach their case folders.
    ASSERT_EQ (::chmod (root.path().getFullPathName().toRawUTF8(), 0755), 0) << "the unprivileged runs go through it";

    // `inRemovedFolder` enters the working folder and removes it before starting the program.
    // `outputClosedEarly` pipes the program's standard output into a reader that exits at once.
    enum class Run { plain, unprivileged, inRemovedFolder, outputClosedEarly };

    struct Case
    {
        const char* what;
        Run run;
        std::function<void (const Surroundings&)> prepare;
        juce::String space, qiro;                     // what stands at the two output paths afterwards
        // An empty reason means the image is expected to be written, with no error line.
        juce::String spaceReason = {}, qiroReason = {};   // why an image was not written
    };

    const juce::String special ("a device, pipe or socket is in the way"), permission ("no permission to write there");

    const auto none = [] (const Surroundings&) {};
    const auto at = [] (const Surroundings& s, const char* name) { return s.work.getChildFile (name); };

    const std::vector<Case> cases {
        { "nothing there", Run::plain, none, "png", "png" },
        { "dangling links into another folder", Run::plain,
          [&] (const Surroundings& s) { link (s.victims.getChildFile ("x.png"), at (s, "shot.png")); link (s.victims.getChildFile ("y.png"), at (s, "shot-qiro.png")); },
          "png", "png" },
        { "a link to another file", Run::plain, [&] (const Surroundings& s) { link (s.precious, at (s, "shot.png")); }, "png", "png" },
        { "a link to a device", Run::plain, [&] (const Surroundings& s) { link (juce::File ("/dev/null"), at (s, "shot.png")); },
          "link to /dev/null", "png", special },
        { "a link to a pipe", Run::plain, [&] (const Surroundings& s) { link (s.pipe, at (s, "shot.png")); }, "link to pipe", "png", special },
        { "a link to a folder", Run::plain, [&] (const Surroundings& s) { link (s.linkedFolder, at (s, "shot-qiro.png")); },
          "png", "link to linked folder", {}, "a folder is in the way" },
        { "a pipe", Run::plain, [&] (const Surroundings& s) { ::mkfifo (at (s, "shot.png").getFullPathName().toRawUTF8(), 0600); }, "pipe", "png", special },
        { "a socket", Run::plain, [&] (const Surroundings& s) { makeSocket (at (s, "shot.png")); }, "socket", "png", special },
        // Its folder takes no new file, and a file cut and rewritten in place would be lost
        // should the write fail: the old one stays whole.
        { "an old file that cannot be removed but can be written", Run::unprivileged,
          [&] (const Surroundings& s)
          {
              // 12 × 40000 = 480,000 characters of old content. The file is handed to the
              // unprivileged user, and its folder loses write permission (0555).
              at (s, "shot.png").replaceWithText (juce::String::repeatedString ("OLD CONTENT ", 40000));
              user.give (at (s, "shot.png"));
              ::chmod (s.work.getFullPathName().toRawUTF8(), 0555);
          }, "file", "missing", permission, permission },
        { "a folder that cannot be written", Run::unprivileged,
          [&] (const Surroundings& s) { user.give (s.work); ::chmod (s.work.getFullPathName().toRawUTF8(), 0555); },
          "missing", "missing", permission, permission },
        { "a working folder that is gone", Run::inRemovedFolder, none, "missing", "missing",
          "the working folder no longer exists", "the working folder no longer exists" },
        { "standard output closed early", Run::outputClosedEarly, none, "png", "png" },
    };

    // Each case in surroundings of its own, so that they can all run at once.
    juce::StringArray skipped;
    // These vectors run in parallel. `ran` holds only the cases that were not skipped, so index i
    // matches `runs` and the results.
    std::vector<const Case*> ran;
    std::vector<std::unique_ptr<Surroundings>> places;
    std::vector<juce::String> pathTexts, expectedOut, expectedErr;
    std::vector<ProcessRun> runs;

    auto env = isolatedEnvironment (root);
    // The display points at an unreachable one and Wayland's is removed, so the runs cannot reach
    // a display server.
    env["DISPLAY"] = juce::String (unreachableDisplay);
    env["WAYLAND_DISPLAY"] = std::nullopt;
    const auto program = programPath().toStdString();

    for (const auto& c : cases)
    {
        // Unprivileged cases are skipped when no such user is available, and are reported after
        // all other cases have been checked.
        if (c.run == Run::unprivileged && user.unavailableBecause().isNotEmpty())
        {
            skipped.add (c.what);
            continue;
        }

        // Case folders are named case0, case1 and so on, after the number of cases started so far.
        const auto& place = *places.emplace_back (std::make_unique<Surroundings> (root.makeFolder ("case" + juce::String (ran.size()))));
        c.prepare (place);

        // Relative to a folder that will be gone, the path must not end up at the root of the
        // file system: a name no one else uses shows whether it did.
        const auto pathText = c.run == Run::inRemovedFolder ? "korvela-test-" + juce::Uuid().toString() + ".png" : juce::String ("shot.png");
        // Prefixing "/" turns the relative name into a file so that its stem can be taken:
        // "shot.png" gives "shot".
        const auto stem = juce::File::createFileWithoutCheckingPath ("/" + pathText).getFileNameWithoutExtension();
        const auto path = pathText.toStdString();
        const std::vector<std::string> snapshot { program, "--snapshot", path };

        ran.push_back (&c);
        pathTexts.push_back (pathText);
        // In the removed-folder case there is no working folder to resolve against, so paths are
        // shown exactly as given.
        const auto shown = [&] (const juce::String& name) { return c.run == Run::inRemovedFolder ? name : place.work.getChildFile (name).getFullPathName(); };
        juce::String err;

        // Each expected error line reads "QIRO KORVELA: could not write <path>: <reason>", with
        // the SPACE line first.
        if (c.spaceReason.isNotEmpty())
            err << "QIRO KORVELA: could not write " << shown (pathText) << ": " << c.spaceReason << "\n";

        if (c.qiroReason.isNotEmpty())
            err << "QIRO KORVELA: could not write " << shown (stem + "-qiro.png") << ": " << c.qiroReason << "\n";

        expectedErr.push_back (err);

        switch (c.run)
        {
            case Run::plain:
            case Run::unprivileged:
                runs.push_back ({ c.run == Run::plain ? snapshot : user.command (snapshot), env, place.work });
                expectedOut.push_back (lines ({ place.work.getChildFile (pathText), place.work.getChildFile (stem + "-qiro.png") }));
                break;

            case Run::inRemovedFolder:
                // The shell gets "sh" as $0, the working folder as $1, the program as $2 and the
                // path as $3. It starts in `root`, since `work` is removed.
                runs.push_back ({ { "/bin/sh", "-c", "cd \"$1\" && rmdir \"$1\" && exec \"$2\" --snapshot \"$3\"", "sh",
                                    place.work.getFullPathName().toStdString(), program, path }, env, root.path() });
                expectedOut.push_back (pathText + "\n" + stem + "-qiro.png\n");
                break;

            case Run::outputClosedEarly:
                // `true` exits without reading, so the program writes into a closed pipe.
                // `PIPESTATUS[0]` passes on the program's own exit code, which must stay 0.
                runs.push_back ({ { "/bin/bash", "-c", "\"$@\" | true; exit \"${PIPESTATUS[0]}\"", "bash", program, "--snapshot", path }, env, place.work });
                expectedOut.push_back ({});
                break;
        }
    }

    // The reference state comes from a fresh set of surroundings that no run ever touched.
    const auto untouched = Surroundings (root.makeFolder ("untouched")).state ({});
    // Results are read by the same index as `runs`.
    const auto results = runConcurrently (runs);

    for (size_t i = 0; i < ran.size(); ++i)
    {
        const auto& c = *ran[i];
        const auto& place = *places[i];
        const auto& result = results[i];
        const auto atTheRoot = juce::File ("/").getChildFile (pathTexts[i]);
        SCOPED_TRACE (c.what);

        // Exit code 0 is expected exactly when no error line is expected.
        EXPECT_EQ (result.exitCode, expectedErr[i].isEmpty() ? 0 : 1) << result.err;
        EXPECT_FALSE (result.timedOut);
        EXPECT_EQ (result.out, expectedOut[i]);
        // Any JUCE version line is dropped from standard error before the comparison.
        EXPECT_EQ (result.err.replace (juce::SystemStats::getJUCEVersion() + "\n", {}), expectedErr[i]);
        // `work` holds one entry for each output path that is not expected to be "missing".
        EXPECT_EQ (place.work.getNumberOfChildFiles (juce::File::findFilesAndDirectories),
                   (c.space != "missing" ? 1 : 0) + (c.qiro != "missing" ? 1 : 0)) << "nothing else is left behind";
        EXPECT_EQ (describe (place.work.getChildFile ("shot.png"), place.base), c.space);
        EXPECT_EQ (describe (place.work.getChildFile ("shot-qiro.png"), place.base), c.qiro);
        // The expected state also requires that nothing stands at "/" + the path text.
        EXPECT_EQ (place.state (atTheRoot), untouched);

        // A failed run must not leave its images at the root of the file system.
        if (pathTexts[i] != "shot.png")
        {
            // Only the unique name is cleaned up at the root. "shot.png" there is never removed.
            atTheRoot.deleteFile();
            atTheRoot.getSiblingFile (atTheRoot.getFileNameWithoutExtension() + "-qiro.png").deleteFile();
        }
    }

    if (! skipped.isEmpty())
        GTEST_SKIP() << "not run: " << skipped.joinIntoString ("; ") << ", because " << user.unavailableBecause();
}
