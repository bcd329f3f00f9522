#include "app/Settings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST (Settings, OptionsAreThoseOfTheProgram)
{
    const auto o = settingsOptions();
    EXPECT_EQ (o.applicationName, "QIRO KORVELA");
    EXPECT_EQ (o.filenameSuffix, ".settings");
    EXPECT_EQ (o.folderName, "QUENDAL");
    EXPECT_EQ (o.osxLibrarySubFolder, "Application Support");
    EXPECT_FALSE (o.commonToAllUsers);
    EXPECT_FALSE (o.ignoreCaseOfKeyNames);
    EXPECT_FALSE (o.doNotSave);
    EXPECT_EQ (o.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (o.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (o.processLock, nullptr);
}

TEST (Settings, FileFollowsTheXdgConfigFolder)
{
    TempFolder root;
    ScopedEnv home ("HOME", (root / "home").getFullPathName());

    struct Case { std::optional<juce::String> xdg; juce::File expected; };
    const std::vector<Case> cases {
        { (root / "cfg").getFullPathName(), root / "cfg/QUENDAL/QIRO KORVELA.settings" },
        { std::nullopt, root / "home/.config/QUENDAL/QIRO KORVELA.settings" },
        { juce::String(), root / "home/.config/QUENDAL/QIRO KORVELA.settings" },
        { juce::String ("relative/cfg"), root / "home/.config/QUENDAL/QIRO KORVELA.settings" },
    };

    for (const auto& c : cases)
    {
        ScopedEnv xdg ("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ (settingsFile(), c.expected) << c.xdg.value_or ("<unset>");
    }
}

class SettingsFile : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    TempFolder root;
    ScopedEnv xdg { "XDG_CONFIG_HOME", (root / "cfg").getFullPathName() };
    juce::File file = settingsFile();   // in root on Linux; in the test prefix on Windows

    static std::unique_ptr<juce::XmlElement> parsed (const juce::File& f) { return juce::parseXML (f); }
};

TEST_F (SettingsFile, MissingFileGivesDefaultsAndCloseWritesChanges)
{
    {
        auto settings = openSettings();
        EXPECT_EQ (settings->getIntValue ("skin", 1), 1);
        EXPECT_DOUBLE_EQ (settings->getDoubleValue ("size", 1.0), 1.0);
        settings->setValue ("skin", juce::var (0));
        settings->setValue ("size", 1.25);
        EXPECT_FALSE (file.exists()) << "written only after the delay or at close";
    }

    auto xml = parsed (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));

    auto reopened = openSettings();
    EXPECT_EQ (reopened->getIntValue ("skin", 1), 0);
    EXPECT_DOUBLE_EQ (reopened->getDoubleValue ("size", 1.0), 1.25);
}

TEST_F (SettingsFile, KeysAreCaseSensitive)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"SKIN\" val=\"0\"/></PROPERTIES>\n");

    auto settings = openSettings();
    EXPECT_EQ (settings->getIntValue ("skin", 1), 1);
}

TEST_F (SettingsFile, CorruptFilesGiveDefaultsAndAreReplacedByAValidOne)
{
    juce::MemoryBlock garbage;
    juce::Random random (7);
    for (int i = 0; i < 4096; ++i)
    {
        const auto byte = (char) random.nextInt (256);
        garbage.append (&byte, 1);
    }

    const std::vector<std::pair<const char*, juce::MemoryBlock>> contents {
        { "empty", juce::MemoryBlock() },
        { "binary garbage", garbage },
        { "truncated XML", juce::MemoryBlock ("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"skin\" va", 54) },
        { "10 MB of text", [] { juce::MemoryBlock m; m.setSize (10 * 1024 * 1024, false); m.fillWith ('x'); return m; }() },
    };

    for (const auto& [what, bytes] : contents)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << what;

        {
            auto settings = openSettings();
            EXPECT_EQ (settings->getIntValue ("skin", 1), 1) << what;
            EXPECT_DOUBLE_EQ (settings->getDoubleValue ("size", 1.0), 1.0) << what;
            settings->setValue ("skin", juce::var (0));
        }

        auto reopened = openSettings();
        EXPECT_TRUE (reopened->isValidFile()) << what;
        EXPECT_EQ (reopened->getIntValue ("skin", 1), 0) << what;
    }
}

TEST_F (SettingsFile, SkinStoredAsTextReadsAsZero)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"skin\" val=\"space\"/><VALUE name=\"size\" val=\"big\"/></PROPERTIES>\n");

    auto settings = openSettings();
    EXPECT_EQ (settings->getIntValue ("skin", 1), 0);
    EXPECT_DOUBLE_EQ (settings->getDoubleValue ("size", 1.0), 0.0);
}

TEST_F (SettingsFile, UnwritablePlacesKeepValuesInMemoryWithoutComplaint)
{
    // A plain file where the "QUENDAL" folder should be, and a folder where the file should be.
    const std::vector<std::pair<const char*, std::function<void()>>> obstacles {
        { "file in place of the folder", [this] { file.getParentDirectory().create(); } },
        { "folder in place of the file", [this] { file.createDirectory(); } },
    };

    for (const auto& [what, makeObstacle] : obstacles)
    {
        file.getParentDirectory().deleteRecursively();
        makeObstacle();

        auto settings = openSettings();
        settings->setValue ("skin", juce::var (0));
        EXPECT_FALSE (settings->save()) << what;
        EXPECT_EQ (settings->getIntValue ("skin", 1), 0) << what;
        settings.reset();   // the save at close fails silently too

        EXPECT_FALSE (file.existsAsFile()) << what;
    }
}
