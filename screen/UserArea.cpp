/*
 * Picks the usable area of the display that holds a window, and the largest scale at which the
 * main window fits it. userAreaFor has updateUsableAreas correct the desktop's displays, copies
 * them into DisplayAreas, and hands them to chooseUserArea with the component's screen bounds
 * while it shows and the mouse position. chooseUserArea tries the overlap with those bounds, then
 * the point, then the main display. fitScale takes off the margins and passes the rest to
 * scaleToFit.
 */
#include "screen/UserArea.h"

#include "screen/MainComponent.h"

#include <algorithm>
#include <limits>

namespace qiro
{

namespace
{
    juce::int64 areaOf (juce::Rectangle<int> r) noexcept
    {
        // Widened to 64 bits before multiplying, so that the area of a large rectangle cannot
        // overflow an int.
        return (juce::int64) r.getWidth() * (juce::int64) r.getHeight();
    }

    /** Four times the squared distance from the rectangle's centre to the point: whole numbers,
        so equal distances compare equal. */
    juce::int64 scaledSquaredDistance (juce::Rectangle<int> r, juce::Point<int> p) noexcept
    {
        // Doubling every term avoids halving an odd width: for x 0, width 3 and point x 1, dx is 0
        // + 3 - 2 = 1, twice the true 0.5.
        const auto dx = 2 * (juce::int64) r.getX() + r.getWidth() - 2 * (juce::int64) p.x;
        const auto dy = 2 * (juce::int64) r.getY() + r.getHeight() - 2 * (juce::int64) p.y;
        return dx * dx + dy * dy;
    }

    const DisplayAreas* displayForBounds (const std::vector<DisplayAreas>& displays, juce::Rectangle<int> bounds)
    {
        const DisplayAreas* chosen = nullptr;
        juce::int64 largest = -1;

        for (const auto& d : displays)
        {
            const auto overlap = areaOf (d.totalArea.getIntersection (bounds));

            // Starting from -1 with >= means the first display is taken even at zero overlap, and
            // later ones win ties: with two displays and no overlap, the second is chosen.
            if (overlap >= largest)
            {
                largest = overlap;
                chosen = &d;
            }
        }

        return chosen;
    }

    const DisplayAreas* displayForPoint (const std::vector<DisplayAreas>& displays, juce::Point<int> point)
    {
        const DisplayAreas* nearest = nullptr;
        auto nearestDistance = std::numeric_limits<juce::int64>::max();

        for (const auto& d : displays)
        {
            if (d.totalArea.contains (point))
                return &d;

            const auto distance = scaledSquaredDistance (d.totalArea, point);

            // The maximum start lets any first distance win; <= hands ties to the later display.
            if (distance <= nearestDistance)
            {
                nearestDistance = distance;
                nearest = &d;
            }
        }

        return nearest;
    }
} // namespace

juce::Rectangle<int> chooseUserArea (const std::vector<DisplayAreas>& displays,
                                     std::optional<juce::Rectangle<int>> shownBounds,
                                     juce::Point<int> point)
{
    const DisplayAreas* chosen = shownBounds.has_value() ? displayForBounds (displays, *shownBounds) : nullptr;

    if (chosen == nullptr)
        chosen = displayForPoint (displays, point);

    if (chosen == nullptr)
    {
        const auto main = std::find_if (displays.begin(), displays.end(), [] (const auto& d) { return d.isMain; });
        chosen = main != displays.end() ? &*main : nullptr;
    }

    return chosen != nullptr ? chosen->userArea : juce::Rectangle<int>();
}

juce::Rectangle<int> userAreaFor (const juce::Component& component)
{
    // Corrected before the areas are copied, so that a panel moved since the last call is
    // followed.
    updateUsableAreas();

    std::vector<DisplayAreas> displays;

    for (const auto& d : juce::Desktop::getInstance().getDisplays().displays)
        displays.push_back ({ d.totalArea, d.userArea, d.isMain });

    std::optional<juce::Rectangle<int>> shownBounds;

    if (component.isShowing())
        shownBounds = component.getScreenBounds();

    return chooseUserArea (displays, shownBounds, juce::Desktop::getMousePosition());
}

juce::Rectangle<int> usableArea (juce::Rectangle<int> totalArea, std::optional<juce::Rectangle<int>> workArea) noexcept
{
    if (! workArea.has_value())
        return totalArea;

    const auto usable = totalArea.getIntersection (*workArea);
    // An empty intersection means the work area lies on another display, so this display keeps its
    // whole area.
    return usable.isEmpty() ? totalArea : usable;
}

float scaleToFit (float width, float height, int designHeight) noexcept
{
    // jmax guards against a zero or negative design height. For 1840 by 600 at design height 400:
    // min (2.0, 1.5) = 1.5.
    return juce::jmin (width / (float) MainComponent::designWidth,
                       height / (float) juce::jmax (1, designHeight));
}

std::optional<float> fitScale (juce::Rectangle<int> userArea, int designHeight) noexcept
{
    if (designHeight <= 0 || userArea.getWidth() <= 0 || userArea.getHeight() <= 0)
        return std::nullopt;

    // For a 1936 by 864 area at design height 400: min (1920 / 920 ≈ 2.087, 800 / 400 = 2.0) =
    // 2.0.
    return scaleToFit ((float) (userArea.getWidth() - 16), (float) (userArea.getHeight() - 64), designHeight);
}

} // namespace qiro
