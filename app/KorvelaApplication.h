#pragma once

#include "app/Settings.h"
#include "app/StartupLayers.h"
#include "app/WindowSizing.h"
#include "screen/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class WindowManagerLayer;

/** The root of the program: decides between a command run and a windowed run, owns the
    settings and the main window of a windowed run, and answers a second start. */
class KorvelaApplication : public juce::JUCEApplication
{
public:
    class Window;

    /** The window's content: shows the main component at one uniform scale, centred. */
    class Scaler : public juce::Component
    {
    public:
        explicit Scaler (juce::PropertySet& settings);
        ~Scaler() override;

        void resized() override;

        qiro::MainComponent content;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Scaler)
    };

    /** The one top-level window: native title bar, resizable, zoom rules. */
    class Window : public juce::DocumentWindow
    {
    public:
        Window (const juce::String& name, juce::PropertySet& settings);
        ~Window() override;

        /** Applies a requested scale within the zoom rules. */
        void setScale (float requestedScale);

        void resized() override;
        void moved() override;
        void closeButtonPressed() override;

    private:
        /** The window as its sizing needs to know it now. */
        WindowSizing::Placement placement();

        /** Carries out the sizing's answer. */
        void apply (const WindowSizing::Actions& actions);

        /** Without a window-manager layer, the window reports a change it did not make itself
            as a geometry read, with the framework's word on whether it is maximised. */
        void reportChangeWithoutLayer();

        juce::PropertySet& settings;

        // The size decisions: the requested scale, what is the user's resize, what waits while
        // the manager holds the window.
        WindowSizing sizing;

        // True while the window changes its own bounds or limits (and while the constructor
        // builds it), so that the resulting calls of resized are not taken as the user's.
        bool applyingScale = true;

        // Declared last, so that it goes first, while the window still has its native peer.
        std::unique_ptr<WindowManagerLayer> windowManager;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Window)
    };

    KorvelaApplication();
    ~KorvelaApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLineParameters) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

private:
    // Outlives the settings and the window.
    StartupLayers startupLayers;

    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<Window> mainWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvelaApplication)
};
