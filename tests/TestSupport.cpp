/*
 * Holds the Linux side of the test helpers: scratch folders, scoped environment variables, child
 * runs of the program, a polling wait, and a way to drop root. runProcess and BackgroundProcess
 * both start children through spawn. spawn builds the child's environment from this process's
 * environ with the EnvChanges applied and puts the child in a process group of its own, so
 * kill(-pid) also reaches anything it started. runProcess collects both streams until a deadline.
 * BackgroundProcess leaves the child running and reads its output on a thread, which waiters
 * synchronise with through a mutex and a condition variable.
 */
#include "TestSupport.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testing_support
{

TempFolder::TempFolder()
{
    // mkdtemp picks the name and creates the folder in one step, so test processes running in
    // parallel never end up sharing (and deleting) one folder.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("korvela-test-XXXXXX").getFullPathName().toStdString();

    // mkdtemp rewrites the XXXXXX in place in the string's own buffer. If it fails, folder stays a
    // default File.
    if (::mkdtemp (pattern.data()) != nullptr)
        folder = juce::File (pattern);
}

TempFolder::~TempFolder()
{
    // Undo read-only bits that a test may have set, so everything can go.
    juce::ChildProcess chmod;
    // If chmod cannot be started, the folder is still deleted as far as the permissions allow.
    if (chmod.start (juce::StringArray { "chmod", "-R", "u+rwx", folder.getFullPathName() }))
        chmod.waitForProcessToFinish (10000);

    folder.deleteRecursively();
}

juce::File TempFolder::touch (const juce::String& relative) const
{
    auto file = folder.getChildFile (relative);
    file.getParentDirectory().createDirectory();
    file.create();
    return file;
}

juce::File TempFolder::makeFolder (const juce::String& relative) const
{
    auto dir = folder.getChildFile (relative);
    dir.createDirectory();
    return dir;
}

// The old value is saved before any change, and a nullopt value unsets the variable. The
// destructor puts back exactly the earlier state, so two ScopedEnv on one variable must end in
// reverse order.
ScopedEnv::ScopedEnv (const char* variable, std::optional<juce::String> value)
    : name (variable)
{
    if (const auto* old = std::getenv (variable))
        previous = old;

    if (value.has_value())
        ::setenv (variable, value->toRawUTF8(), 1);
    else
        ::unsetenv (variable);
}

ScopedEnv::~ScopedEnv()
{
    if (previous.has_value())
        ::setenv (name.c_str(), previous->c_str(), 1);
    else
        ::unsetenv (name.c_str());
}

namespace
{
    // Every inherited entry whose key appears in changes is dropped, and then the changes that
    // have values are appended. A nullopt change therefore removes the variable. For example,
    // HOME=/root with the change HOME=/tmp/h leaves only HOME=/tmp/h.
    std::vector<std::string> buildEnvironment (const EnvChanges& changes)
    {
        std::vector<std::string> result;

        for (auto** e = environ; *e != nullptr; ++e)
        {
            const std::string entry (*e);
            const auto key = juce::String (entry.substr (0, entry.find ('=')));

            if (changes.find (key) == changes.end())
                result.push_back (entry);
        }

        for (const auto& [key, value] : changes)
            if (value.has_value())
                result.push_back ((key + "=" + *value).toStdString());

        return result;
    }

    // Each call does a single read of up to 4096 bytes. End of file or a hard error marks the
    // stream closed, while EINTR and EAGAIN leave it open for the next poll.
    void drain (int fd, juce::MemoryBlock& into, bool& open)
    {
        char buffer[4096];
        const auto n = ::read (fd, buffer, sizeof (buffer));

        if (n > 0)
            into.append (buffer, (size_t) n);
        else if (n == 0 || (errno != EINTR && errno != EAGAIN))
            open = false;
    }

    /** Forks and runs the program in a process group of its own, with standard input from
        /dev/null and standard output and error into the two pipes (whose write ends the
        child keeps and whose read ends it closes). */
    pid_t spawn (std::vector<std::string> argStrings, const EnvChanges& env,
                 const juce::File& workingDirectory, const int (&outPipe)[2], const int (&errPipe)[2])
    {
        // The pointers point into argStrings, which is held by value here, so they stay valid
        // through execve.
        std::vector<char*> argv;
        for (auto& a : argStrings)
            argv.push_back (a.data());
        argv.push_back (nullptr);

        // The environment and working directory are prepared before fork, so the child only
        // redirects, changes directory and executes.
        auto envStrings = buildEnvironment (env);
        std::vector<char*> envp;
        for (auto& e : envStrings)
            envp.push_back (e.data());
        envp.push_back (nullptr);

        const auto cwd = workingDirectory.getFullPathName().toStdString();

        const auto pid = ::fork();

        if (pid == 0)
        {
            // A test runner that dies takes its helpers (X servers, windowed runs) with it.
            ::prctl (PR_SET_PDEATHSIG, SIGKILL);
            ::setpgid (0, 0);
            const int devNull = ::open ("/dev/null", O_RDONLY);
            ::dup2 (devNull, 0);
            ::dup2 (outPipe[1], 1);
            ::dup2 (errPipe[1], 2);
            ::close (outPipe[0]);
            ::close (errPipe[0]);

            // The exit code 126 (directory) or 127 (execve) tells the caller which of these steps
            // failed in the child.
            if (! cwd.empty() && ::chdir (cwd.c_str()) != 0)
                ::_exit (126);

            ::execve (argv[0], argv.data(), envp.data());
            ::_exit (127);
        }

        return pid;
    }

    int exitCodeOf (int status)
    {
        // Death by a signal becomes the negated signal number. For example, SIGKILL gives -9.
        return WIFEXITED (status) ? WEXITSTATUS (status) : -WTERMSIG (status);
    }

    std::vector<std::string> argumentBytes (const juce::String& program, const juce::StringArray& args)
    {
        // The program is both argv[0] and the path that execve runs. execve does not search PATH,
        // so it must be a usable path.
        std::vector<std::string> bytes { program.toStdString() };

        for (const auto& a : args)
            bytes.push_back (a.toStdString());

        return bytes;
    }
} // namespace

ProcessResult runProcess (const juce::String& program, const juce::StringArray& args,
                          const EnvChanges& env, const juce::File& workingDirectory, int timeoutMs)
{
    return runProcess (argumentBytes (program, args), env, workingDirectory, timeoutMs);
}

ProcessResult runProcess (const std::vector<std::string>& argv, const EnvChanges& env,
                          const juce::File& workingDirectory, int timeoutMs)
{
    ProcessResult result;

    // Close-on-exec, so that a program started meanwhile from another thread does not keep
    // this run's pipes open (the child's copies on 1 and 2 are kept).
    int outPipe[2], errPipe[2];
    if (::pipe2 (outPipe, O_CLOEXEC) != 0 || ::pipe2 (errPipe, O_CLOEXEC) != 0)
        return result;

    // The parent's copies of the write ends are closed, so the read ends report end of file once
    // the child and its descendants close theirs.
    const auto pid = spawn (argv, env, workingDirectory, outPipe, errPipe);

    ::close (outPipe[1]);
    ::close (errPipe[1]);

    juce::MemoryBlock out, err;
    bool outOpen = true, errOpen = true;
    // One deadline covers both the reading loop and the reaping loop, so timeoutMs bounds the
    // whole run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (outOpen || errOpen)
    {
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();

        if (remaining <= 0)
        {
            result.timedOut = true;
            ::kill (-pid, SIGKILL);
            break;
        }

        pollfd fds[2] = { { outPipe[0], POLLIN, 0 }, { errPipe[0], POLLIN, 0 } };
        // Poll skips entries whose fd is negative, so a stream that is already closed is not
        // polled again.
        if (! outOpen) fds[0].fd = -1;
        if (! errOpen) fds[1].fd = -1;

        // The wait is at most 200 ms, so the deadline is checked often. A hang-up also sets
        // revents, and drain then reads 0 and closes that stream.
        if (::poll (fds, 2, (int) juce::jmin<long long> (remaining, 200)) > 0)
        {
            if (fds[0].revents != 0) drain (outPipe[0], out, outOpen);
            if (fds[1].revents != 0) drain (errPipe[0], err, errOpen);
        }
    }

    int status = 0;

    // The pipes can close before the child has exited. After a timeout in the reading loop, the
    // deadline has already passed, so a child that is not yet reaped is killed and then reaped
    // with a blocking wait.
    for (;;)
    {
        const auto r = ::waitpid (pid, &status, WNOHANG);

        if (r == pid)
            break;

        if (std::chrono::steady_clock::now() > deadline)
        {
            result.timedOut = true;
            ::kill (-pid, SIGKILL);
            ::waitpid (pid, &status, 0);
            break;
        }

        juce::Thread::sleep (10);
    }

    ::close (outPipe[0]);
    ::close (errPipe[0]);

    result.exitCode = exitCodeOf (status);
    result.out = out.toString();
    result.err = err.toString();
    return result;
}

std::vector<ProcessResult> runConcurrently (const std::vector<ProcessRun>& runs)
{
    // The results are sized up front and each index is claimed once through the atomic counter.
    // The four workers therefore write distinct elements without a lock, and results keep the
    // order of runs.
    std::vector<ProcessResult> results (runs.size());
    std::atomic<size_t> next { 0 };
    std::vector<std::thread> workers;

    for (int i = 0; i < 4; ++i)
        workers.emplace_back ([&]
        {
            for (auto n = next++; n < runs.size(); n = next++)
                results[n] = runProcess (runs[n].argv, runs[n].env, runs[n].workingDirectory, runs[n].timeoutMs);
        });

    for (auto& w : workers)
        w.join();

    return results;
}

BackgroundProcess::BackgroundProcess (const juce::String& program, const juce::StringArray& args,
                                      const EnvChanges& env, const juce::File& workingDirectory)
{
    int outPipe[2], errPipe[2];
    if (::pipe2 (outPipe, O_CLOEXEC) != 0)
        return;

    if (::pipe2 (errPipe, O_CLOEXEC) != 0)
    {
        ::close (outPipe[0]);
        ::close (outPipe[1]);
        return;
    }

    // The parent closes its write ends, as runProcess does, so the reader sees end of file.
    pid = spawn (argumentBytes (program, args), env, workingDirectory, outPipe, errPipe);
    ::close (outPipe[1]);
    ::close (errPipe[1]);
    outFd = outPipe[0];
    errFd = errPipe[0];

    if (pid <= 0)
    {
        ::close (outFd);
        ::close (errFd);
        outFd = errFd = -1;
        return;
    }

    // The reader starts last, because it uses pid, outFd and errFd.
    reader = std::thread ([this] { readOutput(); });
}

BackgroundProcess::~BackgroundProcess()
{
    // The group is killed and reaped before the join. After reaping, kill(pid, 0) fails, so
    // readOutput leaves its loop. Otherwise join could wait as long as a live child keeps its
    // pipes open.
    if (pid > 0 && ! exitCode.has_value())
    {
        ::kill (-pid, SIGKILL);
        int status = 0;
        ::waitpid (pid, &status, 0);
    }

    if (reader.joinable())
        reader.join();

    if (outFd >= 0) ::close (outFd);
    if (errFd >= 0) ::close (errFd);
}

void BackgroundProcess::readOutput()
{
    bool outOpen = true, errOpen = true;

    // Children of the program may keep the pipes open after it has gone: stop once it has.
    while ((outOpen || errOpen) && ::kill (pid, 0) == 0)
    {
        // Each poll waits up to 100 ms, so the check on whether the process still exists runs at
        // least that often.
        pollfd fds[2] = { { outOpen ? outFd : -1, POLLIN, 0 }, { errOpen ? errFd : -1, POLLIN, 0 } };

        if (::poll (fds, 2, 100) <= 0)
            continue;

        // The buffers are appended under the lock that output(), errors() and waitForOutput take,
        // and waiters are woken after each batch.
        const std::lock_guard<std::mutex> guard (lock);
        if (fds[0].revents != 0) drain (outFd, out, outOpen);
        if (fds[1].revents != 0) drain (errFd, err, errOpen);
        outputArrived.notify_all();
    }

    const std::lock_guard<std::mutex> guard (lock);
    // Setting readerDone lets waitForOutput give up at once instead of waiting for its deadline.
    readerDone = true;
    outputArrived.notify_all();
}

bool BackgroundProcess::isRunning()
{
    if (pid <= 0 || exitCode.has_value())
        return false;

    int status = 0;

    // The child is reaped without blocking and its code is cached. Once cached, waitpid is never
    // called again for this pid.
    if (::waitpid (pid, &status, WNOHANG) == pid)
    {
        exitCode = exitCodeOf (status);
        return false;
    }

    return true;
}

juce::String BackgroundProcess::output() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return out.toString();
}

juce::String BackgroundProcess::errors() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return err.toString();
}

bool BackgroundProcess::waitForOutput (const std::function<bool (const juce::String&)>& isComplete, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    // The predicate always sees the whole output so far, under the lock. The wait wakes on new
    // output or at least every 100 ms.
    std::unique_lock<std::mutex> guard (lock);

    for (;;)
    {
        if (isComplete (out.toString()))
            return true;

        if (readerDone || std::chrono::steady_clock::now() >= deadline)
            return false;

        outputArrived.wait_until (guard, juce::jmin (deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds (100)));
    }
}

std::optional<int> BackgroundProcess::waitForExit (int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    // The process is polled every 10 ms. The return is the code cached by isRunning, or nullopt
    // once the deadline passes.
    while (isRunning())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;

        juce::Thread::sleep (10);
    }

    return exitCode;
}

void BackgroundProcess::signal (int signalNumber) const
{
    // The signal goes only to the process itself, not its group, and it is skipped once the child
    // has been reaped.
    if (pid > 0 && ! exitCode.has_value())
        ::kill (pid, signalNumber);
}

int BackgroundProcess::stop (int timeoutMs)
{
    // SIGTERM comes first. If there is no exit within timeoutMs, SIGKILL goes to the whole group,
    // so stop can take up to twice timeoutMs. -SIGKILL is the result if even that is not seen.
    signal (SIGTERM);

    if (const auto code = waitForExit (timeoutMs))
        return *code;

    ::kill (-pid, SIGKILL);
    return waitForExit (timeoutMs).value_or (-SIGKILL);
}

bool eventually (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    // The condition is tested before any sleep and then every 50 ms. After the deadline, false is
    // returned without a final test.
    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        juce::Thread::sleep (50);
    }

    return true;
}

UnprivilegedUser::UnprivilegedUser()
{
    // A run that is not root keeps its own ids and an empty switcher, so command returns argv
    // unchanged.
    if (::geteuid() != 0)
    {
        id = (int) ::geteuid();
        groupId = (int) ::getegid();
        return;
    }

    const auto path = juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"), ":", {});

    for (const auto& folder : path)
    {
        const auto candidate = juce::File (folder).getChildFile ("setpriv");

        // Only absolute PATH entries are tried, and the first setpriv found is used.
        if (juce::File::isAbsolutePath (folder) && candidate.existsAsFile())
        {
            switcher = { candidate.getFullPathName(), "--reuid=" + juce::String (id), "--regid=" + juce::String (groupId),
                         "--clear-groups", "--" };
            return;
        }
    }

    whyNot = "the tests run as root, and setpriv, which would run the program as an unprivileged user, is not on the PATH";
}

void UnprivilegedUser::give (const juce::File& f) const
{
    // lchown changes a symbolic link itself rather than its target. It is only called when running
    // as root.
    if (::geteuid() == 0)
        ::lchown (f.getFullPathName().toRawUTF8(), (uid_t) id, (gid_t) groupId);
}

std::vector<std::string> UnprivilegedUser::command (const std::vector<std::string>& argv) const
{
    std::vector<std::string> result;

    for (const auto& part : switcher)
        result.push_back (part.toStdString());

    result.insert (result.end(), argv.begin(), argv.end());
    return result;
}

juce::String programPath()
{
    // KORVELA_BINARY is supplied to the build as the path of the program under test.
    return KORVELA_BINARY;
}

juce::File isolatedProgramFiles (const TempFolder& root) { return root / "ProgramFiles"; }
// Common Files sits inside the isolated Program Files folder, in the same layout that Windows
// uses.
juce::File isolatedCommonFiles (const TempFolder& root)  { return root / "ProgramFiles/Common Files"; }

EnvChanges isolatedEnvironment (const TempFolder& root)
{
    // The runtime folder holds the single-instance lock and socket; the program takes it
    // only when no one else can read or write it.
    const auto runtime = root.makeFolder ("runtime");
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);

    // HOME, the configuration folder and the runtime folder all point inside root, so runs share
    // no settings or instance lock with the user. A nullopt for QIRO_WINDOW_CHECK removes any
    // inherited value.
    return {
        { "HOME", (root / "home").getFullPathName() },
        { "XDG_CONFIG_HOME", (root / "config").getFullPathName() },
        { "XDG_RUNTIME_DIR", runtime.getFullPathName() },
        { "ProgramW6432", isolatedProgramFiles (root).getFullPathName() },
        { "CommonProgramW6432", isolatedCommonFiles (root).getFullPathName() },
        { "QIRO_WINDOW_CHECK", std::nullopt },
    };
}

juce::File isolatedSettingsFile (const TempFolder& root)
{
    // This is the file under the XDG_CONFIG_HOME that isolatedEnvironment sets.
    return root / "config/QUENDAL/QIRO KORVELA.settings";
}

} // namespace testing_support
