#include "app/StartupLayers.h"

#include "app/CommandArguments.h"
#include "app/InstanceRule.h"
#include "app/native/InstanceChannel_linux.h"
#include "app/native/QuitSignals_linux.h"
#include "app/native/RuntimeFolder_posix.h"
#include "app/native/X11EventDrain_linux.h"

#include <juce_gui_basics/juce_gui_basics.h>

struct StartupLayers::Layers
{
    // They outlive the settings and the window.
    std::unique_ptr<InstanceChannel> instanceChannel;
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<X11EventDrain> xEventDrain;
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
    // meanwhile still ends the normal way, with exit code 0.
    layers->quitSignals = std::make_unique<QuitSignals> (std::move (onQuitRequested));

    const auto commandLine = processCommandLine();

    if (allowsAnotherInstance (commandLine))
        return false;

    auto claim = InstanceChannel::claim (privateRuntimeFolder ("qiro-korvela"), applicationName,
                                         parametersOfCommandLine (commandLine), std::move (onAnotherInstance));

    if (claim.handedOver)
        return true;

    layers->instanceChannel = std::move (claim.channel);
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
}

void StartupLayers::end()
{
    layers->xEventDrain.reset();
    layers->quitSignals.reset();
    layers->instanceChannel.reset();
}
