#include "screen/SkinButton.h"

#include "skin/Palette.h"

namespace qiro
{

SkinButton::SkinButton()
    : juce::Button ("skin")
{
    setTooltip ("SKIN (SPACE / QIRO) and SIZE. You can also drag the bottom-right corner.");
}

SkinButton::~SkinButton() = default;

void SkinButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto& palette = currentPalette();
    g.setColour (shouldDrawButtonAsHighlighted ? palette.text : palette.textDim);

    constexpr float iconSize = 14.0f;
    const auto x = ((float) getWidth() - iconSize) * 0.5f;
    const auto y = ((float) getHeight() - iconSize) * 0.5f;

    g.drawEllipse (x, y, iconSize, iconSize, 1.3f);

    // The right half solid, the left half only outlined: angles run clockwise from the top.
    juce::Path halfDisc;
    halfDisc.addPieSegment (x, y, iconSize, iconSize, 0.0f, juce::MathConstants<float>::pi, 0.0f);
    g.fillPath (halfDisc);
}

} // namespace qiro
