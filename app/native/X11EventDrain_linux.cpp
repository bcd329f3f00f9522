#include "app/native/X11EventDrain_linux.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <vector>
#include <sys/socket.h>

namespace
{
    /** The watched descriptor that is connected to a named peer: the X server's socket.
        The framework's own message queue is an unnamed socket pair, and the program's other
        descriptors are a pipe, a listening socket and its unnamed clients. */
    int findXConnection (const std::vector<int>& watched)
    {
        for (const auto fd : watched)
        {
            sockaddr_storage peer {};
            socklen_t size = sizeof (peer);

            if (::getpeername (fd, reinterpret_cast<sockaddr*> (&peer), &size) == 0
                && size > (socklen_t) sizeof (sa_family_t))
                return fd;
        }

        return -1;
    }
} // namespace

X11EventDrain::X11EventDrain()
{
    startTimer (100);
}

X11EventDrain::~X11EventDrain()
{
    stopTimer();
}

void X11EventDrain::timerCallback()
{
    const auto watched = juce::LinuxEventLoopInternal::getRegisteredFds();

    if (std::find (watched.begin(), watched.end(), connection) == watched.end())
        connection = findXConnection (watched);

    // The handler reads only what is queued or readable, so a call with nothing to do costs
    // one check of the connection.
    if (connection >= 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
}
