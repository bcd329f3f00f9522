/*
 * Implements the test helpers on Windows through Win32 calls. TempFolder claims a fresh folder
 * with CreateDirectoryW, and ScopedEnv sets variables in both the C runtime's copy and the
 * system's. BackgroundProcess starts a child with a built environment block and a command line
 * quoted the way the program's tokeniser reads it. The child's standard output and error go into
 * pipes that a reader thread drains under lock until the process ends. runProcess and
 * runProcessWithCommandLine wrap one BackgroundProcess, waiting for it to exit and then for the
 * last of its output.
 */
#include "TestSupport.h"
#include "StartupHandles_windows.h"

#include "app/Settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <vector>
#include <windows.h>

namespace testing_support
{

TempFolder::TempFolder()
{
    // CreateDirectoryW fails on a folder that exists, so test processes running in parallel
    // never end up sharing (and deleting) one folder.
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    juce::Random random;

    // After 100 failed attempts folder stays the default File, and the destructor checks for that
    // before deleting anything.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate = temp.getChildFile ("korvela-test-" + juce::String::toHexString (random.nextInt64()));

        if (CreateDirectoryW (candidate.getFullPathName().toWideCharPointer(), nullptr))
        {
            folder = candidate;
            return;
        }
    }
}

TempFolder::~TempFolder()
{
    if (folder != juce::File())
        folder.deleteRecursively();
}

namespace
{
    /** Through the C library, which also sets the process's environment, so that both its own
        copy and the system's see the change; an empty value, which the C library takes for a
        removal, is then set through the system alone. */
    void setVariable (const juce::String& key, const std::optional<juce::String>& value)
    {
        _wputenv_s (key.toWideCharPointer(), value.has_value() ? value->toWideCharPointer() : L"");

        // SetEnvironmentVariableW with an empty string defines the variable with an empty value,
        // which _wputenv_s would have removed.
        if (value.has_value() && value->isEmpty())
            SetEnvironmentVariableW (key.toWideCharPointer(), L"");
    }
} // namespace

ScopedEnv::ScopedEnv (const char* variable, std::optional<juce::String> value)
    : name (variable)
{
    const juce::String key (variable);

    if (const auto old = juce::SystemStats::getEnvironmentVariable (key, "\x01"); old != "\x01")
        previous = old.toStdString();

    setVariable (key, value);
}

ScopedEnv::~ScopedEnv()
{
    // With no previous value, the variable is removed again.
    setVariable (juce::String (name), previous.has_value() ? std::optional<juce::String> (juce::String::fromUTF8 (previous->c_str()))
                                                   : std::nullopt);
}


namespace
{
    /** An argument the way the program's tokeniser reads it back (double quotes group and
        stay in the token; there are no escapes): in quotes when it holds a blank, unless it
        holds quotes of its own. */
    juce::String quoteArgument (const juce::String& arg)
    {
        // "a b" becomes "\"a b\"", and say "hi" x stays as it is, because the tokeniser has no way
        // to nest quotes.
        return arg.containsAnyOf (" \t") && ! arg.containsChar ('"') ? arg.quoted() : arg;
    }

    /** The environment block for a child: this process's environment with the changes. */
    std::vector<wchar_t> buildEnvironment (const EnvChanges& changes)
    {
        std::map<juce::String, juce::String> entries; // case matters not on Windows; keep the first spelling
        auto* block = GetEnvironmentStringsW();

        for (auto* e = block; *e != 0; e += wcslen (e) + 1)
        {
            const juce::String entry (e);
            // The search starts at index 1, so an entry whose name itself begins with '=' keeps
            // that '=' in its key.
            const auto split = entry.indexOfChar (1, '=');

            if (split > 0)
                entries[entry.substring (0, split)] = entry.substring (split + 1);
        }

        FreeEnvironmentStringsW (block);

        for (const auto& [key, value] : changes)
        {
            // Every spelling of the key that differs only in case is removed first, so the child
            // never sees two entries for one variable.
            for (auto it = entries.begin(); it != entries.end();)
                it = it->first.equalsIgnoreCase (key) ? entries.erase (it) : std::next (it);

            if (value.has_value())
                entries[key] = *value;
        }

        std::vector<wchar_t> result;

        for (const auto& [key, value] : entries)
        {
            const auto entry = key + "=" + value;
            const auto* text = entry.toWideCharPointer();
            // Each entry is copied with its terminating zero, and the zero pushed afterwards
            // closes the block.
            result.insert (result.end(), text, text + wcslen (text) + 1);
        }

        result.push_back (0);
        return result;
    }

    void drain (int fd, juce::MemoryBlock& into, bool& open)
    {
        const auto pipe = (HANDLE) _get_osfhandle (fd);
        DWORD available = 0;

        // PeekNamedPipe fails once the writing side is closed and the pipe is empty, which marks
        // that stream as finished.
        if (! PeekNamedPipe (pipe, nullptr, 0, nullptr, &available, nullptr))
        {
            open = false;
            return;
        }

        // Only the bytes already available are read, so ReadFile never blocks the reader while the
        // lock is held.
        while (available > 0)
        {
            char buffer[4096];
            DWORD got = 0;

            if (! ReadFile (pipe, buffer, juce::jmin<DWORD> (available, sizeof (buffer)), &got, nullptr) || got == 0)
            {
                open = false;
                return;
            }

            into.append (buffer, got);
            available -= got;
        }
    }
} // namespace

namespace
{
    juce::String commandLineFor (const juce::String& program, const juce::StringArray& args)
    {
        auto line = quoteArgument (program);

        for (const auto& a : args)
            line << " " << quoteArgument (a);

        return line;
    }
} // namespace

BackgroundProcess::BackgroundProcess (const juce::String& program, const juce::StringArray& args,
                                      const EnvChanges& env, const juce::File& workingDirectory)
    : BackgroundProcess (RawCommandLine { commandLineFor (program, args) }, program, env, workingDirectory)
{
}

BackgroundProcess::BackgroundProcess (const RawCommandLine& commandLine, const juce::String& program,
                                      const EnvChanges& env, const juce::File& workingDirectory)
{
    // The pipe handles are made inheritable so the child can receive the write ends.
    SECURITY_ATTRIBUTES inherit { sizeof (SECURITY_ATTRIBUTES), nullptr, TRUE };
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;

    if (! CreatePipe (&outRead, &outWrite, &inherit, 0))
        return;

    if (! CreatePipe (&errRead, &errWrite, &inherit, 0))
    {
        CloseHandle (outRead);
        CloseHandle (outWrite);
        return;
    }

    // The read ends must not be inherited, or the child would hold them and the pipes could stay
    // open after it is gone.
    SetHandleInformation (outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation (errRead, HANDLE_FLAG_INHERIT, 0);
    // Standard input comes from NUL, so a child that reads it sees end-of-file at once.
    const auto nul = CreateFileW (L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);

    auto startup = startupWithHandles (nul, outWrite, errWrite);

    auto environment = buildEnvironment (env);
    auto line = commandLine.text;
    const auto cwd = workingDirectory.getFullPathName();
    PROCESS_INFORMATION info {};

    const auto created = CreateProcessW (program.toWideCharPointer(), const_cast<wchar_t*> (line.toWideCharPointer()),
                                         nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                                         environment.data(), cwd.isEmpty() ? nullptr : cwd.toWideCharPointer(),
                                         &startup, &info);
    // The parent's copies of the write ends are closed, so the pipes break once the child and any
    // grandchildren have closed theirs.
    CloseHandle (outWrite);
    CloseHandle (errWrite);
    CloseHandle (nul);

    if (! created)
    {
        CloseHandle (outRead);
        CloseHandle (errRead);
        return;
    }

    CloseHandle (info.hThread);
    processHandle = info.hProcess;
    pid = (int) info.dwProcessId;
    // _open_osfhandle hands ownership of each read handle to a C runtime descriptor, which _close
    // later releases together with the handle.
    outFd = _open_osfhandle ((intptr_t) outRead, _O_RDONLY);
    errFd = _open_osfhandle ((intptr_t) errRead, _O_RDONLY);
    // The reader starts last, once the handle and both descriptors it uses are set.
    reader = std::thread ([this] { readOutput(); });
}

BackgroundProcess::~BackgroundProcess()
{
    // Termination is skipped only when isRunning has already recorded an exit code.
    if (processHandle != nullptr && ! exitCode.has_value())
    {
        TerminateProcess (processHandle, 1);
        WaitForSingleObject (processHandle, 10000);
    }

    // The reader is joined before the descriptors are closed, because it reads from them until the
    // process ends.
    if (reader.joinable())
        reader.join();

    if (outFd >= 0) _close (outFd);
    if (errFd >= 0) _close (errFd);
    if (processHandle != nullptr) CloseHandle (processHandle);
}

void BackgroundProcess::readOutput()
{
    bool outOpen = true, errOpen = true;

    // Children of the program may keep the pipes open after it has gone: stop once it has,
    // after a last read.
    for (bool ended = false; (outOpen || errOpen);)
    {
        // The 20 ms wait paces the loop, and output is drained once more after the process is seen
        // to end.
        ended = WaitForSingleObject (processHandle, 20) == WAIT_OBJECT_0;

        const std::lock_guard<std::mutex> guard (lock);
        if (outOpen) drain (outFd, out, outOpen);
        if (errOpen) drain (errFd, err, errOpen);
        outputArrived.notify_all();

        if (ended)
            break;
    }

    const std::lock_guard<std::mutex> guard (lock);
    readerDone = true;
    outputArrived.notify_all();
}

bool BackgroundProcess::isRunning()
{
    if (processHandle == nullptr || exitCode.has_value())
        return false;

    // A zero timeout makes this a poll: the handle is signalled only once the process has ended.
    if (WaitForSingleObject (processHandle, 0) != WAIT_OBJECT_0)
        return true;

    DWORD code = 0;
    GetExitCodeProcess (processHandle, &code);
    exitCode = (int) code;
    return false;
}

void BackgroundProcess::signal (int) const
{
    // Windows has no signals to send; the tests that need them run on Linux.
    ADD_FAILURE() << "BackgroundProcess::signal is not available on Windows";
}

int BackgroundProcess::stop (int timeoutMs)
{
    if (isRunning())
        TerminateProcess (processHandle, 1);

    // A process still running after timeoutMs gives -1; one terminated here exits with code 1.
    return waitForExit (timeoutMs).value_or (-1);
}

ProcessResult runProcess (const juce::String& program, const juce::StringArray& args,
                          const EnvChanges& env, const juce::File& workingDirectory, int timeoutMs)
{
    return runProcessWithCommandLine (program, commandLineFor (program, args), env, workingDirectory, timeoutMs);
}

ProcessResult runProcessWithCommandLine (const juce::String& program, const juce::String& commandLine,
                                         const EnvChanges& env, const juce::File& workingDirectory, int timeoutMs)
{
    ProcessResult result;
    BackgroundProcess process (BackgroundProcess::RawCommandLine { commandLine }, program, env, workingDirectory);

    if (! process.started())
        return result;

    if (const auto code = process.waitForExit (timeoutMs))
        result.exitCode = *code;
    else
        result.timedOut = true;

    // A predicate that never holds turns this into a wait of up to 2 s for the reader to finish,
    // so late output is still collected.
    process.waitForOutput ([] (const juce::String&) { return false; }, 2000);
    result.out = process.output();
    result.err = process.errors();
    return result;
}

const char* const programLineEnd = "\r\n";

juce::String programPath()
{
    // The program is built beside the tests.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (KORVELA_BINARY).getFullPathName();
}

EnvChanges isolatedEnvironment (const TempFolder& root)
{
    // The settings file follows the user's application-data folder, which no variable moves:
    // see SettingsIsolation_windows.cpp.
    return {
        { "ProgramW6432", isolatedProgramFiles (root).getFullPathName() },
        { "CommonProgramW6432", isolatedCommonFiles (root).getFullPathName() },
        { "QIRO_WINDOW_CHECK", std::nullopt },
    };
}

juce::File isolatedSettingsFile (const TempFolder&)
{
    // The root is unused, because every run shares the single settings file that SettingsIsolation
    // removes around each test.
    return settingsFile();
}

} // namespace testing_support
