// What the pointer changes on screen, with a real pointer on a private X server: knobs under it
// and the skin button's tip, which waits before it shows and lets the screen show through its
// corners.

#include "InstallTree.h"
#include "MainComponentTestAccess.h"
#include "SkinDrawingSupport.h"
#include "SkinTestAccess.h"
#include "TooltipSamples.h"
#include "XvfbSupport.h"

#include "app/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testing_support;
using skin_drawing::PaletteColour;

namespace
{

const juce::Colour backdrop { 0xff000000 };

class Pointer : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { xvfb = std::make_unique<XvfbSession> (XvfbSession::Options { 1280, 800, false }); }
    static void TearDownTestSuite() { xvfb.reset(); }

    void SetUp() override { KORVELA_REQUIRE_XVFB (*xvfb); }
    ~Pointer() override { qiro::currentSkin = 1; }

    inline static std::unique_ptr<XvfbSession> xvfb;

    ScopedEnv displayEnv { "DISPLAY", xvfb->display() };
    juce::ScopedJuceInitialiser_GUI gui;

    /** Puts a component on the desktop at a place on the screen and waits until it shows. */
    static void show (juce::Component& component, juce::Point<int> topLeft)
    {
        component.setTopLeftPosition (topLeft);
        component.addToDesktop (0);
        component.setVisible (true);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return component.isShowing() && component.getPeer() != nullptr; }, 5000));
    }

    /** Moves the X server's pointer to a point on the screen and waits until the framework has
        seen it arrive over the component (and, with awayFrom, leave that one). The framework
        reads X events only when its connection has new data, so the pointer is nudged now and
        then until the events come in. */
    static bool movePointer (juce::Point<int> screenPoint, juce::Component& over, juce::Component* awayFrom = nullptr)
    {
        const auto arrived = [&] { return over.isMouseOver() && (awayFrom == nullptr || ! awayFrom->isMouseOver()); };

        for (int attempt = 0; attempt < 20; ++attempt)
        {
            xvfb->run ("xdotool", { "mousemove", juce::String (screenPoint.x + attempt % 2), juce::String (screenPoint.y) });

            if (runMessageLoopUntil (arrived, 250))
                return true;
        }

        return false;
    }
};

} // namespace

TEST_F (Pointer, KnobsBrightenUnderThePointer)
{
    // A 64 × 64 rotary slider at 0.25 beside an empty area, in a window of its own. Plain knob:
    // radius 23 from y 9, its gradient starting at c4 brighter by 0.1, by 0.18 under the
    // pointer. Decorated knob: radius 11 round (32, 32), its ring c9 at alpha 0x40, 0x99 under
    // the pointer.
    struct Case { int skin; const char* what; juce::Point<float> point; PaletteColour idle, hovered; };

    const auto plainTop = [] (float brighter)
    {
        return [brighter] (const qiro::Palette& p) { return p.button.brighter (brighter).interpolatedWith (p.deep, 1.25f / 46.0f); };
    };
    const auto ring = [] (juce::uint8 alpha)
    {
        return [alpha] (const qiro::Palette& p) { return skin_drawing::over (backdrop, p.accent.withAlpha (alpha)); };
    };

    const Case cases[] = {
        { 0, "plain knob, top of its gradient", { 32.0f, 10.25f }, plainTop (0.1f), plainTop (0.18f) },
        { 1, "decorated knob, ring",            { 32.0f, 43.25f }, ring (0x40),     ring (0x99) },
    };

    qiro::LookAndFeel lookAndFeel;
    juce::Component window;
    window.setSize (200, 64);
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.25, juce::dontSendNotification);
    slider.setBounds (0, 0, 64, 64);
    window.addAndMakeVisible (slider);
    show (window, { 100, 100 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "skin " << c.skin << ", " << c.what);
        qiro::currentSkin = c.skin;
        lookAndFeel.applySkin();
        const auto& p = qiro::currentPalette();

        ASSERT_TRUE (movePointer ({ 250, 132 }, window, &slider));
        EXPECT_FALSE (slider.isMouseOverOrDragging());
        EXPECT_PRED_FORMAT2 (skin_drawing::sameColour, skin_drawing::pixelAt (skin_drawing::render (slider, backdrop), c.point), c.idle (p));

        ASSERT_TRUE (movePointer ({ 132, 132 }, slider));
        EXPECT_TRUE (slider.isMouseOverOrDragging());
        EXPECT_PRED_FORMAT2 (skin_drawing::sameColour, skin_drawing::pixelAt (skin_drawing::render (slider, backdrop), c.point), c.hovered (p));
    }

    slider.setLookAndFeel (nullptr);
}

TEST_F (Pointer, SkinButtonTipWaitsAboutSixHundredFiftyMillisecondsAndShowsTheScreenThroughItsCorners)
{
    ProbeSandbox sandbox;
    juce::PropertiesFile settings { sandbox.root / "pointer.settings", settingsOptions() };
    settings.setValue ("skin", juce::var (0));

    qiro::MainComponent component (settings);
    qiro::MainComponentTestAccess access (component);
    const juce::Point<int> origin { 100, 100 };
    show (component, origin);

    // Tips show only while the program is the active one, and the wait for a tip starts over
    // when it becomes so: let it become the active one before the pointer comes.
    component.toFront (true);
    ASSERT_TRUE (runMessageLoopUntil ([] { return juce::Process::isForegroundProcess(); }, 5000));

    auto& button = access.skinButton();
    auto& tip = access.tooltipWindow();
    ASSERT_TRUE (movePointer (origin + juce::Point<int> (500, 120), component, &button));
    ASSERT_FALSE (tip.isVisible());

    const auto mouse = button.getBounds().getCentre();
    ASSERT_TRUE (movePointer (origin + mouse, button));
    const auto arrived = juce::Time::getMillisecondCounterHiRes();

    ASSERT_TRUE (runMessageLoopUntil ([&] { return tip.isVisible(); }, 5000));
    const auto waited = juce::Time::getMillisecondCounterHiRes() - arrived;

    // The framework looks every 123 ms, so the tip comes a little after the delay, never before
    // (and, however busy the machine, not seconds later).
    EXPECT_GE (waited, 600.0);
    EXPECT_LE (waited, 3000.0);

    // Top right of the component: the tip opens left of the pointer and below it.
    const auto pointer = component.getMouseXYRelative();
    const auto bounds = tip.getBounds();
    EXPECT_TRUE (button.getBounds().contains (pointer)) << pointer.toString();
    EXPECT_EQ (bounds.getRight(), pointer.x - 12) << bounds.toString();
    EXPECT_EQ (bounds.getY(), pointer.y + 20) << bounds.toString();

    // On screen, once the tip has been painted there: the component's flat QIRO background in
    // the corners, the translucent fill over it inside.
    const auto samples = tooltip_samples::overPlainBackground (bounds);
    const auto onScreen = [&] (const juce::Image& shot, juce::Point<int> p) { return shot.getPixelAt (origin.x + p.x, origin.y + p.y); };
    juce::Image shot;

    const auto shows = [&] (const tooltip_samples::Sample& sample)
    {
        return static_cast<bool> (skin_drawing::sameColour ("", "", onScreen (shot, sample.point), sample.colour));
    };

    runMessageLoopUntil ([&]
    {
        shot = xvfb->screenshot();
        return shot.isValid() && std::all_of (samples.begin(), samples.end(), shows);
    }, 10000);

    ASSERT_TRUE (shot.isValid());

    for (const auto& sample : samples)
        EXPECT_PRED_FORMAT2 (skin_drawing::sameColour, onScreen (shot, sample.point), sample.colour) << sample.what;
}
