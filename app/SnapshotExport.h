#pragma once

#include <juce_core/juce_core.h>

/** Renders the main component off-screen once per skin (SPACE, then QIRO) into PNG files at
    scale 2 and prints each file's full path. pathText is the path token as given. */
void exportSnapshots (const juce::String& pathText);
