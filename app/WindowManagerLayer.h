#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** What the main window needs from the desktop's window manager beyond what the framework
    does for it: that its bounds are the client area's, that the limits the manager enforces
    are the window's own, and that the manager's late answers to the program's own requests
    are told from the user's resizes. */
class WindowManagerLayer
{
public:
    virtual ~WindowManagerLayer() = default;

    /** The layer for this platform, attached to a top-level window with a native title bar for
        as long as the layer lives (destroy it before the window); nullptr where the framework
        needs no help. */
    static std::unique_ptr<WindowManagerLayer> attachTo (juce::ResizableWindow& window);

    /** For the window's resized(): whether its present size is the user's. The manager's
        confirmation of a size the program asked for is not, nor a stale answer to an earlier
        request (which the layer answers by asking for the latest again). */
    virtual bool isUsersResize() const = 0;
};
