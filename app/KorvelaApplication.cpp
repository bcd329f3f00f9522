#include "app/KorvelaApplication.h"

#include "app/ConsoleOutput.h"
#include "app/InstanceRule.h"
#include "app/Settings.h"
#include "app/SnapshotExport.h"
#include "app/StatusList.h"

#if JUCE_LINUX
 #include "app/CommandArguments.h"
 #include "app/InstanceChannel.h"
 #include "app/QuitSignals.h"
 #include "app/RuntimeFolder.h"
 #include "app/X11EventDrain.h"
#endif

namespace
{
    /** Carries out the first command among the tokens, if any; says whether it did. */
    bool runCommand (const juce::StringArray& args, int& exitCode)
    {
        if (args.contains ("--status"))
        {
            printStatusList();
            exitCode = 0;
            return true;
        }

        const auto snapshotIndex = args.indexOf ("--snapshot");

        if (snapshotIndex >= 0)
        {
            exportSnapshots (args[snapshotIndex + 1].unquoted());
            exitCode = 0;
            return true;
        }

        return false;
    }

    /** When QIRO_WINDOW_CHECK is set and not empty, prints one line on the window's native
        frame as its peer reports it: title bar, buttons, resizable edges and screen bounds. */
    void printWindowCheck (const juce::DocumentWindow& window)
    {
        if (juce::SystemStats::getEnvironmentVariable ("QIRO_WINDOW_CHECK", {}).isEmpty())
            return;

        const auto* peer = window.getPeer();

        if (peer == nullptr)
            return;

        const auto flags = peer->getStyleFlags();
        const auto word = [] (bool yes) { return juce::String (yes ? "yes" : "no"); };
        const auto has = [&] (int flag) { return word ((flags & flag) != 0); };

        printLine ("QIRO WINDOW  native " + word (window.isUsingNativeTitleBar())
                   + "  close " + has (juce::ComponentPeer::windowHasCloseButton)
                   + "  minimise " + has (juce::ComponentPeer::windowHasMinimiseButton)
                   + "  zoom " + has (juce::ComponentPeer::windowHasMaximiseButton)
                   + "  edges resize " + has (juce::ComponentPeer::windowIsResizable)
                   + "  bounds " + window.getScreenBounds().toString());
    }

    /** Without a display the framework cannot place a window (it would crash instead). */
    bool displayAvailable()
    {
       #if JUCE_LINUX
        // The framework would try ":0.0" when DISPLAY is unset: a start that names no display
        // has none.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            return false;
       #endif

        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }
} // namespace

KorvelaApplication::KorvelaApplication() = default;

KorvelaApplication::~KorvelaApplication()
{
    mainWindow.reset();
    settings.reset();
}

const juce::String KorvelaApplication::getApplicationName()    { return "QIRO KORVELA"; }
const juce::String KorvelaApplication::getApplicationVersion() { return "1.0.15"; }

bool KorvelaApplication::moreThanOneInstanceAllowed()
{
   #if JUCE_LINUX
    // The framework's lock here is one file for every user of the machine, and its hand-over
    // is missing: initialise applies the rule itself, per user.
    return true;
   #else
    return allowsAnotherInstance (processCommandLine());
   #endif
}

void KorvelaApplication::initialise (const juce::String& commandLineParameters)
{
   #if JUCE_LINUX
    // From the first moment: the claim below can wait for seconds, and a start asked to end
    // meanwhile still ends the normal way, with exit code 0.
    quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });

    const auto commandLine = processCommandLine();

    if (! allowsAnotherInstance (commandLine))
    {
        auto claim = InstanceChannel::claim (privateRuntimeFolder ("qiro-korvela"), getApplicationName(),
                                             parametersOfCommandLine (commandLine),
                                             [this] (const juce::String& parameters) { anotherInstanceStarted (parameters); });

        if (claim.handedOver)
        {
            quit();
            return;
        }

        instanceChannel = std::move (claim.channel);
    }
   #endif

   #if JUCE_LINUX
    // Each argument is one token whatever it holds; the joined text could split one again.
    juce::ignoreUnused (commandLineParameters);
    const auto tokens = processArguments();
   #else
    juce::StringArray tokens;
    tokens.addTokens (commandLineParameters, " \n\r\t", "\"");
   #endif

    int exitCode = 0;

    if (runCommand (tokens, exitCode))
    {
        setApplicationReturnValue (exitCode);
        quit();
        return;
    }

    if (! displayAvailable())
    {
        printErrorLine ("QIRO KORVELA: no display could be reached, so no window can open"
                        " (--status and --snapshot work without one).");
        setApplicationReturnValue (1);
        quit();
        return;
    }

   #if JUCE_LINUX
    xEventDrain = std::make_unique<X11EventDrain>();
   #endif

    settings = openSettings();
    auto window = std::make_unique<Window> (getApplicationName(), *settings);
    printWindowCheck (*window);
    mainWindow = std::move (window);
}

void KorvelaApplication::shutdown()
{
    mainWindow.reset();
    settings.reset();

   #if JUCE_LINUX
    xEventDrain.reset();
    quitSignals.reset();
    instanceChannel.reset();
   #endif
}

void KorvelaApplication::anotherInstanceStarted (const juce::String&)
{
    if (mainWindow != nullptr)
        mainWindow->toFront (true);
}

void KorvelaApplication::systemRequestedQuit()
{
    quit();
}
