#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Finds the stars of a decorated background in a rendered image, from what the image shows
    rather than from how the stars were made. */
namespace star_field
{

/** One star found in a rendered decorated background. */
struct Star
{
    juce::Point<float> centre;   // in units
    float area;                  // in square units
    float alpha;                 // 0 to 255, from the fully covered middle
    float colourSpread;          // how far the three channels disagree on that alpha
};

/** The small bright discs of a decorated background rendered at `scale`, away from the
    given covered areas (in units). A star is a group of pixels whose red stands out from
    the background three units around it; the background there is the glow (smooth over
    a few units) and perhaps a grid line (too faint in red to count). */
std::vector<Star> findStars (const juce::Image& image, float scale, juce::Colour starColour,
                             const std::vector<juce::Rectangle<float>>& covered);

} // namespace star_field
