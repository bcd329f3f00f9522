#include "app/KorvelaApplication.h"

#include "app/Settings.h"
#include "app/SnapshotExport.h"
#include "app/StatusList.h"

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
} // namespace

KorvelaApplication::~KorvelaApplication()
{
    mainWindow.reset();
    settings.reset();
}

const juce::String KorvelaApplication::getApplicationName()    { return "QIRO KORVELA"; }
const juce::String KorvelaApplication::getApplicationVersion() { return "1.0.15"; }

bool KorvelaApplication::moreThanOneInstanceAllowed()
{
    return true;
}

void KorvelaApplication::initialise (const juce::String& commandLineParameters)
{
    juce::StringArray tokens;
    tokens.addTokens (commandLineParameters, " \n\r\t", "\"");

    int exitCode = 0;

    if (runCommand (tokens, exitCode))
    {
        setApplicationReturnValue (exitCode);
        quit();
        return;
    }

    // The window arrives with the screen; until then a plain start simply ends.
    quit();
}

void KorvelaApplication::shutdown()
{
    mainWindow.reset();
    settings.reset();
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
