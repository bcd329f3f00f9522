#include "app/ResizeLedger.h"

#include <gtest/gtest.h>

using R = juce::Rectangle<int>;
using Verdict = ResizeLedger::Verdict;

namespace
{
    struct Sight
    {
        R bounds;
        Verdict verdict;
    };

    struct LedgerCase
    {
        const char* what;
        std::vector<R> requests;
        std::vector<Sight> sights;
    };

    // A start: the content's size, the applied scale, the keep-on-screen step, the centring.
    const std::vector<R> start { R (0, 0, 920, 436), R (0, 0, 1350, 640), R (0, 32, 1350, 640), R (8, 64, 1350, 640) };
} // namespace

TEST (ResizeLedger, TellsTheUsersGeometryFromLateAnswersToOwnRequests)
{
    const std::vector<LedgerCase> cases {
        { "the manager works through every request", start,
          { { start[0], Verdict::stale }, { start[1], Verdict::stale }, { start[2], Verdict::stale }, { start[3], Verdict::ownRequest } } },
        { "the latest request at once", start, { { start[3], Verdict::ownRequest } } },
        { "an earlier size at a position never asked for", start, { { R (1, 20, 920, 436), Verdict::stale } } },
        { "the latest size placed elsewhere by the manager", start, { { R (8, 68, 1350, 640), Verdict::ownRequest } } },
        { "a size nobody asked for", start, { { R (8, 64, 1000, 500), Verdict::users } } },
        { "after the confirmation an earlier size is the user's", start,
          { { start[3], Verdict::ownRequest }, { R (8, 64, 920, 436), Verdict::users } } },
        { "the confirmed size seen again is still the program's", start,
          { { start[3], Verdict::ownRequest }, { start[3], Verdict::ownRequest } } },
        { "requests done before a stale sight no longer count", start,
          { { start[1], Verdict::stale }, { start[0], Verdict::users } } },
        { "after the user's resize the program's last size is the user's too", start,
          { { R (8, 64, 1000, 500), Verdict::users }, { start[3], Verdict::users } } },
        { "nothing asked for", {}, { { R (0, 0, 920, 368), Verdict::users } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ResizeLedger ledger;

        for (const auto& r : c.requests)
            ledger.requested (r);

        for (const auto& s : c.sights)
            EXPECT_EQ (ledger.observed (s.bounds), s.verdict) << s.bounds.toString();
    }
}

TEST (ResizeLedger, KeepsTheLatestRequestUntilTheUserTakesOver)
{
    ResizeLedger ledger;
    EXPECT_FALSE (ledger.latest().has_value());

    for (const auto& r : start)
        ledger.requested (r);

    ledger.observed (start[0]);
    EXPECT_EQ (ledger.latest(), std::optional<R> (start[3])) << "a stale sight is answered with the latest request";

    ledger.observed (R (8, 64, 1000, 500));
    EXPECT_FALSE (ledger.latest().has_value());

    ledger.requested (R (8, 64, 782, 313));
    EXPECT_EQ (ledger.observed (R (8, 64, 782, 313)), Verdict::ownRequest) << "a later request is the program's again";
}
