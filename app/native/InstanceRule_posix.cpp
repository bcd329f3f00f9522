#include "app/InstanceRule.h"

#include "app/CommandArguments.h"

juce::String processCommandLine()
{
    // The arguments reach a POSIX program one by one: the line is rebuilt in the Windows form
    // so that one rule reads it on every platform.
    return windowsCommandLine (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                               joinArguments (processArguments()));
}
