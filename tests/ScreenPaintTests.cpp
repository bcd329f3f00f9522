#include "ScreenFixture.h"

#include "ExpectedText.h"
#include "SkinDrawingSupport.h"
#include "StarField.h"
#include "TooltipSamples.h"

#include "catalogue/Catalogue.h"
#include "screen/Panel.h"
#include "screen/SkinButton.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

using qiro::MainComponentTestAccess;
using skin_drawing::sameColour;
using skin_drawing::sameImage;
using star_field::Star;
using star_field::findStars;

namespace
{
    const qiro::Palette& qiroPalette()  { return qiro::paletteOf (0); }
    const qiro::Palette& spacePalette() { return qiro::paletteOf (1); }

    // The dim text raised to a contrast of 5 against the panel colour: the worked values of the
    // two palettes.
    const juce::Colour qiroSecondaryText { 0xff928e7a };
    const juce::Colour spaceSecondaryText { 0xff5887ac };

    // The one colour the decorated background names itself.
    const juce::Colour glowColour { 0x8c0b1830 };

    bool near (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance
            && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    /** Pixels in the area that differ from the given colour. */
    int pixelsOtherThan (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) != colour)
                    ++count;

        return count;
    }

    /** Pixels in the area of exactly the given colour. */
    int pixelsOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        return area.getWidth() * area.getHeight() - pixelsOtherThan (image, area, colour);
    }

    /** The bounds of the pixels in the area that differ from the given colour; empty if none. */
    juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        juce::Rectangle<int> ink;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) != colour)
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

        return ink;
    }

    /** An image of the given size in units, filled and then drawn into at the given scale. */
    juce::Image drawnImage (int width, int height, float scale, juce::Colour fill,
                            const std::function<void (juce::Graphics&)>& draw)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                           juce::roundToInt ((float) height * scale), true);
        juce::Graphics g (image);

        if (! fill.isTransparent())
            g.fillAll (fill);

        g.addTransform (juce::AffineTransform::scale (scale));
        draw (g);
        return image;
    }

    /** The channel-wise median of the pixels within a square around a pixel: the background
        there, whatever star or grid line crosses a few of them. */
    juce::Colour medianAround (const juce::Image& image, juce::Point<int> centre, int reach)
    {
        std::array<std::vector<int>, 3> channels;

        for (int y = centre.y - reach; y <= centre.y + reach; ++y)
            for (int x = centre.x - reach; x <= centre.x + reach; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                channels[0].push_back (c.getRed());
                channels[1].push_back (c.getGreen());
                channels[2].push_back (c.getBlue());
            }

        for (auto& c : channels)
            std::nth_element (c.begin(), c.begin() + (std::ptrdiff_t) (c.size() / 2), c.end());

        const auto mid = channels[0].size() / 2;
        return juce::Colour ((juce::uint8) channels[0][mid], (juce::uint8) channels[1][mid], (juce::uint8) channels[2][mid]);
    }

    /** A colour that fades linearly to another, the way the framework's gradients do (on
        premultiplied values), laid over an opaque colour. */
    juce::Colour fadedOver (juce::Colour base, juce::Colour from, juce::Colour to, float t)
    {
        const auto premultiplied = [] (juce::Colour c, int channel)
        {
            const auto a = (float) c.getAlpha() / 255.0f;
            return channel == 0 ? (float) c.getRed() * a : channel == 1 ? (float) c.getGreen() * a : (float) c.getBlue() * a;
        };

        const auto alpha = ((1.0f - t) * (float) from.getAlpha() + t * (float) to.getAlpha()) / 255.0f;
        std::array<juce::uint8, 3> out {};

        for (int channel = 0; channel < 3; ++channel)
        {
            const auto source = (1.0f - t) * premultiplied (from, channel) + t * premultiplied (to, channel);
            const auto below = channel == 0 ? base.getRed() : channel == 1 ? base.getGreen() : base.getBlue();
            out[(size_t) channel] = (juce::uint8) juce::roundToInt (source + (float) below * (1.0f - alpha));
        }

        return juce::Colour (out[0], out[1], out[2]);
    }

    /** What covers the background: the title, the skin button and a list panel of the given
        height, each with a little room. */
    std::vector<juce::Rectangle<float>> coveredAreas (float panelHeight)
    {
        return { { 0.0f, 0.0f, 440.0f, 56.0f }, { 860.0f, 8.0f, 44.0f, 44.0f }, { 16.0f, 202.0f, 888.0f, panelHeight + 8.0f } };
    }

    //==============================================================================
    /** How far a point lies outside a rounded rectangle (negative inside). */
    float outsideRoundedRectangle (juce::Point<float> p, juce::Rectangle<float> r, float radius)
    {
        const auto centre = r.getCentre();
        const auto qx = std::abs (p.x - centre.x) - (r.getWidth() * 0.5f - radius);
        const auto qy = std::abs (p.y - centre.y) - (r.getHeight() * 0.5f - radius);
        const auto outside = std::hypot (std::max (qx, 0.0f), std::max (qy, 0.0f));
        return outside + std::min (std::max (qx, qy), 0.0f) - radius;
    }

    /** The fraction of each pixel of a row that an opaque ink covers over a plain backdrop,
        read from its green channel. */
    std::vector<float> coverageAlongRow (const juce::Image& image, int y, juce::Colour backdrop, juce::Colour ink)
    {
        std::vector<float> coverage;

        for (int x = 0; x < image.getWidth(); ++x)
            coverage.push_back ((float) (image.getPixelAt (x, y).getGreen() - backdrop.getGreen())
                                / (float) (ink.getGreen() - backdrop.getGreen()));

        return coverage;
    }
} // namespace

//==============================================================================
// Background

TEST_F (ScreenFixture, PlainSkinPaintsFlatBackgroundAndPanel)
{
    auto component = makeComponent (0);
    const auto image = render (*component);
    const auto& p = qiroPalette();

    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 920, 368));

    // No glow, grid or stars: the background is c0 alone, also where the grid would be.
    EXPECT_EQ (pixelsOtherThan (image, { 0, 50, 920, 150 }, p.background), 0);
    EXPECT_EQ (pixelsOtherThan (image, { 0, 292, 920, 76 }, p.background), 0);
    EXPECT_EQ (image.getPixelAt (5, 5), p.background);

    // The panel (20, 206, 880, 82): a flat c1 body inside a c2 frame.
    EXPECT_EQ (image.getPixelAt (850, 228), p.panel);
    EXPECT_EQ (image.getPixelAt (450, 287), p.outline);
    EXPECT_EQ (image.getPixelAt (450, 288), p.background);
    EXPECT_EQ (image.getPixelAt (450, 205), p.background);
}

TEST_F (ScreenFixture, GlowFadesFromItsOwnColourToTheBackground)
{
    // A radial gradient from 0x8c0b1830 at (0.72 W, 0.2 H) to c0 at alpha 0 at (0.2 W, H),
    // read leftwards along the row through its centre, where nothing else is drawn but the
    // stars and the grid (which the median of a few pixels steps over). Beyond the radius
    // the last colour stays.
    auto component = makeComponent (1);
    const auto image = render (*component);
    const auto& p = spacePalette();
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 920, 368));

    const juce::Point<float> centre { 0.72f * 920.0f, 0.2f * 368.0f };
    const auto radius = centre.getDistanceFrom ({ 0.2f * 920.0f, 368.0f });
    const auto transparentBackground = p.background.withAlpha ((juce::uint8) 0x00);

    for (const auto t : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.1f })
    {
        SCOPED_TRACE (testing::Message() << "at " << t << " of the radius");
        const auto point = centre.translated (-t * radius, 0.0f);
        const auto expected = fadedOver (p.background, glowColour, transparentBackground, std::min (1.0f, t));
        const auto seen = medianAround (image, point.toInt(), 2);
        EXPECT_TRUE (near (seen, expected, 1)) << "0x" << seen.toDisplayString (false)
                                                << ", expected 0x" << expected.toDisplayString (false);
    }
}

TEST_F (ScreenFixture, GridIsFaintAccentLinesEveryFortyUnits)
{
    auto component = makeComponent (1);
    const auto first = render (*component);
    const auto second = render (*component);
    const auto& p = spacePalette();

    ASSERT_EQ (first.getBounds(), juce::Rectangle<int> (0, 0, 920, 368));
    EXPECT_PRED_FORMAT2 (sameImage, first, second);

    // One unit wide, from 0 in steps of 40 while inside: at H = 368 the last vertical line is
    // at 880 and the last horizontal one at 360. A line is c9 at alpha 0x09 over whatever lies
    // beside it.
    struct Case { bool vertical; int at; bool line; };

    const Case cases[] = {
        { true, 0, true }, { true, 40, true }, { true, 440, true }, { true, 880, true },
        { true, 20, false }, { true, 41, false }, { true, 460, false }, { true, 900, false },
        { false, 80, true }, { false, 320, true }, { false, 360, true },
        { false, 100, false }, { false, 340, false }, { false, 367, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.vertical ? "x = " : "y = ") << c.at);

        // Along open background: the rows 60 to 200, or the columns 440 to 860.
        int matching = 0, samples = 0;

        for (int along = c.vertical ? 60 : 440; along < (c.vertical ? 200 : 860); ++along)
        {
            const auto onLine = c.vertical ? first.getPixelAt (c.at, along) : first.getPixelAt (along, c.at);
            const auto beside = c.vertical ? first.getPixelAt (c.at + 1, along) : first.getPixelAt (along, c.at - 1);
            matching += near (onLine, beside.overlaidWith (p.accent.withAlpha ((juce::uint8) 0x09)), 1)
                     && ! near (onLine, beside, 2) ? 1 : 0;
            ++samples;
        }

        // Stars cross a few of the places read.
        if (c.line)
            EXPECT_GE (matching, samples * 9 / 10);
        else
            EXPECT_LE (matching, samples / 10);
    }
}

TEST_F (ScreenFixture, StarsAreSmallTextColouredDiscsOfAlphaTwentyToEightyFour)
{
    // 140 stars of the text colour c8, 1 or (one in ten) 1.6 units across, each at an alpha of
    // 0.08 to 0.33 (20 to 84 out of 255), spread evenly over the whole screen. Rendered at 3
    // pixels per unit, every star has a fully covered middle.
    constexpr float scale = 3.0f;
    auto component = makeComponent (1);
    const auto image = render (*component, scale);
    const auto& p = spacePalette();
    const auto covered = coveredAreas (82.0f);
    const auto stars = findStars (image, scale, p.text, covered);

    // The share of the screen where a star is found: clear of what covers the background by
    // the reach of the search.
    int usable = 0, all = 0;
    for (int y = 0; y < 368; ++y)
        for (int x = 0; x < 920; ++x, ++all)
        {
            const juce::Rectangle<float> surroundings ((float) x - 4.0f, (float) y - 4.0f, 9.6f, 9.6f);
            usable += (surroundings.getX() > 0.0f && surroundings.getY() > 0.0f && surroundings.getRight() < 920.0f
                       && surroundings.getBottom() < 368.0f
                       && std::none_of (covered.begin(), covered.end(), [&] (auto r) { return r.intersects (surroundings); })) ? 1 : 0;
        }

    const auto expectedCount = 140.0f * (float) usable / (float) all;
    ASSERT_GT (expectedCount, 40.0f);
    EXPECT_GT ((float) stars.size(), 0.85f * expectedCount);
    EXPECT_LT ((float) stars.size(), 1.15f * expectedCount);

    int large = 0;
    float lowest = 255.0f, highest = 0.0f;

    for (const auto& star : stars)
    {
        SCOPED_TRACE (testing::Message() << "star at " << star.centre.toString() << ", area " << star.area
                                         << ", alpha " << star.alpha);

        // A disc of diameter 1 covers 0.79 square units, one of 1.6 covers 2.01.
        const auto isLarge = star.area > 1.3f;
        large += isLarge ? 1 : 0;
        EXPECT_NEAR (star.area, isLarge ? 2.01f : 0.79f, isLarge ? 0.4f : 0.2f);

        EXPECT_GE (star.alpha, 20.0f - 3.0f);
        EXPECT_LE (star.alpha, 84.0f + 3.0f);
        lowest = std::min (lowest, star.alpha);
        highest = std::max (highest, star.alpha);

        // In c8, not some other colour: all three channels tell the same alpha (a grid line
        // under a star lifts green and blue a little).
        EXPECT_LT (star.colourSpread, 12.0f);
    }

    // The alphas fill their range.
    EXPECT_LT (lowest, 20.0f + 6.0f);
    EXPECT_GT (highest, 84.0f - 6.0f);
    EXPECT_GE (large, 1);
    EXPECT_LE ((float) large, 0.25f * (float) stars.size());
}

TEST_F (ScreenFixture, StarsKeepTheirColumnAndScaleTheirRowWithTheHeight)
{
    // A star's top left corner stands at (r1 W, r2 H) for its own fixed r1 and r2: with ten
    // rows the screen is 674 high instead of 368, so every star keeps its x and its corner
    // moves down in proportion (its centre lies half its size from that corner).
    constexpr float scale = 3.0f;
    const auto& p = spacePalette();

    auto none = makeComponent (1);
    const auto before = findStars (render (*none, scale), scale, p.text, coveredAreas (82.0f));
    none.reset();

    for (int index = 0; index < 10; ++index)
        installs.install (index, { "CLAP" });

    auto ten = makeComponent (1);
    ASSERT_EQ (ten->getHeight(), 674);
    const auto tenCovered = coveredAreas (388.0f);
    const auto after = findStars (render (*ten, scale), scale, p.text, tenCovered);

    int predicted = 0, found = 0;

    for (const auto& star : before)
    {
        const auto half = star.area > 1.3f ? 0.8f : 0.5f;
        const juce::Point<float> expected { star.centre.x, (star.centre.y - half) * 674.0f / 368.0f + half };
        const auto clearThere = std::none_of (tenCovered.begin(), tenCovered.end(),
                                              [&] (auto r) { return r.expanded (5.0f).contains (expected); })
                             && expected.y > 5.0f && expected.y < 669.0f;

        if (! clearThere)
            continue;

        ++predicted;
        found += std::any_of (after.begin(), after.end(),
                              [&] (const Star& s) { return s.centre.getDistanceFrom (expected) < 0.1f; }) ? 1 : 0;
    }

    EXPECT_GE (predicted, 20);
    EXPECT_GE (found, predicted * 9 / 10);
}

//==============================================================================
// Title and texts

TEST_F (ScreenFixture, TitleWordsStandSideBySideInTwoColours)
{
    // "QIRO" in c8 in the box (24, 12, 120, 32); "KORVELA" in c9 in the box (24 + tw, 12, 300,
    // 32), tw the width of "QIRO " with its blank, cut to whole units; both in the display
    // font of 22: Saira 22 in the plain skin, Syncopate 15.84 in the decorated one.
    constexpr float scale = 2.0f;
    const juce::Rectangle<int> titleArea { 0, 0, 850 * 2, 56 * 2 };

    struct Case { int skin; juce::Font font; };
    const Case cases[] { { 0, expected_text::body (22.0f) }, { 1, expected_text::decorated (15.84f) } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("skin " + std::to_string (c.skin));
        const auto& p = qiro::paletteOf (c.skin);
        auto component = makeComponent (c.skin);
        const auto image = render (*component, scale);

        const auto tw = (float) (int) c.font.getStringWidthFloat ("QIRO ");
        ASSERT_GT (tw, 20.0f);

        const auto title = [&] (juce::Colour background)
        {
            return drawnImage (920, 56, scale, background, [&] (juce::Graphics& g)
            {
                expected_text::drawCentredLeft (g, "QIRO", c.font, p.text, { 24.0f, 12.0f, 120.0f, 32.0f });
                expected_text::drawCentredLeft (g, "KORVELA", c.font, p.accent, { 24.0f + tw, 12.0f, 300.0f, 32.0f });
            });
        };

        // Over the flat background of the plain skin the title is all there is.
        if (! p.decorated)
        {
            EXPECT_PRED_FORMAT2 (sameImage, image.getClippedImage (titleArea), title (p.background).getClippedImage (titleArea));
        }

        // Over any background the fully inked pixels of each word lie where they belong.
        const auto alone = title (juce::Colours::black);

        for (const auto& [colour, word] : { std::pair { p.text, "QIRO" }, std::pair { p.accent, "KORVELA" } })
        {
            SCOPED_TRACE (word);
            const auto expected = inkBounds (alone, titleArea, juce::Colours::black);
            ASSERT_FALSE (expected.isEmpty());

            int expectedCount = 0, seenCount = 0;
            juce::Rectangle<int> expectedInk, seenInk;

            for (int y = 0; y < titleArea.getBottom(); ++y)
                for (int x = 0; x < titleArea.getRight(); ++x)
                {
                    const juce::Rectangle<int> pixel (x, y, 1, 1);

                    if (alone.getPixelAt (x, y) == colour)
                    {
                        ++expectedCount;
                        expectedInk = expectedInk.isEmpty() ? pixel : expectedInk.getUnion (pixel);
                    }

                    if (image.getPixelAt (x, y) == colour)
                    {
                        ++seenCount;
                        seenInk = seenInk.isEmpty() ? pixel : seenInk.getUnion (pixel);
                    }
                }

            EXPECT_GT (expectedCount, 50);
            EXPECT_EQ (seenInk, expectedInk);
            EXPECT_EQ (seenCount, expectedCount);
        }
    }
}

TEST_F (ScreenFixture, EmptyListTextShowsOnlyWithoutRowsAndTheHeaderAlways)
{
    // Both in the body font 14, in c7 raised to a contrast of 5 against the panel colour: an
    // opaque colour, so the fully inked pixels are exactly it over either panel body, and
    // exactly where the text drawn alone in its box puts them.
    struct Text { const char* text; juce::Rectangle<float> box; juce::Rectangle<int> region; };

    const Text emptyText { "NO QIRO PRODUCT IS INSTALLED ON THIS COMPUTER YET. INSTALL ONE, AND IT SHOWS HERE.",
                           { 42.0f, 246.0f, 836.0f, 34.0f }, { 24, 242, 872, 42 } };
    const Text header { "INSTALLED", { 244.0f, 220.0f, 120.0f, 14.0f }, { 200, 210, 690, 32 } };

    struct Case { int skin; bool installed; juce::Colour colour; };
    const Case cases[] {
        { 0, false, qiroSecondaryText }, { 1, false, spaceSecondaryText },
        { 0, true, qiroSecondaryText }, { 1, true, spaceSecondaryText },
    };

    constexpr float scale = 2.0f;

    // The bounds of the pixels of exactly one colour.
    const auto solidBounds = [] (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        juce::Rectangle<int> solid;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) == colour)
                    solid = solid.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : solid.getUnion ({ x, y, 1, 1 });

        return solid;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "skin " << c.skin << (c.installed ? ", one row" : ", no row"));
        installs.clear();

        if (c.installed)
            installs.install (0, { "APP" });

        auto component = makeComponent (c.skin);
        const auto image = render (*component, scale);

        for (const auto* text : { &emptyText, &header })
        {
            SCOPED_TRACE (text->text);
            const auto region = text->region * 2;

            // The region holds nothing else of that colour: no row, and the panel title ends
            // before x 200.
            if (text == &emptyText && c.installed)
            {
                EXPECT_EQ (pixelsOf (image, region, c.colour), 0);
                continue;
            }

            const auto alone = drawnImage (920, 368, scale, juce::Colours::black, [&] (juce::Graphics& g)
            {
                expected_text::drawCentredLeft (g, text->text, expected_text::body (14.0f), c.colour, text->box);
            });

            const auto expected = solidBounds (alone, region, c.colour);
            ASSERT_FALSE (expected.isEmpty());
            EXPECT_EQ (solidBounds (image, region, c.colour), expected);
            EXPECT_EQ (pixelsOf (image, region, c.colour), pixelsOf (alone, region, c.colour));
        }
    }
}

TEST_F (ScreenFixture, RowSeparatorsStartAtTheSecondShownRow)
{
    // Product 0 stays hidden: the first shown row is product 1, the second product 2.
    installs.install (1, { "APP" });
    installs.install (2, { "VST3" });
    auto component = makeComponent (0);
    const auto image = render (*component);
    const auto& p = qiroPalette();
    const auto line = p.panel.overlaidWith (p.line.withAlpha ((juce::uint8) 0x99));

    EXPECT_EQ (image.getPixelAt (500, 246), p.panel);
    EXPECT_TRUE (near (image.getPixelAt (500, 280), line, 1)) << image.getPixelAt (500, 280).toString();

    // The rule runs from 16 to 856 inside the row, that is from 40 to 880 in the component.
    EXPECT_EQ (image.getPixelAt (39, 280), p.panel);
    EXPECT_TRUE (near (image.getPixelAt (40, 280), line, 1));
    EXPECT_TRUE (near (image.getPixelAt (879, 280), line, 1));
    EXPECT_EQ (image.getPixelAt (880, 280), p.panel);
}

TEST_F (ScreenFixture, RowDrawsItsNameAndFormatsInTheirBoxes)
{
    // A first row (no separator) holds nothing but its two texts: the name in the display font
    // of 15 (Saira 15, or Syncopate 10.8) in c8 in the box (36, 0, 196, h), then the formats
    // in the body font 14 in c8 at alpha 0xb2 in the box (220, 0, 130, h), joined by two
    // blanks up to three words and one blank from four.
    struct Case { int skin; int index; juce::StringArray formats; const char* shown; };

    const Case cases[] = {
        { 0, 0,  { "VST3" },                          "VST3" },
        { 0, 11, { "APP", "VST3", "CLAP" },           "APP  VST3  CLAP" },
        { 0, 14, { "APP", "VST3", "AU", "CLAP" },     "APP VST3 AU CLAP" },
        { 1, 0,  { "APP", "CLAP" },                   "APP  CLAP" },
        { 1, 14, { "APP", "VST3", "CLAP" },           "APP  VST3  CLAP" },
        { 1, 8,  { "APP", "VST3", "AU", "CLAP" },     "APP VST3 AU CLAP" },
        // Too long for its box: cut with an ellipsis at the box's right edge.
        { 0, 1,  { "APP", "VST3", "CLAP", "APP", "VST3", "CLAP", "APP", "VST3", "CLAP" },
                 "APP VST3 CLAP APP VST3 CLAP APP VST3 CLAP" },
        { 1, 1,  { "APP", "VST3", "CLAP", "APP", "VST3", "CLAP", "APP", "VST3", "CLAP" },
                 "APP VST3 CLAP APP VST3 CLAP APP VST3 CLAP" },
    };

    constexpr float scale = 4.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "skin " << c.skin << ", row " << c.index << ", " << c.shown);
        auto component = makeComponent (c.skin);
        const auto& p = qiro::paletteOf (c.skin);
        MainComponentTestAccess access (*component);
        auto& row = *access.rows()[c.index];
        row.setBounds (0, 0, 872, 34);
        row.isFirst = true;
        row.state.formats = c.formats;

        const auto nameFont = c.skin == 0 ? expected_text::body (15.0f) : expected_text::decorated (10.8f);
        EXPECT_EQ (expected_text::body (14.0f).getStringWidthFloat (c.shown) > 130.0f, c.formats.size() > 4);

        const auto expected = drawnImage (872, 34, scale, juce::Colours::transparentBlack, [&] (juce::Graphics& g)
        {
            expected_text::drawCentredLeft (g, qiro::catalogue()[(size_t) c.index].name, nameFont, p.text,
                                            { 36.0f, 0.0f, 196.0f, 34.0f });
            expected_text::drawCentredLeft (g, c.shown, expected_text::body (14.0f), p.text.withAlpha ((juce::uint8) 0xb2),
                                            { 220.0f, 0.0f, 130.0f, 34.0f });
        });

        EXPECT_PRED_FORMAT2 (sameImage, row.createComponentSnapshot (row.getLocalBounds(), true, scale), expected);
    }
}

TEST_F (ScreenFixture, FormatWordsCloseUpWhenThereAreFour)
{
    auto component = makeComponent (0);
    MainComponentTestAccess access (*component);
    auto& row = *access.rows()[0];
    row.setBounds (0, 0, 872, 34);

    // The widths of the gaps between words, from the largest blank column runs of the
    // format box.
    const auto wordGaps = [&] (const juce::StringArray& formats)
    {
        row.state.formats = formats;
        const auto image = row.createComponentSnapshot (row.getLocalBounds(), true, 4.0f);

        std::vector<int> gaps;
        int run = 0;
        bool seenInk = false;

        for (int x = 220 * 4; x < 350 * 4; ++x)
        {
            bool blank = true;
            for (int y = 0; y < image.getHeight() && blank; ++y)
                blank = image.getPixelAt (x, y).getAlpha() == 0;

            if (blank)
                ++run;
            else
            {
                if (seenInk && run > 0)
                    gaps.push_back (run);
                seenInk = true;
                run = 0;
            }
        }

        std::sort (gaps.rbegin(), gaps.rend());
        gaps.resize ((size_t) (formats.size() - 1));
        return gaps;
    };

    const auto three = wordGaps ({ "APP", "VST3", "CLAP" });
    const auto four = wordGaps ({ "APP", "VST3", "AU", "CLAP" });

    // Two blanks between three words, one between four.
    EXPECT_GT (*std::min_element (three.begin(), three.end()), *std::max_element (four.begin(), four.end()) + 4);
}

TEST_F (ScreenFixture, TooltipShowsTheScreenThroughItsCorners)
{
    // The tip is drawn over the main component, which shows through its rounded corners and
    // under its translucent fill.
    auto component = makeComponent (0);
    MainComponentTestAccess access (*component);
    auto& tip = access.tooltipWindow();

    tip.displayTip ({ 100, 100 }, access.skinButton().getTooltip());
    ASSERT_TRUE (tip.isVisible());
    const auto bounds = tip.getBounds();
    EXPECT_EQ (bounds.getPosition(), juce::Point<int> (116, 120));

    const auto image = render (*component);

    for (const auto& sample : tooltip_samples::overPlainBackground (bounds))
        EXPECT_PRED_FORMAT2 (sameColour, image.getPixelAt (sample.point.x, sample.point.y), sample.colour) << sample.what;

    tip.hideTip();
}

//==============================================================================
// Skin button

TEST_F (ScreenFixture, SkinButtonIsARingOfWidthOnePointThreeWithItsRightHalfFilled)
{
    // The icon: the circle inscribed in a 14-unit square centred in the button, stroked 1.3
    // wide, and the right half disc filled; in c7, or c8 while the mouse is over the button.
    // Read at 16 pixels per unit along the row through the centre.
    constexpr float scale = 16.0f;
    const auto& p = qiroPalette();
    const juce::Colour backdrop { 0xff000000 };

    struct Case { int width, height; bool over; float left, centreX, centreY; juce::Colour ink; };

    const Case cases[] = {
        { 26, 26, false, 6.0f,  13.0f, 13.0f, p.textDim },   // the laid-out size: icon square (6, 6, 14, 14)
        { 26, 26, true,  6.0f,  13.0f, 13.0f, p.text },
        { 40, 30, false, 13.0f, 20.0f, 15.0f, p.textDim },   // a larger button keeps the icon centred
    };

    qiro::currentSkin = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.width << " x " << c.height << (c.over ? ", under the mouse" : ""));
        qiro::SkinButton button;
        button.setBounds (0, 0, c.width, c.height);
        button.setState (c.over ? juce::Button::buttonOver : juce::Button::buttonNormal);

        const auto image = drawnImage (c.width, c.height, scale, backdrop, [&] (juce::Graphics& g)
        {
            button.paintEntireComponent (g, true);
        });

        const auto row = coverageAlongRow (image, juce::roundToInt (c.centreY * scale), backdrop, c.ink);

        // Left of the centre only the ring: 1.3 units of ink around the circle's left edge.
        float ink = 0.0f, moment = 0.0f;
        for (int x = 0; x < juce::roundToInt ((c.centreX - 1.0f) * scale); ++x)
        {
            ink += row[(size_t) x];
            moment += row[(size_t) x] * ((float) x + 0.5f);
        }

        EXPECT_NEAR (ink / scale, 1.3f, 0.04f);
        EXPECT_NEAR (moment / ink / scale, c.left, 0.04f);

        // Right of the centre solid ink out to the ring's outer edge, 7.65 from the centre.
        for (const auto offset : { 0.2f, 3.5f, 7.0f, 7.5f })
            EXPECT_PRED_FORMAT2 (sameColour, image.getPixelAt (juce::roundToInt ((c.centreX + offset) * scale), juce::roundToInt (c.centreY * scale)),
                                 c.ink) << "at " << offset << " right of the centre";

        for (const auto offset : { 7.8f, -5.0f, -0.5f })
            EXPECT_PRED_FORMAT2 (sameColour, image.getPixelAt (juce::roundToInt ((c.centreX + offset) * scale), juce::roundToInt (c.centreY * scale)),
                                 backdrop) << "at " << offset << " right of the centre";
    }
}

TEST_F (ScreenFixture, SkinButtonSitsInTheTopRightCorner)
{
    auto component = makeComponent (0);
    MainComponentTestAccess access (*component);
    const auto& p = qiroPalette();

    // Icon square (876, 22, 14, 14) in the component, centre (883, 29).
    const auto image = render (*component);
    EXPECT_EQ (image.getPixelAt (886, 29), p.textDim);
    EXPECT_EQ (image.getPixelAt (879, 29), p.background);
}

//==============================================================================
// Panels

TEST_F (ScreenFixture, PlainPanelHasCornersOfRadiusSix)
{
    // A body of radius 6 on the area and a one-unit c2 outline of radius 6 on the frame half
    // a unit in, read at 8 pixels per unit near each corner wherever a pixel lies clearly on
    // one side of every edge.
    constexpr float scale = 8.0f;
    const auto& p = qiroPalette();
    const juce::Colour backdrop { 0xff000000 };
    const juce::Rectangle<float> area { 10.0f, 10.0f, 300.0f, 80.0f };
    const auto frame = area.reduced (0.5f);

    qiro::currentSkin = 0;
    const auto image = drawnImage (320, 100, scale, backdrop, [&] (juce::Graphics& g) { qiro::drawPanel (g, area, {}); });

    int read = 0;

    for (const auto& corner : { area.getTopLeft(), area.getTopRight(), area.getBottomLeft(), area.getBottomRight() })
    {
        for (int py = -8; py < 80; ++py)
        {
            for (int px = -8; px < 80; ++px)
            {
                // Pixels inward from the corner.
                const auto dx = corner.x == area.getX() ? (float) px : -(float) px;
                const auto dy = corner.y == area.getY() ? (float) py : -(float) py;
                const juce::Point<float> point { corner.x + (dx + 0.5f) / scale, corner.y + (dy + 0.5f) / scale };

                const auto body = outsideRoundedRectangle (point, area, 6.0f);
                const auto outline = std::abs (outsideRoundedRectangle (point, frame, 6.0f)) - 0.5f;
                constexpr float margin = 0.1f;

                if (std::abs (body) < margin || std::abs (outline) < margin)
                    continue;

                const auto expected = outline < 0.0f ? p.outline : body < 0.0f ? p.panel : backdrop;
                const auto seen = image.getPixelAt ((int) (point.x * scale), (int) (point.y * scale));
                ++read;

                if (seen != expected)
                {
                    ADD_FAILURE() << "at " << point.toString() << ": 0x" << seen.toDisplayString (false)
                                  << ", expected 0x" << expected.toDisplayString (false);
                    return;
                }
            }
        }
    }

    EXPECT_GT (read, 4000);
}

TEST_F (ScreenFixture, PanelTitleStandsInItsBoxInBothStyles)
{
    // The titled panel is the untitled one with the title added: in the plain style the text
    // in the body font 14, in c7 raised to contrast 5 against c1, in the box (x + 16, y + 10,
    // 260, 22); in the decorated style a c9 square (x + 16, y + 19, 4, 4) and the text in the
    // display font of 11 (Syncopate 8.658009), in c8 at alpha 0xbf, in the box (x + 27, y + 10,
    // 249, 22).
    constexpr float scale = 4.0f;
    const juce::Rectangle<float> area { 10.0f, 10.0f, 300.0f, 80.0f };
    const juce::String title { "02  THIS COMPUTER" };

    for (const auto skin : { 0, 1 })
    {
        SCOPED_TRACE ("skin " + std::to_string (skin));

        // Texts in the body font are set in the body typeface while a main component lives.
        const auto component = makeComponent (skin);
        const auto& p = qiro::paletteOf (skin);

        const auto titled = drawnImage (320, 100, scale, juce::Colours::black, [&] (juce::Graphics& g) { qiro::drawPanel (g, area, title); });
        const auto expected = drawnImage (320, 100, scale, juce::Colours::black, [&] (juce::Graphics& g)
        {
            qiro::drawPanel (g, area, {});

            if (skin == 0)
            {
                expected_text::drawCentredLeft (g, title, expected_text::body (14.0f), qiroSecondaryText, { 26.0f, 20.0f, 260.0f, 22.0f });
            }
            else
            {
                g.setColour (p.accent);
                g.fillRect (26.0f, 29.0f, 4.0f, 4.0f);
                expected_text::drawCentredLeft (g, title, expected_text::decorated (8.658009f), p.text.withAlpha ((juce::uint8) 0xbf),
                                                { 37.0f, 20.0f, 249.0f, 22.0f });
            }
        });

        EXPECT_PRED_FORMAT2 (sameImage, titled, expected);
    }
}

TEST_F (ScreenFixture, DecoratedPanelHasAGradientBodyAndCornerBrackets)
{
    // The body fades from c1 brighter by 0.06 at alpha 0xeb (0xeb171b22) at the top edge to c3
    // at alpha 0xeb at the bottom edge; over it the frame (half a unit in: L, T, E, B) is
    // outlined in c9 at alpha 0x24 and bracketed at each corner by arms 12 long, 1.5 thick, in
    // c9 at alpha 0xa6. Read at 8 pixels per unit, along the top and bottom edges, where the
    // body does not change from left to right.
    constexpr float scale = 8.0f;
    const juce::Rectangle<float> area { 10.0f, 10.0f, 300.0f, 80.0f };
    const auto& p = spacePalette();
    const auto black = juce::Colours::black;
    const float left = 10.5f, right = 309.5f, top = 10.5f, bottom = 89.5f;

    qiro::currentSkin = 1;
    const auto image = drawnImage (320, 100, scale, black, [&] (juce::Graphics& g) { qiro::drawPanel (g, area, {}); });

    const auto bodyAt = [&] (float y)
    {
        return fadedOver (black, juce::Colour (0xeb171b22), p.deep.withAlpha ((juce::uint8) 0xeb), (y - area.getY()) / area.getHeight());
    };
    const auto outlined = [&] (float y) { return bodyAt (y).overlaidWith (p.accent.withAlpha ((juce::uint8) 0x24)); };
    const auto bracketed = [&] (juce::Colour below) { return below.overlaidWith (p.accent.withAlpha ((juce::uint8) 0xa6)); };

    struct Case { const char* what; juce::Point<float> point; juce::Colour expected; };

    const Case cases[] = {
        { "body near the top",            { 150.0f, 12.5f },        bodyAt (12.5f) },
        { "body in the middle",           { 150.0f, 50.0f },        bodyAt (50.0f) },
        { "body near the bottom",         { 150.0f, 87.5f },        bodyAt (87.5f) },
        { "top outline",                  { 150.0f, top },          outlined (top) },
        { "bottom outline",               { 150.0f, bottom - 0.25f }, outlined (bottom - 0.25f) },
        { "top left arm",                 { left + 6.0f, top },     bracketed (outlined (top)) },
        { "top left arm, its end",        { left + 11.75f, top },   bracketed (outlined (top)) },
        { "top left arm, past its end",   { left + 12.25f, top },   outlined (top) },
        { "top right arm, its end",       { right - 11.75f, top },  bracketed (outlined (top)) },
        { "top right arm, past its end",  { right - 12.25f, top },  outlined (top) },
        { "bottom left arm, its end",     { left + 11.75f, bottom - 0.25f },  bracketed (outlined (bottom - 0.25f)) },
        { "bottom left arm, past its end", { left + 12.25f, bottom - 0.25f }, outlined (bottom - 0.25f) },
        { "bottom right arm, its end",    { right - 11.75f, bottom - 0.25f }, bracketed (outlined (bottom - 0.25f)) },
        { "bottom right arm, past its end", { right - 12.25f, bottom - 0.25f }, outlined (bottom - 0.25f) },
        // 1.5 thick: from 0.75 above the frame's top edge, outside the body.
        { "arm, outside the body",        { left + 6.0f, top - 0.6875f }, bracketed (black) },
        { "beyond the arm's thickness",   { left + 6.0f, top - 0.9375f }, black },
        // The side arms, outside the body.
        { "left arm, outside the body",   { left - 0.6875f, top + 6.0f }, bracketed (black) },
        { "left side past the arm",       { left - 0.6875f, top + 12.5f }, black },
    };

    for (const auto& c : cases)
        EXPECT_PRED_FORMAT2 (sameColour, image.getPixelAt ((int) (c.point.x * scale), (int) (c.point.y * scale)), c.expected) << c.what;
}
