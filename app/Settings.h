#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** The options every settings object of the program is opened with. */
juce::PropertiesFile::Options settingsOptions();

/** Where the settings file lives: the user's application-data folder, then "QUENDAL", then
    "QIRO KORVELA.settings". On Linux the application-data folder follows the XDG rule
    ($XDG_CONFIG_HOME when it is an absolute path, else ~/.config). */
juce::File settingsFile();

/** Opens the settings object on settingsFile() with settingsOptions(). */
std::unique_ptr<juce::PropertiesFile> openSettings();
