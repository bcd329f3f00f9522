#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <optional>
#include <vector>

/** Tells the user's changes of a window's bounds from the window manager's late answers to the
    program's own requests.

    A window manager applies a program's move or resize some time after the request, in the
    order asked, and a program that reads the window's geometry in between sees an older
    state: the one the window was last seen at, or one of the program's earlier requests.
    So those stay pending until the window is seen at the latest request. Each geometry seen
    is then:
    - the latest request, or the latest request's size placed elsewhere (the manager may keep
      a window on the screen, the user may move it): the program's own;
    - a pending rectangle, or a pending size: stale, the manager has not yet caught up. It
      must not count as the user's, and the latest request may be made again (a framework
      that takes the stale geometry as its own may write it back);
    - anything else: the user's (or another program's), and the latest request is forgotten.
    Whatever it was, the window is then known to be where it was seen.

    A manager may also refuse a request for good (a maximised window, a tiled one): it then
    answers every request with the geometry it keeps. Asking again is therefore bounded: after
    a few stale sights that bring nothing newer, the latest request is not made again, though
    it stays pending, so that a late answer to it still counts as the program's own.

    The requests and sights belong to one native window. A call for another window starts the
    ledger afresh for that one: what was asked of a window the framework has replaced is never
    answered by its successor.
    Platform-free decisions only; a platform layer feeds it, in physical pixels. */
class ResizeLedger
{
public:
    enum class Verdict
    {
        ownRequest,
        stale,
        users
    };

    /** The native window the calls are about, as the platform names it. */
    using WindowId = std::uint64_t;

    /** How often a request is made again while the manager's answers bring nothing newer. */
    static constexpr int maximumRepeats = 3;

    /** The program asked for these bounds of the window. */
    void requested (WindowId window, juce::Rectangle<int> bounds);

    /** The window is seen at these bounds: what they are, and what is still pending after. */
    Verdict observed (WindowId window, juce::Rectangle<int> bounds);

    /** The latest bounds asked for of the window, unless the user changed it since. */
    std::optional<juce::Rectangle<int>> latest (WindowId window) const noexcept
    {
        return window == windowId ? latestRequest : std::nullopt;
    }

    /** After a stale sight: the bounds to ask for again, or nothing when the manager has been
        asked again maximumRepeats times without answering anything newer in between. */
    std::optional<juce::Rectangle<int>> repeatRequest();

private:
    void settleAt (juce::Rectangle<int> seen);
    void follow (WindowId window);

    WindowId windowId = 0;
    std::vector<juce::Rectangle<int>> pending;
    std::optional<juce::Rectangle<int>> latestRequest;
    int repeatsWithoutProgress = 0;
};
