#include "catalogue/CandidatePath.h"

#include "catalogue/EnvironmentValue.h"

#include <string>

namespace qiro
{
namespace
{
    /** The folder a defined environment variable names. An absolute value becomes a folder by
        the framework's File rule, which works out "." and ".." in the text, as Windows does
        (so a step through a folder that does not exist still leads somewhere), and off
        Windows reads a leading "~" as a home folder. A value that is empty or not absolute
        names no folder: the probe must not wander into the file system's root or the working
        directory. */
    std::optional<juce::File> folderNamedBy (const juce::String& value)
    {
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
        if (const auto value = environmentValue ("ProgramW6432"))
            return folderNamedBy (*value);

        return juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory);
    }

    std::optional<juce::File> commonFilesFolder()
    {
        if (const auto value = environmentValue ("CommonProgramW6432"))
            return folderNamedBy (*value);

        if (const auto programFiles = programFilesFolder())
            return programFiles->getChildFile ("Common Files");

        return std::nullopt;
    }

    /** folder/step/.../step + extension. The steps are fixed words and product names, plain
        file names that getChildFile would append unchanged, so the path is put together as
        UTF-8 text in one buffer instead of through a chain of intermediate files or strings:
        the probe builds 96 of them every two seconds, and their cost should stay close to
        that of the existence tests. */
    std::optional<juce::File> fileIn (const std::optional<juce::File>& folder,
                                      std::initializer_list<const char*> steps, const char* extension)
    {
        if (! folder.has_value())
            return std::nullopt;

        const auto separator = (char) juce::File::getSeparatorChar();
        std::string path (folder->getFullPathName().toRawUTF8());
        path.reserve (path.size() + 128);

        for (const auto* step : steps)
        {
            if (path.empty() || path.back() != separator)
                path += separator;

            path += step;
        }

        path += extension;
        return juce::File::createFileWithoutCheckingPath (juce::String::fromUTF8 (path.data(), (int) path.size()));
    }
} // namespace

std::optional<juce::File> candidatePath (int formatIndex, const juce::String& name)
{
    // The folders are worked out again for every name and format, so a change of the
    // environment or of the disk shows at the next call.
    const auto* n = name.toRawUTF8();

    switch (formatIndex)
    {
        case 0:  return fileIn (programFilesFolder(), { "QUENDAL", n, n }, ".exe");
        case 1:  return fileIn (commonFilesFolder(), { "VST3", n }, ".vst3");
        case 3:  return fileIn (commonFilesFolder(), { "CLAP", n }, ".clap");
        default: return std::nullopt;   // AU has no installation path here
    }
}

} // namespace qiro
