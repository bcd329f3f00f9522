#include "app/Settings.h"

#include "NoDisplay.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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
    juce::File file = root / "cfg/QUENDAL/QIRO KORVELA.settings";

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
        { "file in place of the folder", [this] { root.touch ("cfg/QUENDAL"); } },
        { "folder in place of the file", [this] { file.createDirectory(); } },
    };

    for (const auto& [what, makeObstacle] : obstacles)
    {
        (root / "cfg").deleteRecursively();
        makeObstacle();

        auto settings = openSettings();
        settings->setValue ("skin", juce::var (0));
        EXPECT_FALSE (settings->save()) << what;
        EXPECT_EQ (settings->getIntValue ("skin", 1), 0) << what;
        settings.reset();   // the save at close fails silently too

        EXPECT_FALSE (file.existsAsFile()) << what;
    }
}

//==============================================================================
// Files at the settings path that the program did not write, met by the real program (a
// snapshot run reads the settings and writes them back at its end).

namespace
{
    std::string repeated (const std::string& piece, int times)
    {
        std::string result;
        result.reserve (piece.size() * (size_t) times);

        for (int i = 0; i < times; ++i)
            result += piece;

        return result;
    }

    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

    std::string ownForm (const std::string& padding = {})
    {
        return header + "<PROPERTIES>\n  <VALUE name=\"skin\" val=\"0\"/>\n  <VALUE name=\"size\" val=\"1.15\"/>\n" + padding + "</PROPERTIES>\n";
    }

    /** The framework's binary forms, holding "skin" = 0. */
    juce::MemoryBlock binaryForm (juce::PropertiesFile::StorageFormat format)
    {
        TempFolder scratch;
        auto options = settingsOptions();
        options.storageFormat = format;
        options.millisecondsBeforeSaving = -1;

        juce::PropertiesFile binary (scratch / "binary", options);
        binary.setValue ("skin", juce::var (0));
        binary.save();

        juce::MemoryBlock bytes;
        (scratch / "binary").loadFileAsData (bytes);
        return bytes;
    }

    juce::String describeKind (const juce::File& f)
    {
        struct stat info {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) != 0 ? "nothing" : S_ISREG (info.st_mode) ? "a file" : "a special file";
    }

    /** Kind, identity, mode, time and content: whatever a write or a replacement would change. */
    juce::String fingerprint (const juce::File& f)
    {
        struct stat info {};

        if (::lstat (f.getFullPathName().toRawUTF8(), &info) != 0)
            return "missing";

        juce::String text;
        text << (int) (info.st_mode & S_IFMT) << " " << (juce::int64) info.st_ino << " " << juce::String ((int) (info.st_mode & 07777))
             << " " << (juce::int64) info.st_mtim.tv_sec << "." << (juce::int64) info.st_mtim.tv_nsec;

        if (S_ISREG (info.st_mode))
            text << " " << juce::String::toHexString (f.loadFileAsString().hashCode64());

        return text;
    }
} // namespace

TEST (SettingsContents, OnlyTheProgramsOwnFormIsReadAndNoFileCanStallOrCrashAStart)
{
    UnprivilegedUser user;

    enum class After
    {
        read,          // the values were read: "skin" 0 is back after the run and "size" is kept
        replaced,      // the defaults were used, and the file now holds "skin" 1 alone
        leftAlone      // neither read nor written
    };

    struct Case
    {
        const char* what;
        std::function<void (const juce::File& file)> make;
        After after;
        bool unprivileged = false;
    };

    using Maker = std::function<void (const juce::File&)>;
    const auto write = [] (const std::string& bytes) -> Maker { return [bytes] (const juce::File& f) { f.replaceWithData (bytes.data(), bytes.size()); }; };
    const auto writeBlock = [] (const juce::MemoryBlock& bytes) -> Maker { return [bytes] (const juce::File& f) { f.replaceWithData (bytes.getData(), bytes.getSize()); }; };
    const auto readOnly = [write] (const juce::File& f) { write (ownForm()) (f); ::chmod (f.getFullPathName().toRawUTF8(), 0444); };
    const auto bound = (int) maxSettingsFileBytes;
    const auto paddingTo = [&] (int size) { return std::string ((size_t) (size - (int) ownForm().size()), ' '); };

    const std::vector<Case> cases {
        { "the program's own form", write (ownForm()), After::read },
        { "the own form at the size bound", write (ownForm (paddingTo (bound))), After::read },
        { "the own form one byte over the size bound", write (ownForm (paddingTo (bound + 1))), After::replaced },
        { "30,000 nested elements", write (header + "<PROPERTIES>" + repeated ("<a>", 30000) + repeated ("</a>", 30000) + "</PROPERTIES>\n"), After::replaced },
        { "a value holding 30,000 nested elements as text",
          write (header + "<PROPERTIES><VALUE name=\"x\" val=\"" + repeated ("&lt;a&gt;", 30000) + repeated ("&lt;/a&gt;", 30000) + "\"/></PROPERTIES>\n"), After::replaced },
        { "a document type naming /dev/zero",
          write (header + "<!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\">\n<PROPERTIES><VALUE name=\"skin\" val=\"&z;\"/></PROPERTIES>\n"), After::replaced },
        { "30,000 keys within the size bound",
          write (header + "<PROPERTIES>" + [] { std::string s; for (int i = 0; i < 30000; ++i) s += "<VALUE name=\"k" + std::to_string (i) + "\" val=\"1\"/>"; return s; }() + "</PROPERTIES>\n"),
          After::replaced },
        { "the framework's binary form", writeBlock (binaryForm (juce::PropertiesFile::storeAsBinary)), After::replaced },
        { "the framework's compressed binary form", writeBlock (binaryForm (juce::PropertiesFile::storeAsCompressedBinary)), After::replaced },
        { "a pipe", [] (const juce::File& f) { ::mkfifo (f.getFullPathName().toRawUTF8(), 0600); }, After::leftAlone },
        { "the own form, read-only by its mode", readOnly, After::leftAlone },
        { "the own form, read-only for an unprivileged owner",
          [&] (const juce::File& f) { readOnly (f); user.give (f.getParentDirectory()); user.give (f); }, After::leftAlone, true },
    };

    // Each case in a folder of its own, all run at once.
    std::vector<std::unique_ptr<TempFolder>> roots;
    std::vector<const Case*> ran;
    std::vector<juce::String> before;
    std::vector<ProcessRun> runs;
    juce::StringArray skipped;

    for (const auto& c : cases)
    {
        if (c.unprivileged && user.unavailableBecause().isNotEmpty())
        {
            skipped.add (c.what);
            continue;
        }

        const auto& root = *roots.emplace_back (std::make_unique<TempFolder>());
        ::chmod (root.path().getFullPathName().toRawUTF8(), 0755); // for the unprivileged run
        const auto file = isolatedSettingsFile (root);
        file.getParentDirectory().createDirectory();
        c.make (file);

        auto env = isolatedEnvironment (root);
        env["DISPLAY"] = juce::String (unreachableDisplay);
        env["WAYLAND_DISPLAY"] = std::nullopt;
        const std::vector<std::string> snapshot { programPath().toStdString(), "--snapshot", "shot.png" };

        ran.push_back (&c);
        before.push_back (fingerprint (file));
        runs.push_back ({ c.unprivileged ? user.command (snapshot) : snapshot, env, root.path() });
    }

    const auto results = runConcurrently (runs);

    for (size_t i = 0; i < ran.size(); ++i)
    {
        const auto& c = *ran[i];
        const auto& result = results[i];
        const auto file = isolatedSettingsFile (*roots[i]);
        SCOPED_TRACE (c.what);

        EXPECT_EQ (result.exitCode, 0) << result.err;
        EXPECT_FALSE (result.timedOut);

        if (c.after == After::leftAlone)
        {
            EXPECT_EQ (fingerprint (file), before[i]);
            continue;
        }

        // A file left as it was may be one that would bring this process down too.
        juce::MemoryBlock after;

        if (! (file.loadFileAsData (after) && isTameSettingsText (after)))
        {
            ADD_FAILURE() << "not the program's own form: " << describeKind (file) << " of " << file.getSize() << " bytes";
            continue;
        }

        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        juce::StringPairArray values;

        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            values.set (value->getStringAttribute ("name"), value->getStringAttribute ("val"));

        juce::StringPairArray expected;
        expected.set ("skin", c.after == After::read ? "0" : "1");

        if (c.after == After::read)
            expected.set ("size", "1.15");

        EXPECT_EQ (values, expected) << values.getDescription();
    }

    if (! skipped.isEmpty())
        GTEST_SKIP() << "not run: " << skipped.joinIntoString ("; ") << ", because " << user.unavailableBecause();
}
