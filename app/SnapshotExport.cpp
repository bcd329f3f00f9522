#include "app/SnapshotExport.h"

#include "app/ConsoleOutput.h"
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

    /** Whether an old output may be deleted to make way for the image: a plain file, or a link
        to one. Folders, and device nodes, pipes and sockets (say /dev/null named as the output),
        are never removed. */
    bool isReplaceable (const juce::File& file)
    {
        if (! file.existsAsFile())
            return false;

        std::error_code error;
        const auto status = std::filesystem::symlink_status (file.getFullPathName().toStdString(), error);
        return ! error && (std::filesystem::is_regular_file (status) || std::filesystem::is_symlink (status));
    }
} // namespace

void writePngReplacing (const juce::Image& image, const juce::File& file)
{
    if (file.isDirectory())
        return;

    juce::FileOutputStream stream (file, 16384);

    if (! stream.openedOk())
        return;

    // The stream opens an existing file at its end. Start it again from nothing, or leave it
    // as it is when that cannot be done: never write the image after the old bytes.
    if (! stream.setPosition (0) || stream.truncate().failed())
        return;

    juce::PNGImageFormat().writeImageToStream (image, stream);
}

void exportSnapshots (const juce::String& pathText)
{
    const auto given = juce::File::getCurrentWorkingDirectory().getChildFile (pathText);

    auto settings = openSettings();
    const auto storedSkin = settings->getIntValue ("skin", 1);

    for (const auto skin : { 1, 0 })
    {
        settings->setValue ("skin", skin);

        qiro::MainComponent component (*settings);
        const auto output = outputFileFor (skin, given);

        if (isReplaceable (output))
            output.deleteFile();

        const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 2.0f);
        writePngReplacing (image, output);
        printLine (output.getFullPathName());
    }

    settings->setValue ("skin", storedSkin);
    settings.reset();
}
