#pragma once

#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace testing_support
{

/** A private X server for tests that need a real display: Xvfb on a free display number of
    :100 or above (never one a test might reach by default), optionally with openbox as an EWMH window manager. Both are stopped when
    the object goes. Tests skip themselves (GTEST_SKIP) when Xvfb is not installed. */
class XvfbSession
{
public:
    struct Options
    {
        int width = 1920;
        int height = 1080;
        bool windowManager = false;
    };

    explicit XvfbSession (Options options);
    XvfbSession() : XvfbSession (Options {}) {}
    ~XvfbSession();

    /** Whether the Xvfb program is on the PATH. */
    static bool isInstalled();

    /** True once the server answers (and, when asked for, the window manager runs). */
    bool isRunning() const noexcept { return running; }

    /** The display name, such as ":312". */
    const juce::String& display() const noexcept { return displayName; }

    /** DISPLAY for a child process that should use this server. */
    EnvChanges environment() const;

    /** Runs an X tool (xdotool, wmctrl, xwininfo, import ...) found on the PATH against this
        display. */
    ProcessResult run (const juce::String& tool, const juce::StringArray& args, int timeoutMs = 15000) const;

    /** The whole screen as an image, or an invalid image when the screenshot fails. */
    juce::Image screenshot() const;

private:
    std::unique_ptr<BackgroundProcess> server, windowManager;
    std::unique_ptr<TempFolder> windowManagerHome;
    juce::String displayName;
    bool running = false;
};

/** The full path of a program on the PATH, or an empty string. */
juce::String findProgram (const juce::String& name);

/** Runs the message loop of this thread until the condition holds or timeoutMs has passed;
    says whether it held. */
bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs);

/** Runs the message loop of this thread for a while. */
void runMessageLoopFor (int milliseconds);

} // namespace testing_support

/** Skips the current test when Xvfb is missing; fails it when the server does not start. */
#define KORVELA_REQUIRE_XVFB(session)                                                      \
    do {                                                                                   \
        if (! testing_support::XvfbSession::isInstalled())                                 \
            GTEST_SKIP() << "Xvfb is not installed";                                       \
        ASSERT_TRUE ((session).isRunning()) << "the private X server did not start";       \
    } while (false)
