#include "catalogue/EnvironmentValue.h"

#include <cstdlib>

namespace qiro
{

std::optional<juce::String> environmentValue (const char* name)
{
    if (const auto* raw = std::getenv (name))
        return juce::String::fromUTF8 (raw);

    return std::nullopt;
}

} // namespace qiro
