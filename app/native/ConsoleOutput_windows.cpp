#include "app/ConsoleOutput.h"

#include "app/CommandArguments.h"

#include <cstdio>

namespace
{
    LineOutcome writeLine (const juce::String& text, std::FILE* stream)
    {
        const auto ok = std::fputs (withReplacementCharacters (text).toRawUTF8(), stream) >= 0
                     && std::fputc ('\n', stream) != EOF
                     && std::fflush (stream) == 0;

        std::clearerr (stream);
        return ok ? LineOutcome::written : LineOutcome::failed;
    }
} // namespace

LineOutcome printLine (const juce::String& text)      { return writeLine (text, stdout); }
LineOutcome printErrorLine (const juce::String& text) { return writeLine (text, stderr); }
