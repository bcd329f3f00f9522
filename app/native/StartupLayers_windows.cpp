#include "app/StartupLayers.h"

#include "app/InstanceRule.h"
#include "app/native/ConsoleAttachment_windows.h"
#include "app/native/ConsoleControl_windows.h"

#include <juce_gui_basics/juce_gui_basics.h>

struct StartupLayers::Layers
{
    bool attachedToConsole = false;
    std::function<void()> onQuitRequested;

    // A windowed run's answer to the console's control events; it outlives the settings.
    std::unique_ptr<ConsoleControl> consoleControl;
};

StartupLayers::StartupLayers() : layers (std::make_unique<Layers>()) {}
StartupLayers::~StartupLayers() = default;

bool StartupLayers::moreThanOneInstanceAllowed()
{
    return allowsAnotherInstance (processCommandLine());
}

bool StartupLayers::begin (const juce::String&, std::function<void (const juce::String&)>, std::function<void()> onQuitRequested)
{
    // A start typed in a console writes its lines to that console.
    layers->attachedToConsole = attachStandardHandlesToParentConsole();
    layers->onQuitRequested = std::move (onQuitRequested);

    // The framework has already handed a second plain start over to the running instance, and
    // turns the system's requests to close a program with windows (log-off, shut-down) into
    // systemRequestedQuit.
    return false;
}

juce::StringArray StartupLayers::commandTokens (const juce::String& commandLineParameters)
{
    juce::StringArray tokens;
    tokens.addTokens (commandLineParameters, " \n\r\t", "\"");
    return tokens;
}

bool StartupLayers::displayAvailable()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void StartupLayers::beginWindowedRun()
{
    // A command run keeps the system's default: Ctrl+C ends it. A windowed run stays in the
    // console (its diagnostic line goes there), but that console's keys must not end it, and
    // closing the console must not lose its settings.
    if (layers->attachedToConsole)
        layers->consoleControl = std::make_unique<ConsoleControl> (layers->onQuitRequested);
}

void StartupLayers::end()
{
    layers->consoleControl.reset();
}
