#pragma once

#include <juce_core/juce_core.h>

/** The parameters of a whole command line held the Windows way: the program's path is
    skipped (it ends at the first blank outside double quotes; a tab does not end it), then
    all white space after it. */
juce::String parametersOfCommandLine (const juce::String& commandLine);

/** True when a start with this command line may run beside a running instance: its
    parameters hold "--" anywhere, also inside a file name or a quoted argument. */
bool allowsAnotherInstance (const juce::String& commandLine);

/** A command line in the form Windows holds it: the program's path, in double quotes when it
    contains a blank, a blank, and the parameters. */
juce::String windowsCommandLine (const juce::String& programPath, const juce::String& parameters);

/** This process's own command line: the real one on Windows; elsewhere rebuilt from the
    executable's path and the arguments (joinArguments of processArguments) with
    windowsCommandLine. */
juce::String processCommandLine();
