#include "app/InstanceRule.h"

juce::String parametersOfCommandLine (const juce::String& commandLine)
{
    const juce::String blank (" "), quote ("\"");
    return juce::CharacterFunctions::findEndOfToken (commandLine.getCharPointer(),
                                                     blank.getCharPointer(),
                                                     quote.getCharPointer())
               .findEndOfWhitespace();
}

bool allowsAnotherInstance (const juce::String& commandLine)
{
    return parametersOfCommandLine (commandLine).contains ("--");
}

juce::String windowsCommandLine (const juce::String& programPath, const juce::String& parameters)
{
    // A Windows path never holds a double quote; one in a POSIX path would open a quoted
    // stretch that swallows the parameters, so it is left out of the rebuilt line.
    const auto path = programPath.removeCharacters ("\"");
    return (path.containsChar (' ') ? path.quoted() : path) + " " + parameters;
}
