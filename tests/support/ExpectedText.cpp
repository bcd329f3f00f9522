/*
 * Makes the fonts for expected images from the embedded font data: each call to saira or syncopate
 * builds a fresh typeface, which body and decorated set at a height with a fixed extra kerning,
 * and drawCentredLeft draws a line with one.
 */
#include "ExpectedText.h"

#include <BinaryData.h>

namespace expected_text
{

juce::Typeface::Ptr saira()
{
    return juce::Typeface::createSystemTypefaceFor (BinaryData::SairaCondensedSemiBold_ttf,
                                                    (size_t) BinaryData::SairaCondensedSemiBold_ttfSize);
}

juce::Typeface::Ptr syncopate()
{
    return juce::Typeface::createSystemTypefaceFor (BinaryData::SyncopateBold_ttf,
                                                    (size_t) BinaryData::SyncopateBold_ttfSize);
}

juce::Font body (float height)
{
    return juce::Font (saira()).withHeight (height).withExtraKerningFactor (0.06f);
}

juce::Font decorated (float height)
{
    return juce::Font (syncopate()).withHeight (height).withExtraKerningFactor (0.18f);
}

void drawCentredLeft (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                      juce::Rectangle<float> box)
{
    g.setFont (font);
    g.setColour (colour);
    // Passing true lets drawText end a line that is too wide with an ellipsis.
    g.drawText (text, box, juce::Justification::centredLeft, true);
}

} // namespace expected_text
