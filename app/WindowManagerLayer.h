#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class WindowSizing;

/** What the main window needs from the desktop's window manager beyond what the framework
    does for it: that its bounds are the client area's, that the limits the manager enforces
    are the window's own, and that the window's sizing hears of the program's requests, of each
    geometry the framework reads, and of whether the manager holds the window at a size of its
    own (maximised, full screen), and is obeyed where it says to leave the window alone. The
    layer turns the desktop's events into the sizing's inputs and decides nothing itself. */
class WindowManagerLayer
{
public:
    virtual ~WindowManagerLayer() = default;

    /** The layer for this platform, attached to a top-level window with a native title bar for
        as long as the layer lives (destroy it before the window and the sizing); nullptr where
        the framework needs no help (the window then reports its resizes to the sizing itself).
        Only that window's native windows are touched; others are left to the framework. */
    static std::unique_ptr<WindowManagerLayer> attachTo (juce::ResizableWindow& window, WindowSizing& sizing);

    /** Called, on the message thread, when the desktop announced a change of whether the
        manager holds the window, with that state as read then and the window's bounds on the
        desktop at that moment: the window gives it to its sizing and carries out the answer. */
    std::function<void (bool heldNow, juce::Rectangle<int> boundsNow)> onHoldingSeen;
};
