#include "app/ConsoleOutput.h"

#include <cstdio>

void printLine (const juce::String& text)
{
    std::fputs (text.toRawUTF8(), stdout);
    std::fputc ('\n', stdout);
    std::fflush (stdout);
}
