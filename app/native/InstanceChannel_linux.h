#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <sys/un.h>
#include <vector>

/** The one running instance of the program for one user, and the hand-over to it from a
    later start. Linux only.

    The running instance holds an exclusive lock on "<stem>.lock" in a private folder (see
    privateRuntimeFolder) and listens on the local socket "<stem>.socket" beside it, where
    <stem> is the application name in lower case with blanks as hyphens. A folder whose path
    leaves no room for the socket's name in a socket address is reached through this process's
    own handle on it (/proc/self/fd/N), so the socket stays in the private folder. A later
    start that finds the lock held connects to that socket, makes sure the listener is a
    process of this user, sends the application name, "/" and its parameters as well-formed
    UTF-8 (bytes that could not be decoded as U+FFFD), waits for the answer and ends.

    The listener takes connections from processes of this user only, accepts only messages of
    at most maxMessageBytes of valid UTF-8 that begin with the expected prefix, and does
    nothing with them but pass the parameters to its handler, on the message thread. It
    answers every message it reads, accepted or refused, so that no sender waits in vain.
    Every socketCheckMs it makes sure its socket is still there, and puts it back when it is
    gone or replaced (a cleaner of temporary folders may remove it). */
class InstanceChannel : private juce::Timer
{
public:
    using Handler = std::function<void (const juce::String& parameters)>;

    static constexpr int maxMessageBytes = 8192;
    static constexpr int handOverTimeoutMs = 8000;
    static constexpr int socketCheckMs = 1000;

    enum class Outcome
    {
        alone,          // no instance rule can apply (see claim): this start runs on its own
        running,        // this start is the running instance; keep the channel for the run
        handedOver,     // the running instance took the parameters: this start ends
        unreachable,    // an instance holds the lock but took no message within the time:
                        // this start runs on its own
        abandoned       // giveUp answered true while the start waited: this start ends
    };

    struct Claim
    {
        Outcome outcome = Outcome::alone;

        /** Set when outcome is running. */
        std::unique_ptr<InstanceChannel> channel;
    };

    /** Takes the lock in `folder` and starts listening, or hands `parameters` over to the
        process that holds the lock. While that process cannot be reached (it is still starting
        or already ending, or its socket is being put back) both are tried again until
        timeoutMs has passed; a listener that takes the message but does not answer within
        that time counts as unreachable too. giveUp, when set, is asked every 50 ms or so
        while the start waits.

        Outcome alone when: the folder is null or cannot be opened; the lock file cannot be
        opened or locked, or is not a plain file of this user; the socket cannot be bound (the
        lock is let go at once); or the process listening there belongs to another user (it is
        told nothing). */
    static Claim claim (const juce::File& folder, const juce::String& applicationName,
                        const juce::String& parameters, Handler handler,
                        int timeoutMs = handOverTimeoutMs, std::function<bool()> giveUp = {});

    /** Stops listening, removes the socket (if it is still this instance's) and releases the
        lock. */
    ~InstanceChannel() override;

private:
    struct Listener
    {
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
    };

    /** A listening socket bound at the address, which names `name` in the folder; fd -1 when
        none could be made. Only the holder of the lock calls this, so whatever is at the name
        (a socket left by an instance that ended without removing it) can go. */
    static Listener listenOn (int folder, const std::string& name, const sockaddr_un& address);

    /** Takes over the open descriptors. */
    InstanceChannel (int folderDescriptor, int lockDescriptor, Listener listener, std::string socketName,
                     const sockaddr_un& address, juce::String prefix, Handler handler);

    void timerCallback() override;
    void listen (Listener);
    void acceptConnections();
    void readMessage (int connection);
    void drop (int connection);

    const int folder, lock;
    Listener listener;
    const std::string socketName;
    const sockaddr_un address;
    const juce::String prefix;
    Handler handler;
    std::vector<int> connections;

    JUCE_DECLARE_NON_COPYABLE (InstanceChannel)
};
