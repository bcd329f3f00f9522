#include "app/ConsoleOutput.h"

#include "app/CommandArguments.h"

#include <windows.h>

// Lines go straight to the process's standard handles. The C library's streams are no use
// here: a program built for the window subsystem and started without handles has streams
// tied to no descriptor, and this C library's freopen will not take them over once the
// start-up layer has connected a console (see ConsoleAttachment_windows.cpp).

namespace
{
    /** One line in the form standard output takes in text mode on this platform. */
    juce::String lineOf (const juce::String& text)
    {
        return withReplacementCharacters (text) + "\r\n";
    }

    LineOutcome outcomeOfLastError()
    {
        // A pipe whose reader has closed its end says so in one of these two ways, depending
        // on whether the reader has already gone or is going.
        const auto error = GetLastError();
        return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ? LineOutcome::readerGone : LineOutcome::failed;
    }

    /** Writes all of the units with write (units, count, written), which may take fewer than
        it is given. Every round writes something or ends the loop. */
    template <typename Unit, typename Write>
    LineOutcome writeAll (const Unit* units, DWORD count, Write&& write)
    {
        while (count > 0)
        {
            DWORD written = 0;

            if (! write (units, count, written))
                return outcomeOfLastError();

            if (written == 0 || written > count)
                return LineOutcome::failed;

            units += written;
            count -= written;
        }

        return LineOutcome::written;
    }

    /** A console shows UTF-16 text as it is; bytes written to it would be read in its code
        page instead. */
    LineOutcome writeToConsole (HANDLE console, const juce::String& line)
    {
        const auto* text = line.toWideCharPointer();

        return writeAll (text, (DWORD) wcslen (text), [console] (const wchar_t* units, DWORD count, DWORD& written)
        {
            return WriteConsoleW (console, units, juce::jmin<DWORD> (count, 8192), &written, nullptr) != 0;
        });
    }

    /** Files and pipes take the line as UTF-8 bytes. */
    LineOutcome writeBytes (HANDLE target, const juce::String& line)
    {
        return writeAll (line.toRawUTF8(), (DWORD) line.getNumBytesAsUTF8(), [target] (const char* units, DWORD count, DWORD& written)
        {
            return WriteFile (target, units, count, &written, nullptr) != 0;
        });
    }

    LineOutcome writeLine (const juce::String& text, DWORD standardHandle)
    {
        const auto target = GetStdHandle (standardHandle);

        // A start without this stream (a window-subsystem program started without a console
        // or a redirect) has nowhere to put the line.
        if (target == nullptr || target == INVALID_HANDLE_VALUE)
            return LineOutcome::failed;

        DWORD mode = 0;
        return GetConsoleMode (target, &mode) ? writeToConsole (target, lineOf (text))
                                              : writeBytes (target, lineOf (text));
    }
} // namespace

LineOutcome printLine (const juce::String& text)      { return writeLine (text, STD_OUTPUT_HANDLE); }
LineOutcome printErrorLine (const juce::String& text) { return writeLine (text, STD_ERROR_HANDLE); }
