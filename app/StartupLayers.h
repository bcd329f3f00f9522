#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** What a start of the program needs of the operating system beyond the framework's own
    start-up: one object, owned by the application for the whole run.

    Linux: the framework's single-instance lock is one file for every user of the machine and
    its hand-over is missing, its quit handling covers only SIGINT, the loss of the X display
    ends the process with code 1 at once, and it can leave X events waiting; these layers apply
    the instance rule per user, turn SIGTERM, SIGINT, SIGHUP and the end of the X session into
    a quit request and dispatch waiting X events.

    Windows: the framework keeps one instance itself; the layers attach the start to the
    console of the process that started it (the framework does that only when it is not built
    with MinGW). */
class StartupLayers
{
public:
    StartupLayers();
    ~StartupLayers();

    /** The answer to the framework's moreThanOneInstanceAllowed. */
    static bool moreThanOneInstanceAllowed();

    /** The first step of initialise. Says whether this start must end: it has handed its
        parameters over to a running instance, or it was asked to end while it waited for one.
        Otherwise a later start's parameters reach onAnotherInstance on the message thread (a
        start that could not reach the running instance says so on standard error and goes on
        on its own). From here on, requests to end the program from the operating system reach
        onQuitRequested on the message thread; on Linux the end of the X session calls it at
        once, and the process ends as soon as it returns (so it has to save what is pending
        itself). */
    bool begin (const juce::String& applicationName,
                std::function<void (const juce::String& parameters)> onAnotherInstance,
                std::function<void()> onQuitRequested);

    /** The command-line tokens of this start. Windows: the parameters split the framework's
        way (blanks, tabs and line breaks separate; double quotes group and stay in the token).
        Linux: the process's own arguments, each one token whatever it holds. */
    static juce::StringArray commandTokens (const juce::String& commandLineParameters);

    /** Whether a window can be placed: there is a display to show it on. */
    static bool displayAvailable();

    /** Before the window of a windowed run opens. */
    void beginWindowedRun();

    /** After the window and the settings are gone. */
    void end();

private:
    struct Layers;
    std::unique_ptr<Layers> layers;

    JUCE_DECLARE_NON_COPYABLE (StartupLayers)
};
