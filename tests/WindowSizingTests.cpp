/*
 * Plays scripted cases against WindowSizing, with Player standing in for both the window and the
 * window manager: each Step feeds one event (an opening, a row count, a menu scale, a geometry
 * report, a change of holding state) into the sizing, compares the Actions it answers with an
 * Expect, and then carries those actions out as requests that take effect at once. Because the
 * actual answer is carried out, a wrong answer also changes the bounds that later steps start
 * from. The three tests cover the zoom rules and which resizes are stored, windows held by the
 * manager and their restores, and a tiling manager that refuses every request.
 */
#include "app/WindowSizing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using R = juce::Rectangle<int>;
using Actions = WindowSizing::Actions;
using Limits = WindowSizing::Limits;

namespace
{
    // The same native window id goes to every seen, requested and Placement call, so all events
    // concern one window.
    constexpr WindowSizing::WindowId nativeWindow = 0x400001;

    /** The design height for n shown rows. */
    constexpr int designHeight (int rows) { return 334 + 34 * (rows < 1 ? 1 : rows); }

    // Renders Actions for failure messages, writing only the members that are present; precision 9
    // keeps scales such as 1.0869565 and 1.0869566 apart.
    std::string describe (const Actions& a)
    {
        std::ostringstream s;
        s.precision (9);

        if (a.store)    s << " store " << *a.store;
        if (a.limits)   s << " limits " << a.limits->minimumWidth << " " << a.limits->minimumHeight << " " << a.limits->maximumWidth << " " << a.limits->maximumHeight;
        if (a.size)     s << " size " << a.size->x << "x" << a.size->y;
        if (a.askAgain) s << " ask again " << a.askAgain->toString();

        // When a.isEmpty() holds, the built text is replaced by " nothing", matching the wording
        // of the Expect helpers.
        return a.isEmpty() ? " nothing" : s.str();
    }

    //==============================================================================
    /** What one step expects back: nothing, or these actions. */
    struct Expect
    {
        std::optional<float> store;
        std::optional<Limits> limits;
        std::optional<juce::Point<int>> size;
        std::optional<R> askAgain;
    };

    // Expect builders: nothing has no member, stores carries only a scale, rules carries limits
    // and a size, storesThenRules carries all three, and asksAgain carries only the bounds to
    // request.
    const Expect nothing {};
    Expect stores (float scale) { return { scale, {}, {}, {} }; }
    Expect rules (Limits limits, int width, int height) { return { {}, limits, juce::Point<int> (width, height), {} }; }
    Expect storesThenRules (float scale, Limits limits, int width, int height) { return { scale, limits, juce::Point<int> (width, height), {} }; }
    Expect asksAgain (R bounds) { return { {}, {}, {}, bounds }; }

    /** One step of a case: an event, and what the sizing answers (or a check of its state). */
    struct Step
    {
        // Each kind is handled by one branch of Player::play; manager, holding and alone share the
        // held field, and opened, want and requested share value.
        enum class Kind { opened, rows, want, manager, holding, alone, requested };

        Kind kind;
        R bounds;                // opened: where; manager: the geometry seen; holding: the desktop's now
        float value = 0;         // opened, want: the scale asked for; requested: the scale expected
        int count = 0;           // opened, rows: rows shown
        bool held = false;       // manager, holding, alone
        // Only the rows, want, manager and holding kinds compare against this; the other kinds
        // ignore it.
        Expect expect;
    };

    /** The window opens at the rules' size for this scale and number of rows, at this position,
        and the desktop confirms it. */
    Step opened (R at, int rows, float scale = 1.0f) { return { Step::Kind::opened, at, scale, rows, false, nothing }; }
    /** The number of rows changes: the window asks the rules for its size at its scale. */
    Step rows (int count, Expect e) { return { Step::Kind::rows, {}, 0, count, false, e }; }
    /** A size from the view menu. */
    Step menu (float scale, Expect e) { return { Step::Kind::want, {}, scale, 0, false, e }; }
    /** The window's geometry is read from the desktop, with the manager's holding state then. */
    Step manager (R bounds, bool held, Expect e) { return { Step::Kind::manager, bounds, 0, 0, held, e }; }
    // A geometry report while the manager is not holding the window, as after a drag or a move by
    // hand.
    Step user (R bounds, Expect e) { return manager (bounds, false, e); }
    /** The desktop announces a change of the holding state; its geometry then. */
    Step holding (bool held, R now, Expect e) { return { Step::Kind::holding, now, 0, 0, held, e }; }
    // Checks leavesWindowAlone() against the flag, which travels in the held field.
    Step leftAlone (bool alone) { return { Step::Kind::alone, {}, 0, 0, alone, nothing }; }
    // Checks requestedScale() against the scale, which travels in value.
    Step requestedScale (float scale) { return { Step::Kind::requested, {}, scale, 0, false, nothing }; }

    // userArea is both the Placement's user area and the area keptOnScreen keeps the window in;
    // the steps run in order against one fresh Player.
    struct SizingCase
    {
        const char* what;
        R userArea;
        std::vector<Step> steps;
    };

    //==============================================================================
    /** Plays a case against one WindowSizing, standing in for the window (which carries out
        each answer as its own changes) and for the window manager layer (which reports each
        request, at a scale factor of 1). */
    class Player
    {
    public:
        // Bounds start empty and one row shows until an opened step sets both.
        explicit Player (R area) : userArea (area) {}

        void play (const Step& step)
        {
            switch (step.kind)
            {
                // Opening reports the placement as resized, carries out the rules' answer at the
                // step's scale without checking it, and only then reports the bounds as seen, so
                // the confirmed geometry is the size the rules gave.
                case Step::Kind::opened:
                    shownRows = step.count;
                    bounds = step.bounds;
                    sizing.resized (placement(), true);
                    carryOut (sizing.rulesWant (step.value, placement()));
                    sizing.seen (nativeWindow, bounds, bounds, false);
                    break;

                // A row change asks at requestedScale(), not at the window's present scale, so a
                // scale lowered to fit is not lost: in the laptop case 2.0 stays requested while
                // 1350 x 690 is applied.
                case Step::Kind::rows:
                    shownRows = step.count;
                    check (sizing.rulesWant (sizing.requestedScale(), placement()), step.expect);
                    break;

                case Step::Kind::want:
                    check (sizing.rulesWant (step.value, placement()), step.expect);
                    break;

                case Step::Kind::manager:
                {
                    // The reported geometry is passed as both rectangles of seen before the
                    // framework's handling is imitated below.
                    sizing.seen (nativeWindow, step.bounds, step.bounds, step.held);

                    // The framework takes the geometry as the window's bounds: a move, a
                    // resize, or both (the move first), or nothing when they are the same.
                    const auto before = bounds;
                    bounds = step.bounds;
                    Actions answer;

                    // The move is answered first; a resize that comes with it must find that
                    // answer empty, and the resize's own answer is the one checked.
                    if (before.getPosition() != bounds.getPosition())
                        answer = sizing.moved (placement(), false);

                    if (before.getWidth() != bounds.getWidth() || before.getHeight() != bounds.getHeight())
                    {
                        const auto more = sizing.resized (placement(), false);
                        EXPECT_TRUE (answer.isEmpty()) << "a move that comes with a resize is answered once";
                        answer = more;
                    }

                    check (answer, step.expect);
                    break;
                }

                // The desktop's bounds at the announcement go with it, and may still be the old
                // size or the held one.
                case Step::Kind::holding:
                    check (sizing.holdingSeen (step.held, step.bounds, placement()), step.expect);
                    break;

                case Step::Kind::alone:
                    EXPECT_EQ (sizing.leavesWindowAlone(), step.held);
                    break;

                case Step::Kind::requested:
                    EXPECT_FLOAT_EQ (sizing.requestedScale(), step.value);
                    break;
            }
        }

    private:
        // Content size equals the window size, as no frame is modelled; the design height follows
        // the shown rows, so three rows give 334 + 34 x 3 = 436.
        WindowSizing::Placement placement() const
        {
            WindowSizing::Placement p;
            p.nativeWindow = nativeWindow;
            p.bounds = bounds;
            p.contentSize = juce::Point<int> (bounds.getWidth(), bounds.getHeight());
            p.designHeight = designHeight (shownRows);
            p.userArea = userArea;
            return p;
        }

        // Stored scales are compared within 1e-6, as they are float quotients such as 1000 / 920;
        // limits, size and askAgain must match exactly.
        void check (const Actions& actual, const Expect& expected)
        {
            const auto sameStore = actual.store.has_value() == expected.store.has_value()
                                && (! actual.store || std::abs (*actual.store - *expected.store) < 1.0e-6f);

            EXPECT_TRUE (sameStore && actual.limits == expected.limits && actual.size == expected.size && actual.askAgain == expected.askAgain)
                << "answered" << describe (actual) << ", expected" << describe ({ expected.store, expected.limits, expected.size, expected.askAgain });

            // The actual answer, not the expected one, is carried out, so later steps continue
            // from what the sizing really did.
            carryOut (actual);
        }

        /** As the window does: each change of bounds goes to the manager as a request. */
        void carryOut (const Actions& a)
        {
            // A store alone may come while the window is held; limits, a size or a repeated
            // request may not. Limits are otherwise only compared, never applied here.
            EXPECT_FALSE (sizing.leavesWindowAlone() && (a.limits || a.size || a.askAgain)) << "nothing is written to a held window";

            // Applies one request as a desktop without a manager would: unchanged bounds send
            // nothing; otherwise the sizing learns of the request and the bounds change at once. A
            // move is always reported, a resize only when the size changed, and both are flagged
            // true as the window's own changes.
            const auto take = [this] (R next)
            {
                if (next == bounds)
                    return;

                EXPECT_FALSE (sizing.leavesWindowAlone()) << "nothing is written to a held window";
                sizing.requested (nativeWindow, next);
                const auto before = bounds;
                bounds = next;
                sizing.moved (placement(), true);

                if (before.getWidth() != next.getWidth() || before.getHeight() != next.getHeight())
                    sizing.resized (placement(), true);
            };

            // The size is taken at the current position first, then keptOnScreen moves it into the
            // user area as a second request; in the tiling test 1350 x 590 ends at y 32.
            if (a.size)
            {
                take (bounds.withSize (a.size->x, a.size->y));
                take (WindowSizing::keptOnScreen (bounds, userArea));
            }

            // A request to ask again is carried out by requesting the given bounds whole.
            if (a.askAgain)
                take (*a.askAgain);
        }

        // One sizing per Player, so each case starts with no stored scale and no holding state.
        WindowSizing sizing;
        R userArea, bounds;
        int shownRows = 1;
    };

    // Traces the case name and the step index, so a failure names the step that answered wrongly.
    void play (const SizingCase& c)
    {
        SCOPED_TRACE (c.what);
        Player player (c.userArea);
        int index = 0;

        for (const auto& step : c.steps)
        {
            SCOPED_TRACE ("step " + std::to_string (index++));
            player.play (step);
        }
    }

    // Limits for one to four rows: 460 to 1840 wide, h / 2 to 2 h high.
    const Limits oneRow { 460, 184, 1840, 736 }, twoRows { 460, 201, 1840, 804 }, threeRows { 460, 218, 1840, 872 }, fourRows { 460, 235, 1840, 940 };

    // Both user areas start at the origin.
    const R laptop (0, 0, 1366, 768), fullHd (0, 0, 1920, 1080);
} // namespace

//==============================================================================
TEST (WindowSizing, AppliesTheZoomRulesAndStoresOnlyTheUsersResizes)
{
    // Each case opens a window, then checks what one kind of event answers: menu sizes are applied
    // but not stored, while a drag or a hand resize stores its scale.
    const std::vector<SizingCase> cases {
        { "a menu size is applied and its confirmation stores nothing", fullHd,
          { opened (R (500, 356, 920, 368), 1),
            menu (0.85f, rules (oneRow, 782, 313)),          // 920 x 0.85, 368 x 0.85 = 312.8
            user (R (500, 356, 782, 313), nothing),
            requestedScale (0.85f) } },
        { "a requested scale beyond the display is lowered to the fit, and kept", laptop,
          { opened (R (223, 149, 920, 470), 4),
            // fit: min ((1366 - 16) / 920, (768 - 64) / 470) = 1350 / 920 = 1.4673913; 470 x it = 689.67
            menu (2.0f, rules (fourRows, 1350, 690)),
            requestedScale (2.0f),
            // one row: fit min (1350 / 920, 704 / 368) = 1.4673913 still
            rows (1, rules (oneRow, 1350, 540)) } },
        { "the scale is clamped to 0.5 to 2", fullHd,
          { opened (R (500, 356, 920, 368), 1),
            menu (0.1f, rules (oneRow, 460, 184)),
            menu (5.0f, rules (oneRow, 1840, 736)),
            requestedScale (2.0f) } },
        { "a drag stores its scale: the content fitted into the window", fullHd,
          { opened (R (500, 356, 920, 368), 1),
            user (R (500, 356, 1000, 500), stores (1000.0f / 920.0f)),   // 1.0869565
            requestedScale (1.0869565f) } },
        { "a hand resize that keeps the width is the user's", fullHd,
          { opened (R (223, 200, 920, 368), 1),
            user (R (223, 200, 920, 300), stores (0.8152174f)) } },      // 300 / 368
        { "a move stores nothing", fullHd,
          { opened (R (500, 356, 920, 368), 1),
            user (R (600, 300, 920, 368), nothing) } },
        { "a new row keeps the scale made by hand", fullHd,
          { opened (R (500, 356, 920, 368), 1),
            user (R (500, 356, 920, 300), stores (0.8152174f)),
            // 920 x 0.8152174 = 750.0, 402 x it = 327.7
            rows (2, rules (twoRows, 750, 328)) } },
    };

    // Cases run in order, each on its own Player.
    for (const auto& c : cases)
        play (c);
}

// Covers maximised and full-screen windows: while the window is held nothing is written to it,
// sizes asked for meanwhile wait, and the restore is stored as the user's scale, followed by the
// rules' size at that scale.
TEST (WindowSizing, LeavesAHeldWindowAloneAndGivesTheRulesSizeAfterTheRestore)
{
    // normal is three rows at scale 1 (920 x 436); maximised keeps 723 of the laptop's 768 pixel
    // rows, and full screen keeps all of them.
    const R normal (223, 153, 920, 436), maximised (0, 0, 1366, 723), fullScreen (0, 0, 1366, 768);

    const std::vector<SizingCase> cases {
        // The restore is the user's resize: 436 / 470 = 0.9276596 for four rows; then the
        // rules' size at that scale: 920 x 0.9276596 = 853.4, 470 x it = 436.
        { "held, a row, restored", laptop,
          { opened (normal, 3),
            manager (maximised, true, stores (1.4847826f)),              // min (1366 / 920, 723 / 436)
            leftAlone (true),
            rows (4, nothing),
            manager (normal, false, storesThenRules (0.9276596f, fourRows, 853, 436)),
            leftAlone (false),
            manager (R (223, 153, 853, 436), false, nothing),
            requestedScale (0.9276596f) } },
        { "held, a menu size, restored: the menu size is never stored", fullHd,
          { opened (R (500, 322, 920, 436), 3),
            manager (R (0, 0, 1840, 872), true, stores (2.0f)),
            menu (0.85f, nothing),
            manager (R (500, 322, 920, 436), false, storesThenRules (1.0f, threeRows, 920, 436)),
            requestedScale (1.0f) } },
        { "held, a menu size, restored, twice, the state announced first: the restore is never taken for a held size", fullHd,
          { opened (R (500, 322, 920, 436), 3),
            holding (true, R (499, 321, 1840, 872), nothing),
            manager (R (499, 321, 1840, 872), true, stores (2.0f)),
            menu (0.85f, nothing),
            holding (false, R (499, 321, 1840, 872), nothing),
            manager (R (500, 322, 920, 436), false, storesThenRules (1.0f, threeRows, 920, 436)),
            holding (true, R (500, 322, 920, 436), nothing),
            manager (R (0, 19, 1840, 872), true, stores (2.0f)),
            menu (0.85f, nothing),
            holding (false, R (0, 19, 1840, 872), nothing),
            manager (R (500, 322, 920, 436), false, storesThenRules (1.0f, threeRows, 920, 436)),
            requestedScale (1.0f) } },
        { "held, nothing asked meanwhile, restored: the restore alone", laptop,
          { opened (normal, 3),
            manager (maximised, true, stores (1.4847826f)),
            manager (normal, false, stores (1.0f)) } },
        { "maximised, then full screen, a row, restored", laptop,
          { opened (normal, 3),
            manager (maximised, true, stores (1.4847826f)),
            manager (fullScreen, true, stores (1.4847826f)),              // min (1366 / 920, 768 / 436)
            rows (4, nothing),
            manager (normal, false, storesThenRules (0.9276596f, fourRows, 853, 436)) } },
        { "full screen left in steps: a move at the held size first", laptop,
          { opened (normal, 3),
            manager (fullScreen, true, stores (1.4847826f)),
            rows (4, nothing),
            manager (R (4, 27, 1366, 768), false, nothing),
            manager (normal, false, storesThenRules (0.9276596f, fourRows, 853, 436)) } },

        // Who says first that the manager let go: its new state or the window's new size.
        { "let go before the size comes: the size still to come", laptop,
          { opened (normal, 3),
            holding (true, maximised, nothing),
            manager (maximised, true, stores (1.4847826f)),
            rows (4, nothing),
            holding (false, normal, nothing),
            manager (normal, false, storesThenRules (0.9276596f, fourRows, 853, 436)) } },
        { "held before the manager's size comes: the desktop still at the window's size", laptop,
          { opened (normal, 3),
            holding (true, normal, nothing),
            leftAlone (true),
            manager (maximised, true, stores (1.4847826f)),
            rows (4, nothing),
            manager (normal, false, storesThenRules (0.9276596f, fourRows, 853, 436)) } },
        { "held, state first, then let go, state first, the desktop still at the held size", laptop,
          { opened (normal, 3),
            holding (true, normal, nothing),
            manager (maximised, true, stores (1.4847826f)),
            rows (4, nothing),
            menu (0.85f, nothing),
            holding (false, maximised, nothing),
            manager (normal, false, storesThenRules (0.9276596f, fourRows, 853, 436)) } },
        { "let go before the size comes: the desktop still has the held size", laptop,
          { opened (normal, 3),
            manager (maximised, true, stores (1.4847826f)),
            rows (4, nothing),
            holding (false, maximised, nothing),
            leftAlone (false),
            manager (normal, false, storesThenRules (0.9276596f, fourRows, 853, 436)) } },
        { "the restore seen while the state still said held", laptop,
          { opened (normal, 3),
            manager (maximised, true, stores (1.4847826f)),
            rows (4, nothing),
            manager (normal, true, stores (0.9276596f)),
            leftAlone (true),
            holding (false, normal, rules (fourRows, 853, 436)),
            leftAlone (false) } },
        { "maximised before the state said so", laptop,
          { opened (normal, 3),
            manager (maximised, false, stores (1.4847826f)),
            holding (true, maximised, nothing),
            rows (4, nothing),
            manager (normal, true, stores (0.9276596f)),
            holding (false, normal, rules (fourRows, 853, 436)) } },

        // A late answer (a geometry the window was seen at before) is asked again for, but not
        // while the window is held.
        { "a late answer after the release is asked again", laptop,
          { opened (normal, 3),
            manager (maximised, true, stores (1.4847826f)),
            rows (4, nothing),
            manager (normal, false, storesThenRules (0.9276596f, fourRows, 853, 436)),
            manager (normal, false, asksAgain (R (223, 153, 853, 436))),
            manager (R (223, 153, 853, 436), false, nothing) } },
        { "a late answer before the hold is not asked again while held", laptop,
          { opened (normal, 3),
            menu (0.85f, rules (threeRows, 782, 371)),                     // 436 x 0.85 = 370.6
            holding (true, normal, nothing),
            manager (normal, true, nothing),
            manager (maximised, true, stores (1.4847826f)),
            manager (normal, false, stores (1.0f)),
            rows (4, rules (fourRows, 920, 470)) } },
    };

    // As above, each case runs on a fresh Player.
    for (const auto& c : cases)
        play (c);
}

// A tiling manager answers every request with its tile: the sizing stores the tile once, asks
// again for its own size three times, and then stops asking.
TEST (WindowSizing, ATilingManagersTileIsTheUsersAndItsRefusalsAreAskedAgainThreeTimes)
{
    // The tile given at the start is the user's size: min (1366 / 920, 768 / 368) = 1.4847826.
    // A second row: fit min (1350 / 920, 704 / 402) = 1.4673913 is lower, so 1350 x 590 (589.9),
    // kept 32 below the top; the manager answers every request with the tile.
    const R tile (0, 0, 1366, 768), asked (0, 32, 1350, 590);

    // The three asksAgain steps and the two nothing steps after them fix the number of repeated
    // requests at three.
    play ({ "tiled from the start", laptop,
            { opened (R (223, 200, 920, 368), 1),
              manager (tile, false, stores (1.4847826f)),
              leftAlone (false),
              rows (2, rules (twoRows, 1350, 590)),
              manager (tile, false, asksAgain (asked)),
              manager (tile, false, asksAgain (asked)),
              manager (tile, false, asksAgain (asked)),
              manager (tile, false, nothing),
              manager (tile, false, nothing) } });
}
