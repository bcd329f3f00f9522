/*
 * Writes one line at a time to standard output or error after withReplacementCharacters, flushing
 * each line and telling a written line from a failed one, or from a pipe whose reader has gone.
 */
#include "app/ConsoleOutput.h"

#include "app/CommandArguments.h"

#include <cerrno>
#include <cstdio>

namespace
{
    LineOutcome writeLine (const juce::String& text, std::FILE* stream)
    {
        // Cleared first, so a failure that sets no errno counts as failed rather than as a
        // leftover EPIPE.
        errno = 0;
        const auto ok = std::fputs (withReplacementCharacters (text).toRawUTF8(), stream) >= 0
                     && std::fputc ('\n', stream) != EOF
                     && std::fflush (stream) == 0;

        if (ok)
            return LineOutcome::written;

        // What is left in the buffer would only fail again at the next line.
        const auto reason = errno;
        std::clearerr (stream);
        return reason == EPIPE ? LineOutcome::readerGone : LineOutcome::failed;
    }
} // namespace

LineOutcome printLine (const juce::String& text)      { return writeLine (text, stdout); }
LineOutcome printErrorLine (const juce::String& text) { return writeLine (text, stderr); }
