#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

/** The one running instance of the program for one user, and the hand-over to it from a
    later start. Linux only.

    The running instance holds an exclusive lock on "<stem>.lock" in a private folder (see
    privateRuntimeFolder) and listens on the local socket "<stem>.socket" beside it, where
    <stem> is the application name in lower case with blanks as hyphens. A later start that
    finds the lock held connects to that socket, makes sure the listener is a process of this
    user, sends the application name, "/" and its parameters as well-formed UTF-8 (bytes
    that could not be decoded as U+FFFD), waits for the answer and ends.

    The listener takes connections from processes of this user only, accepts only messages of
    at most maxMessageBytes of valid UTF-8 that begin with the expected prefix, and does
    nothing with them but pass the parameters to its handler, on the message thread. It
    answers every message it reads, accepted or refused, so that no sender waits in vain. */
class InstanceChannel
{
public:
    using Handler = std::function<void (const juce::String& parameters)>;

    static constexpr int maxMessageBytes = 8192;
    static constexpr int handOverTimeoutMs = 8000;

    struct Claim
    {
        /** Set when this start is the running instance; keep it for the life of the run. */
        std::unique_ptr<InstanceChannel> channel;

        /** True when another instance holds the lock: this start has handed its parameters
            over (or waited timeoutMs for that instance in vain) and ends. */
        bool handedOver = false;
    };

    /** Takes the lock in `folder` and starts listening, or hands `parameters` over to the
        process that holds the lock. While that process cannot be reached (it is still starting
        or already ending) both are tried again until timeoutMs has passed.

        Neither a channel nor a hand-over, so that the start runs on its own, when: the folder
        is null; the lock file cannot be opened or locked, or is not a plain file of this user;
        the socket path is too long; the socket cannot be bound (the lock is let go at once);
        or the process listening there belongs to another user (it is told nothing). */
    static Claim claim (const juce::File& folder, const juce::String& applicationName,
                        const juce::String& parameters, Handler handler,
                        int timeoutMs = handOverTimeoutMs);

    /** Stops listening, removes the socket and releases the lock. */
    ~InstanceChannel();

private:
    /** Takes over the two open descriptors. */
    InstanceChannel (int lockDescriptor, int listenerDescriptor, juce::File socketFile,
                     juce::String prefix, Handler handler);

    void acceptConnections();
    void readMessage (int connection);
    void drop (int connection);

    const int lock, listener;
    juce::File socketFile;
    juce::String prefix;
    Handler handler;
    std::vector<int> connections;

    JUCE_DECLARE_NON_COPYABLE (InstanceChannel)
};
