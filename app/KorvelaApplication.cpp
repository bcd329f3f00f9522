#include "app/KorvelaApplication.h"

#include "app/CommandArguments.h"
#include "app/ConsoleOutput.h"
#include "app/SnapshotExport.h"
#include "app/StatusList.h"

namespace
{
    /** Carries out the first command among the tokens, if any; says whether it did. The exit
        code is 1 when the command's output could not be written (an image, or standard output
        for another reason than its reader having gone), else 0. */
    bool runCommand (const juce::StringArray& args, int& exitCode)
    {
        if (args.contains ("--status"))
        {
            exitCode = printStatusList() ? 0 : 1;
            return true;
        }

        const auto snapshotIndex = args.indexOf ("--snapshot");

        if (snapshotIndex >= 0)
        {
            exitCode = exportSnapshots (pathFromToken (args[snapshotIndex + 1])) ? 0 : 1;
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
} // namespace

KorvelaApplication::KorvelaApplication() = default;

KorvelaApplication::~KorvelaApplication()
{
    mainWindow.reset();
    settings.reset();
}

const juce::String KorvelaApplication::getApplicationName()    { return JUCE_APPLICATION_NAME_STRING; }
const juce::String KorvelaApplication::getApplicationVersion() { return JUCE_APPLICATION_VERSION_STRING; }

bool KorvelaApplication::moreThanOneInstanceAllowed()
{
    return StartupLayers::moreThanOneInstanceAllowed();
}

void KorvelaApplication::initialise (const juce::String& commandLineParameters)
{
    if (startupLayers.begin (getApplicationName(),
                             [this] (const juce::String& parameters) { anotherInstanceStarted (parameters); },
                             [this] { systemRequestedQuit(); }))
    {
        quit();
        return;
    }

    const auto tokens = StartupLayers::commandTokens (commandLineParameters);

    int exitCode = 0;

    if (runCommand (tokens, exitCode))
    {
        setApplicationReturnValue (exitCode);
        quit();
        return;
    }

    if (! StartupLayers::displayAvailable())
    {
        printErrorLine (JUCE_APPLICATION_NAME_STRING ": no display could be reached, so no window can open"
                        " (--status and --snapshot work without one).");
        setApplicationReturnValue (1);
        quit();
        return;
    }

    startupLayers.beginWindowedRun();

    settings = openSettings();
    auto window = std::make_unique<Window> (getApplicationName(), *settings);
    printWindowCheck (*window);
    mainWindow = std::move (window);
}

void KorvelaApplication::shutdown()
{
    mainWindow.reset();
    settings.reset();

    startupLayers.end();
}

void KorvelaApplication::anotherInstanceStarted (const juce::String&)
{
    if (mainWindow != nullptr)
        mainWindow->toFront (true);
}

void KorvelaApplication::systemRequestedQuit()
{
    // Written at once: the request may come from a system that ends the process before the
    // message loop gets round to shutdown (the X display gone, see StartupLayers).
    if (settings != nullptr)
        settings->saveIfNeeded();

    quit();
}
