/*
 * Paints the main screen beneath its rows. It fills the skin's background and, for decorated
 * palettes only, adds a glow, a grid and stars. It then draws the title and a panel whose height
 * follows the number of shown rows. Last come the empty-list note and the column heading. Rows
 * paint themselves as child components over this.
 */
#include "screen/MainComponent.h"

#include "screen/Panel.h"
#include "skin/Contrast.h"
#include "skin/Fonts.h"
#include "skin/Palette.h"

namespace qiro
{

namespace
{
    constexpr juce::uint32 glowColour = 0x8c0b1830;
    constexpr int gridSpacing = 40;
    constexpr int starCount = 140;
    constexpr juce::int64 starSeed = 2026;

    void drawGlow (juce::Graphics& g, const Palette& palette, float w, float h)
    {
        // This is a radial gradient centred at 72% of the width and 20% of the height. It fades to
        // a transparent background at the point (0.2 w, h), so the glow spreads towards the lower
        // left.
        g.setGradientFill (juce::ColourGradient (juce::Colour (glowColour), 0.72f * w, 0.2f * h,
                                                 palette.background.withAlpha ((juce::uint8) 0x00), 0.2f * w, h,
                                                 true));
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, h));
    }

    void drawGrid (juce::Graphics& g, const Palette& palette, int w, int h)
    {
        g.setColour (palette.accent.withAlpha ((juce::uint8) 0x09));

        // Lines fall at x = 0, 40, 80 and so on while below the width: for a width of 920 that
        // gives 23 vertical lines.
        for (int x = 0; x < w; x += gridSpacing)
            g.drawVerticalLine (x, 0.0f, (float) h);

        for (int y = 0; y < h; y += gridSpacing)
            g.drawHorizontalLine (y, 0.0f, (float) w);
    }

    /** The same seed at every paint, so the stars never move between repaints. */
    void drawStars (juce::Graphics& g, const Palette& palette, float w, float h)
    {
        juce::Random random (starSeed);

        for (int i = 0; i < starCount; ++i)
        {
            const auto x = random.nextFloat() * w;
            const auto y = random.nextFloat() * h;
            // Each star takes four draws in a fixed order. Changing their count or order would
            // move every star.
            const auto size = random.nextFloat() < 0.1f ? 1.6f : 1.0f;
            const auto alpha = 0.08f + 0.25f * random.nextFloat();

            g.setColour (palette.text.withAlpha (alpha));
            g.fillEllipse (x, y, size, size);
        }
    }

    /** The width of the text's glyphs laid out on one line, trailing blanks included. */
    float measuredWidth (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        return glyphs.getBoundingBox (0, -1, true).getWidth();
    }

    void drawTitle (juce::Graphics& g, const Palette& palette)
    {
        const auto font = displayFont (22.0f);
        g.setFont (font);

        g.setColour (palette.text);
        g.drawText ("QIRO", juce::Rectangle<float> (24.0f, 12.0f, 120.0f, 32.0f), juce::Justification::centredLeft, true);

        // The width is truncated to whole units, and the trailing blank in "QIRO " supplies the
        // gap before the second word.
        const auto firstWordWidth = (float) (int) measuredWidth (font, "QIRO ");
        g.setColour (palette.accent);
        g.drawText ("KORVELA", juce::Rectangle<float> (24.0f + firstWordWidth, 12.0f, 300.0f, 32.0f),
                    juce::Justification::centredLeft, true);
    }
} // namespace

void MainComponent::paint (juce::Graphics& g)
{
    const auto& palette = currentPalette();
    const auto w = getWidth(), h = getHeight();
    // At least one row's height is kept, so the panel still has room for the empty-list note.
    const auto shownOrOne = juce::jmax (1, visibleRows);

    g.fillAll (palette.background);

    if (palette.decorated)
    {
        drawGlow (g, palette, (float) w, (float) h);
        drawGrid (g, palette, w, h);
        drawStars (g, palette, (float) w, (float) h);
    }

    drawTitle (g, palette);

    // The panel starts at 206 and rows at 246, which leaves 40 units for the title strip. Its
    // height is 48 + 34 per row; for example, 3 rows give 150.
    drawPanel (g, juce::Rectangle<float> (20.0f, 206.0f, 880.0f, (float) (48 + 34 * shownOrOne)), "02  THIS COMPUTER");

    const auto secondaryText = withContrast (palette.textDim, palette.panel, 5.0f);
    g.setFont (bodyFont (14.0f));
    g.setColour (secondaryText);

    // The note sits where the first row would be, at y = 246 in a row-high box.
    if (visibleRows == 0)
        g.drawText ("NO QIRO PRODUCT IS INSTALLED ON THIS COMPUTER YET. INSTALL ONE, AND IT SHOWS HERE.",
                    juce::Rectangle<float> (42.0f, 246.0f, 836.0f, 34.0f), juce::Justification::centredLeft, true);

    g.drawText ("INSTALLED", juce::Rectangle<float> (244.0f, 220.0f, 120.0f, 14.0f), juce::Justification::centredLeft, true);
}

} // namespace qiro
