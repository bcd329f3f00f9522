#include "app/SnapshotExport.h"

#include "app/CommandArguments.h"
#include "app/ConsoleOutput.h"
#include "app/PlainFile.h"
#include "app/Settings.h"
#include "screen/MainComponent.h"

#include <filesystem>

namespace
{
    juce::File outputFileFor (int skin, const juce::File& given)
    {
        if (skin != 0)
            return given;

        return given.getParentDirectory().getChildFile (given.getFileNameWithoutExtension() + "-qiro.png");
    }

    juce::Result writePng (const juce::Image& image, const juce::File& file)
    {
        juce::MemoryOutputStream png;

        if (! juce::PNGImageFormat().writeImageToStream (image, png))
            return juce::Result::fail ("the image could not be encoded");

        return writePlainFileAnew (file, png.getData(), png.getDataSize());
    }

    /** The working folder as the system names it. `folder` is null when it cannot be found;
        `problem` says why relative paths cannot be written there, if they cannot. */
    struct WorkingFolder
    {
        juce::File folder;
        juce::String problem;
    };

    WorkingFolder workingFolder()
    {
        std::error_code error;
        const auto path = std::filesystem::current_path (error);

        // A working folder that has been removed has no path: resolving a relative path
        // against a stand-in would land somewhere else, such as the root of the file system.
        if (error)
            return { {}, "the working folder no longer exists" };

        std::string bytes;

        try
        {
            bytes = path.u8string();
        }
        catch (const std::exception&)
        {
            return { {}, "the working folder's name cannot be read" };
        }

        // Bytes that are not UTF-8 are kept as stand-ins, which show where the name could not
        // be spelled: such a path would name another file than the one meant.
        const auto text = decodeArgument (bytes.c_str());
        return { juce::File (text), isFaithfulText (text) ? juce::String() : "the working folder's name is not valid UTF-8" };
    }

} // namespace

bool exportSnapshots (const juce::String& pathText)
{
    const auto working = workingFolder();
    const auto absolute = juce::File::isAbsolutePath (pathText);

    // Why nothing can be written, if that is so.
    juce::String obstacle;

    if (! isFaithfulText (pathText))
        obstacle = "its name is not valid UTF-8";
    else if (leadsToUnspellableHome (pathText))
        obstacle = "the home folder's name is not valid UTF-8";
    else if (! absolute)
        obstacle = working.problem;

    // Paths that cannot be worked out are worked out against a stand-in and shown relative to
    // it; "./" keeps a leading "~" from sending the framework to the home folder.
    const auto resolved = ! leadsToUnspellableHome (pathText) && (absolute || working.folder != juce::File());
    const auto base = resolved ? working.folder : juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto given = base.getChildFile (resolved || ! pathText.startsWithChar ('~') ? pathText : "./" + pathText);

    auto settings = openSettings();
    const auto storedSkin = settings->getIntValue ("skin", 1);
    bool allWritten = true, outputFailed = false;

    for (const auto skin : { 1, 0 })
    {
        settings->setValue ("skin", skin);

        qiro::MainComponent component (*settings);
        const auto output = outputFileFor (skin, given);
        const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 2.0f);
        const auto shown = resolved ? output.getFullPathName() : output.getRelativePathFrom (base);
        const auto written = obstacle.isEmpty() ? writePng (image, output) : juce::Result::fail (obstacle);

        outputFailed = printLine (shown) == LineOutcome::failed || outputFailed;

        if (written.failed())
        {
            allWritten = false;
            printErrorLine (JUCE_APPLICATION_NAME_STRING ": could not write " + shown + ": " + written.getErrorMessage());
        }
    }

    settings->setValue ("skin", storedSkin);
    settings.reset();

    if (outputFailed)
        printErrorLine (JUCE_APPLICATION_NAME_STRING ": standard output could not be written");

    return allWritten && ! outputFailed;
}
