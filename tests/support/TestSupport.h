#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <ostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testing_support
{

/** A fresh folder under the system's temporary folder, deleted with everything in it. */
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();

    const juce::File& path() const noexcept { return folder; }
    juce::File operator/ (const juce::String& relative) const { return folder.getChildFile (relative); }

    /** Creates an empty file (and its parent folders). */
    juce::File touch (const juce::String& relative) const;

    /** Creates a folder (and its parents). */
    juce::File makeFolder (const juce::String& relative) const;

private:
    juce::File folder;
};

/** Sets (or, with nullopt, unsets) an environment variable for the lifetime of the object. */
class ScopedEnv
{
public:
    ScopedEnv (const char* name, std::optional<juce::String> value);
    ~ScopedEnv();

private:
    std::string name;
    std::optional<std::string> previous;
};

struct ProcessResult
{
    int exitCode = -1;      // the exit code, or -signal when killed by a signal
    bool timedOut = false;
    juce::String out;
    juce::String err;
};

/** Environment changes for a child process: a value sets the variable, nullopt removes it. */
using EnvChanges = std::map<juce::String, std::optional<juce::String>>;

/** Like the other runProcess, with the whole argument vector (the program first) given as raw
    bytes, which need not be valid UTF-8. */
ProcessResult runProcess (const std::vector<std::string>& argv, const EnvChanges& env = {},
                          const juce::File& workingDirectory = {}, int timeoutMs = 60000);

/** One run for runConcurrently. */
struct ProcessRun
{
    std::vector<std::string> argv;
    EnvChanges env;
    juce::File workingDirectory;
    int timeoutMs = 120000;
};

/** Carries out the runs as runProcess would, up to four at a time, for tables of cases that
    each start the program: their results, in the order of the runs. */
std::vector<ProcessResult> runConcurrently (const std::vector<ProcessRun>& runs);

/** Runs a program with the given arguments (argv[1..]), environment changes and working
    folder, waits at most timeoutMs and collects its output. A run that times out is killed. */
ProcessResult runProcess (const juce::String& program, const juce::StringArray& args,
                          const EnvChanges& env = {}, const juce::File& workingDirectory = {},
                          int timeoutMs = 60000);

/** Windows: runProcess with exactly this command line (the program's own path included). */
ProcessResult runProcessWithCommandLine (const juce::String& program, const juce::String& commandLine,
                                         const EnvChanges& env = {}, const juce::File& workingDirectory = {},
                                         int timeoutMs = 60000);

/** A program running in the background (in its own process group) while a test drives it,
    for runs that last longer than one call, such as a windowed start. Its standard output
    and error are collected as they arrive. The destructor kills whatever still runs. */
class BackgroundProcess
{
public:
    BackgroundProcess (const juce::String& program, const juce::StringArray& args,
                       const EnvChanges& env = {}, const juce::File& workingDirectory = {});

    /** Windows: starts the program with exactly this command line (its own path included),
        for tests of how the program reads the line it was given. */
    struct RawCommandLine { juce::String text; };
    BackgroundProcess (const RawCommandLine& commandLine, const juce::String& program,
                       const EnvChanges& env = {}, const juce::File& workingDirectory = {});
    ~BackgroundProcess();

    bool started() const noexcept { return pid > 0; }
    int processId() const noexcept { return pid; }

    /** True until the process has ended (and been reaped). */
    bool isRunning();

    juce::String output() const;
    juce::String errors() const;

    /** Waits until the standard output collected so far satisfies the predicate, at most
        timeoutMs; says whether it did. Returns early with false when the process ends. */
    bool waitForOutput (const std::function<bool (const juce::String&)>& isComplete, int timeoutMs);

    /** Waits for the process to end; its exit code (-signal when killed by a signal), or
        nullopt if it still runs after timeoutMs. */
    std::optional<int> waitForExit (int timeoutMs);

    /** Sends a signal to the process itself. */
    void signal (int signalNumber) const;

    /** SIGTERM, then SIGKILL to the whole group if it has not ended after timeoutMs; the exit code. */
    int stop (int timeoutMs = 5000);

private:
    void readOutput();

    int pid = -1;
    int outFd = -1, errFd = -1;
    void* processHandle = nullptr; // Windows only
    std::optional<int> exitCode;
    mutable std::mutex lock;
    std::condition_variable outputArrived;
    juce::MemoryBlock out, err;
    bool readerDone = false;
    std::thread reader;
};

/** Checks the condition every 50 ms until it holds or timeoutMs has passed; says whether it
    held. For waiting on other processes (files, windows), not on this thread's messages. */
bool eventually (const std::function<bool()>& condition, int timeoutMs = 5000);

/** The lines of a program's output, empty ones and the version line that a debug build of the
    framework prints on every start left out. */
juce::StringArray outputLines (const juce::String& text);

/** The line end of the lines the program prints: "\n", or "\r\n" on Windows, where standard
    output is in text mode. */
extern const char* const programLineEnd;

/** A user that permission bits hold to, for the cases where they matter: root passes every
    permission check, so when the tests run as root, programs are run through setpriv as uid
    and gid 65534 (the usual "nobody"); otherwise as the tests' own user. Files that such a
    run must own are handed to it with give(); folders it has to enter need modes that let
    others through. */
class UnprivilegedUser
{
public:
    UnprivilegedUser();

    /** Empty when runs can be made; otherwise the reason, for a skipped test. */
    const juce::String& unavailableBecause() const noexcept { return whyNot; }

    int uid() const noexcept { return id; }

    /** Makes the file or folder (not a link's target) that user's own. */
    void give (const juce::File& f) const;

    /** The argument vector that runs argv as that user. */
    std::vector<std::string> command (const std::vector<std::string>& argv) const;

private:
    int id = 65534, groupId = 65534;
    juce::StringArray switcher;
    juce::String whyNot;
};

/** The program under test. */
juce::String programPath();

/** Environment for a run of the program that is isolated from the user's own: a private
    HOME and XDG_CONFIG_HOME under root, and the two probe variables pointing into root. */
EnvChanges isolatedEnvironment (const TempFolder& root);

/** The settings file of an isolated run (see isolatedEnvironment). */
juce::File isolatedSettingsFile (const TempFolder& root);

/** The two probe folders of an isolated run. */
juce::File isolatedProgramFiles (const TempFolder& root);
juce::File isolatedCommonFiles (const TempFolder& root);

} // namespace testing_support

namespace juce
{
    template <typename> class Rectangle;

    /** Rectangles in test failures read as "x y width height". */
    template <typename Type>
    void PrintTo (const Rectangle<Type>& r, std::ostream* os) { *os << r.toString(); }
}
