#pragma once

#include <juce_graphics/juce_graphics.h>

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
      must not count as the user's, and the latest request should be made again (a framework
      that takes the stale geometry as its own may write it back);
    - anything else: the user's (or another program's), and the latest request is forgotten.
    Whatever it was, the window is then known to be where it was seen.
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

    /** The program asked for these bounds. */
    void requested (juce::Rectangle<int> bounds);

    /** The window is seen at these bounds: what they are, and what is still pending after. */
    Verdict observed (juce::Rectangle<int> bounds);

    /** The latest bounds asked for, unless the user changed the window since. */
    std::optional<juce::Rectangle<int>> latest() const noexcept { return latestRequest; }

private:
    std::vector<juce::Rectangle<int>> pending;
    std::optional<juce::Rectangle<int>> latestRequest;
};
