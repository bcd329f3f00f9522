#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** What a console's control events do to a windowed run attached to that console, for as
    long as the object lives. Ctrl+C and Ctrl+Break are ignored: the keys belong to whatever
    else runs in the console, and the window is closed through its own button. Closing the
    console, logging off and shutting down become a quit request on the message thread, and
    the system is kept from ending the process while the run ends in order (settings saved,
    its own exit code), for at most a little less than the time Windows allows for it.
    Without the object (command runs) the system's default stays: the event ends the process.
    At most one object at a time. Windows only. */
class ConsoleControl
{
public:
    explicit ConsoleControl (std::function<void()> onQuitRequested);

    /** Call once the settings are written: an event handler that waits learns that the run
        has ended in order, and the process ends the normal way. */
    ~ConsoleControl();

    /** The answer to one console control event, as the system asks for it on a thread of its
        own: true when the event is taken care of. For a close, log-off or shut-down it returns
        only once its time is up; a run that ended in order has ended the process by then. */
    static bool handleEvent (unsigned long event);

private:
    friend struct ConsoleControlEvents;
    std::function<void()> onQuitRequested;

    JUCE_DECLARE_NON_COPYABLE (ConsoleControl)
};
