#pragma once

#include <juce_core/juce_core.h>

/** What became of a line written to standard output or standard error. */
enum class LineOutcome
{
    written,    // the whole line reached the stream's target
    readerGone, // the stream is a pipe whose reader has closed it: the reader wanted no more
    failed      // anything else: a full disk, a closed or unusable stream, a device error
};

/** Writes one line to standard output and flushes it. Bytes of an argument that could not be
    decoded show as U+FFFD. */
LineOutcome printLine (const juce::String& text);

/** Writes one line to standard error and flushes it. */
LineOutcome printErrorLine (const juce::String& text);
