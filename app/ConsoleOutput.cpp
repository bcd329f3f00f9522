/*
 * Writes one line to standard output or standard error, passed through withReplacementCharacters,
 * then a line feed, and flushes it at once.
 */
#include "app/ConsoleOutput.h"

#include "app/CommandArguments.h"

#include <cstdio>

namespace
{
    void writeLine (const juce::String& text, std::FILE* stream)
    {
        std::fputs (withReplacementCharacters (text).toRawUTF8(), stream);
        std::fputc ('\n', stream);
        // Flushing after each line makes the text reach the stream's target now, not when the
        // buffer fills or the process ends.
        std::fflush (stream);
    }
} // namespace

void printLine (const juce::String& text)      { writeLine (text, stdout); }
void printErrorLine (const juce::String& text) { writeLine (text, stderr); }
