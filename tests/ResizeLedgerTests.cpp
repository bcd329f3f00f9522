#include "app/ResizeLedger.h"

#include <gtest/gtest.h>

using R = juce::Rectangle<int>;
using Verdict = ResizeLedger::Verdict;

namespace
{
    /** One step: the program asks for bounds, or the window is seen at bounds (with the
        verdict expected). */
    struct Step
    {
        bool asked;
        R bounds;
        Verdict verdict = Verdict::ownRequest;
    };

    Step ask (R r)                   { return { true, r }; }
    Step seen (R r, Verdict verdict) { return { false, r, verdict }; }

    struct LedgerCase
    {
        const char* what;
        std::vector<Step> steps;
    };

    // A start: the content's size, the applied scale, the keep-on-screen step, the centring.
    const R content (0, 0, 920, 436), applied (0, 0, 1350, 640), kept (0, 32, 1350, 640), centred (8, 64, 1350, 640);
    const std::vector<Step> start { ask (content), ask (applied), ask (kept), ask (centred) };

    std::vector<Step> startThen (std::vector<Step> more)
    {
        auto steps = start;
        steps.insert (steps.end(), more.begin(), more.end());
        return steps;
    }
} // namespace

TEST (ResizeLedger, TellsTheUsersGeometryFromLateAnswersToOwnRequests)
{
    const R menuPick (8, 64, 782, 313), dragged (8, 64, 1000, 500);

    const std::vector<LedgerCase> cases {
        { "the manager works through every request",
          startThen ({ seen (content, Verdict::stale), seen (applied, Verdict::stale), seen (kept, Verdict::stale), seen (centred, Verdict::ownRequest) }) },
        { "the latest request at once", startThen ({ seen (centred, Verdict::ownRequest) }) },
        { "an earlier size at a position never asked for", startThen ({ seen (R (1, 20, 920, 436), Verdict::stale) }) },
        { "the latest size placed elsewhere by the manager", startThen ({ seen (R (8, 68, 1350, 640), Verdict::ownRequest) }) },
        { "a size nobody asked for", startThen ({ seen (dragged, Verdict::users) }) },
        { "after the confirmation an earlier size is the user's",
          startThen ({ seen (centred, Verdict::ownRequest), seen (R (8, 64, 920, 436), Verdict::users) }) },
        { "the confirmed size seen again is still the program's",
          startThen ({ seen (centred, Verdict::ownRequest), seen (centred, Verdict::ownRequest) }) },
        { "requests done before a stale sight no longer count",
          startThen ({ seen (applied, Verdict::stale), seen (content, Verdict::users) }) },
        { "after the user's resize the program's last size is the user's too",
          startThen ({ seen (dragged, Verdict::users), seen (centred, Verdict::users) }) },
        { "nothing asked for", { seen (R (0, 0, 920, 368), Verdict::users) } },
        { "the confirmed state seen before the manager answers the next request",
          startThen ({ seen (centred, Verdict::ownRequest), ask (menuPick), seen (centred, Verdict::stale), seen (menuPick, Verdict::ownRequest) }) },
        { "the user's size seen before the manager answers the next request",
          startThen ({ seen (dragged, Verdict::users), ask (menuPick), seen (dragged, Verdict::stale), seen (menuPick, Verdict::ownRequest) }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ResizeLedger ledger;

        for (const auto& step : c.steps)
        {
            if (step.asked)
                ledger.requested (step.bounds);
            else
                EXPECT_EQ (ledger.observed (step.bounds), step.verdict) << step.bounds.toString();
        }
    }
}

TEST (ResizeLedger, KeepsTheLatestRequestUntilTheUserTakesOver)
{
    ResizeLedger ledger;
    EXPECT_FALSE (ledger.latest().has_value());

    for (const auto& step : start)
        ledger.requested (step.bounds);

    ledger.observed (content);
    EXPECT_EQ (ledger.latest(), std::optional<R> (centred)) << "a stale sight is answered with the latest request";

    ledger.observed (R (8, 64, 1000, 500));
    EXPECT_FALSE (ledger.latest().has_value());
}
