#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

/** The options every settings object of the program is opened with. */
juce::PropertiesFile::Options settingsOptions();

/** Where the settings file lives: the user's application-data folder, then "QUENDAL", then
    "QIRO KORVELA.settings". On Linux the application-data folder follows the XDG rule
    ($XDG_CONFIG_HOME when it is an absolute path, else ~/.config, the home folder being $HOME
    or, without it, the user's entry in the user database). A null File when that folder's
    name is not well-formed UTF-8, or there is no home folder: no settings file can be named. */
juce::File settingsFile();

/** The largest settings file that is read, and the largest that is written. The framework's
    reader takes the escapes of a value one by one, at a cost that grows with the square of
    their number: at this size the worst file opens in milliseconds (at 1 MiB it took half a
    second). The program's own file holds two short values. */
inline constexpr size_t maxSettingsFileBytes = 1 << 16;

/** The most '<' characters (tags, comments and the header alike) that a settings file may
    hold. The framework's reader recurses once per level of nesting, and each key read is
    looked up among those read before it: this bounds both. The program's own file holds three
    and one per key. */
inline constexpr int maxSettingsTags = 256;

/** The values of a settings file, when its bytes are one that this program reads:
    - well-formed UTF-8 (after an optional byte-order mark) of at most maxSettingsFileBytes,
      with at most maxSettingsTags '<' and no document type or other declaration (comments
      aside), whose root element is exactly "PROPERTIES";
    - and the file that settingsText would make of its values keeps within the same bounds
      and reads back as the same values, so that every file the program saves opens again.
    The values are taken the framework's way: from each element named exactly "VALUE", its
    "name" attribute (empty names skipped) and its "val" attribute, or its first child element
    written out on one line. Nothing when the bytes are not such a file. */
std::optional<juce::StringPairArray> readSettingsText (const juce::MemoryBlock& bytes);

/** The settings file for these values, in the framework's XML properties form, each value in
    the "val" attribute of its "VALUE" element. */
juce::String settingsText (const juce::StringPairArray& values);

/** The settings object of a run: a set of values that this program reads and writes itself,
    so that what is read has been checked first and what is written replaces the file whole or
    not at all, through a link at the path to the file it names, keeping the file's permission
    bits (see writePlainFileAnew). Those who only read and change the values are handed the
    juce::PropertySet; saving is the store's alone.

    Changes are saved 3000 ms after the last one (settingsOptions), by saveIfNeeded, and when
    the object is destroyed. A save that fails leaves the values in memory and the old file as
    it was; it is tried again at the next change and at the end. */
class SettingsStore final : public juce::PropertySet
{
public:
    /** Holds `values`; saves go to `saveTo` if it is not null and canWrite. */
    SettingsStore (const juce::File& saveTo, bool canWrite, const juce::StringPairArray& values);
    ~SettingsStore() override;

    /** Saves when something changed since the last save; true when nothing is left unsaved. */
    bool saveIfNeeded();

    /** Saves now; true when the file was written. */
    bool save();

    /** Where saves go: a null File when there is no file to write. */
    const juce::File& getFile() const noexcept { return target; }

private:
    void propertyChanged() override;

    struct SaveTimer : juce::Timer
    {
        explicit SaveTimer (SettingsStore& s) : owner (s) {}
        void timerCallback() override { owner.saveIfNeeded(); }
        SettingsStore& owner;
    };

    const juce::File target;
    const bool writable;
    const int millisecondsBeforeSaving;
    bool changed = false;
    SaveTimer saveTimer { *this };

    JUCE_DECLARE_NON_COPYABLE (SettingsStore)
};

/** Opens the settings object on settingsFile(), never letting anything read what it cannot
    read safely:
    - no file: empty, written at the next save;
    - a plain file of at most maxSettingsFileBytes that readSettingsText reads: its values;
    - any other plain file: empty (the defaults), replaced at the next save;
    - a folder, device, pipe or socket at the path (or at the end of a link there): empty, and
      neither read nor written;
    - a link that is not the user's own (see PlainFile.h): empty, neither read nor written, and
      one line on standard error says so;
    - a plain file whose own permission bits forbid this user to write it (root included):
      never written;
    - no settings file can be named (settingsFile() is null): empty, never written, and one
      line on standard error says so. */
std::unique_ptr<SettingsStore> openSettings();
