#pragma once

#include "SkinTestAccess.h"

#include <vector>

namespace tooltip_samples
{

struct Sample
{
    const char* what;
    juce::Point<int> point;
    juce::Colour colour;
};

/** Pixels, one per unit in the coordinates of the tip's parent, where a tip shown over the
    plain skin's flat background lets that background through its rounded corners (radius 6),
    and where its translucent fill (c3 at alpha 0xf7) lies over it. */
inline std::vector<Sample> overPlainBackground (juce::Rectangle<int> tip)
{
    const auto& p = qiro::paletteOf (0);
    const auto fill = p.background.overlaidWith (p.deep.withAlpha ((juce::uint8) 0xf7));

    return {
        { "top left corner",      tip.getTopLeft(),                           p.background },
        { "top right corner",     tip.getTopRight().translated (-1, 0),       p.background },
        { "bottom left corner",   tip.getBottomLeft().translated (0, -1),     p.background },
        { "bottom right corner",  tip.getBottomRight().translated (-1, -1),   p.background },
        { "fill at the top left", tip.getTopLeft().translated (5, 4),         fill },
        { "fill at the bottom right", tip.getBottomRight().translated (-6, -5), fill },
    };
}

} // namespace tooltip_samples
