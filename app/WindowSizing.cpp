#include "app/WindowSizing.h"

#include "screen/UserArea.h"

#include <cmath>
#include <utility>

namespace
{
    /** A requested scale within the range; an unreadable value counts as the default 1. */
    float clampScale (float requested) noexcept
    {
        if (std::isnan (requested))
            return 1.0f;

        return juce::jlimit (WindowSizing::minimumScale, WindowSizing::maximumScale, requested);
    }

    juce::Point<int> sizeOf (juce::Rectangle<int> r) noexcept { return { r.getWidth(), r.getHeight() }; }

    /** Both answers, the first's first. */
    WindowSizing::Actions merged (WindowSizing::Actions first, const WindowSizing::Actions& second)
    {
        if (second.store)    first.store = second.store;
        if (second.limits)   first.limits = second.limits;
        if (second.size)     first.size = second.size;
        if (second.askAgain) first.askAgain = second.askAgain;
        return first;
    }
} // namespace

WindowSizing::Limits WindowSizing::limitsFor (int designHeight) noexcept
{
    return { juce::roundToInt ((float) designWidth * minimumScale), designHeight / 2,
             juce::roundToInt ((float) designWidth * maximumScale), 2 * designHeight };
}

juce::Rectangle<int> WindowSizing::keptOnScreen (juce::Rectangle<int> bounds, juce::Rectangle<int> area) noexcept
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return bounds;

    // The ranges use the size from before the cut: a window wider than the area starts at its
    // left edge, one taller than the room below the margin at the margin.
    const auto room = juce::jmax (0, area.getHeight() - topMargin);

    return { juce::jlimit (area.getX(), area.getX() + juce::jmax (0, area.getWidth() - bounds.getWidth()), bounds.getX()),
             juce::jlimit (area.getY() + topMargin, area.getY() + topMargin + juce::jmax (0, room - bounds.getHeight()), bounds.getY()),
             juce::jmin (bounds.getWidth(), area.getWidth()),
             juce::jmin (bounds.getHeight(), room) };
}

WindowSizing::Actions WindowSizing::rulesSize (const Placement& now) const
{
    // The applied scale is lowered to what fits the display; the requested one is kept.
    auto applied = scale;

    if (const auto fit = qiro::fitScale (now.userArea, now.designHeight))
        applied = juce::jmax (minimumScale, juce::jmin (*fit, scale));

    Actions actions;
    actions.limits = limitsFor (now.designHeight);
    actions.size = juce::Point<int> (juce::roundToInt ((float) designWidth * applied) + now.border.getLeftAndRight(),
                                     juce::roundToInt ((float) now.designHeight * applied) + now.border.getTopAndBottom());
    return actions;
}

WindowSizing::Actions WindowSizing::rulesWant (float requestedScale, const Placement& now)
{
    scale = clampScale (requestedScale);

    // A held window keeps the manager's size whatever is asked, and anything written to it now
    // (even its limits) some managers take as its new normal geometry: the rules' size waits
    // until the manager lets go, at the scale and design height of that moment.
    if (held)
    {
        waiting = true;
        return {};
    }

    return rulesSize (now);
}

bool WindowSizing::noteHolding (bool heldNow)
{
    if (heldNow == held)
        return false;

    held = heldNow;
    releasing = ! heldNow;

    if (heldNow)
    {
        heldSize = sizeOf (known);
        heldSizes = 0;
    }

    return true;
}

void WindowSizing::requested (WindowId window, juce::Rectangle<int> physical)
{
    ledger.requested (window, physical);
}

void WindowSizing::seen (WindowId window, juce::Rectangle<int> physical, juce::Rectangle<int> bounds, bool heldNow)
{
    const auto verdict = ledger.observed (window, physical);
    lastSight = Sight { window, bounds, verdict };
    noteHolding (heldNow);

    // A size of the manager's own while it holds the window (a late answer to an earlier
    // request is not one).
    if (heldNow && verdict == ResizeLedger::Verdict::users && (heldSizes == 0 || sizeOf (bounds) != heldSize))
    {
        heldSize = sizeOf (bounds);
        ++heldSizes;
    }
}

WindowSizing::Actions WindowSizing::holdingSeen (bool heldNow, juce::Rectangle<int> boundsNow, const Placement& now)
{
    // Held, the window already where the desktop has it, and its latest size not the program's:
    // the manager gave it the size it holds it at before it said so. Otherwise that size is still
    // to come (the desktop may announce the state first).
    if (noteHolding (heldNow) && heldNow && boundsNow == known && sizedByOthers)
        heldSizes = 1;

    // Let go while the window is where the desktop has it, after a second size seen while held:
    // the manager gave its size back before it said so, and it was taken as the user's while
    // still held. Otherwise the window is yet to see the size the manager gives back.
    if (! releasing || boundsNow != known || heldSizes < 2)
        return {};

    releasing = false;
    sizedByOthers = false;
    return std::exchange (waiting, false) ? rulesSize (now) : Actions {};
}

WindowSizing::Actions WindowSizing::resized (const Placement& now, bool own)
{
    if (own)
    {
        known = now.bounds;
        sizedByOthers = false;
        return {};
    }

    return takeChange (now, true);
}

WindowSizing::Actions WindowSizing::moved (const Placement& now, bool own)
{
    if (own || sizeOf (now.bounds) != sizeOf (known))
    {
        // A new size: resized follows, with the same sight.
        if (own)
            known = now.bounds;

        return {};
    }

    return takeChange (now, false);
}

WindowSizing::Actions WindowSizing::takeChange (const Placement& now, bool sizeChanged)
{
    known = now.bounds;

    // Only a geometry just read from the desktop can be the user's or the manager's; any other
    // change is the program's own (the framework's, made for it).
    const auto sight = std::exchange (lastSight, std::nullopt);

    const auto matches = sight.has_value() && sight->window == now.nativeWindow && sizeOf (sight->bounds) == sizeOf (now.bounds);

    if (sizeChanged)
        sizedByOthers = matches && sight->verdict == ResizeLedger::Verdict::users;

    if (! matches)
        return {};

    Actions actions;

    if (sizeChanged && sight->verdict == ResizeLedger::Verdict::users && now.contentSize.has_value())
    {
        scale = qiro::scaleToFit ((float) now.contentSize->x, (float) now.contentSize->y, now.designHeight);
        actions.store = scale;
    }

    // The size the manager gives back is the user's; the rules' size follows at its scale.
    // A step of the manager's that only moves the window is not it.
    if (releasing && sizeChanged)
    {
        // The size given back is the window's normal size from here on: a later hold must not
        // take it for the size the manager holds the window at.
        releasing = false;
        sizedByOthers = false;
        return std::exchange (waiting, false) ? merged (actions, rulesSize (now)) : actions;
    }

    // A late answer to an earlier request: the framework takes it as the window's bounds, so
    // the latest is asked for again. Never while held: the manager refuses every size then.
    if (sight->verdict == ResizeLedger::Verdict::stale && ! held)
        actions.askAgain = ledger.repeatRequest();

    return actions;
}
