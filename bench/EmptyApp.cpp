#include <juce_gui_basics/juce_gui_basics.h>

// The smallest framework application: it quits inside initialise. Whole-process timings of
// the real program are compared against it.
class EmptyApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override    { return "KORVELA EMPTY"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override           { return true; }
    void initialise (const juce::String&) override       { quit(); }
    void shutdown() override                             {}
};

START_JUCE_APPLICATION (EmptyApplication)
