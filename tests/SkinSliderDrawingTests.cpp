// Sliders drawn by the program's look-and-feel: real Sliders painted into images and read back
// at the points where track, value, ticks and knob must (or must not) show.

#include "SkinDrawingSupport.h"

#include <algorithm>
#include <cmath>

using namespace skin_drawing;

namespace
{

const juce::Colour backdrop { 0xff000000 };

struct RotarySetup
{
    int width = 64;
    int height = 64;
    double value = 0.0;           // on a range of 0 to 1
    bool bipolar = false;
    bool enabled = true;
    juce::Colour behind = backdrop;
    float startAngle = -1.0f;     // with endAngle: the rotary range; negative, the framework's
    float endAngle = -1.0f;
};

// Geometry of a rotary slider without a text box, for the sizes used here: its area is its
// bounds shrunk by 2 on every side, r half the smaller side of that area, and the slider is
// large when that side is above 56.
struct Dial
{
    juce::Point<float> centre;
    float r;
    bool large;
    float start = 0.0f, end = 0.0f;

    float angleAt (float fraction) const { return start + fraction * (end - start); }
    juce::Point<float> at (float distance, float fraction) const { return centre.getPointOnCircumference (distance, angleAt (fraction)); }
};

Dial dialFor (int width, int height)
{
    struct Known { int width, height; Dial dial; };

    static const Known known[] = {
        { 64,  64,  { { 32.0f, 32.0f },  30.0f, true } },
        { 61,  61,  { { 30.5f, 30.5f },  28.5f, true } },
        { 60,  60,  { { 30.0f, 30.0f },  28.0f, false } },
        { 200, 60,  { { 100.0f, 30.0f }, 28.0f, false } },
        { 60,  200, { { 30.0f, 100.0f }, 28.0f, false } },
        { 120, 90,  { { 60.0f, 45.0f },  43.0f, true } },
        { 40,  40,  { { 20.0f, 20.0f },  18.0f, false } },
        { 34,  34,  { { 17.0f, 17.0f },  15.0f, false } },
        { 32,  32,  { { 16.0f, 16.0f },  14.0f, false } },
        { 30,  30,  { { 15.0f, 15.0f },  13.0f, false } },
        { 20,  20,  { { 10.0f, 10.0f },  8.0f,  false } },
        { 16,  16,  { { 8.0f, 8.0f },    6.0f,  false } },
        { 12,  12,  { { 6.0f, 6.0f },    4.0f,  false } },
    };

    for (const auto& k : known)
        if (k.width == width && k.height == height)
            return k.dial;

    ADD_FAILURE() << "no dial geometry for " << width << " x " << height;
    return {};
}

int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()));
}

class SkinSliderDrawing : public DrawingFixture
{
protected:
    std::unique_ptr<juce::Slider> makeRotary (const RotarySetup& setup)
    {
        auto slider = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        slider->setLookAndFeel (&lookAndFeel);
        slider->setRange (0.0, 1.0);
        slider->setValue (setup.value, juce::dontSendNotification);
        slider->getProperties().set ("bipolar", setup.bipolar);
        slider->setEnabled (setup.enabled);
        slider->setBounds (0, 0, setup.width, setup.height);

        if (setup.startAngle >= 0.0f)
            slider->setRotaryParameters (setup.startAngle, setup.endAngle, true);

        return slider;
    }

    juce::Image draw (const RotarySetup& setup, Dial* dial = nullptr)
    {
        auto slider = makeRotary (setup);

        if (dial != nullptr)
        {
            const auto angles = slider->getRotaryParameters();
            *dial = dialFor (setup.width, setup.height);
            dial->start = angles.startAngleRadians;
            dial->end = angles.endAngleRadians;
        }

        return render (*slider, setup.behind);
    }

    // Walks once round a circle, starting at six o'clock (in the gap between the end and the
    // start of the rotary range), and gives the most vivid colour of each run of marks met.
    static std::vector<juce::Colour> marksAround (const juce::Image& image, juce::Point<float> centre, float radius)
    {
        constexpr int steps = 6000;
        std::vector<juce::Colour> marks;
        bool inMark = false;

        for (int i = 0; i < steps; ++i)
        {
            const auto angle = juce::MathConstants<float>::pi * (1.0f + 2.0f * (float) i / (float) steps);
            const auto colour = pixelAt (image, centre.getPointOnCircumference (radius, angle));
            const auto marked = channelDistance (colour, backdrop) > 40;

            if (marked && ! inMark)
                marks.push_back (colour);
            else if (marked && channelDistance (colour, backdrop) > channelDistance (marks.back(), backdrop))
                marks.back() = colour;

            inMark = marked;
        }

        return marks;
    }

    // The indices of the ticks drawn in the accent (rather than the unlit colour).
    std::vector<int> litTicks (const std::vector<juce::Colour>& ticks) const
    {
        const auto lit = over (backdrop, palette().accent.withAlpha ((juce::uint8) 0xe6));
        const auto unlit = palette().line.brighter (0.25f);
        std::vector<int> indices;

        for (size_t i = 0; i < ticks.size(); ++i)
            if (channelDistance (ticks[i], lit) < channelDistance (ticks[i], unlit))
                indices.push_back ((int) i);

        return indices;
    }
};

std::vector<int> range (int first, int last)
{
    std::vector<int> indices;

    for (int i = first; i <= last; ++i)
        indices.push_back (i);

    return indices;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Rotary sliders

TEST_F (SkinSliderDrawing, DecoratedTickCountFollowsTheSmallerSide)
{
    // Every sixth tick, the first included, reaches further in: a ring read between the ends
    // of the short and the long ticks meets only those.
    struct Case { int width, height; size_t ticks, longTicks; };

    const Case cases[] = {
        { 64, 64, 37, 7 },    // d = 60: large, 36 intervals
        { 60, 60, 25, 5 },    // d = 56: not large, 24 intervals
        { 61, 61, 37, 7 },    // d = 57
        { 200, 60, 25, 5 },   // the smaller side decides; centred in the wide area
        { 60, 200, 25, 5 },
        { 120, 90, 37, 7 },
    };

    useSkin (1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.width << " x " << c.height);
        Dial dial;
        const auto image = draw ({ c.width, c.height, 0.3 }, &dial);
        EXPECT_EQ (marksAround (image, dial.centre, dial.r - 2.5f).size(), c.ticks);
        EXPECT_EQ (marksAround (image, dial.centre, dial.r - 5.0f).size(), c.longTicks);
    }
}

TEST_F (SkinSliderDrawing, DecoratedTicksLightUpOverTheValueRange)
{
    struct Case { int size; double value; bool bipolar; bool enabled; std::vector<int> lit; };

    const Case cases[] = {
        { 64, 0.0,  false, true,  { 0 } },             // no arc, yet the first tick is lit
        { 64, 1.0,  false, true,  range (0, 36) },
        { 64, 0.5,  false, true,  range (0, 18) },     // a tick exactly on the value counts
        { 64, 0.5,  true,  true,  { 18 } },            // no arc, yet the middle tick is lit
        { 64, 0.25, true,  true,  range (9, 18) },
        { 64, 1.0,  true,  true,  range (18, 36) },
        { 64, 0.0,  true,  true,  range (0, 18) },
        { 64, 0.51, false, true,  range (0, 18) },
        { 60, 0.5,  false, true,  range (0, 12) },
        { 60, 0.75, true,  true,  range (12, 18) },
        { 64, 1.0,  false, false, {} },                // disabled: every tick unlit
        { 60, 0.5,  true,  false, {} },
    };

    useSkin (1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.size << " wide, value " << c.value << (c.bipolar ? ", bipolar" : "")
                                         << (c.enabled ? "" : ", disabled"));
        Dial dial;
        const auto image = draw ({ c.size, c.size, c.value, c.bipolar, c.enabled }, &dial);
        const auto ticks = marksAround (image, dial.centre, dial.r - 2.5f);
        ASSERT_EQ (ticks.size(), c.size == 64 ? 37u : 25u);
        EXPECT_EQ (litTicks (ticks), c.lit);

        // Each tick's core, exactly in its colour.
        const auto lit = over (backdrop, palette().accent.withAlpha ((juce::uint8) 0xe6));
        const auto unlit = palette().line.brighter (0.25f);

        for (size_t i = 0; i < ticks.size(); ++i)
        {
            const auto isLit = std::find (c.lit.begin(), c.lit.end(), (int) i) != c.lit.end();
            EXPECT_PRED_FORMAT2 (sameColour, ticks[i], isLit ? lit : unlit) << "tick " << i;
        }
    }
}

TEST_F (SkinSliderDrawing, DecoratedTicksAndTrackKeepTheirLengthsAndStrokes)
{
    // 60 × 60 over a range from twelve o'clock to nine o'clock: r = 28 round (30, 30), 24
    // intervals, so tick 0 (long, lit at value 0) stands at twelve o'clock and tick 8 (short,
    // unlit) at three o'clock, both along pixel rows or columns. The track arc has radius 19
    // and no value arc is drawn. The points are pixel centres, and the edges they test fall on
    // pixel boundaries (all but one, which crosses the pixel read), so each pixel lies wholly
    // on one side.
    struct Case { const char* what; juce::Point<float> point; PaletteColour expected; };

    const auto none = [] (const qiro::Palette&) { return backdrop; };
    const auto lit = [] (const qiro::Palette& p) { return over (backdrop, p.accent.withAlpha ((juce::uint8) 0xe6)); };
    const auto unlit = [] (const qiro::Palette& p) { return p.line.brighter (0.25f); };
    const auto track = [] (const qiro::Palette& p) { return p.line; };

    const Case cases[] = {
        // Long tick: from r - 6 to r - 1, that is y 8 up to y 3.
        { "long tick, outer end",       { 30.0f, 3.0625f },    lit },
        { "beyond the outer end",       { 30.0f, 2.9375f },    none },
        { "long tick, inner end",       { 30.0f, 7.9375f },    lit },
        { "beyond the inner end",       { 30.0f, 8.0625f },    none },
        // Short tick: from r - 4 to r - 1, that is x 54 to x 57.
        { "short tick, outer end",      { 56.9375f, 30.0f },   unlit },
        { "beyond the outer end",       { 57.0625f, 30.0f },   none },
        { "short tick, inner end",      { 54.0625f, 30.0f },   unlit },
        { "beyond the inner end",       { 53.9375f, 30.0f },   none },
        // 1.2 across: y 29.4 to 30.6, so the pixel row from 29.375 is four fifths covered.
        { "tick, inside its edge",      { 55.5f, 29.5625f },   unlit },
        { "tick, across its edge",      { 55.5f, 29.4375f },   [] (const qiro::Palette& p) { return backdrop.interpolatedWith (p.line.brighter (0.25f), 0.8f); } },
        { "beside the tick",            { 55.5f, 29.3125f },   none },
        // Track: one unit thick (at six o'clock y 48.5 to 49.5), its ends cut square.
        { "track, inside",              { 30.0f, 49.3125f },   track },
        { "track, inside",              { 30.0f, 48.6875f },   track },
        { "beside the track",           { 30.0f, 49.6875f },   none },
        { "beside the track",           { 30.0f, 48.3125f },   none },
        { "track, at its start",        { 30.1875f, 11.0f },   track },
        { "before the track's start",   { 29.8125f, 11.0f },   none },
        { "track, at its end",          { 11.0f, 30.1875f },   track },
        { "after the track's end",      { 11.0f, 29.8125f },   none },
    };

    useSkin (1);
    const auto image = draw ({ 60, 60, 0.0, false, true, backdrop, 0.0f, 1.5f * juce::MathConstants<float>::pi });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.what << " at " << c.point.toString());
        EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, c.point), c.expected (palette()));
    }
}

TEST_F (SkinSliderDrawing, ValueArcRunsFromTheOriginToTheValue)
{
    struct Case { int skin; int size; double value; bool bipolar; bool enabled; float fraction; float arcRadius; PaletteColour expected; };

    const auto track = [] (const qiro::Palette& p) { return p.line; };
    const auto accent = [] (const qiro::Palette& p) { return p.accent; };
    const auto dim = [] (const qiro::Palette& p) { return p.textDim; };

    // fraction: where along the rotary range the arc is read, at its radius: r - 1.5 in the
    // plain palette (28.5 at 64 wide, 26.5 at 60), r - 11 on a large decorated dial and r - 9
    // on a normal one (19 at either size).
    const Case cases[] = {
        { 1, 64, 0.5,   true,  true,  0.5f,   19.0f, track },    // value on the origin: no arc
        { 1, 64, 0.75,  true,  true,  0.625f, 19.0f, accent },
        { 1, 64, 0.75,  true,  true,  0.4f,   19.0f, track },
        { 1, 64, 0.25,  true,  true,  0.375f, 19.0f, accent },
        { 1, 64, 0.25,  true,  true,  0.6f,   19.0f, track },
        { 1, 64, 0.0,   false, true,  0.02f,  19.0f, track },
        { 1, 64, 0.5,   false, true,  0.25f,  19.0f, accent },
        { 1, 64, 0.5,   false, true,  0.75f,  19.0f, track },
        { 1, 60, 0.5,   false, true,  0.25f,  19.0f, accent },
        { 1, 64, 0.5,   false, false, 0.25f,  19.0f, dim },
        { 0, 64, 0.5,   true,  true,  0.5f,   28.5f, track },
        { 0, 64, 0.75,  true,  true,  0.625f, 28.5f, accent },
        { 0, 64, 0.25,  true,  true,  0.375f, 28.5f, accent },
        { 0, 64, 0.5,   false, true,  0.25f,  28.5f, accent },
        { 0, 64, 0.5,   false, true,  0.75f,  28.5f, track },
        { 0, 60, 0.5,   false, true,  0.25f,  26.5f, accent },
        { 0, 60, 0.5,   false, false, 0.25f,  26.5f, dim },
        // An arc of 0.01 radians or less is left out; its round cap would show at the start.
        { 0, 64, 0.001, false, true,  0.0f,   28.5f, track },
        { 0, 64, 0.003, false, true,  0.0f,   28.5f, accent },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "skin " << c.skin << ", " << c.size << " wide, value " << c.value
                                         << (c.bipolar ? ", bipolar" : "") << (c.enabled ? "" : ", disabled")
                                         << ", read at " << c.fraction);
        useSkin (c.skin);
        Dial dial;
        const auto image = draw ({ c.size, c.size, c.value, c.bipolar, c.enabled }, &dial);
        EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, dial.at (c.arcRadius, c.fraction)), c.expected (palette()));
    }
}

TEST_F (SkinSliderDrawing, LargeDialsDrawThickerStrokes)
{
    // Each point lies inside the large dial's stroke and just outside the normal one's. At
    // value 0.75 the arc passes twelve o'clock, where a radius runs along a pixel column.
    struct Case { int skin; const char* what; float offsetFromArc; float fraction; PaletteColour large, normal; };

    const auto none = [] (const qiro::Palette&) { return backdrop; };
    const auto glow = [] (const qiro::Palette& p) { return over (backdrop, p.accent.withAlpha ((juce::uint8) 0x2e)); };
    const auto accent = [] (const qiro::Palette& p) { return p.accent; };

    const Case cases[] = {
        { 0, "plain value arc 3 / 2",       1.25f, 0.5f,    accent, none },
        { 1, "decorated value arc 2.5 / 2", 1.125f, 0.5f,   accent, glow },
        // Off twelve o'clock, between the ticks of either ring, so that only the glow reaches.
        { 1, "decorated glow 9 / 7",        4.0f,  0.4896f, glow,   none },
    };

    // 64 wide is large (d = 60), 60 wide is not (d = 56); the arcs' radii as above.
    struct Size { int size; bool large; float plainArc, decoratedArc; };
    const Size sizes[] { { 64, true, 28.5f, 19.0f }, { 60, false, 26.5f, 19.0f } };

    for (const auto& c : cases)
    {
        useSkin (c.skin);

        for (const auto& size : sizes)
        {
            SCOPED_TRACE (testing::Message() << c.what << ", " << size.size << " wide");
            Dial dial;
            const auto image = draw ({ size.size, size.size, 0.75 }, &dial);
            const auto arcRadius = c.skin == 0 ? size.plainArc : size.decoratedArc;
            const auto expected = size.large ? c.large : c.normal;
            EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, dial.at (arcRadius + c.offsetFromArc, c.fraction)), expected (palette()));
        }
    }
}

TEST_F (SkinSliderDrawing, PlainKnobIsAVerticalGradientWithAnOutlineAndAPointer)
{
    useSkin (0);

    // 64 × 64: r = 30, arc thickness 3, knob radius 23 round (32, 32). At 0.25 the pointer
    // points to the upper left, clear of the vertical line read here.
    const auto& p = palette();
    const auto top = p.button.brighter (0.1f);
    const auto gradientAt = [&] (float y) { return top.interpolatedWith (p.deep, (y - 9.0f) / 46.0f); };

    struct Case { const char* what; juce::Point<float> point; juce::Colour expected; };

    const Case cases[] = {
        { "gradient top",    { 32.0f, 10.25f }, gradientAt (10.25f) },
        { "gradient middle", { 32.0f, 32.0f },  gradientAt (32.0f) },
        { "gradient bottom", { 32.0f, 53.6f },  gradientAt (53.6f) },
        { "outline",         { 32.0f, 9.25f },  p.outline.brighter (0.15f) },
        { "outline",         { 54.75f, 32.0f }, p.outline.brighter (0.15f) },
        { "clear of knob",   { 32.0f, 8.5f },   backdrop },
    };

    Dial dial;
    const auto image = draw ({ 64, 64, 0.25 }, &dial);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, c.point), c.expected);
    }

    // The pointer runs from 0.35 to 0.85 of the knob radius, almost opaque, and fades while
    // the slider is disabled.
    const auto angle = dial.angleAt (0.25f);

    for (const auto enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        const auto pointerImage = draw ({ 64, 64, 0.25, false, enabled });
        const auto alpha = (juce::uint8) (enabled ? 0xf2 : 0x66);

        for (const auto distance : { 0.4f * 23.0f, 0.6f * 23.0f, 0.8f * 23.0f })
        {
            const auto point = dial.centre.getPointOnCircumference (distance, angle);
            EXPECT_PRED_FORMAT2 (sameColour, pixelAt (pointerImage, point), over (gradientAt (point.y), p.text.withAlpha (alpha)));
        }

        for (const auto distance : { 0.25f * 23.0f, 0.92f * 23.0f })
        {
            const auto point = dial.centre.getPointOnCircumference (distance, angle);
            EXPECT_PRED_FORMAT2 (sameColour, pixelAt (pointerImage, point), gradientAt (point.y));
        }
    }
}

TEST_F (SkinSliderDrawing, PlainPointerIsThickerOnLargeDials)
{
    useSkin (0);

    // At 0.5 the pointer stands straight up from the centre; one unit beside its axis lies
    // inside a stroke 2.5 wide and outside one 1.8 wide. Knob radius r - T - 4: 23 on the large
    // dial (r 30, T 3), 22 on the normal one (r 28, T 2).
    struct Case { int size; bool large; float knobRadius; };
    const Case cases[] { { 64, true, 23.0f }, { 60, false, 22.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.size << " wide");
        Dial dial;
        const auto image = draw ({ c.size, c.size, 0.5 }, &dial);
        const auto beside = pixelAt (image, dial.centre.translated (1.0f, -0.6f * c.knobRadius));
        EXPECT_EQ (beside.getBrightness() > 0.5f, c.large) << beside.toDisplayString (true);
    }
}

TEST_F (SkinSliderDrawing, DecoratedKnobAndPointerDot)
{
    useSkin (1);
    const auto& p = palette();
    const juce::Colour grey { 0xff808080 };
    const auto knobOver = [&] (juce::Colour behind) { return over (behind, p.deep.withAlpha ((juce::uint8) 0xe6)); };
    const auto knobFill = knobOver (backdrop);

    // 64 × 64: r = 30, arc radius 19, knob radius 11, dot 5 across at 8.8 from the centre
    // (6.3 to 11.3). 60 × 60: r = 28, arc radius 19, knob radius 13, dot 4 across at 10.4 from
    // the centre (8.4 to 12.4). 34 × 34: r = 15, arc radius 6, knob radius 0, dot 4 across at
    // the centre. At 0.5 the dot stands straight above the centre.
    struct Case { int size; bool enabled; juce::Colour behind; const char* what; juce::Point<float> point; juce::Colour expected; };

    const Case cases[] = {
        { 64, true,  backdrop, "knob",                 { 32.0f, 32.0f },    knobFill },
        { 64, true,  grey,     "knob over grey",       { 32.0f, 32.0f },    knobOver (grey) },
        { 64, true,  backdrop, "outline outside",      { 32.0f, 43.25f },   over (backdrop, p.accent.withAlpha ((juce::uint8) 0x40)) },
        { 64, true,  backdrop, "outline inside",       { 32.0f, 42.75f },   over (knobFill, p.accent.withAlpha ((juce::uint8) 0x40)) },
        { 64, true,  grey,     "outline over grey",    { 32.0f, 42.75f },   over (knobOver (grey), p.accent.withAlpha ((juce::uint8) 0x40)) },
        { 64, true,  backdrop, "dot",                  { 32.0f, 23.2f },    p.text },
        { 64, true,  backdrop, "beside the dot",       { 34.0f, 23.2f },    p.text },
        { 64, true,  backdrop, "dot's inner edge",     { 32.0f, 25.4375f }, p.text },
        { 64, true,  backdrop, "below the dot",        { 32.0f, 25.8125f }, knobFill },
        { 64, false, backdrop, "dot, disabled",        { 32.0f, 23.2f },    over (knobFill, p.text.withAlpha ((juce::uint8) 0x66)) },
        { 60, true,  backdrop, "knob",                 { 30.0f, 40.0f },    knobFill },
        { 60, true,  grey,     "knob over grey",       { 30.0f, 40.0f },    knobOver (grey) },
        { 60, true,  backdrop, "outline outside",      { 30.0f, 43.25f },   over (backdrop, p.accent.withAlpha ((juce::uint8) 0x40)) },
        { 60, true,  backdrop, "dot",                  { 30.0f, 19.6f },    p.text },
        { 60, true,  backdrop, "beside the dot",       { 32.0f, 19.6f },    knobFill },
        { 60, true,  backdrop, "dot's inner edge",     { 30.0f, 21.4375f }, p.text },
        { 60, true,  backdrop, "below the dot",        { 30.0f, 21.8125f }, knobFill },
        { 34, true,  backdrop, "dot on a knob of radius 0", { 17.0f, 17.0f }, p.text },
        { 34, true,  backdrop, "dot's edge",           { 18.8125f, 17.0f }, p.text },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.size << " wide, " << c.what);
        const auto image = draw ({ c.size, c.size, 0.5, false, c.enabled, c.behind });
        EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, c.point), c.expected);
    }
}

TEST_F (SkinSliderDrawing, DialsTooSmallForAKnobDrawNone)
{
    // Once the knob radius would come out below zero, the centre stays empty: no knob turned
    // inside out, no pointer pointing away from the value. At zero the knob is a point: the
    // plain pointer has no length, while the decorated dot still marks the centre.
    struct Case { int skin; int size; bool knob; };

    const Case cases[] = {
        { 0, 20, true },    // r = 8, knob radius 2
        { 0, 16, false },   // r = 6, knob radius 0
        { 0, 12, false },   // knob radius -2
        { 1, 40, true },    // r = 18, arc radius 9, knob radius 3
        { 1, 34, true },    // r = 15, knob radius 0
        { 1, 32, false },   // knob radius -1
        { 1, 30, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "skin " << c.skin << ", " << c.size << " wide");
        useSkin (c.skin);
        Dial dial;
        const auto image = draw ({ c.size, c.size, 0.0 }, &dial);
        EXPECT_EQ (pixelAt (image, dial.centre) != backdrop, c.knob);
    }
}

// ---------------------------------------------------------------------------------------------
// Linear sliders

TEST_F (SkinSliderDrawing, LinearTrackFillsFromTheOriginToTheThumb)
{
    // 200 × 20 without a text box: the track runs from x 10 to 190 along y 10.
    struct Case { int skin; double minimum, maximum, value; juce::Point<float> point; PaletteColour expected; };

    const auto none = [] (const qiro::Palette&) { return backdrop; };
    const auto track = [] (const qiro::Palette& p) { return p.line; };
    const auto fill = [] (const qiro::Palette& p) { return p.accent; };
    const auto glow = [] (const qiro::Palette& p) { return over (backdrop, p.accent.withAlpha ((juce::uint8) 0x33)); };
    const auto thumb = [] (const qiro::Palette& p) { return p.text; };
    const auto zeroMark = [] (const qiro::Palette& p) { return p.textDim; };

    const Case cases[] = {
        // A range below zero fills from the middle of the track, to the right or to the left.
        { 0, -1, 1,  0.5, { 120, 10 },     fill },
        { 0, -1, 1,  0.5, { 80, 10 },      track },
        { 0, -1, 1, -0.5, { 80, 10 },      fill },
        { 0, -1, 1, -0.5, { 120, 10 },     track },
        // ... from the middle of the track, not from where zero lies (x 55).
        { 0, -1, 3,  0.0, { 80, 10 },      fill },
        { 0, -1, 3,  0.0, { 45, 10 },      track },
        { 1, -1, 3,  0.0, { 80, 10 },      fill },
        // Any other range fills from the left end.
        { 0,  0, 1,  0.5, { 50, 10 },      fill },
        { 0,  0, 1,  0.5, { 150, 10 },     track },
        { 1,  2, 10, 6.0, { 50, 10 },      fill },
        { 1,  2, 10, 6.0, { 150, 10 },     track },
        // Track thickness 3 (plain) and 2 (decorated), plus the decorated glow over the value.
        { 0,  0, 1,  0.5, { 50, 8.6f },    fill },
        { 0,  0, 1,  0.5, { 50, 8.25f },   none },
        { 1,  0, 1,  0.5, { 50, 9.0f },    fill },
        { 1,  0, 1,  0.5, { 50, 8.75f },   glow },
        { 1,  0, 1,  0.5, { 50, 6.0f },    glow },
        { 1,  0, 1,  0.5, { 50, 5.75f },   none },
        { 1,  0, 1,  0.5, { 150, 8.75f },  none },
        // The decorated zero mark, 1 × 10 in the middle, only for ranges below zero.
        { 1, -1, 1,  0.5, { 99.6f, 5.5f }, zeroMark },
        { 1, -1, 1,  0.5, { 100.25f, 14.5f }, zeroMark },
        { 1, -1, 1,  0.5, { 101.0f, 5.5f }, none },
        { 1,  0, 1,  0.75, { 99.6f, 5.5f }, none },
        { 1,  0, 1,  0.75, { 9.6f, 5.5f },  none },
        { 0, -1, 1,  0.5, { 99.6f, 5.5f }, none },
        // Thumb at x 145: a bar 3 × 12 (decorated) or a disc 9 across (plain).
        { 1, -1, 1,  0.5, { 145, 4.5f },   thumb },
        { 1, -1, 1,  0.5, { 143.6f, 15.5f }, thumb },
        { 1, -1, 1,  0.5, { 147, 10 },     track },
        { 0, -1, 1,  0.5, { 145, 6.0f },   thumb },
        { 0, -1, 1,  0.5, { 148.5f, 10 },  thumb },
        { 0, -1, 1,  0.5, { 145, 5.0f },   none },
        { 0, -1, 1,  0.5, { 150, 10 },     track },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "skin " << c.skin << ", range " << c.minimum << " to " << c.maximum
                                         << ", value " << c.value << ", at " << c.point.toString());
        useSkin (c.skin);

        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&lookAndFeel);
        slider.setRange (c.minimum, c.maximum);
        slider.setValue (c.value, juce::dontSendNotification);
        slider.setBounds (0, 0, 200, 20);

        const auto image = render (slider, backdrop);
        EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, c.point), c.expected (palette()));
    }
}

TEST_F (SkinSliderDrawing, EveryLinearStyleIsTheSameHorizontalTrack)
{
    useSkin (0);

    const auto drawLinear = [this] (juce::Slider::SliderStyle style, int width, int height, double value)
    {
        juce::Slider slider (style, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&lookAndFeel);
        slider.setRange (0.0, 1.0);

        if (style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal)
            slider.setMinAndMaxValues (0.1, 0.9, juce::dontSendNotification);

        if (style != juce::Slider::TwoValueHorizontal)
            slider.setValue (value, juce::dontSendNotification);

        slider.setBounds (0, 0, width, height);
        return render (slider, backdrop);
    };

    // A vertical slider 20 × 200 gets the track area x 0 to 20, y 10 to 190: the track lies
    // across its middle, and the framework's thumb position (100 for 0.5, counted down the
    // vertical axis) is taken as an x coordinate beyond the track's right end.
    const auto vertical = drawLinear (juce::Slider::LinearVertical, 20, 200, 0.5);
    EXPECT_PRED_FORMAT2 (sameColour, pixelAt (vertical, { 5, 100 }), palette().accent);
    EXPECT_PRED_FORMAT2 (sameColour, pixelAt (vertical, { 15, 100 }), palette().accent);
    EXPECT_PRED_FORMAT2 (sameColour, pixelAt (vertical, { 10, 50 }), backdrop);
    EXPECT_PRED_FORMAT2 (sameColour, pixelAt (vertical, { 10, 150 }), backdrop);

    // Two- and three-value sliders show their main value only; the minimum and maximum
    // thumbs are not drawn. (A two-value slider has no main value of its own: it stays 0.)
    EXPECT_PRED_FORMAT2 (sameImage, drawLinear (juce::Slider::ThreeValueHorizontal, 200, 20, 0.25),
                         drawLinear (juce::Slider::LinearHorizontal, 200, 20, 0.25));
    EXPECT_PRED_FORMAT2 (sameImage, drawLinear (juce::Slider::TwoValueHorizontal, 200, 20, 0.0),
                         drawLinear (juce::Slider::LinearHorizontal, 200, 20, 0.0));
}
