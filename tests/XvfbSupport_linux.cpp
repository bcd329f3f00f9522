#include "XvfbSupport.h"

#include <chrono>
#include <type_traits>
#include <vector>
#include <dlfcn.h>
#include <unistd.h>

namespace testing_support
{

juce::String findProgram (const juce::String& name)
{
    juce::StringArray folders;
    folders.addTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"), ":", {});

    for (const auto& folder : folders)
    {
        const auto candidate = juce::File (folder).getChildFile (name);

        if (folder.startsWithChar ('/') && candidate.existsAsFile() && candidate.hasReadAccess())
            return candidate.getFullPathName();
    }

    return {};
}

namespace
{
    /** A standalone program of the framework ignores X protocol errors (a request naming an
        atom that only a window manager creates, for instance); Xlib's default ends the process.
        Tests that open windows in this process get the standalone behaviour. The handler lives
        in Xlib itself, which the framework loads by name at run time, so it is set through the
        same library, kept loaded for the rest of the process. */
    void ignoreXErrorsInThisProcess()
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        [[maybe_unused]] static void* const xlib = []
        {
            auto* library = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);

            if (library != nullptr)
                if (auto* setHandler = reinterpret_cast<SetHandler> (::dlsym (library, "XSetErrorHandler")))
                    setHandler ([] (void*, void*) { return 0; });

            return library;
        }();
    }
} // namespace

bool XvfbSession::isInstalled()
{
    return findProgram ("Xvfb").isNotEmpty();
}

XvfbSession::XvfbSession (Options options)
{
    const auto xvfb = findProgram ("Xvfb");

    if (xvfb.isEmpty())
        return;

    // Explicit high display numbers: with -displayfd alone the server may take :0, where a
    // test that leaves DISPLAY unset would find it (the framework's fallback) and then die
    // when the server goes. The number is a guess from the process id, checked against the
    // socket and lock files; a run that loses a race to another server ends at once and the
    // next number is tried. -displayfd still reports when the server accepts connections.
    const auto screen = juce::String (options.width) + "x" + juce::String (options.height) + "x24";
    const auto hasNumber = [] (const juce::String& text) { return text.containsChar ('\n'); };
    const auto first = 100 + static_cast<int> (::getpid() % 500);

    for (auto number = first; number < first + 50 && displayName.isEmpty(); ++number)
    {
        const auto name = juce::String (number);

        if (juce::File ("/tmp/.X11-unix/X" + name).exists() || juce::File ("/tmp/.X" + name + "-lock").exists())
            continue;

        server = std::make_unique<BackgroundProcess> (xvfb, juce::StringArray { ":" + name, "-displayfd", "1",
                                                                                "-screen", "0", screen,
                                                                                "-nolisten", "tcp", "-noreset" });

        if (server->started() && server->waitForOutput (hasNumber, 20000))
            displayName = ":" + server->output().trim();
        else
            server.reset();
    }

    if (displayName.isEmpty())
        return;

    // The settings server goes first: the manager and the program read the scale factor when
    // they connect.
    if (options.scaleFactor > 1 && ! startSettingsServer (options.scaleFactor))
        return;

    // A manager that is still starting may miss a dock mapped meanwhile; one that finds it
    // there manages it with the rest.
    if (options.topPanel > 0 && ! (panel = std::make_unique<Panel> (*this, Panel::Edge::top, options.topPanel))->isShown())
        return;

    if (options.bottomPanel > 0 && ! (bottomPanel = std::make_unique<Panel> (*this, Panel::Edge::bottom, options.bottomPanel))->isShown())
        return;

    if (options.windowManager && ! startWindowManager (options.manager))
        return;

    ignoreXErrorsInThisProcess();
    running = true;
}

namespace
{
    struct ManagerNames
    {
        const char* shown;
        const char* program;
    };

    ManagerNames namesOf (XvfbSession::Manager manager)
    {
        switch (manager)
        {
            case XvfbSession::Manager::openbox:  return { "Openbox", "openbox" };
            case XvfbSession::Manager::metacity: return { "Metacity", "metacity" };
            case XvfbSession::Manager::i3:       return { "I3", "i3" };
            case XvfbSession::Manager::icewm:    return { "Icewm", "icewm" };
            case XvfbSession::Manager::jwm:      return { "Jwm", "jwm" };
        }

        return { "", "" };
    }
} // namespace

juce::String XvfbSession::nameOf (Manager manager)    { return namesOf (manager).shown; }
juce::String XvfbSession::programOf (Manager manager) { return namesOf (manager).program; }

bool XvfbSession::startWindowManager (Manager manager)
{
    const auto program = findProgram (programOf (manager));

    if (program.isEmpty())
        return false;

    // A home of its own keeps the window manager away from the user's configuration.
    windowManagerHome = std::make_unique<TempFolder>();
    const auto& home = *windowManagerHome;
    auto env = environment();
    env["HOME"] = home.path().getFullPathName();
    env["XDG_CONFIG_HOME"] = (home / "config").getFullPathName();
    env["XDG_CACHE_HOME"] = (home / "cache").getFullPathName();
    env["XDG_RUNTIME_DIR"] = home.makeFolder ("runtime").getFullPathName();

    juce::StringArray args;

    switch (manager)
    {
        case Manager::openbox:
            args = { "--sm-disable" };
            break;

        case Manager::metacity:
            // Its preferences come from GSettings: the defaults, without a session's database.
            env["GSETTINGS_BACKEND"] = "memory";
            env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
            break;

        case Manager::i3:
        {
            // Tiling only: no bar, no start-up programs. The first line tells the file's format.
            const auto config = home / "i3.config";
            config.replaceWithText ("# i3 config file (v4)\nfont pango:monospace 8\nfocus_follows_mouse no\n");
            args = { "-c", config.getFullPathName() };
            break;
        }

        case Manager::icewm:
            // Its own defaults, taskbar included; the private home holds no preferences.
            break;

        case Manager::jwm:
        {
            // A tray along the bottom, as its own configuration has, without the programs that
            // configuration starts in it.
            const auto config = home / "jwmrc";
            config.replaceWithText ("<?xml version=\"1.0\"?>\n<JWM>\n"
                                    "    <Tray x=\"0\" y=\"-1\" height=\"25\" autohide=\"off\"><TaskList/></Tray>\n"
                                    "</JWM>\n");
            args = { "-f", config.getFullPathName() };
            break;
        }
    }

    windowManager = std::make_unique<BackgroundProcess> (program, args, env);

    // wmctrl answers only once an EWMH window manager has claimed the screen.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;

    while (run ("wmctrl", { "-m" }, 5000).exitCode != 0)
    {
        if (! windowManager->isRunning() || juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (50);
    }

    // A manager that publishes the work area does so a little later; the framework reads the
    // displays (and the scale factor) only when it is there.
    if (manager == Manager::i3)
        return true;

    return eventually ([this] { return run ("xprop", { "-root", "_NET_WORKAREA" }).out.contains ("= "); }, 20000);
}

bool XvfbSession::startSettingsServer (int scaleFactor)
{
    const auto program = findProgram ("xsettingsd");

    if (program.isEmpty())
        return false;

    settingsFolder = std::make_unique<TempFolder>();
    const auto config = *settingsFolder / "xsettingsd.conf";
    config.replaceWithText ("Gdk/WindowScalingFactor " + juce::String (scaleFactor) + "\n");
    settingsServer = std::make_unique<BackgroundProcess> (program, juce::StringArray { "-c", config.getFullPathName() }, environment());

    // It says so once it owns the screen's settings selection.
    return eventually ([this] { return settingsServer->errors().contains ("Took ownership of selection"); }, 20000);
}

XvfbSession::~XvfbSession()
{
    panel.reset();
    bottomPanel.reset();

    if (windowManager != nullptr)
        windowManager->stop();

    if (settingsServer != nullptr)
        settingsServer->stop();

    if (server != nullptr)
        server->stop();
}

EnvChanges XvfbSession::environment() const
{
    return { { "DISPLAY", displayName } };
}

ProcessResult XvfbSession::run (const juce::String& tool, const juce::StringArray& args, int timeoutMs) const
{
    const auto path = findProgram (tool);

    if (path.isEmpty())
    {
        ProcessResult missing;
        missing.err = tool + " is not installed";
        return missing;
    }

    return runProcess (path, args, environment(), {}, timeoutMs);
}

namespace
{
    /** The few Xlib functions a panel needs, from the library the framework loads too. */
    struct Xlib
    {
        using Display = void;
        using XID = unsigned long;

        void* (*openDisplay) (const char*) = nullptr;
        int (*closeDisplay) (Display*) = nullptr;
        int (*defaultScreen) (Display*) = nullptr;
        XID (*rootWindow) (Display*, int) = nullptr;
        int (*displayWidth) (Display*, int) = nullptr;
        int (*displayHeight) (Display*, int) = nullptr;
        XID (*createSimpleWindow) (Display*, XID, int, int, unsigned int, unsigned int, unsigned int, unsigned long, unsigned long) = nullptr;
        XID (*internAtom) (Display*, const char*, int) = nullptr;
        int (*changeProperty) (Display*, XID, XID, XID, int, int, const unsigned char*, int) = nullptr;
        int (*mapWindow) (Display*, XID) = nullptr;
        int (*destroyWindow) (Display*, XID) = nullptr;
        int (*sync) (Display*, int) = nullptr;

        bool loaded = false;

        static const Xlib& get()
        {
            static const Xlib instance = []
            {
                Xlib x;
                auto* library = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);

                if (library == nullptr)
                    return x;

                const auto bind = [library] (auto& function, const char* name)
                {
                    function = reinterpret_cast<std::remove_reference_t<decltype (function)>> (::dlsym (library, name));
                    return function != nullptr;
                };

                x.loaded = bind (x.openDisplay, "XOpenDisplay") && bind (x.closeDisplay, "XCloseDisplay")
                        && bind (x.defaultScreen, "XDefaultScreen") && bind (x.rootWindow, "XRootWindow")
                        && bind (x.displayWidth, "XDisplayWidth") && bind (x.displayHeight, "XDisplayHeight") && bind (x.createSimpleWindow, "XCreateSimpleWindow")
                        && bind (x.internAtom, "XInternAtom") && bind (x.changeProperty, "XChangeProperty")
                        && bind (x.mapWindow, "XMapWindow") && bind (x.destroyWindow, "XDestroyWindow")
                        && bind (x.sync, "XSync");
                return x;
            }();

            return instance;
        }
    };
} // namespace

Panel::Panel (const XvfbSession& session, Edge edge, int height)
{
    const auto& x = Xlib::get();

    if (! x.loaded || (connection = x.openDisplay (session.display().toRawUTF8())) == nullptr)
        return;

    constexpr unsigned long cardinal = 6, atom = 4;   // XA_CARDINAL, XA_ATOM
    constexpr unsigned long normalHints = 40, sizeHints = 41;   // XA_WM_NORMAL_HINTS, XA_WM_SIZE_HINTS
    constexpr int replace = 0;                        // PropModeReplace

    const auto screen = x.defaultScreen (connection);
    const auto width = x.displayWidth (connection, screen);
    const auto top = edge == Edge::top ? 0 : x.displayHeight (connection, screen) - height;
    const auto created = x.createSimpleWindow (connection, x.rootWindow (connection, screen), 0, top,
                                               (unsigned int) width, (unsigned int) height, 0, 0, 0x202020);

    const auto set = [&] (const char* name, unsigned long type, std::vector<long> values)
    {
        x.changeProperty (connection, created, x.internAtom (connection, name, 0), type, 32, replace,
                          reinterpret_cast<const unsigned char*> (values.data()), (int) values.size());
    };

    // A dock that reserves its band across the whole width: left, right, top, bottom, then
    // the start and end of each edge's band.
    const long topBand = edge == Edge::top ? height : 0, bottomBand = edge == Edge::bottom ? height : 0;
    set ("_NET_WM_WINDOW_TYPE", atom, { (long) x.internAtom (connection, "_NET_WM_WINDOW_TYPE_DOCK", 0) });
    set ("_NET_WM_STRUT", cardinal, { 0, 0, topBand, bottomBand });

    // Placed where it says (USPosition, USSize), or a manager places it like any window.
    const std::vector<long> hints { 1 | 2, 0, top, width, height, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    x.changeProperty (connection, created, normalHints, sizeHints, 32, replace, reinterpret_cast<const unsigned char*> (hints.data()), (int) hints.size());
    set ("_NET_WM_STRUT_PARTIAL", cardinal, { 0, 0, topBand, bottomBand, 0, 0, 0, 0, 0, topBand > 0 ? width - 1 : 0, 0, bottomBand > 0 ? width - 1 : 0 });
    x.mapWindow (connection, created);
    x.sync (connection, 0);
    window = created;
}

Panel::~Panel()
{
    const auto& x = Xlib::get();

    if (connection == nullptr)
        return;

    if (window != 0)
        x.destroyWindow (connection, window);

    x.sync (connection, 0);
    x.closeDisplay (connection);
}

juce::Image XvfbSession::screenshot() const
{
    const juce::TemporaryFile file (".png");

    if (run ("import", { "-window", "root", "png:" + file.getFile().getFullPathName() }).exitCode != 0)
        return {};

    return juce::ImageFileFormat::loadFrom (file.getFile());
}

} // namespace testing_support
