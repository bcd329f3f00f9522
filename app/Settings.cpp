#include "app/Settings.h"

#include "app/ConsoleOutput.h"
#include "app/PlainFile.h"
#include "catalogue/SystemText.h"

#include <string>

juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = JUCE_APPLICATION_NAME_STRING;
    options.filenameSuffix = ".settings";
    options.folderName = "QUENDAL";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

namespace
{
    /** The '<' characters of the text; false when one opens a declaration such as a document
        type (anything "<!" but a comment). */
    bool countTags (const juce::String& text, int& tags)
    {
        tags = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            if (p.getAndAdvance() != '<')
                continue;

            ++tags;

            if (*p == '!' && juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII ("!--"), 3) != 0)
                return false;
        }

        return true;
    }

    /** The text parsed, when it keeps within the bounds and its root is exactly "PROPERTIES"
        (the framework's own check ignores case, and its debug build asserts on a root that
        matches only that way). */
    std::unique_ptr<juce::XmlElement> parseWithinBounds (const juce::String& text)
    {
        int tags = 0;

        // The bounds have to hold before the framework's reader sees the text.
        if (text.getNumBytesAsUTF8() > maxSettingsFileBytes || ! countTags (text, tags) || tags > maxSettingsTags)
            return {};

        auto xml = juce::parseXML (text);
        return xml != nullptr && xml->getTagName() == "PROPERTIES" ? std::move (xml) : nullptr;
    }

    juce::StringPairArray valuesOf (const juce::XmlElement& properties)
    {
        juce::StringPairArray values (false);

        for (auto* value : properties.getChildIterator())
        {
            if (value->getTagName() != "VALUE")
                continue;

            const auto name = value->getStringAttribute ("name");

            if (name.isEmpty())
                continue;

            const auto* child = value->getFirstChildElement();
            values.set (name, child != nullptr ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                               : value->getStringAttribute ("val"));
        }

        return values;
    }
} // namespace

std::optional<juce::StringPairArray> readSettingsText (const juce::MemoryBlock& bytes)
{
    if (bytes.getSize() == 0 || bytes.getSize() > maxSettingsFileBytes)
        return std::nullopt;

    std::string raw (static_cast<const char*> (bytes.getData()), bytes.getSize());

    if (raw.compare (0, 3, "\xef\xbb\xbf") == 0)
        raw.erase (0, 3);

    // A zero byte would end the text early and hide what follows it.
    const auto text = raw.find ('\0') == std::string::npos ? strictUtf8 (raw.c_str()) : std::nullopt;

    if (! text.has_value())
        return std::nullopt;

    const auto xml = parseWithinBounds (*text);

    if (xml == nullptr)
        return std::nullopt;

    auto values = valuesOf (*xml);

    // What this program would write in its place must open again, with these same values:
    // written out, a value can grow several times over (every character beyond ASCII, for
    // one, becomes a numeric reference).
    const auto savedText = settingsText (values);

    if (savedText == *text)
        return values;   // the program's own file, as it wrote it

    const auto saved = parseWithinBounds (savedText);

    if (saved == nullptr || valuesOf (*saved) != values)
        return std::nullopt;

    return values;
}

juce::String settingsText (const juce::StringPairArray& values)
{
    juce::XmlElement properties ("PROPERTIES");

    for (int i = 0; i < values.size(); ++i)
    {
        auto* value = properties.createNewChildElement ("VALUE");
        value->setAttribute ("name", values.getAllKeys()[i]);
        value->setAttribute ("val", values.getAllValues()[i]);
    }

    return properties.toString();
}

//==============================================================================
SettingsStore::SettingsStore (const juce::File& saveTo, bool canWrite, const juce::StringPairArray& values)
    : juce::PropertySet (settingsOptions().ignoreCaseOfKeyNames),
      target (saveTo),
      writable (canWrite && saveTo != juce::File()),
      millisecondsBeforeSaving (settingsOptions().millisecondsBeforeSaving)
{
    getAllProperties().addArray (values);
}

SettingsStore::~SettingsStore()
{
    saveTimer.stopTimer();
    saveIfNeeded();
}

bool SettingsStore::saveIfNeeded()
{
    const juce::ScopedLock guard (getLock());
    return ! changed || save();
}

bool SettingsStore::save()
{
    const juce::ScopedLock guard (getLock());
    saveTimer.stopTimer();

    if (! writable)
        return false;

    const auto text = settingsText (getAllProperties());

    // A file this program would not read again is not written.
    if (text.getNumBytesAsUTF8() > maxSettingsFileBytes || ! target.getParentDirectory().createDirectory())
        return false;

    if (writePlainFileAnew (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), LinkAtPath::followed).failed())
        return false;

    changed = false;
    return true;
}

void SettingsStore::propertyChanged()
{
    changed = true;

    if (millisecondsBeforeSaving > 0)
        saveTimer.startTimer (millisecondsBeforeSaving);
    else if (millisecondsBeforeSaving == 0)
        saveIfNeeded();
}

//==============================================================================
std::unique_ptr<SettingsStore> openSettings()
{
    const auto file = settingsFile();

    if (file == juce::File())
    {
        printErrorLine (JUCE_APPLICATION_NAME_STRING ": settings will not be kept: the settings folder's name"
                        " (from XDG_CONFIG_HOME or HOME) is not valid UTF-8, or there is no home folder");
        return std::make_unique<SettingsStore> (juce::File(), false, juce::StringPairArray());
    }

    const auto found = readPlainFile (file, maxSettingsFileBytes);

    switch (found.kind)
    {
        case PlainFileRead::Kind::missing:
            return std::make_unique<SettingsStore> (file, true, juce::StringPairArray());

        case PlainFileRead::Kind::plain:
            if (! found.tooLarge)
                if (const auto values = readSettingsText (found.content))
                    return std::make_unique<SettingsStore> (file, found.writableByMode, *values);

            // Not a file this program wrote, and not safe to read: the defaults apply, and the
            // next save replaces it (unless its mode makes it read-only).
            return std::make_unique<SettingsStore> (file, found.writableByMode, juce::StringPairArray());

        case PlainFileRead::Kind::unreadable:
            // Nothing can be read; a file the user made read-only keeps what it holds.
            return std::make_unique<SettingsStore> (file, found.writableByMode, juce::StringPairArray());

        case PlainFileRead::Kind::notPlain:
            // Opening it could wait forever (a pipe), and saving would replace it.
            break;

        case PlainFileRead::Kind::notFollowed:
            // Writing through it could replace a file someone else chose; replacing it could
            // undo what the user meant it for.
            printErrorLine ("QIRO KORVELA: settings will not be kept: " + file.getFullPathName() + ": " + found.why);
            break;
    }

    return std::make_unique<SettingsStore> (juce::File(), false, juce::StringPairArray());
}
