/*
 * Tests the program's settings storage from outside. They cover the fixed options it hands the
 * framework's PropertiesFile and what openSettings yields when the file is missing, corrupt, holds
 * text where numbers belong, or cannot be written. They also check that every value SettingsStore
 * writes reads back unchanged and which texts readSettingsText accepts. The SettingsFile fixture
 * builds its members in declaration order, so XDG_CONFIG_HOME already points into a fresh
 * temporary folder when settingsFile() computes the path, and each test gets a file of its own.
 * Within these tests changes reach the disk when a settings object is closed or saved, so each
 * test closes its object in an inner block before reading the file back.
 */
#include "app/Settings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace testing_support;

// Pins every option. In the Linux test the expected path is built from the folder name, then the
// application name plus the suffix, so changing any of those three strings changes where existing
// settings are looked for.
TEST (Settings, OptionsAreThoseOfTheProgram)
{
    const auto o = settingsOptions();
    EXPECT_EQ (o.applicationName, "QIRO KORVELA");
    EXPECT_EQ (o.filenameSuffix, ".settings");
    EXPECT_EQ (o.folderName, "QUENDAL");
    EXPECT_EQ (o.osxLibrarySubFolder, "Application Support");
    EXPECT_FALSE (o.commonToAllUsers);
    // Case-sensitive keys: KeysAreCaseSensitive checks the same rule from the file side, where
    // "SKIN" does not answer a lookup of "skin".
    EXPECT_FALSE (o.ignoreCaseOfKeyNames);
    EXPECT_FALSE (o.doNotSave);
    // A 3000 ms delay means a change is not written at once, and no message loop runs here to fire
    // the timer, so a change stays in memory until close or save().
    // MissingFileGivesDefaultsAndCloseWritesChanges relies on that.
    EXPECT_EQ (o.millisecondsBeforeSaving, 3000);
    // Only the XML form is read back; the posix tests expect the framework's binary and compressed
    // binary forms to be read as defaults.
    EXPECT_EQ (o.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (o.processLock, nullptr);
}

// Members are initialised top to bottom, and that order carries meaning. The temporary folder must
// exist before the environment variable names a path in it, and the variable must be set before
// settingsFile() reads it for the file member.
class SettingsFile : public ::testing::Test
{
protected:
    // Sets up the framework's GUI state, including the message manager that PropertiesFile's
    // delayed saving uses; it is built first and destroyed last.
    juce::ScopedJuceInitialiser_GUI juce;
    TempFolder root;
    // Restored when the fixture ends, so one test's configuration folder never leaks into the
    // next.
    ScopedEnv xdg { "XDG_CONFIG_HOME", (root / "cfg").getFullPathName() };
    juce::File file = settingsFile();   // in root on Linux; in the test prefix on Windows

    // Gives nullptr when the file is missing or is not XML, which the tests check with ASSERT_NE
    // before reading the tree.
    static std::unique_ptr<juce::XmlElement> parsed (const juce::File& f) { return juce::parseXML (f); }
};

// Opens with no file on disk, reads the defaults passed in, changes two values, and checks that
// nothing is written until the object is destroyed. A second open then sees the new values.
TEST_F (SettingsFile, MissingFileGivesDefaultsAndCloseWritesChanges)
{
    {
        auto settings = openSettings();
        // With no file, getIntValue returns the default argument, 1, and getDoubleValue returns
        // 1.0.
        EXPECT_EQ (settings->getIntValue ("skin", 1), 1);
        EXPECT_DOUBLE_EQ (settings->getDoubleValue ("size", 1.0), 1.0);
        settings->setValue ("skin", juce::var (0));
        settings->setValue ("size", 1.25);
        EXPECT_FALSE (file.exists()) << "written only after the delay or at close";
    }

    // The inner block has ended, so the settings object has been destroyed and has written its
    // pending changes.
    auto xml = parsed (file);
    ASSERT_NE (xml, nullptr);
    // PROPERTIES is the root tag of the XML storage form; readSettingsText rejects other roots,
    // including the same word in other case.
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));

    auto reopened = openSettings();
    EXPECT_EQ (reopened->getIntValue ("skin", 1), 0);
    EXPECT_DOUBLE_EQ (reopened->getDoubleValue ("size", 1.0), 1.25);
}

TEST_F (SettingsFile, KeysAreCaseSensitive)
{
    // A fresh temporary root has no settings folder yet, so the test creates it before writing a
    // file there by hand.
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"SKIN\" val=\"0\"/></PROPERTIES>\n");

    auto settings = openSettings();
    // The file stores "SKIN", but the lookup of "skin" misses and falls back to the default 1.
    EXPECT_EQ (settings->getIntValue ("skin", 1), 1);
}

// Each case writes a bad file, opens it, expects the defaults, and changes skin to 0. It then
// checks that closing replaced the file with one that reads back 0 at the same path and can be
// saved again.
TEST_F (SettingsFile, CorruptFilesGiveDefaultsAndAreReplacedByAValidOne)
{
    juce::MemoryBlock garbage;
    // A fixed seed of 7 gives the same 4096 bytes on every run, so a failure repeats exactly.
    juce::Random random (7);
    for (int i = 0; i < 4096; ++i)
    {
        const auto byte = (char) random.nextInt (256);
        garbage.append (&byte, 1);
    }

    // Covers an empty file, random bytes, XML cut off inside an attribute, and 10 MB of text, far
    // past the 64 KiB size bound the posix tests check.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> contents {
        { "empty", juce::MemoryBlock() },
        { "binary garbage", garbage },
        { "truncated XML", juce::MemoryBlock ("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"skin\" va", 54) },
        { "10 MB of text", [] { juce::MemoryBlock m; m.setSize (10 * 1024 * 1024, false); m.fillWith ('x'); return m; }() },
    };

    for (const auto& [what, bytes] : contents)
    {
        // Recreated each round in case the previous case's file handling left the folder missing.
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << what;

        {
            auto settings = openSettings();
            // Every corrupt form must give the caller the defaults; nothing from the bad file is
            // read, not even part of a truncated tag.
            EXPECT_EQ (settings->getIntValue ("skin", 1), 1) << what;
            EXPECT_DOUBLE_EQ (settings->getDoubleValue ("size", 1.0), 1.0) << what;
            settings->setValue ("skin", juce::var (0));
        }

        // Read back, and still the program's to write.
        auto reopened = openSettings();
        // The bad file was overwritten at close with the program's own form, holding the one
        // change made above.
        EXPECT_EQ (reopened->getIntValue ("skin", 1), 0) << what;
        // The settings object still points at the same path, so nothing was moved aside or
        // redirected.
        EXPECT_EQ (reopened->getFile(), file) << what;
        // A further save must succeed, showing the replacement is an ordinary writable file.
        EXPECT_TRUE (reopened->save()) << what;
    }
}

// Text where a number belongs is not treated as missing. The getters parse it as a number, which
// gives 0 and 0.0 rather than the defaults 1 and 1.0.
TEST_F (SettingsFile, SkinStoredAsTextReadsAsZero)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"skin\" val=\"space\"/><VALUE name=\"size\" val=\"big\"/></PROPERTIES>\n");

    auto settings = openSettings();
    EXPECT_EQ (settings->getIntValue ("skin", 1), 0);
    EXPECT_DOUBLE_EQ (settings->getDoubleValue ("size", 1.0), 0.0);
}

// Each obstacle makes the path unwritable. Setting a value must still work in memory, save() must
// report false, and closing must not crash or leave a file behind.
TEST_F (SettingsFile, UnwritablePlacesKeepValuesInMemoryWithoutComplaint)
{
    // A plain file where the "QUENDAL" folder should be, and a folder where the file should be.
    const std::vector<std::pair<const char*, std::function<void()>>> obstacles {
        { "file in place of the folder", [this] { file.getParentDirectory().create(); } },
        { "folder in place of the file", [this] { file.createDirectory(); } },
    };

    for (const auto& [what, makeObstacle] : obstacles)
    {
        // Both obstacles sit at the same paths, so the previous case's obstacle is removed before
        // the next one is made.
        file.getParentDirectory().deleteRecursively();
        makeObstacle();

        auto settings = openSettings();
        settings->setValue ("skin", juce::var (0));
        // save() returns false rather than throwing or aborting when the file cannot be written.
        EXPECT_FALSE (settings->save()) << what;
        // The value set in memory survives the failed save for the rest of the session.
        EXPECT_EQ (settings->getIntValue ("skin", 1), 0) << what;
        settings.reset();   // the save at close fails silently too

        // existsAsFile is false both when a folder is in the way and when the parent is a plain
        // file.
        EXPECT_FALSE (file.existsAsFile()) << what;
    }
}

namespace
{
    // Wraps test text as bytes for readSettingsText. An empty optional means the text was
    // rejected; otherwise it holds the key-value pairs read.
    std::optional<juce::StringPairArray> read (const std::string& text)
    {
        return readSettingsText (juce::MemoryBlock (text.data(), text.size()));
    }

    // The XML declaration the program's own files begin with, shared by the readSettingsText cases
    // below.
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
} // namespace

// Writes values a user might type into the file by hand, including quotes, markup, control
// whitespace, multi-byte UTF-8, an empty value and a key with markup. It checks that two
// successive opens, each closing with a rewrite, return every one unchanged and add no keys.
TEST_F (SettingsFile, EveryFileTheProgramSavesOpensAgainWithTheSameValues)
{
    // Values a user may have put into the file by hand, beside the program's own two.
    const std::vector<std::pair<juce::String, juce::String>> values {
        { "skin", "0" },
        { "size", "1.15" },
        { "260 quotes", juce::String::repeatedString ("\"", 260) },
        { "markup as text", "<a b='1'>&amp; &lt;</a>" },
        { "looks like XML", "<a  b='1'/>" },
        { "white space", " \ttab\nline\r\nend " },
        { "beyond ASCII", juce::String::fromUTF8 ("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5") },
        { "quotes of both kinds", "'\"'" },
        { "a long value", juce::String::repeatedString ("&", 5000) },
        { "empty", "" },
        { juce::String::fromUTF8 ("a key \"with\" <markup> and \xc3\xa9"), "1" },
    };

    {
        // Written straight through SettingsStore at the fixture's path, with no delay to wait for;
        // the end of the block closes it before any reopening.
        SettingsStore settings (file, true, {});

        for (const auto& [key, value] : values)
            settings.setValue (key, value);
    }

    // Two rounds: the second round reads the file the first round's close wrote back, so escaping
    // must survive writing twice as well as once.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("opened " + juce::String (round + 1) + " times");
        auto reopened = openSettings();

        // The count must match exactly, so nothing is split into extra keys and nothing is
        // dropped, not even the empty value.
        EXPECT_EQ (reopened->getAllProperties().size(), (int) values.size());

        for (const auto& [key, value] : values)
            EXPECT_EQ (reopened->getValue (key, "<absent>"), value) << key;

        // Written again as it was read.
        reopened->setValue ("skin", juce::var (1));
        // Setting 1 and then 0 leaves the value as it was but still counts as a change. The close
        // therefore rewrites the whole file, and the next round reads that rewrite.
        reopened->setValue ("skin", juce::var (0));
    }
}

// Feeds readSettingsText texts in memory and checks whether each is accepted and, if so, how many
// keys it yields. The accepted forms are the program's own root, a byte-order mark, comments and
// child elements; document types, CDATA, non-UTF-8 bytes, zero bytes and counts past the tag or
// size bounds are rejected.
TEST (SettingsText, OnlyTheProgramsFormWithinTheBoundsIsRead)
{
    // Wraps a body in the header and the upper-case PROPERTIES root, the one form the cases start
    // from.
    const auto file = [] (const std::string& body) { return header + "<PROPERTIES>" + body + "</PROPERTIES>\n"; };
    // Builds n VALUE elements named k0, k1 and so on, each with value 1. For example, 253 of them
    // plus the header's '<' and the root's two tags make the 256 tags allowed.
    const auto keys = [] (int n)
    {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "<VALUE name=\"k" + std::to_string (i) + "\" val=\"1\"/>";
        return s;
    };

    // keysRead holds the number of keys expected, or std::nullopt when the whole text must be
    // rejected.
    struct Case { const char* what; std::string text; std::optional<int> keysRead; };
    const std::vector<Case> cases {
        { "the program's own form", file ("<VALUE name=\"skin\" val=\"0\"/>"), 1 },
        { "a value as a child element", file ("<VALUE name=\"x\"><a b=\"1\"/></VALUE>"), 1 },
        { "elements of other names are not values", file ("<VALUE name=\"x\" val=\"1\"/><value name=\"y\" val=\"2\"/><OTHER/>"), 1 },
        { "a byte-order mark", "\xef\xbb\xbf" + file ("<VALUE name=\"skin\" val=\"0\"/>"), 1 },
        { "a comment", file ("<!-- a note --><VALUE name=\"skin\" val=\"0\"/>"), 1 },
        { "the root in lower case", header + "<properties><VALUE name=\"skin\" val=\"0\"/></properties>\n", std::nullopt },
        { "the root in mixed case", header + "<Properties><VALUE name=\"skin\" val=\"0\"/></Properties>\n", std::nullopt },
        { "another root", header + "<SETTINGS><VALUE name=\"skin\" val=\"0\"/></SETTINGS>\n", std::nullopt },
        { "a document type", header + "<!DOCTYPE PROPERTIES [<!ENTITY z \"0\">]>" + file ("<VALUE name=\"skin\" val=\"&z;\"/>"), std::nullopt },
        { "a character data section", file ("<VALUE name=\"x\"><![CDATA[1]]></VALUE>"), std::nullopt },
        { "a Latin-1 byte", file ("<VALUE name=\"x\" val=\"caf\xe9\"/>"), std::nullopt },
        { "a zero byte", file ("<VALUE name=\"skin\" val=\"0\"/>") + std::string (1, '\0') + "<!-- -->", std::nullopt },
        // 256 '<' at most: the header, the root's two tags and one per key.
        { "256 tags", file (keys (253)), 253 },
        { "257 tags", file (keys (254)), std::nullopt },
        // Escapes are not counted, however many: they neither nest nor add keys.
        { "5,000 escaped tags in a value", file ("<VALUE name=\"x\" val=\"" + juce::String::repeatedString ("&lt;a&gt;", 5000).toStdString() + "\"/>"), 1 },
        // What the program would write must fit the size bound of 64 KiB too: each double quote
        // in single quotes takes one byte here and six once written.
        { "a value that grows sixfold once written", file ("<VALUE name=\"x\" val='" + std::string (5000, '"') + "'/>"), 1 },
        { "a value that would outgrow the bound once written",
          file ("<VALUE name=\"x\" val='" + std::string (20000, '"') + "'/>"), std::nullopt },
    };

    for (const auto& c : cases)
    {
        const auto values = read (c.text);
        // Checks acceptance and rejection first; the count is compared only when both sides agree
        // the text was read.
        EXPECT_EQ (values.has_value(), c.keysRead.has_value()) << c.what;

        if (values.has_value() && c.keysRead.has_value())
        {
            EXPECT_EQ (values->size(), *c.keysRead) << c.what;
        }
    }

    // A child element is kept as its markup text: the value of x is the element written out, not
    // an empty string or its attributes.
    EXPECT_EQ (read (file ("<VALUE name=\"x\"><a b=\"1\"/></VALUE>"))->getValue ("x", {}), "<a b=\"1\"/>");
}
