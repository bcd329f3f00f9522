#include "app/CommandArguments.h"

namespace juce
{
    // The framework keeps the arguments main() was given here (juce_core).
    extern const char* const* juce_argv;
    extern int juce_argc;
} // namespace juce

juce::String pathFromToken (const juce::String& token)
{
    return token;
}

juce::StringArray processArguments()
{
    juce::StringArray arguments;

    for (int i = 1; i < juce::juce_argc; ++i)
        arguments.add (decodeArgument (juce::juce_argv[i]));

    return arguments;
}
