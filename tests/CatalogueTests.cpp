/*
 * Tests the product catalogue and the probe that finds which of a product's formats are installed.
 * The Probe fixture makes a temporary root, points ProgramW6432 and CommonProgramW6432 at folders
 * inside it, and places files where the probe looks. The tests then check installedFormats,
 * productState and candidatePath. Together they cover the order of the found formats, aliases, the
 * fallback folders used when a variable is unset, the handling of "." and ".." in paths, and odd
 * values that must mean nothing is installed.
 */
#include "catalogue/CandidatePath.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ProductState.h"

#include "ProductNames.h"
#include "TestSupport.h"

#include <iterator>

#include <gtest/gtest.h>

using namespace testing_support;

TEST (Catalogue, HoldsTheThirtyOneProductsInDisplayOrder)
{
    const auto& products = qiro::catalogue();
    ASSERT_EQ (products.size(), std::size (productNames));
    // Two calls return the same address, so catalogue hands out one shared list rather than
    // building a new one each time.
    EXPECT_EQ (&products, &qiro::catalogue());

    for (size_t i = 0; i < products.size(); ++i)
    {
        EXPECT_EQ (products[i].name, juce::String (productNames[i])) << "entry " << i;

        // Entry 8 is the only one with an alias; every other entry must have none.
        if (i == 8)
            EXPECT_EQ (products[i].aliases, juce::StringArray { "QIRO VELMORA FX" });
        else
            EXPECT_TRUE (products[i].aliases.isEmpty()) << "entry " << i;
    }
}

// ---------------------------------------------------------------------------------------------

class Probe : public ::testing::Test
{
public:
    TempFolder root;
    // Members are initialised in the order they are declared, so root exists before these paths
    // are built from it, and the paths exist before the variables below are set to them.
    juce::File programFiles = root / "Program Files";
    juce::File commonFiles = root / "Common";
    ScopedEnv programEnv { "ProgramW6432", programFiles.getFullPathName() };
    ScopedEnv commonEnv { "CommonProgramW6432", commonFiles.getFullPathName() };

    static const qiro::Product& product (int index) { return qiro::catalogue()[(size_t) index]; }

    // These are the layouts the probe looks for: an app is an exe in a folder named after the
    // product, a VST3 install is a folder, and CLAP and AU installs are single files.
    void installApp (const juce::String& name)  { root.touch ("Program Files/QUENDAL/" + name + "/" + name + ".exe"); }
    void installVst3 (const juce::String& name) { root.makeFolder ("Common/VST3/" + name + ".vst3"); }
    void installClap (const juce::String& name) { root.touch ("Common/CLAP/" + name + ".clap"); }
    void installAu (const juce::String& name)   { root.touch ("Common/AU/" + name + ".component"); }
};

TEST_F (Probe, FindsFormatsInTableOrderWhateverIsInstalled)
{
    struct Case { const char* what; std::function<void (Probe&)> install; int product; juce::StringArray expected; };

    // Each case names a product index and the formats expected for it. The expected lists always
    // follow the order APP, VST3, CLAP, whatever order the files were made in. A name and its
    // alias both present give one CLAP entry, not two.
    const std::vector<Case> cases {
        { "nothing installed", [] (Probe&) {}, 1, {} },
        { "a VST3 bundle folder", [] (Probe& p) { p.installVst3 ("QIRO PARDOLIN"); }, 1, { "VST3" } },
        { "CLAP then APP installed", [] (Probe& p) { p.installClap ("QIRO ZIRA"); p.installApp ("QIRO ZIRA"); }, 2, { "APP", "CLAP" } },
        { "all three", [] (Probe& p) { p.installClap ("QIRO"); p.installVst3 ("QIRO"); p.installApp ("QIRO"); }, 0, { "APP", "VST3", "CLAP" } },
        { "the alias alone", [] (Probe& p) { p.installVst3 ("QIRO VELMORA FX"); }, 8, { "VST3" } },
        { "name and alias together", [] (Probe& p) { p.installClap ("QIRO VELMORA"); p.installClap ("QIRO VELMORA FX"); }, 8, { "CLAP" } },
        { "a folder named like the exe", [] (Probe& p) { p.root.makeFolder ("Program Files/QUENDAL/QIRO TULO/QIRO TULO.exe"); }, 6, { "APP" } },
        { "AU files are never found", [] (Probe& p) { p.installAu ("QIRO KEPTIL"); }, 7, {} },
        { "another product's files", [] (Probe& p) { p.installVst3 ("QIRO ZIRA"); }, 3, {} },
    };

    for (const auto& c : cases)
    {
        // Both trees are wiped before each case, so no case sees files left by an earlier one.
        programFiles.deleteRecursively();
        commonFiles.deleteRecursively();
        c.install (*this);

        EXPECT_EQ (qiro::installedFormats (product (c.product)), c.expected) << c.what;
        // productState must report the same formats as installedFormats for every case.
        EXPECT_EQ (qiro::productState (product (c.product)).formats, c.expected) << c.what;
    }
}

TEST_F (Probe, ReadsTheEnvironmentAfreshAtEveryCall)
{
    installVst3 ("QIRO");
    EXPECT_EQ (qiro::installedFormats (product (0)), juce::StringArray { "VST3" });

    auto elsewhere = root.makeFolder ("Elsewhere");
    {
        ScopedEnv moved ("CommonProgramW6432", elsewhere.getFullPathName());
        // Once the variable points elsewhere, the VST3 made earlier is no longer found, so the
        // probe does not keep a path from an earlier call.
        EXPECT_TRUE (qiro::installedFormats (product (0)).isEmpty());

        root.touch ("Elsewhere/CLAP/QIRO.clap");
        EXPECT_EQ (qiro::installedFormats (product (0)), juce::StringArray { "CLAP" });
    }

    EXPECT_EQ (qiro::installedFormats (product (0)), juce::StringArray { "VST3" });
}

TEST_F (Probe, CommonFilesFallsBackToProgramFilesChild)
{
    // With the variable unset, the common folder becomes "Common Files" inside the program-files
    // folder that the fixture still sets.
    ScopedEnv noCommon ("CommonProgramW6432", std::nullopt);
    root.makeFolder ("Program Files/Common Files/VST3/QIRO ZIRA.vst3");

    EXPECT_EQ (qiro::installedFormats (product (2)), juce::StringArray { "VST3" });
}

TEST_F (Probe, ProgramFilesFallsBackToTheSpecialFolder)
{
    // Nothing can be installed under the machine's own program-files folder from here, so
    // the fallback shows in the paths the probe tests.
    ScopedEnv noProgram ("ProgramW6432", std::nullopt);
    ScopedEnv noCommon ("CommonProgramW6432", std::nullopt);

    const auto special = juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory);
    const auto path = [] (int format) { return qiro::candidatePath (format, "QIRO TANGRIL"); };

    // Format index 2 has no candidate path, which matches the case where AU files are never found.
    // Indices 1 and 3 fall under "Common Files" of the same folder that index 0 uses.
    EXPECT_EQ (path (0), special.getChildFile ("QUENDAL").getChildFile ("QIRO TANGRIL").getChildFile ("QIRO TANGRIL.exe"));
    EXPECT_EQ (path (1), special.getChildFile ("Common Files").getChildFile ("VST3").getChildFile ("QIRO TANGRIL.vst3"));
    EXPECT_EQ (path (2), std::nullopt);
    EXPECT_EQ (path (3), special.getChildFile ("Common Files").getChildFile ("CLAP").getChildFile ("QIRO TANGRIL.clap"));

    // With "ProgramW6432" back, the common-files fallback follows it.
    ScopedEnv program ("ProgramW6432", programFiles.getFullPathName());
    // Setting "ProgramW6432" again moves both paths, since "CommonProgramW6432" is still unset.
    EXPECT_EQ (path (0), programFiles.getChildFile ("QUENDAL").getChildFile ("QIRO TANGRIL").getChildFile ("QIRO TANGRIL.exe"));
    EXPECT_EQ (path (1), programFiles.getChildFile ("Common Files").getChildFile ("VST3").getChildFile ("QIRO TANGRIL.vst3"));
}

TEST_F (Probe, AbsoluteValuesBecomeFoldersByTheFrameworksFileRule)
{
    // "." and ".." are worked out in the text, so a step through a folder that does not exist
    // still leads to the folder named after it, as it does on Windows.
    installApp ("QIRO");
    installVst3 ("QIRO");

    const auto sep = juce::File::getSeparatorString();
    const auto base = root.path().getFullPathName();

    struct Case { const char* what; juce::String program, common; };

    std::vector<Case> cases {
        { "through a missing folder", base + sep + "missing" + sep + ".." + sep + "Program Files",
                                      base + sep + "missing" + sep + "deeper" + sep + ".." + sep + ".." + sep + "Common" },
        { "dot steps",                base + sep + "." + sep + "Program Files",  base + sep + "." + sep + "Common" + sep + "." },
        { "doubled separators",       base + sep + sep + "Program Files",        base + sep + sep + "Common" },
        { "trailing separator",       base + sep + "Program Files" + sep,        base + sep + "Common" + sep },
    };

   #if ! JUCE_WINDOWS
    // A leading "~" is the home folder.
    ScopedEnv home ("HOME", base);
    // On this platform the path is written with "/", and "~" is resolved against the HOME value
    // set just above.
    cases.push_back ({ "the home folder", "~/Program Files", "~/Common" });
   #endif

    for (const auto& c : cases)
    {
        ScopedEnv program ("ProgramW6432", c.program);
        ScopedEnv common ("CommonProgramW6432", c.common);

        // Every way of writing the same two folders must find the same app and VST3 installs.
        EXPECT_EQ (qiro::installedFormats (product (0)), (juce::StringArray { "APP", "VST3" })) << c.what;
    }
}

TEST_F (Probe, OddEnvironmentValuesMeanNotInstalled)
{
    // Something installed under the working directory and the root must not be found
    // through an empty or relative value.
    installVst3 ("QIRO");
    // A folder whose name starts with "~" under the root. If "~no-such-user-of-korvela/Common"
    // were read as a relative path from the working directory, it would find this VST3.
    juce::File (root.path().getFullPathName() + juce::File::getSeparatorString() + "~no-such-user-of-korvela")
        .getChildFile ("Common").getChildFile ("VST3").getChildFile ("QIRO.vst3").createDirectory();
    // A plain file is used for the case where the value names a file instead of a folder.
    const auto file = root.touch ("plain-file");

    const std::vector<std::pair<const char*, juce::String>> values {
        { "empty", "" },
        { "relative", "Common" },
        { "dot", "." },
        { "very long", "/" + juce::String::repeatedString ("a", 4096) },
        { "a file, not a folder", file.getFullPathName() },
        { "missing folder", (root / "missing").getFullPathName() },
        { "blanks", "   " },
        { "the home of a user that does not exist", "~no-such-user-of-korvela/Common" },
    };

    const auto previousCwd = juce::File::getCurrentWorkingDirectory();
    // The working directory is the root, so any value read as relative would reach the files
    // installed here. It is changed back after the loop.
    root.path().setAsCurrentWorkingDirectory();

    for (const auto& [what, value] : values)
    {
        ScopedEnv program ("ProgramW6432", value);
        ScopedEnv common ("CommonProgramW6432", value);

        EXPECT_TRUE (qiro::installedFormats (product (0)).isEmpty()) << what;
    }

    previousCwd.setAsCurrentWorkingDirectory();
}

TEST_F (Probe, FolderNamesBeyondAsciiAreFollowedAndAnEmptyValueIsNoFallback)
{
    // Program-files folders with accented names exist (a user's own install folder, a
    // localised system); the value must reach the probe as the system holds it.
    const auto accented = root.makeFolder (juce::String::fromUTF8 ("Progr\xc3\xa4mme \xc3\xa9t\xc3\xa9"));
    accented.getChildFile ("QUENDAL/QIRO").createDirectory();
    accented.getChildFile ("QUENDAL/QIRO/QIRO.exe").create();
    accented.getChildFile ("Common Files/VST3/QIRO.vst3").createDirectory();

    {
        ScopedEnv program ("ProgramW6432", accented.getFullPathName());
        ScopedEnv noCommon ("CommonProgramW6432", std::nullopt);
        // With the common-files variable unset, the fallback beside the accented program-files
        // folder finds the VST3.
        EXPECT_EQ (qiro::installedFormats (product (0)), (juce::StringArray { "APP", "VST3" }));

        // Defined but empty: no common-files folder at all, not the fallback beside the
        // program-files folder.
        ScopedEnv emptyCommon ("CommonProgramW6432", juce::String());
        EXPECT_EQ (qiro::installedFormats (product (0)), (juce::StringArray { "APP" }));
    }

    {
        // The same for the program-files folder: not the framework's applications folder,
        // where an unset value leads.
        ScopedEnv noProgram ("ProgramW6432", std::nullopt);
        ScopedEnv emptyCommon ("CommonProgramW6432", juce::String());
        // Unset leads to the framework's applications folder.
        EXPECT_EQ (qiro::candidatePath (0, "QIRO"), juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
                                                        .getChildFile ("QUENDAL").getChildFile ("QIRO").getChildFile ("QIRO.exe"));

        ScopedEnv emptyProgram ("ProgramW6432", juce::String());
        // Set but empty gives no path at all, so nothing is found.
        EXPECT_EQ (qiro::candidatePath (0, "QIRO"), std::nullopt);
        EXPECT_TRUE (qiro::installedFormats (product (0)).isEmpty());
    }
}
