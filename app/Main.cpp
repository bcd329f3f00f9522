#include "app/KorvelaApplication.h"
#include "app/StandardStreams.h"

// START_JUCE_APPLICATION, with the standard streams made valid before the framework starts:
// its message queue opens descriptors as soon as it exists.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wmissing-prototypes")
JUCE_CREATE_APPLICATION_DEFINE (KorvelaApplication)

extern "C" JUCE_MAIN_FUNCTION
{
    makeStandardStreamsValid();
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (JUCE_MAIN_FUNCTION_ARGS);
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
