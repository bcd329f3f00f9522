/*
 * Checks the status listing in two ways: a direct check of how statusLine pads one product's name
 * and formats, and runs of the program under the StatusCommand fixture. The runs plant fake
 * installs in the isolated Program Files and Common Files folders and compare every printed line
 * with the product list. The fixture supplies run, root and env, and each run starts from that
 * environment, so a test can change env before calling run.
 */
#include "app/StatusList.h"

#include "ProductNames.h"
#include "StatusCommandFixture.h"
#include "TestSupport.h"

#include <iterator>
#include <map>

#include <gtest/gtest.h>

using namespace testing_support;

TEST (StatusLine, PadsNameAndFormatsWithoutCutting)
{
    const qiro::Product shortName { "QIRO", {} };
    const qiro::Product longName { "QIRO VERY LONG PRODUCT NAME", {} };

    // The name is padded to 16 columns and the formats to 18, so every line is 34 characters. For
    // example, "QIRO" plus 12 blanks, then "-" plus 17 blanks.
    EXPECT_EQ (statusLine (shortName, {}), "QIRO            -                 ");
    EXPECT_EQ (statusLine (shortName, { "APP", "VST3" }), "QIRO            APP,VST3          ");
    EXPECT_EQ (statusLine (shortName, { "APP", "VST3", "AU", "CLAP" }), "QIRO            APP,VST3,AU,CLAP  ");
    // The name here is 27 characters, so neither field is padded or cut. The formats follow the
    // name with no blank between them.
    EXPECT_EQ (statusLine (longName, { "APP", "VST3", "AU", "CLAP", "EXTRA" }),
               "QIRO VERY LONG PRODUCT NAMEAPP,VST3,AU,CLAP,EXTRA");
}

TEST_F (StatusCommand, ListsEveryProductWithItsInstalledFormats)
{
    const auto common = isolatedCommonFiles (root);
    const auto program = isolatedProgramFiles (root);
    program.getChildFile ("QUENDAL/QIRO PARDOLIN/QIRO PARDOLIN.exe").create();
    common.getChildFile ("VST3/QIRO PARDOLIN.vst3").createDirectory();
    common.getChildFile ("VST3/QIRO VELMORA FX.vst3").create();
    common.getChildFile ("CLAP/QIRO VELMORA.clap").create();
    common.getChildFile ("CLAP/QIRO TANGRIL.clap").create();

    const auto result = run ({ "--status" });
    ASSERT_FALSE (result.timedOut);
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_EQ (withoutFrameworkBanner (result.err), "");

    // Every product in display order, its name padded to 16 and its formats (or "-") to 18.
    const std::map<int, juce::String> installedLines {
        { 0,  "QIRO            -                 " },
        { 1,  "QIRO PARDOLIN   APP,VST3          " },
        { 8,  "QIRO VELMORA    VST3,CLAP         " },
        { 30, "QIRO TANGRIL    CLAP              " },
    };

    const auto output = lines (result.out);
    // There is one line per entry of productNames, including the products that have no install.
    ASSERT_EQ (output.size(), (int) std::size (productNames));

    for (int i = 0; i < output.size(); ++i)
    {
        SCOPED_TRACE ("line " + std::to_string (i));

        // Lines with no planted install must still hold their product's name in the first 16
        // columns and a padded "-" after it.
        if (const auto known = installedLines.find (i); known != installedLines.end())
        {
            EXPECT_EQ (output[i], known->second);
            continue;
        }

        EXPECT_EQ (output[i].length(), 34);
        EXPECT_EQ (output[i].substring (0, 16).trimEnd(), juce::String (productNames[i]));
        EXPECT_EQ (output[i].substring (16), "-                 ");
    }

    EXPECT_TRUE (result.out.endsWith ("\n"));
}

TEST_F (StatusCommand, StatusWinsOverTheSnapshot)
{
    const auto reference = run ({ "--status" });
    ASSERT_EQ (reference.exitCode, 0);
    // The list has 31 products. This output is the reference that each combination below must
    // match byte for byte.
    ASSERT_EQ (lines (reference.out).size(), 31);

    // Beside --snapshot, in either order: the list only, no image.
    for (const auto& args : { juce::StringArray { "--snapshot", "shot.png", "--status" },
                              juce::StringArray { "--status", "--snapshot", "shot.png" },
                              juce::StringArray { "ignored", "--status", "other" } })
    {
        // The third case shows that unknown tokens around --status do not stop the list either.
        const auto result = run (args);
        EXPECT_EQ (result.exitCode, 0) << args.joinIntoString (" ");
        EXPECT_EQ (result.out, reference.out) << args.joinIntoString (" ");
        EXPECT_FALSE ((root / "shot.png").exists());
        EXPECT_FALSE ((root / "shot-qiro.png").exists());
    }
}

TEST_F (StatusCommand, OddProbeFoldersStillListEverythingAsNotInstalled)
{
    // The three values are empty, relative, and an absolute path of 4097 characters. Each one must
    // still give 31 lines, all marked as not installed, and exit code 0.
    for (const auto& value : { juce::String(), juce::String ("relative"), "/" + juce::String::repeatedString ("x", 4096) })
    {
        env["ProgramW6432"] = value;
        env["CommonProgramW6432"] = value;

        const auto result = run ({ "--status" });
        EXPECT_EQ (result.exitCode, 0);

        const auto output = lines (result.out);
        ASSERT_EQ (output.size(), 31);
        for (const auto& line : output)
            EXPECT_TRUE (line.endsWith ("-                 ")) << line;
    }
}
