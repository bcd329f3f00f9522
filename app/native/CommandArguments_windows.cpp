#include "app/CommandArguments.h"

juce::String pathFromToken (const juce::String& token)
{
    // The framework's tokeniser keeps a quoted path's quotes in its token.
    return token.unquoted();
}
