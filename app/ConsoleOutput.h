#pragma once

#include <juce_core/juce_core.h>

/** Writes one line to standard output as UTF-8 and flushes it. */
void printLine (const juce::String& text);

/** Writes one line to standard error as UTF-8 and flushes it. */
void printErrorLine (const juce::String& text);
