// The main window as a native Windows window (under Wine, on the private X server that
// scripts/wine-prefix.sh starts). Here the window's own guard alone tells its resizes from
// the user's: no window-manager layer stands behind it. Nothing looks at pixels (Wine's
// windows do not repaint after their first paint); sizes are read from the system.

#include "app/KorvelaApplication.h"

#include "InstallTree.h"
#include "XvfbSupport.h"

#include "app/Settings.h"
#include "screen/ViewMenu.h"

#include <gtest/gtest.h>

#include <windows.h>

using testing_support::runMessageLoopUntil;
using R = juce::Rectangle<int>;

namespace
{
    class NativeWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "Wine's windows need an X display (scripts/wine-prefix.sh starts one)";
        }

        juce::ScopedJuceInitialiser_GUI gui;
        testing_support::ProbeSandbox sandbox;
        juce::PropertiesFile settings { sandbox.root / "window.settings", settingsOptions() };

        std::unique_ptr<KorvelaApplication::Window> openWindow()
        {
            auto window = std::make_unique<KorvelaApplication::Window> ("QIRO KORVELA", settings);
            handlePendingMessages();
            return window;
        }

        /** Handles what the system has queued for this thread, up to the moment nothing is
            left (the window's own requests are answered through the queue). */
        static void handlePendingMessages()
        {
            MSG message;
            runMessageLoopUntil ([&] { return ! PeekMessageW (&message, nullptr, 0, 0, PM_NOREMOVE); }, 10000);
        }

        static HWND handleOf (const KorvelaApplication::Window& window)
        {
            return static_cast<HWND> (window.getWindowHandle());
        }

        /** The size of the window's client area as the system has it. */
        static R clientArea (const KorvelaApplication::Window& window)
        {
            RECT client {};
            GetClientRect (handleOf (window), &client);
            return { 0, 0, (int) (client.right - client.left), (int) (client.bottom - client.top) };
        }
    };
} // namespace

TEST_F (NativeWindow, OpensAtTheSavedSizeAndLeavesItStored)
{
    // 920 by 368 units (no product installed) at the saved scale, held within 0.5 to 2.
    struct Case { const char* saved; int width, height; };

    for (const auto& c : { Case { "1.3", 1196, 478 }, Case { "0.1", 460, 184 } })
    {
        SCOPED_TRACE (c.saved);
        settings.setValue ("size", c.saved);

        const auto window = openWindow();

        EXPECT_EQ (clientArea (*window), R (0, 0, c.width, c.height));
        EXPECT_EQ (settings.getValue ("size"), c.saved);
    }
}

TEST_F (NativeWindow, ASizeFromTheMenuIsShownButNotStored)
{
    const auto window = openWindow();
    auto* scaler = dynamic_cast<KorvelaApplication::Scaler*> (window->getContentComponent());
    ASSERT_NE (scaler, nullptr);

    // The menu's fourth size, 85 %.
    using Menu = qiro::MainComponent::ViewMenu;
    Menu::handleResult (&scaler->content, Menu::firstSize + 3);
    handlePendingMessages();

    EXPECT_EQ (clientArea (*window), R (0, 0, 782, 313));
    EXPECT_FALSE (settings.containsKey ("size"));
}

TEST_F (NativeWindow, AResizeByHandIsStored)
{
    const auto window = openWindow();
    ASSERT_FALSE (settings.containsKey ("size"));

    // A drag of the frame, as the system carries it out: the whole window, frame included,
    // takes a new size. Its client area is made 1058 by 420.
    RECT outer {};
    GetWindowRect (handleOf (*window), &outer);
    const auto client = clientArea (*window);
    const auto frameWidth = (int) (outer.right - outer.left) - client.getWidth();
    const auto frameHeight = (int) (outer.bottom - outer.top) - client.getHeight();
    ASSERT_TRUE (SetWindowPos (handleOf (*window), nullptr, 0, 0, 1058 + frameWidth, 420 + frameHeight,
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));

    ASSERT_TRUE (runMessageLoopUntil ([&] { return settings.containsKey ("size"); }, 10000));
    ASSERT_EQ (clientArea (*window), R (0, 0, 1058, 420));

    // The scale at which 920 by 368 units fit the new area.
    EXPECT_NEAR (settings.getDoubleValue ("size"), juce::jmin (1058.0 / 920.0, 420.0 / 368.0), 1.0e-5);
}
