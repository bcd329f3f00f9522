#pragma once

#include "app/WindowManagerLayer.h"
#include "app/WindowSizing.h"

/** The window-manager layer on X11, for one top-level window with a native title bar.

    The framework's X11 peer, under a reparenting window manager:
    - maps the window whenever it is brought to the front, hidden or not (a change of title bar
      or resizability recreates the window and fronts it), so the manager frames and places
      it before the program has set its bounds;
    - asks for positions before it knows the frame, so the manager puts the frame where the
      client area was meant to go;
    - writes the constrainer's limits minus the frame as the window's size hints, replacing
      them on every move and every configure event, so the manager enforces limits smaller
      than the window's own and a minimum larger than a window cut to a small screen;
    - takes the window's geometry as it reads it when each configure event arrives, an older
      state while the manager is still working through the program's requests, reports it as
      a resize, and writes it back as its own request at the first paint;
    - when it recreates the native window, creates and places the new one while the old one
      is still the component's peer.

    This layer takes over those X requests for the window's own X windows (those of its
    current peer and of the one replacing it; any other window is left to the framework),
    through the framework's table of X functions (the only place that table is touched): the
    window is mapped only once it is meant to be visible; every move or resize is asked for as
    the client area's bounds, with static gravity; the size hints carry the window's own limits
    (the minimum lowered, and the maximum raised, to the bounds the program asked for, so a
    window cut to a small screen stays cut). It tells the window's sizing of every request, of
    every geometry the framework reads (with the manager's holding state, _NET_WM_STATE, read at
    that moment) and of every change of that state the desktop announces (the framework reads
    the property then); while the sizing says to leave the window alone, it writes nothing to
    it, neither bounds nor size hints.
    Message thread only. */
class X11WindowManagerLayer final : public WindowManagerLayer
{
public:
    X11WindowManagerLayer (juce::ResizableWindow& window, WindowSizing& sizing);
    ~X11WindowManagerLayer() override;

    /** Whether the X window belongs to the window: its peer's, or that of a peer the framework
        is creating in place of it. */
    bool owns (unsigned long handle) const;

    /** The framework asks to move and resize one of the window's X windows to x, y (its
        frame's corner, as far as it knows the frame) and a size, all physical. */
    void moveResize (void* display, unsigned long handle, int x, int y, unsigned int width, unsigned int height);

    /** Writes the window's size hints in place of the framework's; false when the window has
        no peer with that handle, and the framework's own should be written. */
    bool writeSizeHints (void* display, unsigned long handle);

    /** Whether the framework may map the window now: only while it is meant to be visible. */
    bool mayShow() const;

    /** The framework has read the geometry of one of the window's X windows, physical, on the
        screen. */
    void geometryRead (unsigned long handle, juce::Rectangle<int> bounds);

    /** The framework has read the manager's holding state of one of the window's X windows,
        as the desktop announced a change of it. */
    void holdingRead (unsigned long handle);

private:
    /** Whether the manager holds the X window maximised or full screen now. */
    static bool readHeld (unsigned long handle);

    /** The X window's geometry on the desktop now, physical. */
    static std::optional<juce::Rectangle<int>> readGeometry (unsigned long handle);

    /** The physical bounds, as the framework turns them into the window's own. */
    static juce::Rectangle<int> toLogical (juce::Rectangle<int> physical);

    juce::ResizableWindow& window;
    WindowSizing& sizing;

    JUCE_DECLARE_NON_COPYABLE (X11WindowManagerLayer)
};
