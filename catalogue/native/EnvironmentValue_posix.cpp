#include "catalogue/EnvironmentValue.h"

#include "catalogue/SystemText.h"

#include <cstdlib>

namespace qiro
{

std::optional<juce::String> environmentValue (const char* name)
{
    const auto* raw = std::getenv (name);

    if (raw == nullptr)
        return std::nullopt;

    // Bytes that are not UTF-8 cannot be spelled as text, so they name nothing; and a value
    // that begins with "~" names the home folder, which the framework takes from HOME.
    const auto value = strictUtf8 (raw);

    if (! value.has_value() || leadsToUnspellableHome (*value))
        return juce::String();

    return value;
}

} // namespace qiro
