#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** The options every settings object of the program is opened with. */
juce::PropertiesFile::Options settingsOptions();

/** Where the settings file lives: the user's application-data folder, then "QUENDAL", then
    "QIRO KORVELA.settings". On Linux the application-data folder follows the XDG rule
    ($XDG_CONFIG_HOME when it is an absolute path, else ~/.config). */
juce::File settingsFile();

/** The largest settings file that is read at all. The program writes two short values. */
inline constexpr size_t maxSettingsFileBytes = 1 << 20;

/** The most markup ('<' and '&') that a settings file, and the values it holds taken
    together, may contain. It bounds the nesting depth, the number of keys and entities and the
    work of every read and save: the framework parses a value that looks like XML once more
    when it saves it. */
inline constexpr int maxSettingsMarkup = 256;

/** True when the bytes are a settings file in the framework's XML form that is safe to hand
    to the framework's reader: UTF-8, the root element "PROPERTIES", no document type or
    other declaration (comments aside), and at most maxSettingsMarkup of markup in the file
    and in its values. */
bool isTameSettingsText (const juce::MemoryBlock& bytes);

/** Opens the settings object on settingsFile() with settingsOptions(), never letting the
    framework read what it cannot read safely:
    - no file: empty, written at the next save;
    - a plain file of at most maxSettingsFileBytes that passes isTameSettingsText: read;
    - any other plain file: empty (the defaults), and removed so that the next save writes a
      new one in its place;
    - a folder, device, pipe or socket at the path: empty, and neither read nor written;
    - a plain file whose own permission bits forbid this user to write it (root included):
      never written nor removed.
    Nothing is reported in any case. */
std::unique_ptr<juce::PropertiesFile> openSettings();
