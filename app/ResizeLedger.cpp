#include "app/ResizeLedger.h"

#include <algorithm>

void ResizeLedger::requested (juce::Rectangle<int> bounds)
{
    // The same bounds twice in a row (the framework repeating itself) add nothing to wait for.
    if (pending.empty() || pending.back() != bounds)
        pending.push_back (bounds);

    latestRequest = bounds;
}

ResizeLedger::Verdict ResizeLedger::observed (juce::Rectangle<int> bounds)
{
    // What the window was last seen at stays as the first entry: until the manager answers
    // the next request, the window can still be seen there.
    const auto settleAt = [this] (juce::Rectangle<int> seen) { pending.assign (1, seen); };

    if (latestRequest.has_value() && bounds == *latestRequest)
    {
        settleAt (bounds);
        return Verdict::ownRequest;
    }

    const auto exact = std::find (pending.begin(), pending.end(), bounds);

    if (exact != pending.end())
    {
        // The manager works through the requests in order: those before this one are done.
        pending.erase (pending.begin(), exact);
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
