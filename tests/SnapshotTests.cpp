#include "InstallTree.h"
#include "NoDisplay.h"
#include "TestSupport.h"

#include "app/Settings.h"
#include "app/PlainFile.h"
#include "skin/Palette.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace testing_support;

namespace
{
    const juce::Colour qiroBackground { 0xff1a1917 };
    const juce::Colour spaceBackground { 0xff05070b };

    bool startsLikePng (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        return file.existsAsFile() && file.loadFileAsData (bytes) && bytes.getSize() > 8
            && std::memcmp (bytes.getData(), "\x89PNG\r\n\x1a\n", 8) == 0;
    }

    /** The decoded image, or an invalid one when the file is missing or not a PNG at all
        (the decoder is only given PNG data). */
    juce::Image loadPng (const juce::File& file)
    {
        if (! startsLikePng (file))
            return {};

        juce::FileInputStream in (file);
        return in.openedOk() ? juce::PNGImageFormat().decodeImage (in) : juce::Image();
    }

    juce::String lines (const juce::Array<juce::File>& files)
    {
        juce::String text;
        for (const auto& f : files)
            text << f.getFullPathName() << "\n";
        return text;
    }
} // namespace

/** Runs the real program with --snapshot, with no display (DISPLAY names one that does not
    exist), a private settings file and private probe folders. */
class SnapshotCommand : public ::testing::Test
{
protected:
    TempFolder root;
    InstallTree installs { isolatedProgramFiles (root), isolatedCommonFiles (root) };
    juce::File work = root.makeFolder ("work");

    ProcessResult snapshot (const juce::StringArray& args)
    {
        auto env = isolatedEnvironment (root);
        env["DISPLAY"] = juce::String (unreachableDisplay);
        env["WAYLAND_DISPLAY"] = std::nullopt;
        return runProcess (programPath(), args, env, work, 120000);
    }

    /** Writes the settings file at once, without the delayed save (there is no message loop
        here to run its timer). */
    void storeSkin (const std::optional<juce::String>& value)
    {
        auto options = settingsOptions();
        options.millisecondsBeforeSaving = -1;
        juce::PropertiesFile settings (isolatedSettingsFile (root), options);

        if (value.has_value())
            settings.setValue ("skin", *value);
        else
            settings.removeValue ("skin");

        settings.setValue ("size", 1.15);
        ASSERT_TRUE (settings.save());
    }

    std::optional<juce::String> storedSkin()
    {
        juce::PropertiesFile settings (isolatedSettingsFile (root), settingsOptions());

        if (! settings.containsKey ("skin"))
            return std::nullopt;

        return settings.getValue ("skin");
    }
};

TEST_F (SnapshotCommand, WritesBothSkinsAtTwiceTheDesignSize)
{
    struct Case { int products; int height; };

    for (const auto& c : { Case { 0, 736 }, Case { 3, 872 }, Case { 31, 2776 } })
    {
        installs.clear();
        for (int i = 0; i < c.products; ++i)
            installs.install (i * (c.products == 3 ? 10 : 1), { "APP", "CLAP" });

        const auto space = work.getChildFile ("shot.png");
        const auto qiro = work.getChildFile ("shot-qiro.png");

        const auto result = snapshot ({ "--snapshot", "shot.png" });
        SCOPED_TRACE (std::to_string (c.products) + " products");

        EXPECT_EQ (result.exitCode, 0) << result.err;
        EXPECT_FALSE (result.timedOut);
        EXPECT_EQ (result.out, lines ({ space, qiro }));

        const auto spaceImage = loadPng (space);
        const auto qiroImage = loadPng (qiro);
        ASSERT_TRUE (spaceImage.isValid());
        ASSERT_TRUE (qiroImage.isValid());
        EXPECT_EQ (spaceImage.getBounds(), juce::Rectangle<int> (0, 0, 1840, c.height));
        EXPECT_EQ (qiroImage.getBounds(), juce::Rectangle<int> (0, 0, 1840, c.height));

        // Each file shows its own skin: the plain one flat, the decorated one with its glow.
        EXPECT_EQ (qiroImage.getPixelAt (3, 3).withAlpha (1.0f), qiroBackground);
        EXPECT_NE (spaceImage.getPixelAt (1300, 150).withAlpha (1.0f), spaceBackground);
        EXPECT_NE (spaceImage.getPixelAt (1300, 150), qiroImage.getPixelAt (1300, 150));

        space.deleteFile();
        qiro.deleteFile();
    }
}

TEST_F (SnapshotCommand, DerivesTheSecondFileFromTheGivenPath)
{
    struct Case { const char* what; juce::String argument; juce::File space; juce::File qiro; };

    const auto elsewhere = root.makeFolder ("elsewhere");
    const auto spaced = root.makeFolder ("work/my shots");

    const std::vector<Case> cases {
        { "relative", "shot.png", work.getChildFile ("shot.png"), work.getChildFile ("shot-qiro.png") },
        { "several dots", "a.b.png", work.getChildFile ("a.b.png"), work.getChildFile ("a.b-qiro.png") },
        { "no extension", "shot", work.getChildFile ("shot"), work.getChildFile ("shot-qiro.png") },
        { "quoted, with blanks", "\"my shots/x y.png\"", spaced.getChildFile ("x y.png"), spaced.getChildFile ("x y-qiro.png") },
        { "absolute", elsewhere.getChildFile ("abs.png").getFullPathName(), elsewhere.getChildFile ("abs.png"), elsewhere.getChildFile ("abs-qiro.png") },
    };

    for (const auto& c : cases)
    {
        const auto result = snapshot ({ "--snapshot", c.argument });

        EXPECT_EQ (result.exitCode, 0) << c.what << "\n" << result.err;
        EXPECT_EQ (result.out, lines ({ c.space, c.qiro })) << c.what;
        EXPECT_EQ (loadPng (c.space).getWidth(), 1840) << c.what;
        EXPECT_EQ (loadPng (c.qiro).getWidth(), 1840) << c.what;

        c.space.deleteFile();
        c.qiro.deleteFile();
    }

    // Nothing else was left behind in the working folder.
    EXPECT_EQ (work.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (SnapshotCommand, ReplacesExistingFiles)
{
    const auto space = work.getChildFile ("shot.png");
    const auto qiro = work.getChildFile ("shot-qiro.png");

    // Older files far longer than the new images: an append or an overwrite in place would
    // leave these bytes behind.
    const juce::String junk = juce::String::repeatedString ("OLD CONTENT ", 400000);
    ASSERT_TRUE (space.replaceWithText (junk));
    ASSERT_TRUE (qiro.replaceWithText (junk));

    const auto result = snapshot ({ "--snapshot", "shot.png" });
    EXPECT_EQ (result.exitCode, 0) << result.err;

    for (const auto& file : { space, qiro })
    {
        EXPECT_TRUE (startsLikePng (file)) << file.getFullPathName();
        EXPECT_LT (file.getSize(), (juce::int64) junk.length());
        EXPECT_FALSE (file.loadFileAsString().contains ("OLD CONTENT")) << file.getFullPathName();
        EXPECT_TRUE (loadPng (file).isValid());
    }
}

TEST_F (SnapshotCommand, RestoresTheStoredSkin)
{
    struct Case { const char* what; std::optional<juce::String> before; juce::String after; };
    const std::vector<Case> cases {
        { "absent", std::nullopt, "1" },
        { "SPACE", juce::String ("1"), "1" },
        { "QIRO", juce::String ("0"), "0" },
        { "an odd number", juce::String ("5"), "5" },
    };

    for (const auto& c : cases)
    {
        storeSkin (c.before);

        const auto result = snapshot ({ "--snapshot", "shot.png" });
        EXPECT_EQ (result.exitCode, 0) << c.what;
        EXPECT_EQ (storedSkin().value_or ("<absent>"), c.after) << c.what;

        // The other key is left alone.
        juce::PropertiesFile settings (isolatedSettingsFile (root), settingsOptions());
        EXPECT_DOUBLE_EQ (settings.getDoubleValue ("size", 0.0), 1.15) << c.what;

        // Whatever was stored, SPACE goes to the given file and QIRO beside it.
        EXPECT_EQ (loadPng (work.getChildFile ("shot-qiro.png")).getPixelAt (3, 3).withAlpha (1.0f), qiroBackground) << c.what;
        EXPECT_NE (loadPng (work.getChildFile ("shot.png")).getPixelAt (3, 3).withAlpha (1.0f), qiroBackground) << c.what;
    }
}

TEST_F (SnapshotCommand, PathsThatCannotBeWrittenAreStillPrinted)
{
    // An existing folder, empty or not: never deleted and never written into.
    const auto full = root.makeFolder ("work/full");
    const auto inside = root.touch ("work/full/keep.txt");
    ASSERT_TRUE (inside.replaceWithText ("keep me"));
    const auto empty = root.makeFolder ("work/empty");
    const auto plainFile = root.touch ("work/plain.txt");
    ASSERT_TRUE (plainFile.replaceWithText ("not a folder"));

    struct Case
    {
        const char* what;
        juce::StringArray args;
        juce::File space, qiro;
        bool qiroWritten;
    };

    const std::vector<Case> cases {
        { "a folder with a file in it", { "--snapshot", "full" }, full, work.getChildFile ("full-qiro.png"), true },
        { "an empty folder", { "--snapshot", "empty" }, empty, work.getChildFile ("empty-qiro.png"), true },
        { "a missing folder", { "--snapshot", "missing/shot.png" },
          work.getChildFile ("missing/shot.png"), work.getChildFile ("missing/shot-qiro.png"), false },
        { "a file in place of the folder", { "--snapshot", "plain.txt/shot.png" },
          work.getChildFile ("plain.txt/shot.png"), work.getChildFile ("plain.txt/shot-qiro.png"), false },
        { "no path at all", { "--snapshot" }, work, root / "work-qiro.png", true },
        { "an empty path", { "--snapshot", "" }, work, root / "work-qiro.png", true },
    };

    for (const auto& c : cases)
    {
        const auto result = snapshot (c.args);

        EXPECT_EQ (result.exitCode, 0) << c.what << "\n" << result.err;
        EXPECT_FALSE (result.timedOut) << c.what;
        EXPECT_EQ (result.out, lines ({ c.space, c.qiro })) << c.what;
        EXPECT_EQ (loadPng (c.qiro).isValid(), c.qiroWritten) << c.what;
        c.qiro.deleteFile();

        EXPECT_TRUE (full.isDirectory()) << c.what;
        EXPECT_EQ (full.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << c.what;
        EXPECT_EQ (inside.loadFileAsString(), "keep me") << c.what;
        EXPECT_TRUE (empty.isDirectory()) << c.what;
        EXPECT_EQ (empty.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << c.what;
        EXPECT_EQ (plainFile.loadFileAsString(), "not a folder") << c.what;
        EXPECT_TRUE (work.isDirectory()) << c.what;
        EXPECT_FALSE (work.getChildFile ("missing").exists()) << c.what;
    }
}

namespace
{
    /** What stands at a path, links not followed: "png" for a plain file holding a whole image
        of the program and nothing else, "file", "link to <target>" (the target relative to
        `base` when it lies inside), "pipe", "socket", "folder with <n> entries", "device" or
        "missing". */
    juce::String describe (const juce::File& f, const juce::File& base = {})
    {
        const auto path = f.getFullPathName().toStdString();
        struct stat info {};

        if (::lstat (path.c_str(), &info) != 0)
            return "missing";

        if (S_ISLNK (info.st_mode))
        {
            char target[4096] {};
            const auto length = ::readlink (path.c_str(), target, sizeof (target) - 1);
            const auto text = juce::String::fromUTF8 (target, (int) juce::jmax ((ssize_t) 0, length));
            return "link to " + (base != juce::File() && juce::File (text).isAChildOf (base) ? juce::File (text).getRelativePathFrom (base) : text);
        }

        if (S_ISFIFO (info.st_mode))   return "pipe";
        if (S_ISSOCK (info.st_mode))   return "socket";
        if (S_ISDIR (info.st_mode))    return "folder with " + juce::String (f.getNumberOfChildFiles (juce::File::findFilesAndDirectories)) + " entries";
        if (! S_ISREG (info.st_mode))  return "device";

        return loadPng (f).getWidth() == 1840 && ! f.loadFileAsString().contains ("OLD CONTENT") ? "png" : "file";
    }

    void makeSocket (const juce::File& f)
    {
        const auto s = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        f.getFullPathName().toStdString().copy (address.sun_path, sizeof (address.sun_path) - 1);
        ::bind (s, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        ::close (s);
    }

    void link (const juce::File& target, const juce::File& at)
    {
        ::symlink (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8());
    }

    /** One case's own surroundings: the working folder and things elsewhere that a link at
        the output path may point to, none of which may change. */
    struct Surroundings
    {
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
            return juce::StringArray { describe (victims), describe (precious) + " " + precious.loadFileAsString(), describe (pipe),
                                       describe (linkedFolder), describe (atTheRoot) }.joinIntoString (", ");
        }

        juce::File base, work, victims, precious, pipe, linkedFolder;
    };
} // namespace

TEST_F (SnapshotCommand, WritesNothingButTheNamedPathsWhateverStandsThere)
{
    UnprivilegedUser user;
    ASSERT_EQ (::chmod (root.path().getFullPathName().toRawUTF8(), 0755), 0) << "the unprivileged runs go through it";

    enum class Run { plain, unprivileged, inRemovedFolder, outputClosedEarly };

    struct Case
    {
        const char* what;
        Run run;
        std::function<void (const Surroundings&)> prepare;
        juce::String space, qiro;   // what stands at the two output paths afterwards
    };

    const auto none = [] (const Surroundings&) {};
    const auto at = [] (const Surroundings& s, const char* name) { return s.work.getChildFile (name); };

    const std::vector<Case> cases {
        { "nothing there", Run::plain, none, "png", "png" },
        { "dangling links into another folder", Run::plain,
          [&] (const Surroundings& s) { link (s.victims.getChildFile ("x.png"), at (s, "shot.png")); link (s.victims.getChildFile ("y.png"), at (s, "shot-qiro.png")); },
          "png", "png" },
        { "a link to another file", Run::plain, [&] (const Surroundings& s) { link (s.precious, at (s, "shot.png")); }, "png", "png" },
        { "a link to a device", Run::plain, [&] (const Surroundings& s) { link (juce::File ("/dev/null"), at (s, "shot.png")); }, "link to /dev/null", "png" },
        { "a link to a pipe", Run::plain, [&] (const Surroundings& s) { link (s.pipe, at (s, "shot.png")); }, "link to pipe", "png" },
        { "a link to a folder", Run::plain, [&] (const Surroundings& s) { link (s.linkedFolder, at (s, "shot-qiro.png")); }, "png", "link to linked folder" },
        { "a pipe", Run::plain, [&] (const Surroundings& s) { ::mkfifo (at (s, "shot.png").getFullPathName().toRawUTF8(), 0600); }, "pipe", "png" },
        { "a socket", Run::plain, [&] (const Surroundings& s) { makeSocket (at (s, "shot.png")); }, "socket", "png" },
        { "an old file that cannot be removed but can be written", Run::unprivileged,
          [&] (const Surroundings& s)
          {
              at (s, "shot.png").replaceWithText (juce::String::repeatedString ("OLD CONTENT ", 40000));
              user.give (at (s, "shot.png"));
              ::chmod (s.work.getFullPathName().toRawUTF8(), 0555);
          }, "png", "missing" },
        { "a folder that cannot be written", Run::unprivileged,
          [&] (const Surroundings& s) { user.give (s.work); ::chmod (s.work.getFullPathName().toRawUTF8(), 0555); }, "missing", "missing" },
        { "a working folder that is gone", Run::inRemovedFolder, none, "missing", "missing" },
        { "standard output closed early", Run::outputClosedEarly, none, "png", "png" },
    };

    // Each case in surroundings of its own, so that they can all run at once.
    juce::StringArray skipped;
    std::vector<const Case*> ran;
    std::vector<std::unique_ptr<Surroundings>> places;
    std::vector<juce::String> pathTexts, expectedOut;
    std::vector<ProcessRun> runs;

    auto env = isolatedEnvironment (root);
    env["DISPLAY"] = juce::String (unreachableDisplay);
    env["WAYLAND_DISPLAY"] = std::nullopt;
    const auto program = programPath().toStdString();

    for (const auto& c : cases)
    {
        if (c.run == Run::unprivileged && user.unavailableBecause().isNotEmpty())
        {
            skipped.add (c.what);
            continue;
        }

        const auto& place = *places.emplace_back (std::make_unique<Surroundings> (root.makeFolder ("case" + juce::String (ran.size()))));
        c.prepare (place);

        // Relative to a folder that will be gone, the path must not end up at the root of the
        // file system: a name no one else uses shows whether it did.
        const auto pathText = c.run == Run::inRemovedFolder ? "korvela-test-" + juce::Uuid().toString() + ".png" : juce::String ("shot.png");
        const auto stem = juce::File::createFileWithoutCheckingPath ("/" + pathText).getFileNameWithoutExtension();
        const auto path = pathText.toStdString();
        const std::vector<std::string> snapshot { program, "--snapshot", path };

        ran.push_back (&c);
        pathTexts.push_back (pathText);

        switch (c.run)
        {
            case Run::plain:
            case Run::unprivileged:
                runs.push_back ({ c.run == Run::plain ? snapshot : user.command (snapshot), env, place.work });
                expectedOut.push_back (lines ({ place.work.getChildFile (pathText), place.work.getChildFile (stem + "-qiro.png") }));
                break;

            case Run::inRemovedFolder:
                runs.push_back ({ { "/bin/sh", "-c", "cd \"$1\" && rmdir \"$1\" && exec \"$2\" --snapshot \"$3\"", "sh",
                                    place.work.getFullPathName().toStdString(), program, path }, env, root.path() });
                expectedOut.push_back (pathText + "\n" + stem + "-qiro.png\n");
                break;

            case Run::outputClosedEarly:
                runs.push_back ({ { "/bin/bash", "-c", "\"$@\" | true; exit \"${PIPESTATUS[0]}\"", "bash", program, "--snapshot", path }, env, place.work });
                expectedOut.push_back ({});
                break;
        }
    }

    const auto untouched = Surroundings (root.makeFolder ("untouched")).state ({});
    const auto results = runConcurrently (runs);

    for (size_t i = 0; i < ran.size(); ++i)
    {
        const auto& c = *ran[i];
        const auto& place = *places[i];
        const auto& result = results[i];
        const auto atTheRoot = juce::File ("/").getChildFile (pathTexts[i]);
        SCOPED_TRACE (c.what);

        EXPECT_EQ (result.exitCode, 0) << result.err;
        EXPECT_FALSE (result.timedOut);
        EXPECT_EQ (result.out, expectedOut[i]);
        EXPECT_EQ (describe (place.work.getChildFile ("shot.png"), place.base), c.space);
        EXPECT_EQ (describe (place.work.getChildFile ("shot-qiro.png"), place.base), c.qiro);
        EXPECT_EQ (place.state (atTheRoot), untouched);

        // A failed run must not leave its images at the root of the file system.
        if (pathTexts[i] != "shot.png")
        {
            atTheRoot.deleteFile();
            atTheRoot.getSiblingFile (atTheRoot.getFileNameWithoutExtension() + "-qiro.png").deleteFile();
        }
    }

    if (! skipped.isEmpty())
        GTEST_SKIP() << "not run: " << skipped.joinIntoString ("; ") << ", because " << user.unavailableBecause();
}

// ---------------------------------------------------------------------------------------------

TEST (PlainFileWriter, ReplacesWhatItMayAndLeavesTheRestAlone)
{
    TempFolder root;
    const std::string bytes = "new content";
    const auto write = [&] (const juce::File& f) { return writePlainFileAnew (f, bytes.data(), bytes.size()); };

    const auto fresh = root / "fresh.bin";
    EXPECT_TRUE (write (fresh));
    EXPECT_EQ (fresh.loadFileAsString(), "new content");

    // Far longer than the new content: nothing of it may follow the new bytes.
    const auto old = root / "old.bin";
    ASSERT_TRUE (old.replaceWithText (juce::String::repeatedString ("stale ", 10000)));
    EXPECT_TRUE (write (old));
    EXPECT_EQ (old.loadFileAsString(), "new content");

    const auto folder = root.makeFolder ("folder.bin");
    EXPECT_FALSE (write (folder));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    const auto inMissing = root / "missing/shot.bin";
    EXPECT_FALSE (write (inMissing));
    EXPECT_FALSE (inMissing.getParentDirectory().exists());
}
