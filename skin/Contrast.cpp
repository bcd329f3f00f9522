#include "skin/Contrast.h"

#include <algorithm>
#include <cmath>

namespace qiro
{

namespace
{
    // Single precision throughout: the exact colours that withContrast picks depend on it.
    float linearChannel (juce::uint8 value) noexcept
    {
        const auto s = (float) value / 255.0f;
        return s <= 0.03928f ? s / 12.92f
                             : std::pow ((s + 0.055f) / 1.055f, 2.4f);
    }
}

float relativeLuminance (juce::Colour colour)
{
    return (0.2126f * linearChannel (colour.getRed()) + 0.7152f * linearChannel (colour.getGreen()))
             + 0.0722f * linearChannel (colour.getBlue());
}

float contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a);
    const auto lb = relativeLuminance (b);
    return (std::max (la, lb) + 0.05f) / (std::min (la, lb) + 0.05f);
}

juce::Colour withContrast (juce::Colour foreground, juce::Colour background, float minimumRatio)
{
    if (contrastRatio (foreground, background) >= minimumRatio)
        return foreground.withAlpha ((juce::uint8) 0xff);

    // The candidates take the HSB saturation (getSaturation) as their HSL saturation; the exact
    // colours on screen depend on that choice, so it must not be "corrected" to getSaturationHSL.
    const auto hue = foreground.getHue();
    const auto saturation = foreground.getSaturation();
    const auto lightness = foreground.getLightness();
    const auto lighten = relativeLuminance (background) < 0.18f;

    for (int i = 1; i <= 100; ++i)
    {
        const auto step = lighten ? ((float) i / 100.0f) * (1.0f - lightness) + lightness
                                  : ((float) i / -100.0f + 1.0f) * lightness;
        const auto candidate = juce::Colour::fromHSL (hue, saturation, step, 1.0f);

        if (contrastRatio (candidate, background) >= minimumRatio)
            return candidate;
    }

    return lighten ? juce::Colours::white : juce::Colours::black;
}

} // namespace qiro
