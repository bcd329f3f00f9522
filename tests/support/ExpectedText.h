#pragma once

#include <juce_graphics/juce_graphics.h>

/** Fonts and text for expected images, made straight from the embedded font data and the fixed
    heights and kernings, so that an expected image never goes through the program's own font
    code. */
namespace expected_text
{

/** Saira Condensed SemiBold (the body typeface) and Syncopate Bold (the decorated display
    typeface), each made anew from the font data. */
juce::Typeface::Ptr saira();
juce::Typeface::Ptr syncopate();

/** Saira Condensed SemiBold at a height with an extra kerning of 0.06: how every body text and
    every display text of the plain skin is set. */
juce::Font body (float height);

/** Syncopate Bold at a height (the requested height already turned into the decorated one)
    with an extra kerning of 0.18. */
juce::Font decorated (float height);

/** The one way the screen draws its texts: one line, centred-left in the box, an ellipsis
    when too wide. */
void drawCentredLeft (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                      juce::Rectangle<float> box);

} // namespace expected_text
