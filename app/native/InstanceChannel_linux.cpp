#include "app/native/InstanceChannel_linux.h"

#include "app/CommandArguments.h"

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

    /** The address of the entry `name` in the folder: its path, or, when that is too long for a
        socket address, the same entry reached through this process's handle on the folder. */
    bool makeAddress (int folderDescriptor, const juce::File& folder, const std::string& name, sockaddr_un& address)
    {
        auto path = folder.getFullPathName().toStdString() + "/" + name;
        address = {};
        address.sun_family = AF_UNIX;

        if (path.size() >= sizeof (address.sun_path))
            path = "/proc/self/fd/" + std::to_string (folderDescriptor) + "/" + name;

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

    enum class Wait { ready, timedOut, gaveUp };

    /** Waits until the socket is ready for `events` or closed, in steps short enough to ask
        giveUp (when set) between them. */
    Wait waitFor (int fd, short events, Clock::time_point deadline, const std::function<bool()>& giveUp)
    {
        for (;;)
        {
            if (giveUp && giveUp())
                return Wait::gaveUp;

            pollfd p { fd, events, 0 };
            const auto r = ::poll (&p, 1, juce::jmin (50, millisecondsUntil (deadline)));

            if (r > 0 || (r < 0 && errno != EINTR))
                return Wait::ready;

            if (r == 0 && Clock::now() >= deadline)
                return Wait::timedOut;
        }
    }

    /** unreachable: no listener, or it closed the connection without an answer (the running
        instance is starting or ending); answered: it accepted or refused the message;
        unanswered: the deadline passed first; stranger: the listener is another user's
        process, which is told nothing; abandoned: giveUp said so. */
    enum class Delivery { unreachable, answered, unanswered, stranger, abandoned };

    Delivery deliver (const sockaddr_un& address, const juce::String& message, Clock::time_point deadline,
                      const std::function<bool()>& giveUp)
    {
        ScopedDescriptor s (::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));

        if (s.fd < 0 || ::connect (s.fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
            return Delivery::unreachable;

        if (! isSameUser (s.fd))
            return Delivery::stranger;

        const auto size = message.getNumBytesAsUTF8();

        for (const auto events : { (short) POLLOUT, (short) POLLIN })
        {
            switch (waitFor (s.fd, events, deadline, giveUp))
            {
                case Wait::ready:     break;
                case Wait::timedOut:  return Delivery::unanswered;
                case Wait::gaveUp:    return Delivery::abandoned;
            }

            if (events == POLLOUT && ::send (s.fd, message.toRawUTF8(), size, MSG_NOSIGNAL) != (ssize_t) size)
                return Delivery::unreachable;
        }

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
                                               const juce::String& parameters, Handler handler, int timeoutMs,
                                               std::function<bool()> giveUp)
{
    if (folder == juce::File())
        return {};

    ScopedDescriptor folderDescriptor (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    const auto stem = applicationName.toLowerCase().replaceCharacter (' ', '-').toStdString();
    const auto lockName = stem + ".lock";
    const auto socketName = stem + ".socket";
    sockaddr_un address;

    if (folderDescriptor.fd < 0 || ! makeAddress (folderDescriptor.fd, folder, socketName, address))
        return {};

    const auto prefix = applicationName + "/";
    const auto message = cutToBytes (withReplacementCharacters (prefix + parameters), maxMessageBytes);
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        if (giveUp && giveUp())
            return { Outcome::abandoned, nullptr };

        ScopedDescriptor lock (::openat (folderDescriptor.fd, lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));

        if (lock.fd < 0 || ! isOwnLockFile (lock.fd))
            return {};

        if (::flock (lock.fd, LOCK_EX | LOCK_NB) == 0)
        {
            const auto bound = listenOn (folderDescriptor.fd, socketName, address);

            // No one could reach this instance: holding the lock would only make later starts
            // wait for it in vain.
            if (bound.fd < 0)
                return {};

            Claim result { Outcome::running, nullptr };
            result.channel.reset (new InstanceChannel (folderDescriptor.release(), lock.release(), bound,
                                                       socketName, address, prefix, std::move (handler)));
            return result;
        }

        if (errno != EWOULDBLOCK)
            return {};

        switch (deliver (address, message, deadline, giveUp))
        {
            case Delivery::stranger:     return {};
            case Delivery::answered:     return { Outcome::handedOver, nullptr };
            case Delivery::abandoned:    return { Outcome::abandoned, nullptr };
            case Delivery::unanswered:   return { Outcome::unreachable, nullptr };
            case Delivery::unreachable:  break;
        }

        if (Clock::now() >= deadline)
            return { Outcome::unreachable, nullptr };

        juce::Thread::sleep (juce::jmin (50, millisecondsUntil (deadline)));
    }
}

InstanceChannel::Listener InstanceChannel::listenOn (int folder, const std::string& name, const sockaddr_un& address)
{
    ScopedDescriptor s (::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));

    ::unlinkat (folder, name.c_str(), 0);

    struct stat info {};

    if (s.fd < 0
        || ::bind (s.fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (s.fd, (int) maxPendingConnections) != 0
        || ::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return {};

    return { s.release(), info.st_dev, info.st_ino };
}

InstanceChannel::InstanceChannel (int folderDescriptor, int lockDescriptor, Listener bound, std::string name,
                                  const sockaddr_un& socketAddress, juce::String messagePrefix, Handler onMessage)
    : folder (folderDescriptor),
      lock (lockDescriptor),
      socketName (std::move (name)),
      address (socketAddress),
      prefix (std::move (messagePrefix)),
      handler (std::move (onMessage))
{
    listen (bound);
    startTimer (socketCheckMs);
}

InstanceChannel::~InstanceChannel()
{
    stopTimer();

    while (! connections.empty())
        drop (connections.front());

    juce::LinuxEventLoop::unregisterFdCallback (listener.fd);
    ::close (listener.fd);

    // A socket that is not this instance's own is left alone.
    struct stat info {};

    if (::fstatat (folder, socketName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
        && info.st_dev == listener.device && info.st_ino == listener.inode)
        ::unlinkat (folder, socketName.c_str(), 0);

    ::close (lock);
    ::close (folder);
}

void InstanceChannel::listen (Listener bound)
{
    if (listener.fd >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (listener.fd);
        ::close (listener.fd);
    }

    listener = bound;
    juce::LinuxEventLoop::registerFdCallback (listener.fd, [this] (int) { acceptConnections(); });
}

void InstanceChannel::timerCallback()
{
    struct stat info {};

    if (::fstatat (folder, socketName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
        && info.st_dev == listener.device && info.st_ino == listener.inode)
        return;

    // Gone or replaced: later starts would wait for this instance in vain. One attempt per
    // check; a failed one is tried again at the next.
    const auto bound = listenOn (folder, socketName, address);

    if (bound.fd >= 0)
        listen (bound);
}

void InstanceChannel::acceptConnections()
{
    for (;;)
    {
        const auto connection = ::accept4 (listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);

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
