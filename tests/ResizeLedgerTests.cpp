/*
 * Tests for ResizeLedger, which records bounds the program asks of a native window through
 * requested and classifies each observed geometry through observed. The verdicts are ownRequest,
 * stale or users. repeatRequest says what to ask again after a stale sight, and latest gives the
 * request still in force. Each case is a script of steps that play replays against a fresh ledger.
 * The scripts show that seeing the latest request confirms it and drops earlier ones. A size
 * nobody asked for hands the window to the user, and a different window id starts afresh.
 */
#include "app/ResizeLedger.h"

#include <gtest/gtest.h>

using R = juce::Rectangle<int>;
using Verdict = ResizeLedger::Verdict;

/** Verdicts print as their names in test failures. */
static void PrintTo (Verdict v, std::ostream* os)
{
    *os << (v == Verdict::ownRequest ? "ownRequest" : v == Verdict::stale ? "stale" : "users");
}

namespace
{
    // Two distinct ids; a step on newWindow stands for a recreated native window.
    constexpr ResizeLedger::WindowId firstWindow = 0x400001, newWindow = 0x600001;

    /** One step: the program asks for bounds, the window is seen at bounds (with the verdict
        expected), or a stale sight is answered (with the bounds asked for again, or none). */
    struct Step
    {
        // ask feeds requested, seen checks observed's verdict, and repeat checks repeatRequest's
        // answer.
        enum class Kind { ask, seen, repeat };

        Kind kind;
        R bounds;
        Verdict verdict = Verdict::ownRequest;
        ResizeLedger::WindowId window = firstWindow;
    };

    Step ask (R r, ResizeLedger::WindowId w = firstWindow)                   { return { Step::Kind::ask, r, Verdict::ownRequest, w }; }
    Step seen (R r, Verdict v, ResizeLedger::WindowId w = firstWindow)       { return { Step::Kind::seen, r, v, w }; }
    Step repeats (R r)                                                        { return { Step::Kind::repeat, r }; }
    // An empty rectangle encodes "no repeat expected"; play turns it into std::nullopt.
    Step repeatsNothing()                                                     { return { Step::Kind::repeat, R() }; }

    struct LedgerCase
    {
        const char* what;
        std::vector<Step> steps;
    };

    // A start: the content's size, the applied scale, the keep-on-screen step, the centring.
    const R content (0, 0, 920, 436), applied (0, 0, 1350, 640), kept (0, 32, 1350, 640), centred (8, 64, 1350, 640);
    // Four requests in order, so centred is the latest one when the scripts begin.
    const std::vector<Step> start { ask (content), ask (applied), ask (kept), ask (centred) };

    std::vector<Step> startThen (std::vector<Step> more)
    {
        auto steps = start;
        steps.insert (steps.end(), more.begin(), more.end());
        return steps;
    }

    // A fresh ledger per case keeps verdicts from leaking between cases. The step index in the
    // trace locates a failing step.
    void play (const LedgerCase& c)
    {
        SCOPED_TRACE (c.what);
        ResizeLedger ledger;
        int index = 0;

        for (const auto& step : c.steps)
        {
            SCOPED_TRACE ("step " + std::to_string (index++));

            switch (step.kind)
            {
                case Step::Kind::ask:
                    ledger.requested (step.window, step.bounds);
                    break;
                case Step::Kind::seen:
                    EXPECT_EQ (ledger.observed (step.window, step.bounds), step.verdict) << step.bounds.toString();
                    break;
                case Step::Kind::repeat:
                    EXPECT_EQ (ledger.repeatRequest(), step.bounds.isEmpty() ? std::nullopt : std::optional<R> (step.bounds));
                    break;
            }
        }
    }
} // namespace

TEST (ResizeLedger, TellsTheUsersGeometryFromLateAnswersToOwnRequests)
{
    const R menuPick (8, 64, 782, 313), dragged (8, 64, 1000, 500);

    // Worked case: after start, seeing applied (0,0,1350,640) is stale because it was asked
    // earlier, even though centred has the same size. Seeing (8,68,1350,640) is ownRequest because
    // the latest size may be placed elsewhere by the manager. Once a stale sight has occurred,
    // content counts as the user's, since requests before it are dropped.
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
        { "the same late answer read twice stays stale",
          startThen ({ seen (applied, Verdict::stale), seen (applied, Verdict::stale), seen (kept, Verdict::stale), seen (kept, Verdict::stale),
                       seen (centred, Verdict::ownRequest) }) },
        { "requests done before a stale sight no longer count",
          startThen ({ seen (applied, Verdict::stale), seen (content, Verdict::users) }) },
        { "after the user's resize the program's last size is the user's too",
          startThen ({ seen (dragged, Verdict::users), seen (centred, Verdict::users) }) },
        { "nothing asked for", { seen (R (0, 0, 920, 368), Verdict::users) } },
        { "the confirmed state seen before the manager answers the next request",
          startThen ({ seen (centred, Verdict::ownRequest), ask (menuPick), seen (centred, Verdict::stale), seen (menuPick, Verdict::ownRequest) }) },
        { "the user's size seen before the manager answers the next request",
          startThen ({ seen (dragged, Verdict::users), ask (menuPick), seen (dragged, Verdict::stale), seen (menuPick, Verdict::ownRequest) }) },

        // A recreated native window is a new exchange: nothing asked of the old one is pending
        // for it, and the old one's requests are dropped.
        { "a new window's geometry is judged by what was asked of it alone",
          startThen ({ seen (applied, Verdict::users, newWindow) }) },
        { "the new window's own request",
          startThen ({ ask (kept, newWindow), seen (content, Verdict::users, newWindow) }) },
        { "what was asked of the new window, answered late",
          startThen ({ ask (content, newWindow), ask (kept, newWindow), seen (content, Verdict::stale, newWindow), seen (kept, Verdict::ownRequest, newWindow) }) },
    };

    for (const auto& c : cases)
        play (c);
}

TEST (ResizeLedger, AsksAgainAfterAStaleSightOnlyWhileTheManagerGetsFurther)
{
    // The window is shown, the manager maximises or tiles it, and the program asks for a menu
    // size, which the manager refuses: it answers every request with the geometry it keeps.
    const R shown (8, 64, 1350, 640), tile (0, 0, 1366, 768), menuPick (8, 64, 782, 313);
    // The tile sight is a size never asked for, so it is the user's and clears the earlier
    // requests before menuPick is asked.
    const auto refused = std::vector<Step> { ask (shown), seen (shown, Verdict::ownRequest), seen (tile, Verdict::users), ask (menuPick) };

    // Three times at most: enough for a manager that is only slow, little work for one that
    // has said no.
    auto afterRefusals = refused;

    // Each stale tile sight is answered by asking for menuPick again, three times in a row.
    for (int i = 0; i < 3; ++i)
        afterRefusals.insert (afterRefusals.end(), { seen (tile, Verdict::stale), repeats (menuPick) });

    // The fourth stale tile sight gets no repeat. In the working-through case kept is also seen
    // stale three times in a row, each time repeating centred, so the geometry changing from
    // content to applied to kept keeps the repeats coming. A new ask starts counting again.
    const std::vector<LedgerCase> cases {
        { "refused: asked again a bounded number of times, then no more",
          [&] { auto s = afterRefusals; s.insert (s.end(), { seen (tile, Verdict::stale), repeatsNothing(), seen (tile, Verdict::stale), repeatsNothing() }); return s; }() },
        { "refused, and the manager applies the request after all: still the program's own",
          [&] { auto s = afterRefusals; s.insert (s.end(), { seen (tile, Verdict::stale), repeatsNothing(), seen (menuPick, Verdict::ownRequest) }); return s; }() },
        { "a new request is a new exchange",
          [&] { auto s = afterRefusals; s.insert (s.end(), { ask (shown), seen (tile, Verdict::stale), repeats (shown) }); return s; }() },
        { "a manager working through the requests is asked again at every step",
          startThen ({ seen (content, Verdict::stale), repeats (centred), seen (applied, Verdict::stale), repeats (centred), seen (applied, Verdict::stale),
                       repeats (centred), seen (kept, Verdict::stale), repeats (centred), seen (kept, Verdict::stale), repeats (centred),
                       seen (kept, Verdict::stale), repeats (centred), seen (centred, Verdict::ownRequest) }) },
        { "nothing to ask again for once the user took over", startThen ({ seen (R (8, 64, 1000, 500), Verdict::users), repeatsNothing() }) },
    };

    for (const auto& c : cases)
        play (c);
}

TEST (ResizeLedger, KeepsTheLatestRequestUntilTheUserTakesOverOrTheWindowIsReplaced)
{
    ResizeLedger ledger;
    EXPECT_FALSE (ledger.latest (firstWindow).has_value());

    for (const auto& step : start)
        ledger.requested (firstWindow, step.bounds);

    // A stale sight leaves centred as the latest request.
    ledger.observed (firstWindow, content);
    EXPECT_EQ (ledger.latest (firstWindow), std::optional<R> (centred)) << "a stale sight is answered with the latest request";
    EXPECT_FALSE (ledger.latest (newWindow).has_value()) << "nothing was asked of another window";

    // A size never asked for means the user took over, so nothing is latest any more.
    ledger.observed (firstWindow, R (8, 64, 1000, 500));
    EXPECT_FALSE (ledger.latest (firstWindow).has_value());

    // Asking of newWindow after firstWindow drops what was asked of firstWindow.
    ledger.requested (firstWindow, centred);
    ledger.requested (newWindow, kept);
    EXPECT_EQ (ledger.latest (newWindow), std::optional<R> (kept));
    EXPECT_FALSE (ledger.latest (firstWindow).has_value()) << "the replaced window's requests are dropped";
}
