#pragma once

#include <juce_graphics/juce_graphics.h>

/** Renders the main component off-screen once per skin (SPACE, then QIRO) into PNG files at
    scale 2 and prints each file's full path. pathText is the path token as given.

    Each image goes into a file created anew at exactly its path (see writePlainFileAnew): a
    link there is replaced, never followed, and folders, devices, pipes and sockets are left
    alone. No file is written when the path text holds bytes that could not be decoded (it
    would name another file), nor for a relative path when the working folder is gone; the
    paths are then printed as given, relative. Nothing is reported either way. */
void exportSnapshots (const juce::String& pathText);
