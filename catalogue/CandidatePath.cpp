#include "catalogue/CandidatePath.h"

#include "catalogue/EnvironmentValue.h"
#include "catalogue/FolderValue.h"

#include <string>

namespace qiro
{
namespace
{
    std::optional<juce::File> programFilesFolder()
    {
        if (const auto value = environmentValue ("ProgramW6432"))
            return folderNamedBy (*value);

        return juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory);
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

    std::optional<juce::File> commonFilesFolder()
    {
        if (const auto value = environmentValue ("CommonProgramW6432"))
            return folderNamedBy (*value);

        // Appended as text like the other steps: getChildFile would clean up a device path.
        return fileIn (programFilesFolder(), { "Common Files" }, "");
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
