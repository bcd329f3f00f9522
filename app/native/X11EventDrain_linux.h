#pragma once

#include <juce_events/juce_events.h>

/** Makes the framework handle X events that are already read but not yet dispatched.

    The framework dispatches X events when the X connection becomes readable. But some of its
    own calls (waiting for a shared-memory paint to complete, synchronising with the server)
    read the connection too and leave any other event they meet in the X library's queue,
    where nothing wakes the loop for it: a window manager's close request that arrives during
    a paint then waits until the next X event, such as a mouse move. This timer runs the
    framework's own X event handler a few times a second, which dispatches such events.
    Linux only; for a windowed run. */
class X11EventDrain : private juce::Timer
{
public:
    X11EventDrain();
    ~X11EventDrain() override;

private:
    void timerCallback() override;

    int connection = -1;

    JUCE_DECLARE_NON_COPYABLE (X11EventDrain)
};
