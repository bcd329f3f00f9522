/*
 * Joins arguments into one blank-separated text, putting double quotes around each argument that
 * holds a blank, tab or line break.
 */
#include "app/CommandArguments.h"

juce::String joinArguments (const juce::StringArray& arguments)
{
    juce::StringArray parts;

    for (const auto& argument : arguments)
        parts.add (argument.containsAnyOf (" \t\n\r") ? "\"" + argument + "\"" : argument);

    return parts.joinIntoString (" ");
}
