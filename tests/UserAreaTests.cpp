/*
 * Checks the screen geometry functions of qiro on plain rectangles, with no desktop involved:
 * choosing which display's usable area applies to a window (by its shown bounds) or, when it is
 * hidden, to a point; the scale that fits a 920-unit-wide design of a given height into an area
 * with margins; and cutting a display to a work area. Each test runs a table of cases through one
 * function and labels every failed expectation with the case's text.
 */
#include "screen/UserArea.h"

#include <gtest/gtest.h>

using qiro::DisplayAreas;
using R = juce::Rectangle<int>;
using P = juce::Point<int>;

namespace
{
    /** A display whose usable area is its total area less a 40-unit bar at the bottom, so that
        every display's answer is distinguishable and tells usable from total. */
    DisplayAreas display (R total, bool isMain = false)
    {
        return { total, total.withTrimmedBottom (40), isMain };
    }
} // namespace

TEST (UserArea, ChoosesTheDisplayThatHoldsTheWindowOrThePoint)
{
    const auto left = display ({ 0, 0, 1920, 1080 }, true);
    const auto right = display ({ 1920, 0, 1280, 1024 });
    const auto below = display ({ 0, 1080, 1920, 1080 });
    // Same rectangles as left but not the main display, for the cases where two displays tie on
    // geometry alone.
    const auto copyOfLeft = display ({ 0, 0, 1920, 1080 });

    struct Case
    {
        const char* what;
        std::vector<DisplayAreas> displays;
        std::optional<R> shownBounds;
        P point;
        R expected;
    };

    // Overlaps in the first three cases: R (1800, 100, 400, 300) spans x 1800 to 2200, so it has
    // 120 columns on left and 280 on right; starting at 1700 gives 220 against 180; starting at
    // 1720 gives 200 each, a tie. In the distance cases the centres are (50, 50) and (250, 50),
    // equally far from (150, 550); moving the second display to x 201 puts its centre at 251, one
    // unit farther, so the first wins.
    const std::vector<Case> cases {
        { "shown: the larger overlap wins", { left, right }, R (1800, 100, 400, 300), {}, right.userArea },
        { "shown: the larger overlap wins, also first", { left, right }, R (1700, 100, 400, 300), {}, left.userArea },
        { "shown: equal overlaps, the later display wins", { left, right }, R (1720, 100, 400, 300), {}, right.userArea },
        { "shown: no overlap anywhere, the last display", { left, right }, R (-5000, -5000, 100, 100), {}, right.userArea },
        { "shown: the point does not matter", { left, right }, R (100, 100, 400, 300), P (2000, 10), left.userArea },
        { "shown: identical displays, the later", { left, copyOfLeft }, R (100, 100, 400, 300), {}, copyOfLeft.userArea },
        { "hidden: the display holding the point", { left, right }, std::nullopt, P (2000, 500), right.userArea },
        { "hidden: the first display holding the point", { left, copyOfLeft }, std::nullopt, P (5, 5), left.userArea },
        { "hidden: a left edge is inside", { left, right }, std::nullopt, P (1920, 0), right.userArea },
        { "hidden: a bottom edge is outside", { left, below }, std::nullopt, P (0, 1080), below.userArea },
        { "hidden: outside all, the nearest centre", { left, right }, std::nullopt, P (4000, 500), right.userArea },
        { "hidden: outside all, equal distances, the later", { display ({ 0, 0, 100, 100 }), display ({ 200, 0, 100, 100 }) },
          std::nullopt, P (150, 50 + 500), R (200, 0, 100, 60) },
        { "hidden: outside all, a hair nearer the first", { display ({ 0, 0, 100, 100 }), display ({ 201, 0, 100, 100 }) },
          std::nullopt, P (150, 550), R (0, 0, 100, 60) },
        { "no display", {}, R (0, 0, 100, 100), P (5, 5), R() },
    };

    // EXPECT rather than ASSERT, so one failing case does not hide the ones after it.
    for (const auto& c : cases)
        EXPECT_EQ (qiro::chooseUserArea (c.displays, c.shownBounds, c.point), c.expected) << c.what;
}

TEST (UserArea, FitScaleLeavesTheMarginsFreeInSinglePrecision)
{
    // 1904 / 920 against 976 / 436: the width limits.
    EXPECT_EQ (qiro::fitScale (R (0, 0, 1920, 1040), 436), 1904.0f / 920.0f);
    // 1350 / 920 against 664 / 436: the width again; 1264 / 920 against 616 / 674: the height.
    EXPECT_EQ (qiro::fitScale (R (0, 0, 1366, 728), 436), 1350.0f / 920.0f);
    EXPECT_EQ (qiro::fitScale (R (50, 20, 1280, 680), 674), 616.0f / 674.0f);

    // An empty area, an area without height and a design height of 0 all give no scale at all, not
    // a zero or infinite one.
    EXPECT_FALSE (qiro::fitScale (R(), 368).has_value());
    EXPECT_FALSE (qiro::fitScale (R (0, 0, 1920, 0), 368).has_value());
    EXPECT_FALSE (qiro::fitScale (R (0, 0, 1920, 1080), 0).has_value());

    // The same rule fits the content into a window of any shape; a height of 0 counts as 1.
    EXPECT_EQ (qiro::scaleToFit (1000.0f, 500.0f, 368), 1000.0f / 920.0f);
    EXPECT_EQ (qiro::scaleToFit (1000.0f, 300.0f, 368), 300.0f / 368.0f);
    // 920 / 920 is 1 against 3 / 1 (the height of 0 taken as 1), so the width limits at exactly 1.
    EXPECT_EQ (qiro::scaleToFit (920.0f, 3.0f, 0), 1.0f);
}

TEST (UserArea, UsableAreaIsTheDisplayCutToTheWorkArea)
{
    const R display (1920, 0, 1280, 1024);

    struct Case
    {
        const char* what;
        std::optional<R> workArea;
        R expected;
    };

    // The result is the work area intersected with the display. For the shared work area, x 0 to
    // 3200 meets the display's x 1920 to 3200 and y 30 to 994 lies inside 0 to 1024, giving R
    // (1920, 30, 1280, 964). R (0, 0, 1920, 1080) ends where the display begins, so it only
    // touches an edge and the display is kept whole.
    const std::vector<Case> cases {
        { "no work area: the whole display", std::nullopt, display },
        { "a panel on top", R (1920, 40, 1280, 984), R (1920, 40, 1280, 984) },
        { "one work area over two displays: this display's part", R (0, 30, 3200, 964), R (1920, 30, 1280, 964) },
        { "a work area that misses the display leaves it whole", R (0, 0, 1920, 1080), display },
        { "an empty work area leaves it whole", R (1920, 0, 0, 0), display },
    };

    for (const auto& c : cases)
        EXPECT_EQ (qiro::usableArea (display, c.workArea), c.expected) << c.what;
}

