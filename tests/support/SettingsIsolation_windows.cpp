#include "app/Settings.h"

#include <gtest/gtest.h>

// The settings file lives in the user's application-data folder, which no environment
// variable moves. The Windows tests therefore run in a private Wine prefix, whose user is
// nobody's real account, and the tests that use the file take turns (tests/CMakeLists.txt
// gives them one resource lock and sets KORVELA_TEST_OWNS_SETTINGS). Each of those starts
// and ends without a settings file.

namespace
{
    class SettingsIsolation : public ::testing::EmptyTestEventListener
    {
        static void removeSettingsFile()
        {
            if (juce::SystemStats::getEnvironmentVariable ("KORVELA_TEST_OWNS_SETTINGS", {}).isNotEmpty())
                settingsFile().deleteFile();
        }

        void OnTestStart (const ::testing::TestInfo&) override { removeSettingsFile(); }
        void OnTestEnd (const ::testing::TestInfo&) override   { removeSettingsFile(); }
    };

    const bool installed = []
    {
        ::testing::UnitTest::GetInstance()->listeners().Append (new SettingsIsolation());
        return true;
    }();
} // namespace
