#pragma once

#include "app/ResizeLedger.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

/** The main window's size decisions, in one place and without platform code: the zoom rules
    (a requested scale clamped to 0.5 to 2, lowered to what fits the display, turned into a
    window size and limits), which resizes are the user's (and store their scale), and what
    happens while the desktop's window manager holds the window at a size of its own
    (maximised, full screen).

    It takes events and answers each with Actions, which the window carries out and nothing
    else:
    - the zoom rules want the window at a scale (the constructor, a menu size, a change of the
      design height): the limits and the size, or, while the window is held, nothing: the
      scale and the design height are kept, and their size is given once the manager lets go;
    - the window was resized or moved: by the program itself (nothing to decide), or by the
      user or the manager: the user's resize stores its scale; a late answer of the manager's
      to an earlier request is asked again (a bounded number of times, never while held); the
      manager's restore of a window it held is the user's resize, and the rules' size follows
      at the scale it stored, for the design height of that moment;
    - from the platform's window-manager layer, where it has one: the program asked the
      manager for bounds, the window's geometry was read from the desktop (with whether the
      manager holds it then), and the manager's holding state was read on its own (with the
      window's geometry on the desktop at that moment).
    While the window is held the program writes nothing to it: no bounds, no limits, no size
    hints (leavesWindowAlone tells the layer so).

    Where there is no layer (the framework's own handling of the native window is used as it
    is), the window reports each resize not its own as a geometry read, with whether the
    framework says it is maximised, before the resize itself.

    Bounds are the window's own (its frame excluded), in the desktop's logical units, except
    for the layer's requests and geometries, which are the native window's physical ones.
    Message thread only. */
class WindowSizing
{
public:
    using WindowId = ResizeLedger::WindowId;

    static constexpr int designWidth = 920;
    static constexpr float minimumScale = 0.5f, maximumScale = 2.0f;

    /** The design height when the window's content is not the scaler: one row or none. */
    static constexpr int fallbackDesignHeight = 368;

    /** Space kept free above the window, for the desktop's own bars. */
    static constexpr int topMargin = 32;

    /** The window as it is when an event arrives. */
    struct Placement
    {
        WindowId nativeWindow = 0;                  // its native window (0: none)
        juce::Rectangle<int> bounds;                // its bounds on the desktop
        std::optional<juce::Point<int>> contentSize; // the scaler's size; none when the content is not one
        int designHeight = fallbackDesignHeight;    // the content's design height
        juce::Rectangle<int> userArea;              // the usable area of its display (empty: none)
        juce::BorderSize<int> border;               // its content border
    };

    struct Limits
    {
        int minimumWidth = 0, minimumHeight = 0, maximumWidth = 0, maximumHeight = 0;

        bool operator== (const Limits& other) const noexcept
        {
            return minimumWidth == other.minimumWidth && minimumHeight == other.minimumHeight
                && maximumWidth == other.maximumWidth && maximumHeight == other.maximumHeight;
        }
    };

    /** What the window does, in this order: store the scale as the user's, set the resize
        limits, take the rules' size (then keep itself on its display, keptOnScreen), ask the
        manager again for bounds it asked for before (physical). Empty: nothing, or wait. */
    struct Actions
    {
        std::optional<float> store;
        std::optional<Limits> limits;
        std::optional<juce::Point<int>> size;             // width and height, at the window's position
        std::optional<juce::Rectangle<int>> askAgain;

        bool isEmpty() const noexcept { return ! (store || limits || size || askAgain); }
    };

    //==============================================================================
    /** The zoom rules want the window at this scale (the request is kept clamped, the applied
        size lowered to what fits the display). */
    Actions rulesWant (float requestedScale, const Placement& now);

    /** The window's size changed; own: the program made the change itself. */
    Actions resized (const Placement& now, bool own);

    /** The window moved; a move that comes with a change of size is answered by resized. */
    Actions moved (const Placement& now, bool own);

    //==============================================================================
    /** The program asked the manager for these bounds of a native window. */
    void requested (WindowId window, juce::Rectangle<int> physical);

    /** A native window's geometry was read from the desktop (physical, and as the window's
        bounds), with whether the manager held it then. The window's resized or moved follows
        when the bounds are new to it. */
    void seen (WindowId window, juce::Rectangle<int> physical, juce::Rectangle<int> bounds, bool heldNow);

    /** The manager's holding state was read on its own, with the window's bounds on the desktop
        at that moment. */
    Actions holdingSeen (bool heldNow, juce::Rectangle<int> boundsNow, const Placement& now);

    /** Whether the program must write nothing to the window now (no bounds, no limits, no size
        hints): the manager holds it. */
    bool leavesWindowAlone() const noexcept { return held; }

    /** The latest bounds asked for of a native window (physical), unless the user changed it
        since. */
    std::optional<juce::Rectangle<int>> latestRequest (WindowId window) const noexcept { return ledger.latest (window); }

    /** The scale last requested or made by hand, clamped. */
    float requestedScale() const noexcept { return scale; }

    //==============================================================================
    /** The resize limits for a design height: 460 to 1840 wide, h / 2 to 2 h high. */
    static Limits limitsFor (int designHeight) noexcept;

    /** The bounds kept on a display's usable area, below its top margin. */
    static juce::Rectangle<int> keptOnScreen (juce::Rectangle<int> bounds, juce::Rectangle<int> userArea) noexcept;

private:
    /** The limits and the size of the rules at the present scale, for the window as it is. */
    Actions rulesSize (const Placement& now) const;

    /** A resize or a move not the program's own: the sight it follows decides. */
    Actions takeChange (const Placement& now, bool sizeChanged);

    struct Sight
    {
        WindowId window;
        juce::Rectangle<int> bounds;
        ResizeLedger::Verdict verdict;
    };

    /** The manager holds the window now, or not; true when that is news. */
    bool noteHolding (bool heldNow);

    ResizeLedger ledger;
    std::optional<Sight> lastSight;

    // The requested scale, clamped: the applied one may be lower, to fit the display.
    float scale = 1.0f;

    // The window's bounds as last reported to it, own changes included.
    juce::Rectangle<int> known;

    // Held: the manager holds the window, at heldSize (the latest size seen while held; until
    // then the size it had when the hold was noticed), heldSizes the number of sizes seen while
    // held so far. Releasing: the manager has let go, and the size it gives back is still to
    // come. Waiting: the rules wanted a size while the window was held.
    // The desktop may announce the state before or after the size, either way round.
    bool held = false, releasing = false, waiting = false;
    juce::Point<int> heldSize;
    int heldSizes = 0;

    // Whether the window's latest change of size was the user's or the manager's.
    bool sizedByOthers = false;
};
