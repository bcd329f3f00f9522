#pragma once

#include <juce_graphics/juce_graphics.h>

/** Renders the main component off-screen once per skin (SPACE, then QIRO) into PNG files at
    scale 2 and prints each file's full path. pathText is the path as the command gave it.

    Each image replaces what is at its path whole or not at all (see writePlainFileAnew): a
    link there is replaced, never followed; folders, devices, pipes and sockets are left alone;
    a failed write keeps the old file. Nothing is written when the path cannot be spelled as
    text: it holds bytes that could not be decoded, or it is relative and the working folder
    is gone or has a name that is not UTF-8 (then the paths are printed as given, or with
    U+FFFD in place of what could not be decoded).

    Each image that was not written gets one line on standard error, naming its path and the
    reason. Returns false when an image was not written or standard output could not be
    written (a reader that closed it early is no failure: it wanted no more). */
bool exportSnapshots (const juce::String& pathText);
