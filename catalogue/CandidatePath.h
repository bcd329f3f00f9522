#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace qiro
{

/** The path at which the format with the given index in formatWords() would be installed for
    one product name: the program-files folder ("ProgramW6432", else the framework's
    program-files folder), "QUENDAL", the name and the name with ".exe" for "APP"; the
    common-files folder ("CommonProgramW6432", else "Common Files" in the program-files folder),
    the format's folder and the name with ".vst3" or ".clap" for the plug-ins. Nothing for "AU",
    which has no path here, and nothing when a variable holds a value that names no folder (see
    folderNamedBy). Reads the environment at every call. */
std::optional<juce::File> candidatePath (int formatIndex, const juce::String& name);

} // namespace qiro
