#include "app/Settings.h"

#include "app/PlainFile.h"

juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "QIRO KORVELA";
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

juce::File settingsFile()
{
    const auto options = settingsOptions();

   #if JUCE_LINUX || JUCE_BSD
    auto base = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    if (xdg.startsWithChar ('/'))
        base = juce::File (xdg);

    return base.getChildFile (options.folderName)
               .getChildFile (options.applicationName + options.filenameSuffix);
   #else
    return options.getDefaultFile();
   #endif
}

namespace
{
    /** Spends one unit of the budget per '<' or '&'; false when it runs out or the text holds
        a declaration such as a document type (anything "<!" but a comment). */
    bool spendMarkup (const juce::String& text, int& budget)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (c != '<' && c != '&')
                continue;

            if (--budget < 0)
                return false;

            if (c == '<' && *p == '!' && juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII ("!--"), 3) != 0)
                return false;
        }

        return true;
    }
} // namespace

bool isTameSettingsText (const juce::MemoryBlock& bytes)
{
    auto* data = static_cast<const char*> (bytes.getData());
    auto size = (int) bytes.getSize();

    if (size <= 0 || (size_t) size > maxSettingsFileBytes || ! juce::CharPointer_UTF8::isValidString (data, size))
        return false;

    if (juce::CharPointer_UTF8::isByteOrderMark (data))
    {
        data += 3;
        size -= 3;
    }

    const auto text = juce::String::fromUTF8 (data, size);
    int budget = maxSettingsMarkup;

    // The budget has to hold before the framework's reader sees the text: it recurses once per
    // level of nesting, and its work grows with the square of the number of entities.
    if (! spendMarkup (text, budget))
        return false;

    const auto xml = juce::parseXMLIfTagMatches (text, "PROPERTIES");

    if (xml == nullptr)
        return false;

    // The values as the properties file will hold them.
    for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
    {
        const auto* child = value->getFirstChildElement();
        const auto held = child != nullptr ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                           : value->getStringAttribute ("val");

        if (! spendMarkup (held, budget))
            return false;
    }

    return true;
}

std::unique_ptr<juce::PropertiesFile> openSettings()
{
    const auto file = settingsFile();
    auto options = settingsOptions();
    const auto found = readPlainFile (file, maxSettingsFileBytes);

    // A file the user made read-only keeps what it holds: this run's changes stay in memory.
    options.doNotSave = ! found.writableByMode;

    switch (found.kind)
    {
        case PlainFileRead::Kind::missing:
            options.doNotSave = false;
            break;

        case PlainFileRead::Kind::unreadable:
            // The framework cannot open it either: it reads nothing.
            break;

        case PlainFileRead::Kind::plain:
            if (! found.tooLarge && isTameSettingsText (found.content))
                break;

            // Not a file this program wrote, and not safe for the framework to read: the
            // defaults apply, and the next save writes a fresh file in its place.
            if (found.writableByMode && file.deleteFile())
                break;

            return std::make_unique<juce::PropertiesFile> (juce::File(), options);

        case PlainFileRead::Kind::notPlain:
            // Opening it could wait forever (a pipe) and saving would replace it.
            return std::make_unique<juce::PropertiesFile> (juce::File(), options);
    }

    return std::make_unique<juce::PropertiesFile> (file, options);
}
