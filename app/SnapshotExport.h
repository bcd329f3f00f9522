#pragma once

#include <juce_graphics/juce_graphics.h>

/** Renders the main component off-screen once per skin (SPACE, then QIRO) into PNG files at
    scale 2 and prints each file's full path. pathText is the path token as given. */
void exportSnapshots (const juce::String& pathText);

/** Writes the image as PNG in place of whatever file stands at the path. A folder is never
    touched, and an old file that is still there (it could not be deleted) is cut to nothing
    first, so the new image never follows stale bytes. Failures are not reported. */
void writePngReplacing (const juce::Image& image, const juce::File& file);
