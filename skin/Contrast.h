#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qiro
{

/** WCAG 2.0 relative luminance of a colour's red, green and blue. */
float relativeLuminance (juce::Colour colour);

/** WCAG 2.0 contrast ratio of two colours, 1 to 21, independent of their order. */
float contrastRatio (juce::Colour a, juce::Colour b);

/** The first colour of the foreground's hue, stepping its lightness towards white on a dark
    background and towards black on a light one, that reaches minimumRatio against the
    background; the foreground made opaque when it already does; white or black when no
    step does. */
juce::Colour withContrast (juce::Colour foreground, juce::Colour background, float minimumRatio);

} // namespace qiro
