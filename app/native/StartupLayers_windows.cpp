#include "app/StartupLayers.h"

#include "app/InstanceRule.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace
{
    /** Connects a standard stream to the console's device when the stream has no target of its
        own; a stream that is open (redirected to a file or a pipe) keeps its target. */
    void connectToConsole (std::FILE* stream, int descriptor, const wchar_t* device, DWORD access, int mode)
    {
        if (_fileno (stream) == descriptor && _get_osfhandle (descriptor) >= 0)
            return;

        const auto handle = CreateFileW (device, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);

        if (handle == INVALID_HANDLE_VALUE)
            return;

        const auto opened = _open_osfhandle ((intptr_t) handle, mode);

        if (opened < 0)
        {
            CloseHandle (handle);
            return;
        }

        if (opened != descriptor)
        {
            _dup2 (opened, descriptor);
            _close (opened);
        }

        // A program started without the stream gives it no descriptor at all, and this C
        // library's freopen refuses such a stream: give it the descriptor directly.
        stream->_file = descriptor;
    }
} // namespace

struct StartupLayers::Layers {};

StartupLayers::StartupLayers() = default;
StartupLayers::~StartupLayers() = default;

bool StartupLayers::moreThanOneInstanceAllowed()
{
    return allowsAnotherInstance (processCommandLine());
}

bool StartupLayers::begin (const juce::String&, std::function<void (const juce::String&)>, std::function<void()>)
{
    // A program built for the window subsystem gets no console of its own: a start typed in a
    // console writes its lines to that console. (A process that already has one, because its
    // parent passed it on, is refused with ERROR_ACCESS_DENIED and uses that one.)
    if (AttachConsole (ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED)
    {
        connectToConsole (stdout, 1, L"CONOUT$", GENERIC_READ | GENERIC_WRITE, _O_WRONLY | _O_TEXT);
        connectToConsole (stderr, 2, L"CONOUT$", GENERIC_READ | GENERIC_WRITE, _O_WRONLY | _O_TEXT);
        connectToConsole (stdin, 0, L"CONIN$", GENERIC_READ | GENERIC_WRITE, _O_RDONLY | _O_TEXT);
    }

    // The framework has already handed a second plain start over to the running instance, and
    // turns the system's requests to close (log-off, shut-down) into systemRequestedQuit.
    return false;
}

juce::StringArray StartupLayers::commandTokens (const juce::String& commandLineParameters)
{
    juce::StringArray tokens;
    tokens.addTokens (commandLineParameters, " \n\r\t", "\"");
    return tokens;
}

bool StartupLayers::displayAvailable()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void StartupLayers::beginWindowedRun() {}

void StartupLayers::end() {}
