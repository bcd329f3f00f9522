#include "app/InstanceChannel.h"

#include "app/CommandArguments.h"

#if JUCE_LINUX

#include <juce_events/juce_events.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    using Clock = std::chrono::steady_clock;

    /** Closes a descriptor at the end of its scope unless it was released. */
    struct ScopedDescriptor
    {
        explicit ScopedDescriptor (int d) noexcept : fd (d) {}
        ~ScopedDescriptor() { if (fd >= 0) ::close (fd); }
        int release() noexcept { return std::exchange (fd, -1); }

        int fd;
        JUCE_DECLARE_NON_COPYABLE (ScopedDescriptor)
    };

    constexpr size_t maxPendingConnections = 8;

    // The running instance's one-byte answers.
    constexpr char accepted = 1, refused = 2;

    bool isSameUser (int socket)
    {
        ucred peer {};
        socklen_t size = sizeof (peer);
        return ::getsockopt (socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
    }

    /** A lock file that this user's own instances made: a plain file owned by this user. */
    bool isOwnLockFile (int fd)
    {
        struct stat info {};
        return ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid();
    }

    bool makeAddress (const juce::File& file, sockaddr_un& address)
    {
        const auto path = file.getFullPathName().toStdString();
        address = {};
        address.sun_family = AF_UNIX;

        if (path.size() >= sizeof (address.sun_path))
            return false;

        path.copy (address.sun_path, path.size());
        return true;
    }

    int millisecondsUntil (Clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
        return (int) juce::jlimit<decltype (left)> (0, 60000, left);
    }

    /** Waits until the socket is ready for `events` or closed; false when the deadline came first. */
    bool waitFor (int fd, short events, Clock::time_point deadline)
    {
        for (;;)
        {
            pollfd p { fd, events, 0 };
            const auto r = ::poll (&p, 1, millisecondsUntil (deadline));

            if (r != 0 && (r > 0 || errno != EINTR))
                return true;

            if (r == 0)
                return false;
        }
    }

    int listenOn (const sockaddr_un& address)
    {
        ScopedDescriptor s (::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));

        // Only the holder of the lock gets here, so a socket file left by an instance that
        // ended without removing it can go.
        ::unlink (address.sun_path);

        if (s.fd < 0
            || ::bind (s.fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
            || ::listen (s.fd, (int) maxPendingConnections) != 0)
            return -1;

        return s.release();
    }

    /** unreachable: no listener, or it closed the connection without an answer (the running
        instance is starting or ending); answered: it accepted or refused the message;
        unanswered: the deadline passed first; stranger: the listener is another user's
        process, which is told nothing. */
    enum class Delivery { unreachable, answered, unanswered, stranger };

    Delivery deliver (const sockaddr_un& address, const juce::String& message, Clock::time_point deadline)
    {
        ScopedDescriptor s (::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));

        if (s.fd < 0 || ::connect (s.fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
            return Delivery::unreachable;

        if (! isSameUser (s.fd))
            return Delivery::stranger;

        const auto size = message.getNumBytesAsUTF8();

        if (! waitFor (s.fd, POLLOUT, deadline))
            return Delivery::unanswered;

        if (::send (s.fd, message.toRawUTF8(), size, MSG_NOSIGNAL) != (ssize_t) size)
            return Delivery::unreachable;

        if (! waitFor (s.fd, POLLIN, deadline))
            return Delivery::unanswered;

        char answer = 0;
        return ::recv (s.fd, &answer, 1, 0) == 1 && (answer == accepted || answer == refused) ? Delivery::answered
                                                                                              : Delivery::unreachable;
    }

    /** The longest start of the text whose UTF-8 form fits into maxBytes. */
    juce::String cutToBytes (const juce::String& text, int maxBytes)
    {
        const auto start = text.getCharPointer();
        auto end = start;

        for (auto next = end; ! next.isEmpty() && (++next).getAddress() - start.getAddress() <= maxBytes;)
            end = next;

        return juce::String (start, end);
    }
} // namespace

InstanceChannel::Claim InstanceChannel::claim (const juce::File& folder, const juce::String& applicationName,
                                               const juce::String& parameters, Handler handler, int timeoutMs)
{
    if (folder == juce::File())
        return {};

    const auto stem = applicationName.toLowerCase().replaceCharacter (' ', '-');
    const auto lockPath = folder.getChildFile (stem + ".lock").getFullPathName();
    const auto socketFile = folder.getChildFile (stem + ".socket");
    sockaddr_un address;

    if (! makeAddress (socketFile, address))
        return {};

    const auto prefix = applicationName + "/";
    const auto message = cutToBytes (withReplacementCharacters (prefix + parameters), maxMessageBytes);
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        ScopedDescriptor lock (::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));

        if (lock.fd < 0 || ! isOwnLockFile (lock.fd))
            return {};

        if (::flock (lock.fd, LOCK_EX | LOCK_NB) == 0)
        {
            const auto listener = listenOn (address);

            // No one could reach this instance: holding the lock would only make later starts
            // wait for it in vain.
            if (listener < 0)
                return {};

            Claim result;
            result.channel.reset (new InstanceChannel (lock.release(), listener, socketFile, prefix, std::move (handler)));
            return result;
        }

        if (errno != EWOULDBLOCK)
            return {};

        const auto delivery = deliver (address, message, deadline);

        if (delivery == Delivery::stranger)
            return {};

        if (delivery != Delivery::unreachable || Clock::now() >= deadline)
            return { nullptr, true };

        juce::Thread::sleep (juce::jmin (50, millisecondsUntil (deadline)));
    }
}

InstanceChannel::InstanceChannel (int lockDescriptor, int listenerDescriptor, juce::File socket,
                                  juce::String messagePrefix, Handler onMessage)
    : lock (lockDescriptor),
      listener (listenerDescriptor),
      socketFile (std::move (socket)),
      prefix (std::move (messagePrefix)),
      handler (std::move (onMessage))
{
    if (listener >= 0)
        juce::LinuxEventLoop::registerFdCallback (listener, [this] (int) { acceptConnections(); });
}

InstanceChannel::~InstanceChannel()
{
    while (! connections.empty())
        drop (connections.front());

    if (listener >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (listener);
        ::close (listener);
        ::unlink (socketFile.getFullPathName().toRawUTF8()); // File::deleteFile takes a socket for a folder
    }

    ::close (lock);
}

void InstanceChannel::acceptConnections()
{
    for (;;)
    {
        const auto connection = ::accept4 (listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);

        if (connection < 0)
        {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;

            return;
        }

        if (! isSameUser (connection))
        {
            ::close (connection);
            continue;
        }

        // A start that connects and never writes must not keep later ones out.
        if (connections.size() >= maxPendingConnections)
            drop (connections.front());

        connections.push_back (connection);
        juce::LinuxEventLoop::registerFdCallback (connection, [this] (int fd) { readMessage (fd); });
    }
}

void InstanceChannel::readMessage (int connection)
{
    juce::HeapBlock<char> buffer ((size_t) maxMessageBytes + 1);
    const auto size = ::recv (connection, buffer.get(), (size_t) maxMessageBytes + 1, MSG_DONTWAIT);

    if (size < 0 && (errno == EAGAIN || errno == EINTR))
        return;

    if (size < 0)
    {
        drop (connection);
        return;
    }

    // A longer message arrives cut to maxMessageBytes + 1 bytes and is refused. The answer
    // lets the sender end at once instead of trying again until its time is up.
    auto answer = refused;

    if (size > 0 && size <= maxMessageBytes && juce::CharPointer_UTF8::isValidString (buffer.get(), (int) size))
    {
        const auto message = juce::String::fromUTF8 (buffer.get(), (int) size);

        if (message.startsWith (prefix))
        {
            handler (message.substring (prefix.length()));
            answer = accepted;
        }
    }

    ::send (connection, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    drop (connection);
}

void InstanceChannel::drop (int connection)
{
    juce::LinuxEventLoop::unregisterFdCallback (connection);
    ::close (connection);
    connections.erase (std::remove (connections.begin(), connections.end(), connection), connections.end());
}

#endif
