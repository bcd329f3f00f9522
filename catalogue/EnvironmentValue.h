#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace qiro
{

/** The value of an environment variable as the system holds it, or nullopt when the variable
    is not defined; a defined but empty value is an empty text. (Windows: read in UTF-16 from
    the process's environment, not from the C library's copy, which is in the ANSI code page
    and drops variables whose value is empty. Elsewhere: the bytes as UTF-8; a value that is not
    well-formed UTF-8, or that begins with "~" while $HOME is not, reads as empty, which names
    no folder.) */
std::optional<juce::String> environmentValue (const char* name);

} // namespace qiro
