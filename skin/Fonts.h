#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qiro
{

/** A plain font of the given height that names no typeface (so the default sans-serif
    typeface, the body typeface once a look-and-feel installs it), with the given extra
    kerning. This is the one place that builds fonts from a height and style. */
juce::Font plainFont (float height, float extraKerning);

/** A font on the given typeface at the given height, with the given extra kerning. */
juce::Font typefaceFont (const juce::Typeface::Ptr& typeface, float height, float extraKerning);

/** The body font: plainFont (height, 0.06f). */
juce::Font bodyFont (float height);

/** The current skin's display font for a requested height. */
juce::Font displayFont (float height);

/** Typefaces made from the embedded font data. */
juce::Typeface::Ptr makeBodyTypeface();
juce::Typeface::Ptr makeDisplayTypeface();

} // namespace qiro
