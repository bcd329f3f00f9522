/*
 * Returns this process's whole command line, program path included, exactly as Windows passes it.
 */
#include "app/InstanceRule.h"

#include <windows.h>

juce::String processCommandLine()
{
    return juce::String (GetCommandLineW());
}
