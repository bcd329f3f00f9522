#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <functional>
#include <iterator>

/** Turns the operating system's requests to end the program (SIGTERM, SIGINT and SIGHUP) into
    a call on the message thread, so that the application can end the normal way and write what
    is pending. The signal handler only writes a byte into a pipe that the message loop watches.
    While it exists SIGPIPE is ignored as well: a reader of standard output that goes away
    early makes writes fail quietly instead of ending the run.
    At most one object at a time; the previous handlers come back when it is destroyed.
    Linux only. */
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onQuitRequested);
    ~QuitSignals();

    /** True when a request has arrived that the message loop has not yet passed on: for work
        that holds up the message thread and should stop early when asked to end. */
    bool requested() const;

    static constexpr int signalNumbers[] { SIGTERM, SIGINT, SIGHUP };

private:
    void drainPipe();

    std::function<void()> onQuitRequested;
    int readEnd = -1, writeEnd = -1;
    struct sigaction previous[std::size (signalNumbers)] {};
    struct sigaction previousPipeAction {};

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};
