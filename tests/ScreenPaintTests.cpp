#include "ScreenFixture.h"

#include "catalogue/Catalogue.h"
#include "screen/Panel.h"
#include "skin/Contrast.h"
#include "skin/Fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using qiro::MainComponentTestAccess;

namespace
{
    const qiro::Palette& qiroPalette()  { return qiro::paletteOf (0); }
    const qiro::Palette& spacePalette() { return qiro::paletteOf (1); }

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

    /** The first column of the area holding a pixel other than the given colour, or -1. */
    int firstColumnOtherThan (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pixelsOtherThan (image, { x, area.getY(), 1, area.getHeight() }, colour) > 0)
                return x;

        return -1;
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

    /** A text drawn the one way every text of the screen is drawn: on one line, centred-left in
        its box, with an ellipsis when too wide. */
    void drawTextIn (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                     juce::Rectangle<float> box)
    {
        g.setFont (font);
        g.setColour (colour);
        g.drawText (text, box, juce::Justification::centredLeft, true);
    }

    bool identical (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    /** Whether column x is drawn over (brighter than its right neighbour) on most of the rows. */
    bool hasVerticalLine (const juce::Image& image, int x, juce::Range<int> rows)
    {
        int brighter = 0;

        for (int y = rows.getStart(); y < rows.getEnd(); ++y)
            if (image.getPixelAt (x, y).getGreen() >= image.getPixelAt (x + 1, y).getGreen() + 4)
                ++brighter;

        return brighter >= rows.getLength() * 9 / 10;
    }

    bool hasHorizontalLine (const juce::Image& image, int y, juce::Range<int> columns)
    {
        int brighter = 0;

        for (int x = columns.getStart(); x < columns.getEnd(); ++x)
            if (image.getPixelAt (x, y).getGreen() >= image.getPixelAt (x, y - 1).getGreen() + 4)
                ++brighter;

        return brighter >= columns.getLength() * 9 / 10;
    }
} // namespace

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

TEST_F (ScreenFixture, DecoratedSkinPaintsTheSameBackgroundEveryTime)
{
    auto component = makeComponent (1);
    const auto first = render (*component);
    const auto second = render (*component);
    const auto& p = spacePalette();

    ASSERT_EQ (first.getBounds(), juce::Rectangle<int> (0, 0, 920, 368));
    EXPECT_TRUE (identical (first, second));

    // The glow lifts the background above c0 near its centre (0.72 W, 0.2 H).
    const auto glowCentre = first.getPixelAt (662, 70);
    EXPECT_GT (glowCentre.getBlue(), p.background.getBlue() + 10);

    // The grid: lines every 40 units from 0, the last vertical one at 880 for H = 368, and
    // the last horizontal one at 360.
    const juce::Range<int> clearRows { 50, 200 };
    for (const auto x : { 0, 40, 440, 880 })
        EXPECT_TRUE (hasVerticalLine (first, x, clearRows)) << "x = " << x;
    for (const auto x : { 20, 41, 460, 900 })
        EXPECT_FALSE (hasVerticalLine (first, x, clearRows)) << "x = " << x;

    const juce::Range<int> clearColumns { 400, 860 };
    for (const auto y : { 80, 320, 360 })
        EXPECT_TRUE (hasHorizontalLine (first, y, clearColumns)) << "y = " << y;
    for (const auto y : { 100, 340, 367 })
        EXPECT_FALSE (hasHorizontalLine (first, y, clearColumns)) << "y = " << y;
}

TEST_F (ScreenFixture, StarsFollowTheSeededGenerator)
{
    auto component = makeComponent (1);
    const auto scale = 2.0f;
    const auto image = render (*component, scale);
    const auto w = (float) component->getWidth(), h = (float) component->getHeight();

    // The stars that stand on plain background, away from the title, panel, button and grid,
    // and that are large and bright enough to find again.
    juce::Random random (2026);
    int checked = 0;

    for (int i = 0; i < 140; ++i)
    {
        const auto x = random.nextFloat() * w;
        const auto y = random.nextFloat() * h;
        const auto size = random.nextFloat() < 0.1f ? 1.6f : 1.0f;
        const auto alpha = 0.08f + 0.25f * random.nextFloat();

        const auto onBackground = (y > 50.0f && y < 200.0f) || y > 292.0f;
        const auto offGrid = std::fmod (x, 40.0f) > 3.0f && std::fmod (x, 40.0f) < 37.0f
                          && std::fmod (y, 40.0f) > 3.0f && std::fmod (y, 40.0f) < 37.0f;

        if (! onBackground || ! offGrid || alpha < 0.2f)
            continue;

        const auto centreX = (int) ((x + size * 0.5f) * scale);
        const auto centreY = (int) ((y + size * 0.5f) * scale);
        const auto star = image.getPixelAt (centreX, centreY);
        const auto beside = image.getPixelAt (centreX + 8, centreY);

        EXPECT_GT (star.getRed(), beside.getRed() + 20) << "star " << i << " at " << x << ", " << y;
        ++checked;
    }

    EXPECT_GE (checked, 10);
}

TEST_F (ScreenFixture, TitleWordsStandSideBySideInTwoColours)
{
    for (const auto skin : { 0, 1 })
    {
        auto component = makeComponent (skin);
        const auto image = render (*component, 2.0f);
        const auto& p = qiro::paletteOf (skin);

        int lastText = -1, firstAccent = -1, lastAccent = -1;

        for (int y = 24; y < 88; ++y)
        {
            for (int x = 0; x < 1000; ++x)
            {
                const auto c = image.getPixelAt (x, y);

                if (near (c, p.text, 10))
                    lastText = std::max (lastText, x);

                if (near (c, p.accent, 10))
                {
                    firstAccent = firstAccent < 0 ? x : std::min (firstAccent, x);
                    lastAccent = std::max (lastAccent, x);
                }
            }
        }

        SCOPED_TRACE ("skin " + std::to_string (skin));
        ASSERT_GT (lastText, 48);
        ASSERT_GT (firstAccent, 0);

        // "KORVELA" follows "QIRO" after about one blank, not on top of it and not far away.
        EXPECT_GT (firstAccent, lastText);
        EXPECT_LT (firstAccent - lastText, 40);
        EXPECT_GT (lastAccent - firstAccent, lastText - 48);

        // Exactly: its box starts at 24 plus the width of "QIRO " with its blank, as the glyphs
        // of the display font lay it out, cut to whole units. The word drawn alone in that box
        // puts its first accent pixel in the same column.
        const auto font = qiro::displayFont (22.0f);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, "QIRO ", 0.0f, 0.0f);
        const auto tw = (float) (int) glyphs.getBoundingBox (0, -1, true).getWidth();

        juce::Image alone (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
        {
            juce::Graphics g (alone);
            g.fillAll (juce::Colours::black);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            drawTextIn (g, "KORVELA", font, p.accent, { 24.0f + tw, 12.0f, 300.0f, 32.0f });
        }

        int expectedFirstAccent = -1;
        for (int y = 24; y < 88; ++y)
            for (int x = 0; x < 1000; ++x)
                if (near (alone.getPixelAt (x, y), p.accent, 10) && (expectedFirstAccent < 0 || x < expectedFirstAccent))
                    expectedFirstAccent = x;

        EXPECT_GT (tw, 20.0f);
        EXPECT_NEAR (firstAccent, expectedFirstAccent, 1);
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

TEST_F (ScreenFixture, EmptyListTextShowsOnlyWithoutRowsAndTheHeaderAlways)
{
    const juce::Rectangle<int> tailOfEmptyText { 320, 250, 540, 26 };
    const juce::Rectangle<int> header { 244, 220, 80, 14 };
    const auto& p = qiroPalette();

    {
        auto component = makeComponent (0);
        const auto image = render (*component);
        EXPECT_GT (pixelsOtherThan (image, tailOfEmptyText, p.panel), 0);
        EXPECT_GT (pixelsOtherThan (image, header, p.panel), 0);

        // Both are raised to a readable contrast over the panel: their cores are in that
        // colour, not in the plain dim text colour.
        const auto secondary = qiro::withContrast (p.textDim, p.panel, 5.0f);
        int inSecondary = 0, inDim = 0;
        for (int y = 220; y < 280; ++y)
            for (int x = 42; x < 860; ++x)
            {
                inSecondary += near (image.getPixelAt (x, y), secondary, 2) ? 1 : 0;
                inDim += near (image.getPixelAt (x, y), p.textDim, 2) ? 1 : 0;
            }
        EXPECT_GT (inSecondary, 50);
        EXPECT_LT (inDim, inSecondary / 4);
    }

    installs.install (0, { "APP" });
    {
        auto component = makeComponent (0);
        const auto image = render (*component);
        EXPECT_EQ (pixelsOtherThan (image, tailOfEmptyText, p.panel), 0);
        EXPECT_GT (pixelsOtherThan (image, header, p.panel), 0);
    }
}

TEST_F (ScreenFixture, EmptyListTextAndHeaderStandInTheirBoxes)
{
    // Each text's ink on the flat panel lies exactly where the text drawn alone in its box
    // puts it. The regions hold nothing else: no rows, and the panel title ends before x 200.
    struct Case { const char* text; juce::Rectangle<float> box; juce::Rectangle<int> region; };

    const Case cases[] = {
        { "NO QIRO PRODUCT IS INSTALLED ON THIS COMPUTER YET. INSTALL ONE, AND IT SHOWS HERE.",
          { 42.0f, 246.0f, 836.0f, 34.0f }, { 24, 242, 872, 42 } },
        { "INSTALLED", { 244.0f, 220.0f, 120.0f, 14.0f }, { 200, 210, 690, 32 } },
    };

    auto component = makeComponent (0);
    const auto image = render (*component, 2.0f);
    const auto& p = qiroPalette();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);

        juce::Image alone (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
        {
            juce::Graphics g (alone);
            g.fillAll (p.panel);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            drawTextIn (g, c.text, qiro::bodyFont (14.0f), qiro::withContrast (p.textDim, p.panel, 5.0f), c.box);
        }

        const auto region = c.region * 2;
        const auto expected = inkBounds (alone, region, p.panel);
        ASSERT_FALSE (expected.isEmpty());
        EXPECT_EQ (inkBounds (image, region, p.panel), expected);
    }
}

TEST_F (ScreenFixture, RowDrawsItsNameAndFormatsInTheirBoxes)
{
    // A first row (no separator) holds nothing but its two texts: the name in the display font
    // of 15 in c8 in the box (36, 0, 196, h), then the formats in the body font 14 in c8 at
    // alpha 0xb2 in the box (220, 0, 130, h), joined by two blanks up to three words and one
    // blank from four.
    struct Case { int skin; int index; juce::StringArray formats; const char* joiner; };

    const Case cases[] = {
        { 0, 0,  { "VST3" },                          "" },
        { 0, 11, { "APP", "VST3", "CLAP" },           "  " },
        { 0, 14, { "APP", "VST3", "AU", "CLAP" },     " " },
        { 1, 0,  { "APP", "CLAP" },                   "  " },
        { 1, 14, { "APP", "VST3", "CLAP" },           "  " },
        { 1, 8,  { "APP", "VST3", "AU", "CLAP" },     " " },
        // Too long for its box: cut with an ellipsis at the box's right edge.
        { 0, 1,  { "APP", "VST3", "CLAP", "APP", "VST3", "CLAP", "APP", "VST3", "CLAP" }, " " },
        { 1, 1,  { "APP", "VST3", "CLAP", "APP", "VST3", "CLAP", "APP", "VST3", "CLAP" }, " " },
    };

    constexpr float scale = 4.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "skin " << c.skin << ", row " << c.index << ", " << c.formats.joinIntoString (","));
        auto component = makeComponent (c.skin);
        const auto& p = qiro::currentPalette();
        MainComponentTestAccess access (*component);
        auto& row = *access.rows()[c.index];
        row.setBounds (0, 0, 872, 34);
        row.isFirst = true;
        row.state.formats = c.formats;

        const auto formatText = c.formats.joinIntoString (c.joiner);
        EXPECT_EQ (qiro::bodyFont (14.0f).getStringWidthFloat (formatText) > 130.0f, c.formats.size() > 4);

        juce::Image expected (juce::Image::ARGB, (int) (872 * scale), (int) (34 * scale), true);
        {
            juce::Graphics g (expected);
            g.addTransform (juce::AffineTransform::scale (scale));
            drawTextIn (g, qiro::catalogue()[(size_t) c.index].name, qiro::displayFont (15.0f), p.text, { 36.0f, 0.0f, 196.0f, 34.0f });
            drawTextIn (g, formatText, qiro::bodyFont (14.0f),
                        p.text.withAlpha ((juce::uint8) 0xb2), { 220.0f, 0.0f, 130.0f, 34.0f });
        }

        EXPECT_TRUE (identical (row.createComponentSnapshot (row.getLocalBounds(), true, scale), expected));
    }
}

TEST_F (ScreenFixture, TooltipShowsTheScreenThroughItsCorners)
{
    // The tip is drawn over the main component, which shows through its rounded corners and
    // under its translucent fill (QIRO: corner radius 6, fill c3 at alpha 0xf7).
    auto component = makeComponent (0);
    MainComponentTestAccess access (*component);
    const auto& p = qiroPalette();
    auto& tip = access.tooltipWindow();

    tip.displayTip ({ 100, 100 }, access.skinButton().getTooltip());
    ASSERT_TRUE (tip.isVisible());
    const auto bounds = tip.getBounds();
    EXPECT_EQ (bounds.getPosition(), juce::Point<int> (116, 120));

    const auto image = render (*component);
    EXPECT_EQ (image.getPixelAt (bounds.getX(), bounds.getY()), p.background);
    EXPECT_EQ (image.getPixelAt (bounds.getRight() - 1, bounds.getBottom() - 1), p.background);
    EXPECT_TRUE (near (image.getPixelAt (bounds.getX() + 5, bounds.getY() + 4), p.background.overlaidWith (p.deep.withAlpha ((juce::uint8) 0xf7)), 1));
    EXPECT_EQ (image.getPixelAt (bounds.getX() + 5, bounds.getY() + 4).getAlpha(), 0xff);

    tip.hideTip();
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

TEST_F (ScreenFixture, SkinButtonFillsTheRightHalfOfItsCircle)
{
    auto component = makeComponent (0);
    MainComponentTestAccess access (*component);
    const auto& p = qiroPalette();

    // Icon square (876, 22, 14, 14) in the component, centre (883, 29).
    auto image = render (*component);
    EXPECT_EQ (image.getPixelAt (886, 29), p.textDim);
    EXPECT_EQ (image.getPixelAt (879, 29), p.background);
    EXPECT_NE (image.getPixelAt (876, 29), p.background);

    access.skinButton().setState (juce::Button::buttonOver);
    image = render (*component);
    EXPECT_EQ (image.getPixelAt (886, 29), p.text);
    EXPECT_EQ (image.getPixelAt (879, 29), p.background);
}

TEST_F (ScreenFixture, PanelsInBothStyles)
{
    const juce::Rectangle<float> area { 10.0f, 10.0f, 300.0f, 80.0f };
    const auto paint = [&] (int skin, const juce::String& title)
    {
        qiro::currentSkin = skin;
        juce::Image image (juce::Image::ARGB, 320, 100, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        qiro::drawPanel (g, area, title);
        return image;
    };

    {
        const auto& p = qiroPalette();
        const auto plain = paint (0, {});
        EXPECT_EQ (plain.getPixelAt (150, 60), p.panel);
        EXPECT_EQ (plain.getPixelAt (150, 89), p.outline);
        EXPECT_EQ (plain.getPixelAt (11, 50), p.panel);
        EXPECT_EQ (plain.getPixelAt (150, 90), juce::Colours::black);
        EXPECT_EQ (plain.getPixelAt (10, 20), plain.getPixelAt (10, 50));   // no brackets

        // The title box starts 16 units in, with no marker before the text.
        const auto titled = paint (0, "02  THIS COMPUTER");
        const auto firstInk = firstColumnOtherThan (titled, { 12, 20, 200, 22 }, p.panel);
        EXPECT_GE (firstInk, 26);
        EXPECT_LE (firstInk, 29);
    }

    {
        const auto& p = spacePalette();
        const auto decorated = paint (1, {});
        const auto bracket = decorated.getPixelAt (10, 15);
        const auto sideOnly = decorated.getPixelAt (10, 50);
        EXPECT_GT (bracket.getGreen(), sideOnly.getGreen() + 60);
        EXPECT_GT (decorated.getPixelAt (15, 10).getGreen(), decorated.getPixelAt (150, 10).getGreen() + 60);
        EXPECT_GT (decorated.getPixelAt (309, 85).getGreen(), decorated.getPixelAt (309, 50).getGreen() + 60);

        // The body runs from c1 lifted at the top down to c3 at the bottom.
        EXPECT_GT (decorated.getPixelAt (150, 12).getBlue(), decorated.getPixelAt (150, 87).getBlue());
        EXPECT_TRUE (near (decorated.getPixelAt (150, 87), p.deep, 3));

        // The marker square (x + 16, y + 19, 4, 4) comes only with a title.
        EXPECT_FALSE (near (decorated.getPixelAt (27, 30), p.accent, 2));
        const auto titled = paint (1, "02  THIS COMPUTER");
        EXPECT_EQ (titled.getPixelAt (27, 30), p.accent);

        // The text follows 11 units after the marker, at 37: the body alone before it.
        int changedBefore = 0, changedAtText = 0;
        for (int y = 20; y < 42; ++y)
        {
            for (int x = 31; x < 37; ++x)
                changedBefore += titled.getPixelAt (x, y) != decorated.getPixelAt (x, y) ? 1 : 0;
            for (int x = 37; x < 45; ++x)
                changedAtText += titled.getPixelAt (x, y) != decorated.getPixelAt (x, y) ? 1 : 0;
        }

        EXPECT_EQ (changedBefore, 0);
        EXPECT_GT (changedAtText, 0);
    }
}
