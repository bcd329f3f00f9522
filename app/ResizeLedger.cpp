#include "app/ResizeLedger.h"

#include <algorithm>

void ResizeLedger::follow (WindowId window)
{
    if (window == windowId)
        return;

    *this = ResizeLedger();
    windowId = window;
}

void ResizeLedger::settleAt (juce::Rectangle<int> seen)
{
    // What the window was last seen at stays as the first entry: until the manager answers
    // the next request, the window can still be seen there.
    pending.assign (1, seen);
    repeatsWithoutProgress = 0;
}

void ResizeLedger::requested (WindowId window, juce::Rectangle<int> bounds)
{
    follow (window);

    // Asking for something else is a new exchange, with its own repeats.
    if (latestRequest != bounds)
        repeatsWithoutProgress = 0;

    // The same bounds twice in a row (the framework repeating itself) add nothing to wait for.
    if (pending.empty() || pending.back() != bounds)
        pending.push_back (bounds);

    latestRequest = bounds;
}

ResizeLedger::Verdict ResizeLedger::observed (WindowId window, juce::Rectangle<int> bounds)
{
    follow (window);

    if (latestRequest.has_value() && bounds == *latestRequest)
    {
        settleAt (bounds);
        return Verdict::ownRequest;
    }

    const auto exact = std::find (pending.begin(), pending.end(), bounds);

    if (exact != pending.end())
    {
        // The manager works through the requests in order: those before this one are done,
        // and that it got further is worth asking again for.
        if (exact != pending.begin())
        {
            pending.erase (pending.begin(), exact);
            repeatsWithoutProgress = 0;
        }

        return Verdict::stale;
    }

    if (latestRequest.has_value() && bounds.getWidth() == latestRequest->getWidth()
                                  && bounds.getHeight() == latestRequest->getHeight())
    {
        settleAt (bounds);
        return Verdict::ownRequest;
    }

    const auto sameSize = [&] (juce::Rectangle<int> r) { return r.getWidth() == bounds.getWidth() && r.getHeight() == bounds.getHeight(); };

    if (std::any_of (pending.begin(), pending.end(), sameSize))
        return Verdict::stale;

    settleAt (bounds);
    latestRequest.reset();
    return Verdict::users;
}

std::optional<juce::Rectangle<int>> ResizeLedger::repeatRequest()
{
    if (! latestRequest.has_value() || repeatsWithoutProgress >= maximumRepeats)
        return std::nullopt;

    ++repeatsWithoutProgress;
    return latestRequest;
}
