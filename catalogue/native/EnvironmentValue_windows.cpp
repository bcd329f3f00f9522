/*
 * Reads a variable through the wide Win32 call, using the error code of a zero-length query to
 * tell an undefined variable from an empty one.
 */
#include "catalogue/EnvironmentValue.h"

#include <windows.h>

namespace qiro
{

std::optional<juce::String> environmentValue (const char* name)
{
    const juce::String key (name);

    if (GetEnvironmentVariableW (key.toWideCharPointer(), nullptr, 0) == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND)
        return std::nullopt;

    return juce::SystemStats::getEnvironmentVariable (key, {});
}

} // namespace qiro
