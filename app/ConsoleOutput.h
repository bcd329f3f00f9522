#pragma once

#include <juce_core/juce_core.h>

/** Writes one line to standard output as UTF-8 and flushes it. Bytes of an argument that
    could not be decoded show as U+FFFD. A failed write is not reported. */
void printLine (const juce::String& text);

/** Writes one line to standard error as UTF-8 and flushes it. */
void printErrorLine (const juce::String& text);
