/*
 * Checks on Linux that settingsFile() uses XDG_CONFIG_HOME when it holds an absolute path. When
 * the variable is unset, empty or relative, the file goes under .config in HOME, which is itself
 * set to a folder in the temporary root.
 */
#include "app/Settings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST (Settings, FileFollowsTheXdgConfigFolder)
{
    TempFolder root;
    ScopedEnv home ("HOME", (root / "home").getFullPathName());

    struct Case { std::optional<juce::String> xdg; juce::File expected; };
    const std::vector<Case> cases {
        { (root / "cfg").getFullPathName(), root / "cfg/QUENDAL/QIRO KORVELA.settings" },
        { std::nullopt, root / "home/.config/QUENDAL/QIRO KORVELA.settings" },
        { juce::String(), root / "home/.config/QUENDAL/QIRO KORVELA.settings" },
        { juce::String ("relative/cfg"), root / "home/.config/QUENDAL/QIRO KORVELA.settings" },
    };

    for (const auto& c : cases)
    {
        // Each case sets or clears the variable for its own iteration only; ScopedEnv with
        // std::nullopt leaves it unset.
        ScopedEnv xdg ("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ (settingsFile(), c.expected) << c.xdg.value_or ("<unset>");
    }
}
