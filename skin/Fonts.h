#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace qiro
{

/** A plain font of the given height that names no typeface (so the default sans-serif
    typeface, the body typeface once a look-and-feel installs it), with the given extra
    kerning. This is the one place that builds fonts from a height and style. */
juce::Font plainFont (float height, float extraKerning);

/** A font on the given typeface at the given height, with the given extra kerning; a plain
    font (see plainFont) when there is no typeface. */
juce::Font typefaceFont (const juce::Typeface::Ptr& typeface, float height, float extraKerning);

/** The body font: plainFont (height, 0.06f). */
juce::Font bodyFont (float height);

/** The current skin's display font for a requested height. */
juce::Font displayFont (float height);

/** A typeface made from TrueType/OpenType data held in memory (the data is copied), or null
    when the data is not a complete font file. */
juce::Typeface::Ptr makeTypeface (const void* data, size_t size);

/** Typefaces made from the embedded font data. */
juce::Typeface::Ptr makeBodyTypeface();
juce::Typeface::Ptr makeDisplayTypeface();

} // namespace qiro
