/*
 * Runs the program's snapshot command through the fixture's `snapshot` helper and checks its exit
 * code, standard output, standard error and timeout flag. It also checks the PNG files written for
 * the SPACE and QIRO skins: their sizes, sample pixels, file naming and replacement, and that the
 * stored settings survive the run. Cases share the fixture's `work` folder, so each one deletes
 * what it wrote before the next runs. The last test calls `writePlainFileAnew` directly, without
 * the command.
 */
#include "SnapshotFixture.h"

#include "app/PlainFile.h"
#include "skin/Palette.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

using namespace testing_support;

// Each case installs a different number of products, which changes only the image height: 0 gives
// 736, 3 gives 872 and 31 gives 2776, while the width stays 1840.
TEST_F (SnapshotCommand, WritesBothSkinsAtTwiceTheDesignSize)
{
    struct Case { int products; int height; };

    for (const auto& c : { Case { 0, 736 }, Case { 3, 872 }, Case { 31, 2776 } })
    {
        // Clearing first keeps products from the previous loop pass out of this case's height.
        installs.clear();
        // With three products the install indices are spread by 10 (0, 10, 20); otherwise they run
        // 0, 1, 2 and so on.
        for (int i = 0; i < c.products; ++i)
            installs.install (i * (c.products == 3 ? 10 : 1), { "APP", "CLAP" });

        const auto space = work.getChildFile ("shot.png");
        // The second file's name is the given stem with "-qiro" added before ".png", in the same
        // folder.
        const auto qiro = work.getChildFile ("shot-qiro.png");

        // The relative path is resolved against `work`, as the expected paths above show.
        const auto result = snapshot ({ "--snapshot", "shot.png" });
        SCOPED_TRACE (std::to_string (c.products) + " products");

        EXPECT_EQ (result.exitCode, 0) << result.err;
        EXPECT_FALSE (result.timedOut);
        // Both paths are printed in full, the given one first and its QIRO sibling second.
        EXPECT_EQ (result.out, lines ({ space, qiro }));

        const auto spaceImage = loadPng (space);
        const auto qiroImage = loadPng (qiro);
        ASSERT_TRUE (spaceImage.isValid());
        ASSERT_TRUE (qiroImage.isValid());
        EXPECT_EQ (spaceImage.getBounds(), juce::Rectangle<int> (0, 0, 1840, c.height));
        EXPECT_EQ (qiroImage.getBounds(), juce::Rectangle<int> (0, 0, 1840, c.height));

        // Each file shows its own skin: the plain one flat, the decorated one with its glow.
        EXPECT_EQ (qiroImage.getPixelAt (3, 3).withAlpha (1.0f), qiroBackground);
        // The sample at (1300, 150) must differ both from the SPACE background and from the QIRO
        // image at the same point.
        EXPECT_NE (spaceImage.getPixelAt (1300, 150).withAlpha (1.0f), spaceBackground);
        EXPECT_NE (spaceImage.getPixelAt (1300, 150), qiroImage.getPixelAt (1300, 150));

        // Deleting both images makes sure the next case's checks read freshly written files.
        space.deleteFile();
        qiro.deleteFile();
    }
}

TEST_F (SnapshotCommand, DerivesTheSecondFileFromTheGivenPath)
{
    struct Case { const char* what; juce::String argument; juce::File space; juce::File qiro; };

    const auto elsewhere = root.makeFolder ("elsewhere");
    const auto spaced = root.makeFolder ("work/my shots");

    // The derivations checked: "a.b.png" loses only its last extension; "shot" has none, yet its
    // sibling still ends in ".png"; a subfolder path lands in "my shots"; an absolute path ignores
    // `work`.
    const std::vector<Case> cases {
        { "relative", "shot.png", work.getChildFile ("shot.png"), work.getChildFile ("shot-qiro.png") },
        { "several dots", "a.b.png", work.getChildFile ("a.b.png"), work.getChildFile ("a.b-qiro.png") },
        { "no extension", "shot", work.getChildFile ("shot"), work.getChildFile ("shot-qiro.png") },
        { "with blanks", "my shots/x y.png", spaced.getChildFile ("x y.png"), spaced.getChildFile ("x y-qiro.png") },
        { "absolute", elsewhere.getChildFile ("abs.png").getFullPathName(), elsewhere.getChildFile ("abs.png"), elsewhere.getChildFile ("abs-qiro.png") },
    };

    for (const auto& c : cases)
    {
        const auto result = snapshot ({ "--snapshot", c.argument });

        EXPECT_EQ (result.exitCode, 0) << c.what << "\n" << result.err;
        EXPECT_EQ (result.out, lines ({ c.space, c.qiro })) << c.what;
        EXPECT_EQ (loadPng (c.space).getWidth(), 1840) << c.what;
        EXPECT_EQ (loadPng (c.qiro).getWidth(), 1840) << c.what;

        // With every image deleted, only the "my shots" folder remains in `work`, which the final
        // count of one relies on.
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
    // The junk is 12 characters × 400000 = 4,800,000 characters, so a smaller file shows that the
    // old content was dropped rather than overwritten in part.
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
    // A `before` of nullopt means no skin is stored when the run starts.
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
        // Every stored value comes back unchanged, including the out-of-range "5". With nothing
        // stored, "1" is found afterwards.
        EXPECT_EQ (storedSkin().value_or ("<absent>"), c.after) << c.what;

        // The other key is left alone.
        juce::PropertiesFile settings (isolatedSettingsFile (root), settingsOptions());
        // The run is expected to leave 1.15 under "size".
        EXPECT_DOUBLE_EQ (settings.getDoubleValue ("size", 0.0), 1.15) << c.what;

        // Whatever was stored, SPACE goes to the given file and QIRO beside it.
        EXPECT_EQ (loadPng (work.getChildFile ("shot-qiro.png")).getPixelAt (3, 3).withAlpha (1.0f), qiroBackground) << c.what;
        // Together with the line above, this shows that the stored skin never decides which image
        // goes to which file.
        EXPECT_NE (loadPng (work.getChildFile ("shot.png")).getPixelAt (3, 3).withAlpha (1.0f), qiroBackground) << c.what;
    }
}

TEST_F (SnapshotCommand, PathsThatCannotBeWrittenArePrintedAndReported)
{
    // An existing folder, empty or not: never deleted and never written into.
    const auto full = root.makeFolder ("work/full");
    // A folder holding a file and an empty folder stand where the SPACE image would go. Neither
    // may be removed or written into.
    const auto inside = root.touch ("work/full/keep.txt");
    ASSERT_TRUE (inside.replaceWithText ("keep me"));
    const auto empty = root.makeFolder ("work/empty");
    // A plain file used as a folder part of the path makes the whole path unreachable.
    const auto plainFile = root.touch ("work/plain.txt");
    ASSERT_TRUE (plainFile.replaceWithText ("not a folder"));

    struct Case
    {
        const char* what;
        juce::StringArray args;
        juce::File space, qiro;
        bool spaceWritten, qiroWritten;
    };

    // When the given path is a folder, its sibling "<folder>-qiro.png" can still be written:
    // "full" gives work/full-qiro.png. With no path or an empty one, the target is `work` itself,
    // so the sibling lands in `root`.
    const std::vector<Case> cases {
        { "a folder with a file in it", { "--snapshot", "full" }, full, work.getChildFile ("full-qiro.png"), false, true },
        { "an empty folder", { "--snapshot", "empty" }, empty, work.getChildFile ("empty-qiro.png"), false, true },
        { "a missing folder", { "--snapshot", "missing/shot.png" },
          work.getChildFile ("missing/shot.png"), work.getChildFile ("missing/shot-qiro.png"), false, false },
        { "a file in place of the folder", { "--snapshot", "plain.txt/shot.png" },
          work.getChildFile ("plain.txt/shot.png"), work.getChildFile ("plain.txt/shot-qiro.png"), false, false },
        { "no path at all", { "--snapshot" }, work, root / "work-qiro.png", false, true },
        { "an empty path", { "--snapshot", "" }, work, root / "work-qiro.png", false, true },
    };

    for (const auto& c : cases)
    {
        const auto result = snapshot (c.args);
        SCOPED_TRACE (c.what);

        // Standard output as ever, both paths; one line on standard error for each image not
        // written, naming it; and a failure's exit code.
        EXPECT_EQ (result.exitCode, 1) << result.err;
        EXPECT_FALSE (result.timedOut);
        EXPECT_EQ (result.out, lines ({ c.space, c.qiro }));

        const auto reported = outputLines (result.err);

        juce::StringArray unwritten;
        if (! c.spaceWritten) unwritten.add (c.space.getFullPathName());
        if (! c.qiroWritten)  unwritten.add (c.qiro.getFullPathName());

        // Asserting the count first keeps the indexed loop below within both arrays.
        ASSERT_EQ (reported.size(), unwritten.size()) << result.err;

        // Error lines come in the same order as the output, SPACE first, and each holds the full
        // path followed by ": ".
        for (int i = 0; i < unwritten.size(); ++i)
            EXPECT_TRUE (reported[i].contains (unwritten[i] + ": ")) << reported[i];

        EXPECT_EQ (loadPng (c.qiro).isValid(), c.qiroWritten);
        // The two cases without a path share root/work-qiro.png, so deleting it lets the second
        // case prove it was written again.
        c.qiro.deleteFile();

        EXPECT_TRUE (full.isDirectory());
        EXPECT_EQ (full.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
        EXPECT_EQ (inside.loadFileAsString(), "keep me");
        EXPECT_TRUE (empty.isDirectory());
        EXPECT_EQ (empty.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_EQ (plainFile.loadFileAsString(), "not a folder");
        EXPECT_TRUE (work.isDirectory());
        EXPECT_FALSE (work.getChildFile ("missing").exists());
        // The search is recursive from `root` and looks for stray ".tmp" files.
        EXPECT_EQ (work.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, true, "*.tmp").size(), 0)
            << "no new file is left behind";
    }
}

// ---------------------------------------------------------------------------------------------

TEST (PlainFileWriter, ReplacesWhatItMayAndLeavesTheRestAlone)
{
    TempFolder root;
    const std::string bytes = "new content";
    // The result tests as a bool and carries an error message on failure.
    const auto write = [&] (const juce::File& f) { return writePlainFileAnew (f, bytes.data(), bytes.size()); };

    const auto fresh = root / "fresh.bin";
    EXPECT_TRUE (write (fresh));
    EXPECT_EQ (fresh.loadFileAsString(), "new content");

    // Far longer than the new content: nothing of it may follow the new bytes.
    const auto old = root / "old.bin";
    // 6 characters × 10000 = 60,000 characters of old content, all of which must be gone after the
    // write.
    ASSERT_TRUE (old.replaceWithText (juce::String::repeatedString ("stale ", 10000)));
    EXPECT_TRUE (write (old));
    EXPECT_EQ (old.loadFileAsString(), "new content");

    // A folder named like a target file must not be replaced, and nothing may be put inside it.
    const auto folder = root.makeFolder ("folder.bin");
    const auto inFolder = write (folder);
    EXPECT_FALSE (inFolder);
    EXPECT_TRUE (inFolder.getErrorMessage().isNotEmpty()) << "a failure says why";
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // The missing parent is not created, so only fresh.bin, old.bin and folder.bin remain: the
    // final count of three.
    const auto inMissing = root / "missing/shot.bin";
    EXPECT_FALSE (write (inMissing));
    EXPECT_FALSE (inMissing.getParentDirectory().exists());

    // Only what was asked for is left in the folder: no new file beside the targets.
    EXPECT_EQ (root.path().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);
}
