#include "app/StartupLayers.h"

#include "app/CommandArguments.h"
#include "app/ConsoleOutput.h"
#include "app/InstanceRule.h"
#include "app/native/InstanceChannel_linux.h"
#include "app/native/QuitSignals_linux.h"
#include "app/native/RuntimeFolder_posix.h"
#include "app/native/X11EventDrain_linux.h"
#include "app/native/XSessionEnd_linux.h"

#include <juce_gui_basics/juce_gui_basics.h>

struct StartupLayers::Layers
{
    std::function<void()> onQuitRequested;

    // They outlive the settings and the window.
    std::unique_ptr<InstanceChannel> instanceChannel;
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<X11EventDrain> xEventDrain;
    std::unique_ptr<XSessionEnd> xSessionEnd;
};

StartupLayers::StartupLayers() : layers (std::make_unique<Layers>()) {}
StartupLayers::~StartupLayers() = default;

bool StartupLayers::moreThanOneInstanceAllowed()
{
    // The framework's lock here is one file for every user of the machine, and its hand-over
    // is missing: begin applies the rule itself, per user.
    return true;
}

bool StartupLayers::begin (const juce::String& applicationName,
                           std::function<void (const juce::String&)> onAnotherInstance,
                           std::function<void()> onQuitRequested)
{
    // From the first moment: the claim below can wait for seconds, and a start asked to end
    // meanwhile stops waiting and ends the normal way, with exit code 0.
    layers->onQuitRequested = onQuitRequested;
    layers->quitSignals = std::make_unique<QuitSignals> (std::move (onQuitRequested));

    const auto commandLine = processCommandLine();

    if (allowsAnotherInstance (commandLine))
        return false;

    auto claim = InstanceChannel::claim (privateRuntimeFolder ("qiro-korvela"), applicationName,
                                         parametersOfCommandLine (commandLine), std::move (onAnotherInstance),
                                         InstanceChannel::handOverTimeoutMs,
                                         [this] { return layers->quitSignals->requested(); });

    switch (claim.outcome)
    {
        case InstanceChannel::Outcome::running:
            layers->instanceChannel = std::move (claim.channel);
            return false;

        case InstanceChannel::Outcome::handedOver:
        case InstanceChannel::Outcome::abandoned:
            return true;

        case InstanceChannel::Outcome::unreachable:
            printErrorLine (applicationName + ": the running instance could not be reached,"
                            " so this start opens a window of its own");
            return false;

        case InstanceChannel::Outcome::alone:
            return false;
    }

    return false;
}

juce::StringArray StartupLayers::commandTokens (const juce::String&)
{
    // Each argument is one token whatever it holds; the joined text could split one again.
    return processArguments();
}

bool StartupLayers::displayAvailable()
{
    // The framework would try ":0.0" when DISPLAY is unset: a start that names no display has
    // none. Without a display the framework cannot place a window (it would crash instead).
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return false;

    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void StartupLayers::beginWindowedRun()
{
    layers->xEventDrain = std::make_unique<X11EventDrain>();

    // The end of the X session is the operating system asking the program to end; nothing
    // runs after it, so the instance is given up here too.
    layers->xSessionEnd = std::make_unique<XSessionEnd> ([this]
    {
        layers->onQuitRequested();
        layers->instanceChannel.reset();
    });
}

void StartupLayers::end()
{
    layers->xSessionEnd.reset();
    layers->xEventDrain.reset();
    layers->quitSignals.reset();
    layers->instanceChannel.reset();
}
