#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

// The smallest windowed framework application: one empty document window of the main
// window's size and style. Start-up time, memory and idle load of the real program's windowed
// run are compared against it. Like the real program, it prints one line once its window is
// shown when QIRO_WINDOW_CHECK is set.
class EmptyWindowApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override    { return "KORVELA EMPTY WINDOW"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override           { return true; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<Window> (getApplicationName());

        if (juce::SystemStats::getEnvironmentVariable ("QIRO_WINDOW_CHECK", {}).isNotEmpty())
            std::cout << "EMPTY WINDOW  bounds " << window->getScreenBounds().toString() << std::endl;
    }

    void shutdown() override { window.reset(); }

private:
    class Window : public juce::DocumentWindow
    {
    public:
        explicit Window (const juce::String& name)
            : juce::DocumentWindow (name, juce::Colours::black, juce::DocumentWindow::allButtons, true)
        {
            setUsingNativeTitleBar (true);
            setResizable (true, true);
            centreWithSize (920, 368);
            setVisible (true);
        }

        void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
    };

    std::unique_ptr<Window> window;
};

START_JUCE_APPLICATION (EmptyWindowApplication)
