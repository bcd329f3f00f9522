// The look-and-feel's tooltips and popup menu: placement rules, text layout, and the pixels
// drawn at the places where the two palettes' shapes and colours differ.

#include "ExpectedText.h"
#include "SkinDrawingSupport.h"

#include <functional>
#include <utility>

using namespace skin_drawing;

namespace
{

// Tests compare pixels against this backdrop to tell bare pixels from drawn ones, and blend each
// expected colour onto it with over().
const juce::Colour backdrop { 0xff7f2f6f };   // in neither palette
const juce::String shortTip { "SKIN" };
const juce::String skinButtonTip { "SKIN (SPACE / QIRO) and SIZE. You can also drag the bottom-right corner." };
// The centre of this area is (460, 184), which the placement cases straddle by one unit in x and
// in y.
const juce::Rectangle<int> mainArea { 0, 0, 920, 368 };   // a main component showing at most one row

struct TextSize
{
    int width, height;   // the laid-out text, rounded up, as the box rule sees it
};

/** The text in the body font 14, laid out top-left, broken between words into balanced lines
    no wider than 300. */
TextSize measure (const juce::String& text)
{
    juce::AttributedString string;
    // Zero extra line spacing and top-left justification keep the measured height down to the
    // glyph lines alone.
    string.setLineSpacing (0.0f);
    string.setJustification (juce::Justification::topLeft);
    string.setWordWrap (juce::AttributedString::byWord);
    string.append (text, expected_text::body (14.0f));

    juce::TextLayout layout;
    // Balanced rather than greedy breaking, the same rule the tooltip layout is checked for below.
    layout.createLayoutWithBalancedLineLengths (string, 300.0f);
    // Rounded up, so a width of 41.2 counts as 42.
    return { (int) std::ceil (layout.getWidth()), (int) std::ceil (layout.getHeight()) };
}

/** A component that paints with a given function, so look-and-feel calls render like components. */
struct Painter : public juce::Component
{
    explicit Painter (std::function<void (juce::Graphics&)> paintWith) : paintFunction (std::move (paintWith)) {}
    void paint (juce::Graphics& g) override { paintFunction (g); }

    // Called on every paint of the component, so anything it captures must stay alive while the
    // component paints.
    std::function<void (juce::Graphics&)> paintFunction;
};

class SkinLookAndFeel : public DrawingFixture
{
protected:
    // Draws the look-and-feel's tooltip at exactly width by height over the backdrop, through a
    // component so the render path matches real drawing.
    juce::Image drawTooltip (const juce::String& text, int width, int height)
    {
        Painter painter ([&] (juce::Graphics& g) { lookAndFeel.drawTooltip (g, text, width, height); });
        painter.setSize (width, height);
        return render (painter, backdrop);
    }
};

} // namespace

//==============================================================================
TEST_F (SkinLookAndFeel, TooltipBoxOpensAwayFromTheAreaCentreAndStaysInside)
{
    const auto tip = measure (shortTip);
    const auto longTip = measure (skinButtonTip);
    // The margins are 11 per side horizontally and 8 per side vertically, which the text inset
    // test below checks in pixels.
    const int w = tip.width + 22, h = tip.height + 16;
    const int lw = longTip.width + 22, lh = longTip.height + 16;
    // In the 100-wide area, the room right of mouse x 48 is 100 - 48 - 16 = 36. A wider box cannot
    // open there and must be pushed back inside.
    ASSERT_GT (w, 36);         // wider than the room right of the mouse in the narrow-area row
    ASSERT_GT (h, 20);         // higher than the flat area's row
    // 300 of wrapped text plus 22 of margins.
    ASSERT_LE (lw, 322);
    ASSERT_GT (lw, 200);       // wider than the small area's row

    // Opening right puts the box at mouse x + 16; opening left puts its right edge 12 left of the
    // mouse (461 - 12 - w = 461 - 34 - tip.width). Below puts the box at mouse y + 20; above
    // leaves 8 between its bottom and the mouse. A mouse x or y exactly on the centre still opens
    // right or below. A box larger than the area is cut to the area's size, and any box is clamped
    // inside the area, even for a mouse outside it.
    const struct
    {
        const char* what;
        juce::String text;
        juce::Point<int> mouse;
        juce::Rectangle<int> area;
        juce::Rectangle<int> expected;
    } cases[] {
        { "x at the centre opens right",        shortTip, { 460, 100 }, mainArea, { 476, 120, w, h } },
        { "x one past the centre opens left",   shortTip, { 461, 100 }, mainArea, { 461 - 34 - tip.width, 120, w, h } },
        { "the exact centre: right and below",  shortTip, { 460, 184 }, mainArea, { 476, 204, w, h } },
        { "lower right quarter: left, above",   shortTip, { 700, 185 }, mainArea, { 700 - 34 - tip.width, 185 - 24 - tip.height, w, h } },
        { "the skin button's tip",              skinButtonTip, { 883, 29 }, mainArea, { 883 - 34 - longTip.width, 49, lw, lh } },
        { "too wide: cut, at the left edge",    skinButtonTip, { 150, 60 }, { 100, 50, 200, 400 }, { 100, 80, 200, lh } },
        { "too high: cut, at the top edge",     shortTip, { 100, 10 }, { 0, 0, 920, 20 }, { 116, 0, w, 20 } },
        { "near the edge: moved back inside",   shortTip, { 48, 10 }, { 0, 0, 100, 200 }, { 100 - w, 30, w, h } },
        { "mouse outside the area",             shortTip, { -40, 500 }, mainArea, { 0, 368 - h, w, h } },
        { "empty text: the bare margins",       {},       { 100, 100 }, mainArea, { 116, 120, 22, 16 } },
    };

    // Each case's label is streamed into the failure message, so one failing row shows which rule
    // broke.
    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.getTooltipBounds (c.text, c.mouse, c.area), c.expected) << c.what;
}

TEST_F (SkinLookAndFeel, TooltipTextIsBodyFontInTheTextColour)
{
    // Skin 1 comes first, so skin 0 is checked after a switch on the same look-and-feel.
    for (const int skin : { 1, 0 })
    {
        useSkin (skin);
        const auto layout = qiro::LookAndFeel::layoutTooltipText (shortTip, 300.0f);
        ASSERT_EQ (layout.getNumLines(), 1);
        ASSERT_GT (layout.getLine (0).runs.size(), 0);

        // The body font: 14 high, plain, kerning 0.06, naming no typeface of its own.
        const auto& run = *layout.getLine (0).runs.getFirst();
        EXPECT_EQ (run.font.getHeight(), 14.0f) << "skin " << skin;
        EXPECT_EQ (run.font.getExtraKerningFactor(), 0.06f) << "skin " << skin;
        EXPECT_EQ (run.font.getStyleFlags(), juce::Font::plain) << "skin " << skin;
        EXPECT_EQ (run.font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName()) << "skin " << skin;
        // The run must use the very typeface object the look-and-feel holds, not just one with an
        // equal name.
        EXPECT_EQ (run.font.getTypefacePtr(), lookAndFeel.bodyTypeface) << "skin " << skin;
        EXPECT_EQ (run.colour, palette().text) << "skin " << skin;
    }
}

TEST_F (SkinLookAndFeel, LongTooltipBreaksBetweenWordsIntoBalancedLines)
{
    // On one line it would be wider than 300; greedily broken its last line would be short.
    const juce::String text = skinButtonTip + " Or pick a size.";
    const auto balanced = qiro::LookAndFeel::layoutTooltipText (text, 300.0f);

    // A greedy layout of the same text and font is the yardstick for what balancing should
    // improve.
    juce::AttributedString greedyString;
    greedyString.append (text, expected_text::body (14.0f));
    juce::TextLayout greedy;
    greedy.createLayout (greedyString, 300.0f);

    const auto spread = [] (const juce::TextLayout& layout)
    {
        // The narrowest width starts huge so that the first line always replaces it.
        float narrowest = 1.0e9f, widest = 0.0f;

        for (const auto& line : layout)
        {
            const auto width = line.getLineBoundsX().getLength();
            narrowest = std::min (narrowest, width);
            widest = std::max (widest, width);
        }

        return widest - narrowest;
    };

    ASSERT_GE (balanced.getNumLines(), 2);
    // Balancing moves words between lines without adding a line.
    EXPECT_EQ (balanced.getNumLines(), greedy.getNumLines());
    EXPECT_LE (balanced.getWidth(), 300.0f);
    EXPECT_LT (spread (balanced), spread (greedy));

    for (const auto& line : balanced)
    {
        EXPECT_LE (line.getLineBoundsX().getLength(), 300.0f);

        // Lines end at word boundaries: no line ends inside a word of the text.
        const auto end = line.stringRange.getEnd();
        // A break is at a word boundary when the line reaches the end of the text, or the next or
        // the previous character is a space. This allows the space to sit on either side of the
        // break.
        EXPECT_TRUE (end >= text.length() || text[end] == ' ' || text[end - 1] == ' ')
            << "line ends at character " << end;
    }
}

//==============================================================================
TEST_F (SkinLookAndFeel, TooltipFillCornersOutlineAndTextFollowThePalette)
{
    constexpr int width = 120, height = 40;

    const struct
    {
        int skin;
        juce::uint32 fill, outline, text;
        // True where the corner radius is 3 (skin 1), false where it is 6 (skin 0).
        bool smallCorners;
    } cases[] {
        { 1, 0xf703050a, 0x803ee6ff, 0xffdcf4ff, true },
        { 0, 0xf7131211, 0xff4f4e4b, 0xffefeee9, false },   // after a switch, same look-and-feel
    };

    for (const auto& c : cases)
    {
        useSkin (c.skin);
        SCOPED_TRACE ("skin " + std::to_string (c.skin));

        const auto image = drawTooltip ("IIII", width, height);
        // The outline is drawn over the fill, so its expected colour is composited onto the filled
        // colour rather than onto the backdrop.
        const auto filled = over (backdrop, juce::Colour (c.fill));
        const auto outlined = over (filled, juce::Colour (c.outline));

        // The body, clear of the outline and of the text.
        EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, { 60.0f, 4.0f }), filled);
        EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, { 3.0f, 3.0f }), filled);
        // At y 1.25 the pixel lies just below the one-unit outline band.
        EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, { 60.0f, 1.25f }), filled);

        // The outline: one unit along the inside of the edge.
        EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, { 60.0f, 0.5f }), outlined);
        EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, { 60.0f, 39.5f }), outlined);
        EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, { 0.5f, 20.0f }), outlined);
        EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, { 119.5f, 20.0f }), outlined);

        // The corner: radius 3 still covers (1.25, 1.25) with fill and outline; radius 6 leaves it bare.
        EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, { 1.25f, 1.25f }), c.smallCorners ? outlined : backdrop);
        EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, { 118.5f, 38.5f }), c.smallCorners ? outlined : backdrop);

        // The text: in the text colour, inset 11 units left and 8 units top.
        const auto bare = drawTooltip ({}, width, height);
        juce::Rectangle<int> ink;
        bool fullInk = false;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != bare.getPixelAt (x, y))
                {
                    // The bounding box starts at the first differing pixel and then grows to cover
                    // each later one.
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
                    // At least one pixel must be exactly the text colour. Anti-aliased edges alone
                    // would not prove the colour.
                    fullInk = fullInk || image.getPixelAt (x, y) == juce::Colour (c.text);
                }

        ASSERT_FALSE (ink.isEmpty());
        EXPECT_TRUE (fullInk);
        // The image is rendered at pixelsPerUnit pixels per unit. The left edge may fall up to two
        // units past the margin, since a glyph's ink starts a little inside its advance.
        EXPECT_GE (ink.getX(), 11 * pixelsPerUnit);
        EXPECT_LT (ink.getX(), 13 * pixelsPerUnit);
        EXPECT_GE (ink.getY(), 8 * pixelsPerUnit);
        EXPECT_LE (ink.getRight(), (width - 11) * pixelsPerUnit);
        EXPECT_LE (ink.getBottom(), (height - 8) * pixelsPerUnit);
    }
}

TEST_F (SkinLookAndFeel, TooltipTooSmallForItsMarginsStillDraws)
{
    useSkin (1);
    // At 10 by 6 the box is smaller than the 22 by 16 margins, but the fill and outline must still
    // appear.
    const auto image = drawTooltip (skinButtonTip, 10, 6);
    // This is the same top-edge colour as skin 1 in the test above: the deep colour at alpha 0xf7,
    // then the accent at alpha 0x80.
    EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, { 5.0f, 0.5f }),
                         over (over (backdrop, palette().deep.withAlpha ((juce::uint8) 0xf7)),
                               palette().accent.withAlpha ((juce::uint8) 0x80)));
}

//==============================================================================
TEST_F (SkinLookAndFeel, PopupMenuBackgroundHasAOneUnitFrameInsideTheEdge)
{
    constexpr int width = 100, height = 60;

    const struct
    {
        int skin;
        juce::uint32 fill, frame;
    } cases[] {
        { 1, 0xff03050a, 0x4c3ee6ff },
        { 0, 0xff131211, 0xff2c2b27 },
    };

    for (const auto& c : cases)
    {
        useSkin (c.skin);
        SCOPED_TRACE ("skin " + std::to_string (c.skin));

        // Drawn the way the framework asks for it, through the base's options-taking call.
        Painter painter ([&] (juce::Graphics& g)
        {
            lookAndFeel.drawPopupMenuBackgroundWithOptions (g, width, height, juce::PopupMenu::Options());
        });
        painter.setSize (width, height);
        const auto image = render (painter, backdrop);
        // The menu fill is opaque, so the frame composites onto the fill and the backdrop never
        // shows through.
        const auto frame = over (juce::Colour (c.fill), juce::Colour (c.frame));

        // The corner points (0.5, 0.5) and (99.5, 59.5) are part of the edge set, so the frame
        // corners must be square, not rounded.
        for (const auto& edge : { juce::Point<float> (50.0f, 0.5f), { 50.0f, 59.5f }, { 0.5f, 30.0f },
                                  { 99.5f, 30.0f }, { 0.5f, 0.5f }, { 99.5f, 59.5f } })
            EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, edge), frame) << edge.toString();

        // One unit in from each edge, and at the middle, only the pure fill may show.
        for (const auto& inside : { juce::Point<float> (50.0f, 1.5f), { 50.0f, 58.5f }, { 1.5f, 30.0f },
                                    { 98.5f, 30.0f }, { 50.0f, 30.0f } })
            EXPECT_EQ (pixelAt (image, inside), juce::Colour (c.fill)) << inside.toString();
    }
}

TEST_F (SkinLookAndFeel, PopupMenuFontAndBorder)
{
    const auto font = lookAndFeel.getPopupMenuFont();

    // The popup menu font is 15 high, one more than the tooltip's body font, with the same kerning
    // and typeface.
    EXPECT_EQ (font.getHeight(), 15.0f);
    EXPECT_EQ (font.getExtraKerningFactor(), 0.06f);
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (font.getTypefacePtr(), lookAndFeel.bodyTypeface);

    EXPECT_EQ (lookAndFeel.getPopupMenuBorderSize(), 4);
    // Both the plain call and the options-taking call must give the same border.
    EXPECT_EQ (lookAndFeel.getPopupMenuBorderSizeWithOptions (juce::PopupMenu::Options()), 4);
}
