#pragma once

#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace testing_support
{

class Panel;

/** A private X server for tests that need a real display: Xvfb on a free display number of
    :100 or above (never one a test might reach by default), optionally with an EWMH window
    manager (openbox unless another is named) and a desktop scale factor served through
    XSETTINGS. All are stopped when the object goes. Tests skip themselves (GTEST_SKIP) when Xvfb
    is not installed; a session whose manager or settings server cannot start is not running. */
class XvfbSession
{
public:
    /** Window managers of three families: stacking ones (openbox; icewm and jwm, each with its
        own taskbar or tray along the bottom), a compositing one (metacity) and a tiling one (i3,
        which holds every window at its tile, with a title bar). */
    enum class Manager
    {
        openbox,
        metacity,
        i3,
        icewm,
        jwm
    };

    struct Options
    {
        int width = 1920;
        int height = 1080;
        bool windowManager = false;
        Manager manager = Manager::openbox;   // the one that runs when windowManager is set
        int scaleFactor = 1;                  // above 1: Gdk/WindowScalingFactor, from xsettingsd
        int topPanel = 0;                     // above 0: a panel that high at the top (see Panel),
                                              // there before the manager starts, as on a desktop
        int bottomPanel = 0;                  // the same at the bottom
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

    /** The manager's name, for test names and messages. */
    static juce::String nameOf (Manager manager);

    /** The program that runs the manager. */
    static juce::String programOf (Manager manager);

private:
    bool startWindowManager (Manager manager);
    bool startSettingsServer (int scaleFactor);

    std::unique_ptr<BackgroundProcess> server, windowManager, settingsServer;
    std::unique_ptr<TempFolder> windowManagerHome, settingsFolder;
    std::unique_ptr<Panel> panel, bottomPanel;
    juce::String displayName;
    bool running = false;
};

/** A desktop panel along the top or the bottom of an X server's screen: a dock window that
    reserves its height from the work area (its strut), as a desktop's panel does; a window
    manager then leaves that band out of _NET_WORKAREA. Removed with the object. */
class Panel
{
public:
    enum class Edge { top, bottom };

    Panel (const XvfbSession& session, Edge edge, int height);
    ~Panel();

    /** Whether the panel's window was made and shown. */
    bool isShown() const noexcept { return window != 0; }

private:
    void* connection = nullptr;
    unsigned long window = 0;

    JUCE_DECLARE_NON_COPYABLE (Panel)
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
