#include "app/native/ConsoleAttachment_windows.h"

#include <windows.h>

namespace
{
    bool hasTarget (HANDLE handle)
    {
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
            return false;

        // A handle value left over from the parent may name nothing in this process.
        SetLastError (NO_ERROR);
        return GetFileType (handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
    }

    void connect (DWORD standardHandle, const wchar_t* device, DWORD access)
    {
        if (hasTarget (GetStdHandle (standardHandle)))
            return;

        const auto handle = CreateFileW (device, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);

        if (handle == INVALID_HANDLE_VALUE)
            return;

        if (! SetStdHandle (standardHandle, handle))
            CloseHandle (handle);
    }
} // namespace

bool attachStandardHandlesToParentConsole()
{
    // A process that has a console already (Windows hands a console start's console on to
    // some children) is refused with ERROR_ACCESS_DENIED and uses that one.
    if (! AttachConsole (ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
        return false;

    // The screen is opened for reading too: the console's mode can only be read through a
    // handle that may read, and the output layer asks it to tell a console from a file.
    connect (STD_OUTPUT_HANDLE, L"CONOUT$", GENERIC_READ | GENERIC_WRITE);
    connect (STD_ERROR_HANDLE, L"CONOUT$", GENERIC_READ | GENERIC_WRITE);
    connect (STD_INPUT_HANDLE, L"CONIN$", GENERIC_READ | GENERIC_WRITE);
    return true;
}
