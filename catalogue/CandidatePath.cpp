#include "catalogue/CandidatePath.h"

#include <cstdlib>

namespace qiro
{
namespace
{
    /** The folder a defined environment variable names. An absolute value becomes a folder by
        the framework's File rule, which works out "." and ".." by text the way Windows does
        (so a step through a folder that does not exist still leads somewhere) and, off
        Windows, expands a leading "~". A value that is empty or not absolute names no folder:
        the probe must not wander into the file system's root or the working directory. */
    std::optional<juce::File> folderNamedBy (const char* rawValue)
    {
        const auto value = juce::String::fromUTF8 (rawValue);

        if (! juce::File::isAbsolutePath (value))
            return std::nullopt;

        const juce::File folder (value);

        // "~name" for a user this system does not know is left as it was: relative after all.
        if (folder.getFullPathName().startsWithChar ('~'))
            return std::nullopt;

        return folder;
    }

    std::optional<juce::File> programFilesFolder()
    {
        if (const auto* raw = std::getenv ("ProgramW6432"))
            return folderNamedBy (raw);

        return juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory);
    }

    std::optional<juce::File> commonFilesFolder()
    {
        if (const auto* raw = std::getenv ("CommonProgramW6432"))
            return folderNamedBy (raw);

        if (const auto programFiles = programFilesFolder())
            return programFiles->getChildFile ("Common Files");

        return std::nullopt;
    }

    /** folder/step/step/...: the steps are fixed words and product names, plain file names
        that getChildFile would append unchanged, so one string is built instead of a chain
        of intermediate files (the probe runs 96 times every two seconds). */
    juce::File childOf (const juce::File& folder, std::initializer_list<juce::String> steps)
    {
        const auto separator = juce::File::getSeparatorChar();
        auto path = folder.getFullPathName();
        path.preallocateBytes ((size_t) path.getNumBytesAsUTF8() + 128);

        for (const auto& step : steps)
        {
            if (! path.endsWithChar (separator))
                path << separator;

            path << step;
        }

        return juce::File::createFileWithoutCheckingPath (path);
    }
} // namespace

std::optional<juce::File> candidatePath (int formatIndex, const juce::String& name)
{
    // The folders are worked out again for every name and format, so a change of the
    // environment or of the disk shows at the next call.
    switch (formatIndex)
    {
        case 0:  // APP
            if (const auto programFiles = programFilesFolder())
                return childOf (*programFiles, { "QUENDAL", name, name + ".exe" });
            break;

        case 1:  // VST3
            if (const auto commonFiles = commonFilesFolder())
                return childOf (*commonFiles, { "VST3", name + ".vst3" });
            break;

        case 3:  // CLAP
            if (const auto commonFiles = commonFilesFolder())
                return childOf (*commonFiles, { "CLAP", name + ".clap" });
            break;

        default: // AU has no installation path here
            break;
    }

    return std::nullopt;
}

} // namespace qiro
