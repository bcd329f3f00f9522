#include "screen/UserArea.h"

#include "XvfbSupport.h"

#include <gtest/gtest.h>

using R = juce::Rectangle<int>;

TEST (UserArea, ReadsTheDesktopsDisplays)
{
    testing_support::XvfbSession xvfb ({ 1024, 600, false });
    KORVELA_REQUIRE_XVFB (xvfb);
    const testing_support::ScopedEnv display ("DISPLAY", xvfb.display());
    const juce::ScopedJuceInitialiser_GUI gui;

    // Hidden: found by the mouse position; shown: by its bounds. One screen, so both give
    // its whole area while nothing reserves any of it.
    juce::Component component;
    component.setBounds (100, 100, 200, 100);
    EXPECT_EQ (qiro::userAreaFor (component), R (0, 0, 1024, 600));

    component.addToDesktop (0);
    component.setVisible (true);
    EXPECT_EQ (qiro::userAreaFor (component), R (0, 0, 1024, 600));

    // The root window's work area, as a window manager publishes it (one per desktop), read
    // afresh each time: what changed since counts.
    const auto setRoot = [&] (const char* property, const char* values)
    {
        ASSERT_EQ (xvfb.run ("xprop", { "-root", "-f", property, "32c", "-set", property, values }).exitCode, 0);
    };

    struct Case
    {
        const char* what;
        const char* workAreas;
        const char* currentDesktop;
        R expected;
    };

    const std::vector<Case> cases {
        { "a panel on top", "0, 40, 1024, 560", "0", R (0, 40, 1024, 560) },
        { "panels on the left and at the bottom, the current desktop's",
          "0, 0, 1024, 600, 64, 0, 960, 552", "1", R (64, 0, 960, 552) },
        { "a desktop without an entry: the first's", "0, 24, 1024, 576", "3", R (0, 24, 1024, 576) },
        { "beyond the screen: cut to it", "-100, 20, 2000, 2000", "0", R (0, 20, 1024, 580) },
        { "a width of 0 is no work area", "0, 40, 0, 560", "0", R (0, 0, 1024, 600) },
        { "a size no window can have is no work area", "0, 40, 70000, 560", "0", R (0, 0, 1024, 600) },
        { "fewer than four numbers are no work area", "0, 40, 1024", "0", R (0, 0, 1024, 600) },
    };

    for (const auto& c : cases)
    {
        setRoot ("_NET_WORKAREA", c.workAreas);
        setRoot ("_NET_CURRENT_DESKTOP", c.currentDesktop);
        EXPECT_EQ (qiro::userAreaFor (component), c.expected) << c.what;

        // The framework's own record, which its centring reads, says the same.
        EXPECT_EQ (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea, c.expected) << c.what;
    }

    ASSERT_EQ (xvfb.run ("xprop", { "-root", "-remove", "_NET_WORKAREA" }).exitCode, 0);
    EXPECT_EQ (qiro::userAreaFor (component), R (0, 0, 1024, 600)) << "removed: the whole screen again";
}
