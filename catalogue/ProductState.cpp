#include "catalogue/ProductState.h"

#include <optional>

#if JUCE_WINDOWS
 #include <windows.h>
#endif

namespace qiro
{
namespace
{
    /** The value of an environment variable as the system holds it, or nullopt when the
        variable is not defined. (On Windows the C library's copy of the environment is in
        the ANSI code page and drops variables whose value is empty.) */
    std::optional<juce::String> environmentValue (const char* name)
    {
       #if JUCE_WINDOWS
        const juce::String key (name);

        if (GetEnvironmentVariableW (key.toWideCharPointer(), nullptr, 0) == 0
             && GetLastError() == ERROR_ENVVAR_NOT_FOUND)
            return std::nullopt;

        return juce::SystemStats::getEnvironmentVariable (key, {});
       #else
        if (const auto* raw = std::getenv (name))
            return juce::String::fromUTF8 (raw);

        return std::nullopt;
       #endif
    }

    /** The folder a defined environment variable names. A value that is empty or not an
        absolute path names no folder: the probe must not wander into the file system's root
        or the working directory. */
    std::optional<juce::File> folderNamedBy (const juce::String& value)
    {
       #if JUCE_WINDOWS
        const auto absolute = juce::File::isAbsolutePath (value);
       #else
        const auto absolute = value.startsWithChar ('/');
       #endif

        if (! absolute)
            return std::nullopt;

        return juce::File::createFileWithoutCheckingPath (value);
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

    /** The path at which a format would be installed for one name, if the format has one. */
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
