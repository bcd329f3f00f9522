#pragma once

#include "app/Settings.h"
#include "app/StartupLayers.h"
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
        void closeButtonPressed() override;

    private:
        /** The window's size for the applied scale at this design height, kept on the display. */
        void applySize (int designHeight);

        juce::PropertySet& settings;
        float scale = 1.0f;
        bool applyingScale = true;

        // Set while the window manager holds the window at a size of its own, when the zoom
        // rules had a size to give it: they give it once the manager lets go.
        bool sizeWaiting = false;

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
