#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** What the main window needs from the desktop's window manager beyond what the framework
    does for it: that its bounds are the client area's, that the limits the manager enforces
    are the window's own, that the manager's late answers to the program's own requests are
    told from the user's resizes, and that a window the manager holds at a size of its own
    (maximised, full screen) is left there. */
class WindowManagerLayer
{
public:
    virtual ~WindowManagerLayer() = default;

    /** The layer for this platform, attached to a top-level window with a native title bar for
        as long as the layer lives (destroy it before the window); nullptr where the framework
        needs no help. Only that window's native windows are touched; others are left to the
        framework. */
    static std::unique_ptr<WindowManagerLayer> attachTo (juce::ResizableWindow& window);

    /** For the window's resized(): whether its present size is the user's. The manager's
        confirmation of a size the program asked for is not, nor a stale answer to an earlier
        request (which the layer answers by asking for the latest again, a bounded number of
        times). */
    virtual bool isUsersResize() const = 0;

    /** Whether the manager holds the window at a size of its own now (maximised or full
        screen), so that asking for another would be refused: the program should wait. */
    virtual bool holdsSize() = 0;

    /** Called, on the message thread, once the manager lets go of a window it held, after the
        window has taken the size the manager gave it back (as a resize of the user's). */
    std::function<void()> onReleased;
};
