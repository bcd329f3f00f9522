#include "catalogue/ProductState.h"

#include <optional>

namespace qiro
{
namespace
{
    /** A folder named by an environment variable, or the fallback when the variable is not
        defined. A defined value that is empty or not an absolute path names no folder: the
        probe must not wander into the file system's root or the working directory. */
    std::optional<juce::File> folderFromEnvironment (const char* variable, const std::optional<juce::File>& fallback)
    {
        const auto* raw = std::getenv (variable);

        if (raw == nullptr)
            return fallback;

        const auto value = juce::String::fromUTF8 (raw);

       #if JUCE_WINDOWS
        const auto absolute = juce::File::isAbsolutePath (value);
       #else
        const auto absolute = value.startsWithChar ('/');
       #endif

        if (! absolute)
            return std::nullopt;

        return juce::File (value);
    }

    std::optional<juce::File> programFilesFolder()
    {
        return folderFromEnvironment ("ProgramW6432",
                                      juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory));
    }

    std::optional<juce::File> commonFilesFolder (const std::optional<juce::File>& programFiles)
    {
        std::optional<juce::File> fallback;

        if (programFiles.has_value())
            fallback = programFiles->getChildFile ("Common Files");

        return folderFromEnvironment ("CommonProgramW6432", fallback);
    }

    /** The path at which a format would be installed for one name, if the format has one. */
    std::optional<juce::File> candidatePath (int formatIndex, const juce::String& name)
    {
        const auto programFiles = programFilesFolder();
        const auto commonFiles = commonFilesFolder (programFiles);

        switch (formatIndex)
        {
            case 0:  // APP
                if (programFiles.has_value())
                    return programFiles->getChildFile ("QUENDAL").getChildFile (name).getChildFile (name + ".exe");
                break;

            case 1:  // VST3
                if (commonFiles.has_value())
                    return commonFiles->getChildFile ("VST3").getChildFile (name + ".vst3");
                break;

            case 3:  // CLAP
                if (commonFiles.has_value())
                    return commonFiles->getChildFile ("CLAP").getChildFile (name + ".clap");
                break;

            default: // AU has no installation path here
                break;
        }

        return std::nullopt;
    }
} // namespace

const juce::StringArray& formatWords()
{
    static const juce::StringArray words { "APP", "VST3", "AU", "CLAP" };
    return words;
}

juce::StringArray installedFormats (const Product& product)
{
    juce::StringArray result;
    const auto& words = formatWords();

    for (int format = 0; format < words.size(); ++format)
    {
        auto probe = [&] (const juce::String& name)
        {
            if (const auto path = candidatePath (format, name); path.has_value() && path->exists())
                result.addIfNotAlreadyThere (words[format]);
        };

        probe (product.name);

        for (const auto& alias : product.aliases)
            probe (alias);
    }

    return result;
}

ProductState productState (const Product& product)
{
    ProductState state;
    state.formats = installedFormats (product);
    return state;
}

} // namespace qiro
