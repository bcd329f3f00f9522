#include "app/KorvelaApplication.h"

#include "InstallTree.h"
#include "MainComponentTestAccess.h"
#include "XvfbSupport.h"

#include "app/Settings.h"
#include "skin/Palette.h"

#include <gtest/gtest.h>

using testing_support::runMessageLoopUntil;
using R = juce::Rectangle<int>;

/** The real window on a private 1920 x 1080 X server without a window manager, so that the
    window's bounds are exactly what the program asks for. */
class WindowFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { xvfb = std::make_unique<testing_support::XvfbSession> (testing_support::XvfbSession::Options { 1920, 1080, false }); }
    static void TearDownTestSuite() { xvfb.reset(); }

    void SetUp() override { KORVELA_REQUIRE_XVFB (*xvfb); }
    ~WindowFixture() override { qiro::currentSkin = 1; }

    inline static std::unique_ptr<testing_support::XvfbSession> xvfb;

    testing_support::ScopedEnv displayEnv { "DISPLAY", xvfb->display() };
    juce::ScopedJuceInitialiser_GUI gui;
    testing_support::ProbeSandbox sandbox;
    juce::PropertiesFile settings { sandbox.root / "window.settings", settingsOptions() };

    void installProducts (int count)
    {
        for (int i = 0; i < count; ++i)
            sandbox.installs.install (i, { "VST3" });
    }

    std::unique_ptr<KorvelaApplication::Window> openWindow()
    {
        auto window = std::make_unique<KorvelaApplication::Window> ("QIRO KORVELA", settings);
        settle (*window);
        return window;
    }

    /** Runs the message loop until the X server's own record of the window (its geometry, as
        xwininfo reads it, at most every 50 ms) satisfies the condition. */
    static bool untilServerShows (juce::Component& window, const std::function<bool (const juce::String& info)>& condition)
    {
        const auto id = juce::String ((juce::pointer_sized_uint) window.getWindowHandle());
        auto lastLook = juce::Time::getMillisecondCounter() - 1000;

        return runMessageLoopUntil ([&]
        {
            if (juce::Time::getMillisecondCounter() - lastLook < 50)
                return false;

            lastLook = juce::Time::getMillisecondCounter();
            return condition (xvfb->run ("xwininfo", { "-id", id }).out);
        }, 20000);
    }

    /** Waits until the X server has taken the window's requests: it has the window where the
        window says it is (without a window manager it takes each as it comes). */
    static void settle (juce::Component& window)
    {
        const auto value = [] (const juce::String& info, const char* label) { return info.fromFirstOccurrenceOf (label, false, false).trim().getIntValue(); };
        const auto atBounds = [&] (const juce::String& info)
        {
            return R (value (info, "Absolute upper-left X:"), value (info, "Absolute upper-left Y:"),
                      value (info, "Width:"), value (info, "Height:")) == window.getScreenBounds();
        };

        EXPECT_TRUE (untilServerShows (window, atBounds)) << window.getScreenBounds().toString();
    }

    static KorvelaApplication::Scaler& scalerOf (KorvelaApplication::Window& window)
    {
        auto* scaler = dynamic_cast<KorvelaApplication::Scaler*> (window.getContentComponent());
        EXPECT_NE (scaler, nullptr);
        return *scaler;
    }

    /** A size the way the user reaches it: through the X server, not through the program. */
    void resizeByHand (KorvelaApplication::Window& window, int width, int height)
    {
        const auto id = juce::String ((juce::pointer_sized_uint) window.getWindowHandle());
        ASSERT_EQ (xvfb->run ("xdotool", { "windowsize", id, juce::String (width), juce::String (height) }).exitCode, 0);

        // The framework reads X events only when its connection has new data; one that came in
        // during a round trip of its own waits for the next, so the pointer moves now and then
        // as it would on a desktop.
        const auto resized = [&] { return window.getWidth() == width && window.getHeight() == height; };

        for (int attempt = 0; attempt < 50 && ! runMessageLoopUntil (resized, 200); ++attempt)
            xvfb->run ("xdotool", { "mousemove", "--window", id, juce::String (attempt % 2 + 10), "10" });

        ASSERT_TRUE (resized()) << window.getBounds().toString();
    }
};

TEST_F (WindowFixture, OpensCentredAtTheSavedScaleWithinTheZoomRules)
{
    struct Case
    {
        const char* what;
        std::optional<juce::String> saved;
        int products;
        int width, height;
    };

    const std::vector<Case> cases {
        { "no saved size", std::nullopt, 0, 920, 368 },
        { "1.3 with three rows", "1.3", 3, 1196, 567 },
        { "5 is held at 2", "5", 1, 1840, 736 },
        { "0.1 is held at 0.5", "0.1", 0, 460, 184 },
        { "a text that is no number reads as 0", "large", 0, 460, 184 },
        { "1.5 with all 31 rows is lowered to the fit", "1.5", 31, 673, 1016 },
        { "infinity is held at 2", "inf", 0, 1840, 736 },
        { "not a number counts as the default", "nan", 0, 920, 368 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        sandbox.installs.clear();
        installProducts (c.products);
        settings.clear();

        if (c.saved.has_value())
            settings.setValue ("size", *c.saved);

        const auto window = openWindow();
        auto& scaler = scalerOf (*window);

        EXPECT_EQ (window->getBounds(), R (960 - c.width / 2, 540 - c.height / 2, c.width, c.height));
        EXPECT_EQ (scaler.getBounds(), R (0, 0, c.width, c.height));
        EXPECT_TRUE (window->isVisible());
        EXPECT_TRUE (window->isOnDesktop());
        EXPECT_TRUE (window->isUsingNativeTitleBar());
        EXPECT_TRUE (window->isResizable());
        EXPECT_EQ (window->getName(), "QIRO KORVELA");

        // The resize limits follow the design height.
        const auto h = scaler.content.getHeight();
        const auto* limits = window->getConstrainer();
        ASSERT_NE (limits, nullptr);
        EXPECT_EQ (R (limits->getMinimumWidth(), limits->getMinimumHeight(), limits->getMaximumWidth(), limits->getMaximumHeight()),
                   R (460, h / 2, 1840, 2 * h));

        // Opening never rewrites the saved size.
        EXPECT_EQ (settings.containsKey ("size"), c.saved.has_value());
        EXPECT_EQ (settings.getValue ("size"), c.saved.value_or (juce::String()));
    }
}

namespace
{
    /** The size hints of a window's X window, as xprop prints them. */
    juce::String normalHints (const testing_support::XvfbSession& xvfb, juce::Component& window)
    {
        const auto id = juce::String ((juce::pointer_sized_uint) window.getWindowHandle());
        return xvfb.run ("xprop", { "-id", id, "WM_NORMAL_HINTS" }).out;
    }

    /** Sends the X server what the framework has asked of it so far, before any answer is
        handled: reading the pointer is a round trip, which sends every request before it. */
    void flushRequests()
    {
        [[maybe_unused]] const auto pointer = juce::Desktop::getMousePosition();
    }
} // namespace

TEST_F (WindowFixture, TheLayerServesEachOfTheWindowsNativeWindowsAndNoOtherWindow)
{
    const auto window = openWindow();
    EXPECT_TRUE (normalHints (*xvfb, *window).contains ("window gravity: Static"));

    // Another top-level window with a native title bar is the framework's alone: shown when it
    // is shown (whatever the main window is doing), with the framework's own hints.
    window->setVisible (false);
    juce::DocumentWindow other ("other", juce::Colours::grey, juce::DocumentWindow::allButtons, true);
    other.setUsingNativeTitleBar (true);
    other.setResizable (true, false);
    other.setResizeLimits (200, 100, 800, 600);
    other.setBounds (50, 60, 300, 200);
    other.setVisible (true);
    EXPECT_TRUE (untilServerShows (other, [] (const juce::String& info) { return info.contains ("Map State: IsViewable"); }));
    settle (other);
    EXPECT_FALSE (normalHints (*xvfb, other).contains ("window gravity")) << normalHints (*xvfb, other);
    EXPECT_EQ (other.getBounds(), R (50, 60, 300, 200));

    // A change of resizability makes the framework replace the main window's native window
    // (creating and placing the new one while the old one is still the window's peer): the new
    // one is the layer's, with the window's own limits, and the window stays where it was.
    window->setVisible (true);
    window->setResizable (false, false);
    window->setResizable (true, true);
    flushRequests();
    const auto hints = normalHints (*xvfb, *window);
    EXPECT_TRUE (hints.contains ("window gravity: Static")) << hints;
    EXPECT_TRUE (hints.contains ("minimum size: 460 by 184")) << hints;

    settle (*window);
    EXPECT_EQ (window->getBounds(), R (500, 356, 920, 368));
}

TEST_F (WindowFixture, CarriesTheProgramsIconOnItsNativeWindow)
{
    const auto window = openWindow();
    const auto id = juce::String ((juce::pointer_sized_uint) window->getWindowHandle());
    const auto icon = xvfb->run ("xprop", { "-id", id, "_NET_WM_ICON" });
    EXPECT_TRUE (icon.out.contains ("Icon (48 x 48)")) << icon.out.substring (0, 200) << icon.err;
}

TEST_F (WindowFixture, MenuSizesAreAppliedButNeverStored)
{
    struct Case { float picked; int width, height; };
    const std::vector<Case> cases {
        { 0.85f, 782, 313 },
        { 1.5f, 1380, 552 },
        { 3.0f, 1840, 736 },    // held at 2
        { 0.2f, 460, 184 },     // held at 0.5
        { 1.0f, 920, 368 },
    };

    auto window = openWindow();
    auto& content = scalerOf (*window).content;

    for (const auto& c : cases)
    {
        content.onZoom (c.picked);
        settle (*window);

        EXPECT_EQ (window->getBounds().getWidth(), c.width) << c.picked;
        EXPECT_EQ (window->getBounds().getHeight(), c.height) << c.picked;
        EXPECT_EQ (content.getTransform().mat00, juce::jlimit (0.5f, 2.0f, c.picked)) << c.picked;
    }

    content.onZoom (0.85f);
    settle (*window);
    window.reset();
    EXPECT_FALSE (settings.containsKey ("size")) << "neither the menu nor closing the window stores the size";
}

TEST_F (WindowFixture, HandResizeStoresItsScaleAndCentresTheContent)
{
    auto window = openWindow();
    auto& scaler = scalerOf (*window);

    resizeByHand (*window, 1000, 500);

    EXPECT_EQ (settings.getDoubleValue ("size", 0.0), (double) (1000.0f / 920.0f));
    EXPECT_NEAR (settings.getDoubleValue ("size", 0.0), 1.0869565, 1.0e-6);
    EXPECT_EQ (scaler.content.getBoundsInParent(), R (0, 50, 1000, 400)) << "bands of 50 above and below";

    // A change of the design height gives the window the content's proportions at the hand
    // scale again, without storing anything new.
    sandbox.installs.install (2, { "APP" });
    sandbox.installs.install (7, { "APP" });
    qiro::MainComponentTestAccess (scaler.content).refresh();
    settle (*window);

    EXPECT_EQ (window->getWidth(), 1000);
    EXPECT_EQ (window->getHeight(), 437);   // 402 * 1000 / 920, rounded
    EXPECT_EQ (settings.getDoubleValue ("size", 0.0), (double) (1000.0f / 920.0f));
}

TEST_F (WindowFixture, RequestedScaleComesBackWhenTheRowThatForcedItDownGoes)
{
    // 20 rows are 1014 units high: 1.0 just fits into 1080 - 64. One more row does not.
    installProducts (20);
    auto window = openWindow();
    auto& content = scalerOf (*window).content;
    ASSERT_EQ (window->getBounds().getHeight(), 1014);

    sandbox.installs.install (25, { "CLAP" });
    qiro::MainComponentTestAccess (content).refresh();
    settle (*window);
    EXPECT_EQ (window->getBounds().withZeroOrigin(), R (0, 0, 892, 1016)) << "1016 / 1048 of the design size";

    sandbox.installs.uninstall (25, "CLAP");
    qiro::MainComponentTestAccess (content).refresh();
    settle (*window);
    EXPECT_EQ (window->getBounds().withZeroOrigin(), R (0, 0, 920, 1014));

    EXPECT_FALSE (settings.containsKey ("size"));
}

TEST_F (WindowFixture, StaysOnTheDisplayBelowItsTopMargin)
{
    auto window = openWindow();
    auto& content = scalerOf (*window).content;

    struct Case { juce::Point<int> movedTo; juce::Point<int> expected; };
    const std::vector<Case> cases {
        { { 1700, 1000 }, { 1920 - 920, 32 + (1080 - 32) - 368 } },
        { { -300, -50 }, { 0, 32 } },
        { { 400, 10 }, { 400, 32 } },
        { { 400, 300 }, { 400, 300 } },
    };

    for (const auto& c : cases)
    {
        window->setTopLeftPosition (c.movedTo);
        settle (*window);
        content.onZoom (1.0f);
        settle (*window);
        EXPECT_EQ (window->getPosition(), c.expected) << c.movedTo.toString();
    }
}

namespace
{
    struct ShownItem
    {
        juce::String text;
        bool enabled, ticked;

        bool operator== (const ShownItem& other) const
        {
            return text == other.text && enabled == other.enabled && ticked == other.ticked;
        }
    };

    /** The items of the popup menu on the screen, read back from what the framework shows (its
        accessibility description of each item): empty when no menu shows. */
    std::vector<ShownItem> shownMenuItems (const juce::Component& mainWindow)
    {
        std::vector<ShownItem> items;

        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            if (auto* handler = c.getAccessibilityHandler())
            {
                const auto role = handler->getRole();

                if ((role == juce::AccessibilityRole::menuItem || role == juce::AccessibilityRole::ignored) && handler->getTitle().isNotEmpty())
                    items.push_back ({ handler->getTitle(), role == juce::AccessibilityRole::menuItem, handler->getCurrentState().isChecked() });
            }

            for (auto* child : c.getChildren())
                visit (*child);
        };

        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != &mainWindow && c->isShowing())
                visit (*c);

        return items;
    }
} // namespace

TEST_F (WindowFixture, ViewMenuShownByAClickTicksTheScaleAndDisablesWhatDoesNotFit)
{
    // 20 rows are 1014 units high: on 1920 x 1080 the fit is about 1.002, so 100 % still fits
    // and the larger sizes do not; the window opens at the saved 85 %.
    installProducts (20);
    settings.setValue ("size", 0.85);
    const auto window = openWindow();
    auto& content = scalerOf (*window).content;

    const auto button = qiro::MainComponentTestAccess (content).skinButton().getScreenBounds().getCentre();
    ASSERT_EQ (xvfb->run ("xdotool", { "mousemove", juce::String (button.x), juce::String (button.y), "click", "1" }).exitCode, 0);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! shownMenuItems (*window).empty(); }, 20000)) << "the click opens the menu";

    const auto bigger = juce::String ("  (BIGGER THAN THIS SCREEN)");
    const std::vector<ShownItem> expected {
        { "SKIN", true, false },
        { "SPACE", true, true },
        { "QIRO", true, false },
        { "SIZE  (or drag the bottom-right corner)", true, false },
        { "50 %", true, false },
        { "60 %", true, false },
        { "70 %", true, false },
        { "85 %", true, true },
        { "100 %", true, false },
        { "115 %" + bigger, false, false },
        { "130 %" + bigger, false, false },
        { "150 %" + bigger, false, false },
        { "REFRESH THE LIST", true, false },
        { "QIRO KORVELA 1.0.15  |  QUENDAL", false, false },
    };

    // The menu's window fills in all its items at once.
    const auto shown = shownMenuItems (*window);
    ASSERT_EQ (shown.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE (shown[i] == expected[i]) << i << ": " << shown[i].text << " enabled " << shown[i].enabled << " ticked " << shown[i].ticked;

    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return shownMenuItems (*window).empty(); }, 20000));
}
