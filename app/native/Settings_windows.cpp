#include "app/Settings.h"

juce::File settingsFile()
{
    // The framework's rule: the user's application-data folder (%APPDATA%).
    return settingsOptions().getDefaultFile();
}
