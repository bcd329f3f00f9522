/*
 * Carries termination signals into the message loop through a self-pipe: the handler only writes a
 * byte to the write end, and the event loop's callback on the read end drains it and calls the
 * stored function once per drain. The constructor creates the pipe, registers that callback and
 * only then installs the handlers; the destructor restores the handlers before it clears
 * signalPipe and closes both ends. requested() polls the read end without reading, so it sees
 * bytes the loop has not yet drained.
 */
#include "app/native/QuitSignals_linux.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
    // The one thing a signal handler may reach: the pipe's write end, or -1.
    std::atomic<int> signalPipe { -1 };

    void writeToSignalPipe (int)
    {
        // The interrupted code may be between a call and its errno check, and write can change
        // errno.
        const auto savedErrno = errno;
        const auto fd = signalPipe.load();

        if (fd >= 0)
        {
            const char byte = 1;
            [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
        }

        errno = savedErrno;
    }
} // namespace

QuitSignals::QuitSignals (std::function<void()> callback)
    : onQuitRequested (std::move (callback))
{
    static_assert (std::atomic<int>::is_always_lock_free);
    jassert (signalPipe.load() < 0); // one object at a time

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset (&ignore.sa_mask);
    ::sigaction (SIGPIPE, &ignore, &previousPipeAction);

    int ends[2];

    // When the pipe cannot be made, readEnd stays -1: no handlers are installed, requested() is
    // false, and the destructor restores only SIGPIPE.
    if (::pipe2 (ends, O_NONBLOCK | O_CLOEXEC) != 0)
        return;

    readEnd = ends[0];
    writeEnd = ends[1];
    signalPipe = writeEnd;

    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int) { drainPipe(); });

    struct sigaction action {};
    action.sa_handler = writeToSignalPipe;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (size_t i = 0; i < std::size (signalNumbers); ++i)
        ::sigaction (signalNumbers[i], &action, &previous[i]);
}

QuitSignals::~QuitSignals()
{
    ::sigaction (SIGPIPE, &previousPipeAction, nullptr);

    if (readEnd < 0)
        return;

    for (size_t i = 0; i < std::size (signalNumbers); ++i)
        ::sigaction (signalNumbers[i], &previous[i], nullptr);

    signalPipe = -1;
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (readEnd);
    ::close (writeEnd);
}

bool QuitSignals::requested() const
{
    pollfd p { readEnd, POLLIN, 0 };
    return readEnd >= 0 && ::poll (&p, 1, 0) > 0;
}

void QuitSignals::drainPipe()
{
    char bytes[64];
    bool requested = false;

    // The read end is non-blocking, so the loop ends once the pipe is empty; several signals
    // drained together give one call.
    while (::read (readEnd, bytes, sizeof (bytes)) > 0)
        requested = true;

    if (requested)
        onQuitRequested();
}
