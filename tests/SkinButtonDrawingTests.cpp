// Text buttons drawn by the program's look-and-feel: real TextButtons painted into images and
// read back at the points where the styles differ.

#include "ExpectedText.h"
#include "SkinDrawingSupport.h"

#include <map>

using namespace skin_drawing;

namespace
{

using Mouse = juce::Button::ButtonState;

// Not a colour of either palette, so that every mark drawn over it shows.
const juce::Colour backdrop { 0xff7f2f6f };

// Button size in units; pixel positions scale by pixelsPerUnit, as the ellipsis test shows.
constexpr int buttonWidth = 80;
constexpr int buttonHeight = 24;
// The centre of the 80 by 24 bounds, where only the fill is drawn and no outline or bar reaches.
const juce::Point<float> buttonCentre { 40.0f, 12.0f };

// Fields run in the order style, on, mouse, text, so brace lists like { "tab", true } leave the
// mouse idle and the text empty.
struct ButtonSetup
{
    juce::var style;     // void: no "style" property at all
    bool on = false;
    // Set with setState after the toggle, so hover and press can be drawn without real mouse
    // events.
    Mouse mouse = Mouse::buttonNormal;
    // Empty by default, so most drawings show only the background and can be compared colour by
    // colour.
    juce::String text {};
};

std::string describe (const juce::var& style)
{
    // Void is written as (no style), and other values are quoted, so "" and " icon" can be told
    // apart in a trace.
    return style.isVoid() ? std::string ("(no style)") : ("\"" + style.toString() + "\"").toStdString();
}

const char* describe (Mouse mouse)
{
    // Any state other than normal or over is reported as down.
    return mouse == Mouse::buttonNormal ? "idle" : mouse == Mouse::buttonOver ? "over" : "down";
}

class SkinButtonDrawing : public DrawingFixture
{
protected:
    // Builds a TextButton at the origin that uses the fixture's look-and-feel. The style property
    // is set only for a non-void style, the toggle state is set without notifying listeners, and
    // the mouse state is forced last.
    std::unique_ptr<juce::TextButton> makeButton (const ButtonSetup& setup, int width = buttonWidth)
    {
        auto button = std::make_unique<juce::TextButton> (setup.text);
        button->setLookAndFeel (&lookAndFeel);
        button->setBounds (0, 0, width, buttonHeight);

        // Leaving the property out entirely is a case of its own:
        // UnknownStylesAndDisabledButtonsDrawAsTheirStyle checks that a missing style draws as a
        // pill.
        if (! setup.style.isVoid())
            button->getProperties().set ("style", setup.style);

        button->setToggleState (setup.on, juce::dontSendNotification);
        button->setState (setup.mouse);
        return button;
    }

    // The button lives only for the one render and is destroyed on return, before the fixture's
    // look-and-feel.
    juce::Image draw (const ButtonSetup& setup, int width = buttonWidth)
    {
        auto button = makeButton (setup, width);
        return render (*button, backdrop);
    }

    // The bounds of the pixels (within a region, or anywhere) that the text changed; empty
    // when the text left no mark there.
    static juce::Rectangle<int> inkBounds (const juce::Image& withText, const juce::Image& without,
                                           juce::Rectangle<int> region = {})
    {
        // An empty region means the whole image; callers pass one only to look at the last units
        // of ink.
        if (region.isEmpty())
            region = withText.getBounds();

        juce::Rectangle<int> ink;

        // Both images must be the same size; every pixel in the region is compared, and the bounds
        // grow to take in each one that differs.
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
                if (withText.getPixelAt (x, y) != without.getPixelAt (x, y))
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

        return ink;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Backgrounds

TEST_F (SkinButtonDrawing, FillAndOutlineFollowStyleStateAndPalette)
{
    // point is in units, and expected is computed from the current palette so both skins can share
    // one table.
    struct Case { int skin; const char* style; bool on; Mouse mouse; juce::Point<float> point; PaletteColour expected; };

    // Expecting the backdrop means nothing was drawn at that point.
    const auto none = [] (const qiro::Palette&) { return backdrop; };

    // Above the frame rectangle, which starts half a unit in: only an outline reaches here.
    const juce::Point<float> topEdge { 40.0f, 0.25f };
    const auto centre = buttonCentre;

    // For example, skin 0, "pill", off, idle at the top edge expects the outline colour brightened
    // by 0.1; the same pill toggled on expects the backdrop, because no outline is drawn while it
    // is on.
    const Case cases[] = {
        // Plain palette: a filled capsule, outlined only while toggled off.
        { 0, "pill",   true,  Mouse::buttonNormal, centre,  [] (auto& p) { return p.accent; } },
        { 0, "acid",   true,  Mouse::buttonNormal, centre,  [] (auto& p) { return p.accent2; } },
        { 0, "pill",   false, Mouse::buttonNormal, centre,  [] (auto& p) { return p.button; } },
        { 0, "acid",   false, Mouse::buttonNormal, centre,  [] (auto& p) { return p.button; } },
        { 0, "pill",   false, Mouse::buttonOver,   centre,  [] (auto& p) { return p.button.brighter (0.08f); } },
        { 0, "pill",   false, Mouse::buttonDown,   centre,  [] (auto& p) { return p.button.brighter (0.08f); } },
        { 0, "pill",   false, Mouse::buttonNormal, topEdge, [] (auto& p) { return p.outline.brighter (0.1f); } },
        { 0, "pill",   false, Mouse::buttonOver,   topEdge, [] (auto& p) { return p.outline.brighter (0.1f); } },
        { 0, "pill",   true,  Mouse::buttonNormal, topEdge, none },
        { 0, "icon",   false, Mouse::buttonOver,   centre,  [] (auto& p) { return p.button; } },
        { 0, "icon",   true,  Mouse::buttonDown,   centre,  [] (auto& p) { return p.button; } },
        { 0, "icon",   true,  Mouse::buttonNormal, centre,  none },
        { 0, "tab",    true,  Mouse::buttonNormal, centre,  none },
        { 0, "preset", true,  Mouse::buttonOver,   centre,  none },

        // Decorated palette: translucent fills over whatever lies behind the button.
        { 1, "pill",   true,  Mouse::buttonNormal, centre,  [] (auto& p) { return over (backdrop, p.accent.withAlpha ((juce::uint8) 0x2e)); } },
        { 1, "acid",   true,  Mouse::buttonOver,   centre,  [] (auto& p) { return over (backdrop, p.accent2.withAlpha ((juce::uint8) 0x2e)); } },
        { 1, "pill",   false, Mouse::buttonNormal, centre,  [] (auto& p) { return over (backdrop, p.deep.withAlpha ((juce::uint8) 0xb2)); } },
        { 1, "acid",   false, Mouse::buttonNormal, centre,  [] (auto& p) { return over (backdrop, p.deep.withAlpha ((juce::uint8) 0xb2)); } },
        { 1, "pill",   false, Mouse::buttonOver,   centre,  [] (auto& p) { return over (backdrop, p.deep.withAlpha ((juce::uint8) 0xf2)); } },
        { 1, "pill",   false, Mouse::buttonNormal, topEdge, [] (auto& p) { return over (backdrop, p.accent.withAlpha ((juce::uint8) 0x40)); } },
        { 1, "pill",   false, Mouse::buttonOver,   topEdge, [] (auto& p) { return over (backdrop, p.accent.withAlpha ((juce::uint8) 0x80)); } },
        { 1, "pill",   true,  Mouse::buttonNormal, topEdge, [] (auto& p) { return p.accent; } },
        { 1, "acid",   true,  Mouse::buttonNormal, topEdge, [] (auto& p) { return p.accent2; } },
        { 1, "acid",   false, Mouse::buttonNormal, topEdge, [] (auto& p) { return over (backdrop, p.accent.withAlpha ((juce::uint8) 0x40)); } },
        { 1, "icon",   false, Mouse::buttonOver,   centre,  [] (auto& p) { return over (backdrop, p.accent.withAlpha ((juce::uint8) 0x1f)); } },
        { 1, "icon",   true,  Mouse::buttonNormal, centre,  none },
        { 1, "icon",   false, Mouse::buttonDown,   centre,  [] (auto& p) { return over (backdrop, p.accent.withAlpha ((juce::uint8) 0x1f)); } },
        { 1, "tab",    true,  Mouse::buttonOver,   centre,  none },
        { 1, "preset", true,  Mouse::buttonDown,   centre,  none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "skin " << c.skin << ", " << c.style << (c.on ? ", on, " : ", off, ")
                                         << describe (c.mouse) << ", at " << c.point.toString());
        // The skin is switched before drawing, and palette() is read after, so the expectation
        // uses the same palette as the drawing.
        useSkin (c.skin);
        // No text, so the point sees only fill and outline.
        const auto image = draw ({ c.style, c.on, c.mouse });
        EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, c.point), c.expected (palette()));
    }
}

TEST_F (SkinButtonDrawing, FillsAreFullCapsulesOrHaveSmallCorners)
{
    // Every shape lies on the frame (0.5, 0.5, 79, 23) of a button 24 units high. A capsule,
    // corner radius 11.5, round from end to end: the plain body and the icon fill in either
    // palette. The decorated body: corners of radius 3 and, toggled on, an outline 1.2 wide
    // centred on the frame (from 0.96 to 1.80 along the corner's diagonal, down to 1.1 under
    // the top edge), the fill within.
    enum class Mark { none, fill, outline, fillAndOutline, skip };

    // Each point lists what it should show on a capsule and on a shape with small corners; the
    // shape's capsule flag picks the column.
    struct Point { juce::Point<float> at; Mark capsule, smallCorners; };

    // Points are in units on a frame starting at 0.5. For example, (1.5, 6) lies inside the
    // rectangle with radius 3 corners but outside the capsule, whose radius is 11.5 at the left
    // end.
    const Point points[] = {
        { { 1.0f, 12.0f },         Mark::fill,  Mark::skip },            // the capsule's left tip
        { { 0.25f, 12.0f },        Mark::none,  Mark::outline },         // outside the half-unit inset
        { { 1.5f, 6.0f },          Mark::none,  Mark::fill },            // inside a rectangle, outside the capsule
        { { 2.0f, 3.0f },          Mark::none,  Mark::fill },
        { { 6.0f, 12.0f },         Mark::fill,  Mark::fill },
        { { 0.5f, 0.5f },          Mark::none,  Mark::none },
        { { 0.8125f, 0.8125f },    Mark::none,  Mark::none },
        { { 1.0625f, 1.0625f },    Mark::none,  Mark::outline },
        { { 1.9375f, 1.9375f },    Mark::none,  Mark::fill },
        { { 40.0f, 0.5625f },      Mark::fill,  Mark::outline },
        { { 40.0f, 1.0625f },      Mark::fill,  Mark::fillAndOutline },  // four fifths outline
        { { 40.0f, 1.1875f },      Mark::fill,  Mark::fill },
    };

    // capsule picks the column of marks; fill is the colour expected wherever the body is drawn.
    struct Shape { int skin; const char* style; bool on; Mouse mouse; bool capsule; PaletteColour fill; };

    const Shape shapes[] = {
        { 0, "pill", true,  Mouse::buttonNormal, true,  [] (auto& p) { return p.accent; } },
        { 0, "icon", false, Mouse::buttonOver,   true,  [] (auto& p) { return p.button; } },
        { 1, "icon", false, Mouse::buttonDown,   true,  [] (auto& p) { return over (backdrop, p.accent.withAlpha ((juce::uint8) 0x1f)); } },
        { 1, "pill", true,  Mouse::buttonNormal, false, [] (auto& p) { return over (backdrop, p.accent.withAlpha ((juce::uint8) 0x2e)); } },
    };

    for (const auto& shape : shapes)
    {
        useSkin (shape.skin);
        const auto& p = palette();
        const auto image = draw ({ shape.style, shape.on, shape.mouse });
        // Computed once per shape, because the blend for fillAndOutline needs the same value as
        // plain fill points.
        const auto fill = shape.fill (p);

        for (const auto& point : points)
        {
            const auto mark = shape.capsule ? point.capsule : point.smallCorners;

            // skip appears only in the small-corner column, so the capsule's left tip is checked
            // for capsules only.
            if (mark == Mark::skip)
                continue;

            SCOPED_TRACE (testing::Message() << "skin " << shape.skin << ", " << shape.style << (shape.on ? ", on, " : ", off, ")
                                             << describe (shape.mouse) << ", at " << point.at.toString());
            // none expects the untouched backdrop, outline expects the accent, and the blend moves
            // the fill 0.8 of the way toward the accent.
            const auto expected = mark == Mark::fill           ? fill
                                : mark == Mark::outline        ? p.accent
                                : mark == Mark::fillAndOutline ? fill.interpolatedWith (p.accent, 0.8f)
                                                               : backdrop;
            EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, point.at), expected);
        }
    }
}

TEST_F (SkinButtonDrawing, ToggledOnTabDrawsABarUnderItsCentre)
{
    // The frame is 79 × 23 from (0.5, 0.5): centre x 40, bottom 23.5.
    struct Case { int skin; juce::Point<float> point; PaletteColour expected; };

    const auto none = [] (const qiro::Palette&) { return backdrop; };
    const auto bar = [] (const qiro::Palette& p) { return p.accent; };
    // The accent at alpha 0x40 composited over the backdrop, as the decorated palette draws behind
    // the bar.
    const auto glow = [] (const qiro::Palette& p) { return over (backdrop, p.accent.withAlpha ((juce::uint8) 0x40)); };

    // Points just inside and just outside each edge. In skin 0 the bar spans x 31 to 49, so 31.5
    // and 48.5 are bar and 30.5 and 49.5 are backdrop; in skin 1 the glow spans 24 to 56, so 55.5
    // is glow and 56.5 is not.
    const Case cases[] = {
        { 0, { 40.0f, 21.5f }, bar },    // bar 18 wide (31 to 49), 2.5 high (20.5 to 23)
        { 0, { 31.5f, 21.5f }, bar },
        { 0, { 30.5f, 21.5f }, none },
        { 0, { 48.5f, 21.5f }, bar },
        { 0, { 49.5f, 21.5f }, none },
        { 0, { 40.0f, 22.75f }, bar },
        { 0, { 40.0f, 23.25f }, none },
        { 0, { 40.0f, 20.25f }, none },
        { 0, { 26.0f, 19.5f }, none },   // no glow in the plain palette
        { 0, buttonCentre,     none },
        { 1, { 40.0f, 21.0f }, bar },    // bar 24 wide (28 to 52), 1.5 high (20.5 to 22)
        { 1, { 29.0f, 21.0f }, bar },
        { 1, { 51.0f, 21.0f }, bar },
        { 1, { 52.5f, 21.0f }, glow },
        { 1, { 40.0f, 21.75f }, bar },
        { 1, { 40.0f, 22.25f }, glow },
        { 1, { 26.0f, 19.5f }, glow },   // glow 32 wide (24 to 56), 5 high (18.5 to 23.5), behind the bar
        { 1, { 40.0f, 19.0f }, glow },
        { 1, { 55.5f, 21.0f }, glow },
        { 1, { 56.5f, 21.0f }, none },
        { 1, { 40.0f, 23.75f }, none },
        { 1, { 22.0f, 21.0f }, none },
        { 1, buttonCentre,     none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "skin " << c.skin << " at " << c.point.toString());
        useSkin (c.skin);
        // Toggled on, idle and without text, so each point sees only bar, glow or backdrop.
        const auto image = draw ({ "tab", true });
        EXPECT_PRED_FORMAT2 (sameColour, pixelAt (image, c.point), c.expected (palette()));
    }
}

// For these styles and states, the drawing must be identical, pixel for pixel, to rendering an
// empty component of the same size over the backdrop.
TEST_F (SkinButtonDrawing, StylesWithoutABackgroundLeaveEveryPixelAlone)
{
    struct Case { const char* style; bool on; Mouse mouse; };

    const Case cases[] = {
        { "tab",    false, Mouse::buttonNormal },
        { "tab",    false, Mouse::buttonOver },
        { "tab",    false, Mouse::buttonDown },
        { "preset", false, Mouse::buttonNormal },
        { "preset", false, Mouse::buttonOver },
        { "preset", true,  Mouse::buttonNormal },
        { "preset", true,  Mouse::buttonDown },
        { "icon",   false, Mouse::buttonNormal },
        { "icon",   true,  Mouse::buttonNormal },
    };

    for (int skin : { 0, 1 })
    {
        useSkin (skin);
        // A plain component of the button's size, drawn only to capture the bare backdrop for
        // comparison.
        juce::Component empty;
        empty.setBounds (0, 0, buttonWidth, buttonHeight);
        // Rendered once per skin and reused for every case in that skin.
        const auto untouched = render (empty, backdrop);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "skin " << skin << ", " << c.style << (c.on ? ", on, " : ", off, ") << describe (c.mouse));
            EXPECT_PRED_FORMAT2 (sameImage, draw ({ c.style, c.on, c.mouse }), untouched);
        }
    }
}

TEST_F (SkinButtonDrawing, UnknownStylesAndDisabledButtonsDrawAsTheirStyle)
{
    // The style is matched exactly: anything else, a missing property included, is a pill.
    const juce::var pillLookalikes[] = { juce::var(), "", "Pill", "TAB", "Acid", " icon", "presets", 7, true };

    // Idle off, hover off and idle on: the states where a pill's fill and outline differ.
    const struct { bool on; Mouse mouse; } states[] = {
        { false, Mouse::buttonNormal }, { false, Mouse::buttonOver }, { true, Mouse::buttonNormal },
    };

    for (int skin : { 0, 1 })
    {
        useSkin (skin);

        for (const auto& state : states)
        {
            // The reference pill carries the text "OK" so that text colour and font are compared
            // too, not just the background.
            const auto pill = draw ({ "pill", state.on, state.mouse, "OK" });

            for (const auto& style : pillLookalikes)
            {
                SCOPED_TRACE (testing::Message() << "skin " << skin << ", " << describe (style) << (state.on ? ", on, " : ", off, ") << describe (state.mouse));
                // Each lookalike must match the pill exactly, including text, for every skin and
                // state.
                EXPECT_PRED_FORMAT2 (sameImage, draw ({ style, state.on, state.mouse, "OK" }), pill);
            }

            // The enabled state is not consulted.
            for (const char* style : { "pill", "acid", "tab", "icon", "preset" })
            {
                SCOPED_TRACE (testing::Message() << "skin " << skin << ", disabled " << style);
                // The same setup drawn twice, once enabled by draw and once disabled here, so any
                // difference comes from the enabled state alone.
                const ButtonSetup setup { style, state.on, state.mouse, "OK" };
                auto disabled = makeButton (setup);
                disabled->setEnabled (false);
                disabled->setState (state.mouse);  // disabling drops the mouse state
                // Disabled and enabled drawings must be identical.
                EXPECT_PRED_FORMAT2 (sameImage, render (*disabled, backdrop), draw (setup));
            }
        }

        // "acid" is a pill until it is toggled on.
        EXPECT_PRED_FORMAT2 (sameImage, draw ({ "acid", false, Mouse::buttonOver, "OK" }), draw ({ "pill", false, Mouse::buttonOver, "OK" }));
        // Called directly, sameImage returns a result that is false when the images differ.
        // Toggled on, acid draws in its own colours, so it must not match the pill.
        EXPECT_FALSE (sameImage ("acid", "pill", draw ({ "acid", true, Mouse::buttonNormal, "OK" }), draw ({ "pill", true, Mouse::buttonNormal, "OK" })));
    }
}

// ---------------------------------------------------------------------------------------------
// Text

TEST_F (SkinButtonDrawing, TextColourFollowsStyleStateAndPalette)
{
    // The dim text raised to a contrast of 5 against the window colour (c0) and the button
    // colour (c4): fixed values of the two palettes.
    const std::map<int, juce::Colour> dimOnWindow { { 0, juce::Colour (0xff8f8a75) }, { 1, juce::Colour (0xff5484aa) } };
    // Fixed colours per skin that the test takes as given; the off, idle pill expects these, while
    // tab and icon expect the window ones.
    const std::map<int, juce::Colour> dimOnButton { { 0, juce::Colour (0xff96927f) }, { 1, juce::Colour (0xff5f8caf) } };

    struct Case { int skin; const char* style; bool on; Mouse mouse; PaletteColour expected; };

    const auto text = [] (const qiro::Palette& p) { return p.text; };
    const auto accent = [] (const qiro::Palette& p) { return p.accent; };
    // Ignores the palette argument; it always returns the skin 0 window value, and window1 does
    // the same for skin 1.
    const auto window0 = [&] (const qiro::Palette&) { return dimOnWindow.at (0); };
    const auto window1 = [&] (const qiro::Palette&) { return dimOnWindow.at (1); };

    // For example, skin 0 "tab" off while hovered expects the text colour at alpha 0xcc composited
    // over whatever the button drew beneath it.
    const Case cases[] = {
        { 0, "tab",    true,  Mouse::buttonNormal, text },
        { 1, "tab",    true,  Mouse::buttonOver,   text },
        { 0, "tab",    false, Mouse::buttonOver,   [] (auto& p) { return p.text.withAlpha ((juce::uint8) 0xcc); } },
        { 1, "tab",    false, Mouse::buttonOver,   [] (auto& p) { return p.text.withAlpha ((juce::uint8) 0xcc); } },
        { 0, "tab",    false, Mouse::buttonNormal, window0 },
        { 1, "tab",    false, Mouse::buttonNormal, window1 },
        { 0, "icon",   true,  Mouse::buttonNormal, window0 },   // the toggle state plays no part
        { 1, "icon",   false, Mouse::buttonNormal, window1 },
        { 0, "icon",   true,  Mouse::buttonOver,   text },
        { 1, "icon",   false, Mouse::buttonDown,   text },
        { 0, "preset", false, Mouse::buttonNormal, text },
        { 1, "preset", true,  Mouse::buttonNormal, text },
        { 0, "preset", false, Mouse::buttonOver,   accent },
        { 1, "preset", true,  Mouse::buttonOver,   accent },
        { 0, "pill",   true,  Mouse::buttonNormal, [] (auto& p) { return p.deep; } },
        { 0, "acid",   true,  Mouse::buttonOver,   [] (auto& p) { return p.deep; } },
        { 1, "pill",   true,  Mouse::buttonNormal, accent },
        { 1, "acid",   true,  Mouse::buttonNormal, [] (auto& p) { return p.accent2; } },
        { 0, "pill",   false, Mouse::buttonOver,   text },
        { 1, "acid",   false, Mouse::buttonOver,   text },
        { 0, "pill",   false, Mouse::buttonNormal, [&] (auto&) { return dimOnButton.at (0); } },
        { 1, "pill",   false, Mouse::buttonNormal, [&] (auto&) { return dimOnButton.at (1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "skin " << c.skin << ", " << c.style << (c.on ? ", on, " : ", off, ") << describe (c.mouse));
        useSkin (c.skin);

        // Capital H has wide solid strokes, so many pixels inside the glyphs take exactly the text
        // colour.
        const auto withText = draw ({ c.style, c.on, c.mouse, "HHH" });
        const auto withoutText = draw ({ c.style, c.on, c.mouse });

        // The glyphs' solid insides are the most common changed colour; compare it with the
        // text colour laid over what the button drew there without text.
        std::map<juce::uint32, int> counts;
        // emplace keeps the first background seen for each colour; solid glyph interiors lie over
        // a uniform body, so one sample stands for all.
        std::map<juce::uint32, juce::Colour> baseOf;

        for (int y = 0; y < withText.getHeight(); ++y)
            for (int x = 0; x < withText.getWidth(); ++x)
                if (const auto inked = withText.getPixelAt (x, y); inked != withoutText.getPixelAt (x, y))
                {
                    ++counts[inked.getARGB()];
                    baseOf.emplace (inked.getARGB(), withoutText.getPixelAt (x, y));
                }

        // ASSERT ends the whole test body here, so the remaining cases are not checked once one
        // draws no text.
        ASSERT_FALSE (counts.empty()) << "no text drawn";
        // The colour changed in the most pixels; on a tie, max_element keeps the first, which is
        // the lowest ARGB value in map order.
        const auto commonest = std::max_element (counts.begin(), counts.end(),
                                                 [] (auto& a, auto& b) { return a.second < b.second; })->first;
        // An opaque text colour composited over any base stays itself; a translucent one such as
        // alpha 0xcc is blended with what the button drew there.
        EXPECT_PRED_FORMAT2 (sameColour, juce::Colour (commonest), over (baseOf.at (commonest), c.expected (palette())));
    }
}

TEST_F (SkinButtonDrawing, TextIsCentredInTheStylesFont)
{
    // Builds the font each case expects; the reference text below is drawn with it.
    struct Case { int skin; const char* style; std::function<juce::Font()> font; };

    // The display font of 15 (plain) or 12.5 (decorated: Syncopate 9); the body font of 16.5,
    // 16 or 14.
    const Case cases[] = {
        { 0, "tab",    [] { return expected_text::body (15.0f); } },
        { 1, "tab",    [] { return expected_text::decorated (9.0f); } },
        { 0, "preset", [] { return expected_text::body (16.5f); } },
        { 1, "preset", [] { return expected_text::body (16.5f); } },
        { 0, "icon",   [] { return expected_text::body (16.0f); } },
        { 1, "icon",   [] { return expected_text::body (16.0f); } },
        { 0, "pill",   [] { return expected_text::body (14.0f); } },
        { 1, "acid",   [] { return expected_text::body (14.0f); } },
        { 1, "Tab",    [] { return expected_text::body (14.0f); } },
    };

    // Capitals with a round O between two H's give ink reaching the font's cap height and full
    // width.
    const juce::String text ("HOH");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "skin " << c.skin << ", " << c.style);
        useSkin (c.skin);

        // The ink is what the text adds to the button's own drawing.
        const auto drawn = inkBounds (draw ({ c.style, false, Mouse::buttonNormal, text }),
                                      draw ({ c.style, false, Mouse::buttonNormal }));

        // Draws the same string centred in the full button area with the expected font; white is
        // used because only the ink bounds are compared, not the colour.
        const auto drawText = [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            g.setFont (c.font());
            g.drawText (text, 0, 0, buttonWidth, buttonHeight, juce::Justification::centred, false);
        };
        // Rendered at the same size over the same backdrop, so its bounds are in the same pixel
        // space as the button's.
        const auto expected = inkBounds (render (buttonWidth, buttonHeight, backdrop, drawText),
                                         render (buttonWidth, buttonHeight, backdrop, [] (juce::Graphics&) {}));

        // Guards the edge checks: empty bounds would give meaningless coordinates.
        ASSERT_FALSE (expected.isEmpty());
        // Each edge may differ by one pixel, allowing for rounding between the button's text
        // drawing and the direct drawText.
        EXPECT_NEAR (drawn.getX(), expected.getX(), 1);
        EXPECT_NEAR (drawn.getRight(), expected.getRight(), 1);
        EXPECT_NEAR (drawn.getY(), expected.getY(), 1);
        EXPECT_NEAR (drawn.getBottom(), expected.getBottom(), 1);
    }
}

TEST_F (SkinButtonDrawing, TextTooWideEndsInAnEllipsis)
{
    for (int skin : { 0, 1 })
    {
        for (const char* style : { "pill", "tab" })
        {
            SCOPED_TRACE (testing::Message() << "skin " << skin << ", " << style);
            useSkin (skin);

            // 60 units is too narrow for 24 capital H's in either font, so the text has to be cut.
            constexpr int narrow = 60;
            const auto withText = draw ({ style, false, Mouse::buttonNormal, "HHHHHHHHHHHHHHHHHHHHHHHH" }, narrow);
            const auto withoutText = draw ({ style, false, Mouse::buttonNormal }, narrow);
            const auto ink = inkBounds (withText, withoutText);

            ASSERT_FALSE (ink.isEmpty());
            // The ink stays inside the narrow button's width in pixels, so the text was shortened
            // rather than clipped at the edge.
            EXPECT_LT (ink.getRight(), narrow * pixelsPerUnit);

            // The last two units of ink are the dots of the ellipsis: low marks on the
            // baseline, far shorter than a capital letter.
            const auto tail = inkBounds (withText, withoutText, ink.withLeft (ink.getRight() - 2 * pixelsPerUnit));

            // The last two units must be less than a third as tall as all the ink: dots, not part
            // of an H.
            EXPECT_LT (tail.getHeight() * 3, ink.getHeight());
            // Same bottom edge as the whole ink, so the dots sit on the baseline.
            EXPECT_EQ (tail.getBottom(), ink.getBottom());
        }
    }
}
