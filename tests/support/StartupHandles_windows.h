#pragma once

#include <windows.h>

namespace testing_support
{

/** Start-up information that hands a child exactly these three standard handles (any of them
    may be INVALID_HANDLE_VALUE: the child then has no such stream). */
inline STARTUPINFOW startupWithHandles (HANDLE input, HANDLE output, HANDLE error)
{
    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    return startup;
}

} // namespace testing_support
