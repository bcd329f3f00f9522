/*
 * Checks the icon that qiro::createAppIcon draws at 16, 32, 48 and 256 pixels: near-black corners
 * and top and bottom middle, a cyan centre and, from 32 pixels up, a grey rail at four tenths of
 * the height. A second test loads the PNG files under resources/icon for the same sizes and
 * requires each to equal the drawn image pixel for pixel.
 */
#include "app/Icon.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    // The colour classes test brightness, saturation and channel bounds rather than exact values,
    // so small shifts from antialiasing still pass.
    bool isNearBlack (juce::Colour c) { return c.isOpaque() && c.getBrightness() < 0.1f; }
    bool isGrey (juce::Colour c)      { return c.getSaturation() < 0.15f && c.getBrightness() > 0.3f && c.getBrightness() < 0.8f; }
    bool isCyan (juce::Colour c)      { return c.getBlue() > 200 && c.getGreen() > 180 && c.getRed() < 80; }
} // namespace

TEST (WindowIcon, NearBlackSquareWithALatticeBandAndACyanCentre)
{
    const juce::ScopedJuceInitialiser_GUI gui;   // drawing sets up the framework's font caches
    for (const auto size : { 16, 32, 48, 256 })
    {
        SCOPED_TRACE (size);
        const auto icon = qiro::createAppIcon (size);
        ASSERT_EQ (icon.getBounds(), juce::Rectangle<int> (size, size));

        // Maps a fraction of the side to a pixel, so 0 and 1 are the first and last pixel; at size
        // 48, y 0.15 gives round (7.05) = 7.
        const auto at = [&] (float x, float y) { return icon.getPixelAt (juce::roundToInt (x * (float) (size - 1)), juce::roundToInt (y * (float) (size - 1))); };

        for (const auto corner : { at (0, 0), at (1, 0), at (0, 1), at (1, 1), at (0.5f, 0.15f), at (0.5f, 0.85f) })
            EXPECT_TRUE (isNearBlack (corner)) << corner.toDisplayString (true);

        EXPECT_TRUE (isCyan (at (0.5f, 0.5f))) << at (0.5f, 0.5f).toDisplayString (true);

        // The band's upper rail runs across the whole width, beside the centre diamond too.
        const auto rail = icon.getPixelAt (size / 8, juce::roundToInt ((float) size * 0.40f - 0.5f));
        // At 256 this reads pixel (32, 102), from round (101.9); below 32 pixels the rail is not
        // required, so the check passes whatever the colour.
        EXPECT_TRUE (isGrey (rail) || size < 32) << rail.toDisplayString (true);
    }
}

TEST (WindowIcon, CommittedFilesAreTheCurrentArtwork)
{
    // The packaging reads these files; the icon tool writes them from createAppIcon.
    const juce::ScopedJuceInitialiser_GUI gui;
    for (const auto size : { 16, 32, 48, 256 })
    {
        const auto file = juce::File (KORVELA_SOURCE_DIR).getChildFile ("resources/icon/icon-" + juce::String (size) + ".png");
        const auto committed = juce::ImageFileFormat::loadFrom (file);
        const auto drawn = qiro::createAppIcon (size);
        ASSERT_TRUE (committed.isValid()) << file.getFullPathName();
        ASSERT_EQ (committed.getBounds(), drawn.getBounds());

        int differing = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                differing += committed.getPixelAt (x, y) != drawn.getPixelAt (x, y) ? 1 : 0;

        // A single differing pixel fails the size, and the message says how to regenerate the
        // file.
        EXPECT_EQ (differing, 0) << file.getFullPathName() << ": run korvela_icon_tool from the source folder";
    }
}
