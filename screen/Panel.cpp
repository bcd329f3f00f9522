/*
 * Draws a panel background with an optional title, in one of two styles chosen by the palette's
 * decorated flag. The decorated style uses a vertical gradient, a faint frame and bright corner
 * brackets; the plain style uses a filled rounded rectangle with an outline. The title follows in
 * a font matching the style, and an empty title stops drawing after the background.
 */
#include "screen/Panel.h"

#include "skin/Contrast.h"
#include "skin/Fonts.h"
#include "skin/Palette.h"

namespace qiro
{

namespace
{
    /** Four open right-angled corners with arms of the given length, on the frame r. */
    juce::Path cornerBrackets (juce::Rectangle<float> r, float arm)
    {
        const auto left = r.getX(), top = r.getY(), right = r.getRight(), bottom = r.getBottom();

        // Each corner is its own subpath, running from one arm's end through the corner to the
        // other arm's end, so the four L shapes are never joined by lines.
        juce::Path path;
        path.startNewSubPath (left, top + arm);
        path.lineTo (left, top);
        path.lineTo (left + arm, top);

        path.startNewSubPath (right - arm, top);
        path.lineTo (right, top);
        path.lineTo (right, top + arm);

        path.startNewSubPath (left, bottom - arm);
        path.lineTo (left, bottom);
        path.lineTo (left + arm, bottom);

        path.startNewSubPath (right - arm, bottom);
        path.lineTo (right, bottom);
        path.lineTo (right, bottom - arm);
        return path;
    }
} // namespace

void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title)
{
    const auto& palette = currentPalette();
    // The frame is inset by half a unit so a one-unit stroke lies entirely inside the area.
    const auto frame = area.reduced (0.5f);

    if (palette.decorated)
    {
        g.setGradientFill (juce::ColourGradient (palette.panel.brighter (0.06f).withAlpha ((juce::uint8) 0xeb),
                                                 area.getX(), area.getY(),
                                                 palette.deep.withAlpha ((juce::uint8) 0xeb),
                                                 area.getX(), area.getBottom(),
                                                 false));
        g.fillRoundedRectangle (area, 3.0f);

        g.setColour (palette.accent.withAlpha ((juce::uint8) 0x24));
        g.drawRoundedRectangle (frame, 3.0f, 1.0f);

        g.setColour (palette.accent.withAlpha ((juce::uint8) 0xa6));
        // Mitered joins keep the corner points sharp, and butt caps end each arm at exactly 12
        // units.
        g.strokePath (cornerBrackets (frame, 12.0f),
                      juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    else
    {
        g.setColour (palette.panel);
        g.fillRoundedRectangle (area, 6.0f);

        g.setColour (palette.outline);
        g.drawRoundedRectangle (frame, 6.0f, 1.0f);
    }

    if (title.isEmpty())
        return;

    auto titleBox = juce::Rectangle<float> (area.getX() + 16.0f, area.getY() + 10.0f, 260.0f, 22.0f);

    if (palette.decorated)
    {
        g.setColour (palette.accent);
        // This draws a 4-unit square marker at the title's left. The text box is then trimmed 11
        // units from the left to clear it.
        g.fillRect (area.getX() + 16.0f, area.getY() + 19.0f, 4.0f, 4.0f);

        g.setColour (palette.text.withAlpha ((juce::uint8) 0xbf));
        g.setFont (displayFont (11.0f));
        titleBox = titleBox.withTrimmedLeft (11.0f);
    }
    else
    {
        // The plain style's title matches the secondary-text colour that the main screen computes
        // the same way.
        g.setColour (withContrast (palette.textDim, palette.panel, 5.0f));
        g.setFont (bodyFont (14.0f));
    }

    g.drawText (title, titleBox, juce::Justification::centredLeft, true);
}

} // namespace qiro
