#include "XvfbSupport.h"

#include <chrono>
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

    if (options.windowManager)
    {
        const auto openbox = findProgram ("openbox");

        if (openbox.isEmpty())
            return;

        // A home of its own keeps the window manager away from the user's configuration.
        windowManagerHome = std::make_unique<TempFolder>();
        auto env = environment();
        env["HOME"] = windowManagerHome->path().getFullPathName();
        env["XDG_CONFIG_HOME"] = (*windowManagerHome / "config").getFullPathName();
        env["XDG_CACHE_HOME"] = (*windowManagerHome / "cache").getFullPathName();
        windowManager = std::make_unique<BackgroundProcess> (openbox, juce::StringArray { "--sm-disable" }, env);

        // wmctrl answers only once an EWMH window manager has claimed the screen.
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;

        while (run ("wmctrl", { "-m" }, 5000).exitCode != 0)
        {
            if (! windowManager->isRunning() || juce::Time::getMillisecondCounter() > deadline)
                return;

            juce::Thread::sleep (50);
        }
    }

    ignoreXErrorsInThisProcess();
    running = true;
}

XvfbSession::~XvfbSession()
{
    if (windowManager != nullptr)
        windowManager->stop();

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

juce::Image XvfbSession::screenshot() const
{
    const juce::TemporaryFile file (".png");

    if (run ("import", { "-window", "root", "png:" + file.getFile().getFullPathName() }).exitCode != 0)
        return {};

    return juce::ImageFileFormat::loadFrom (file.getFile());
}

} // namespace testing_support
