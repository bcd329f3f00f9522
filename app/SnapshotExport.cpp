#include "app/SnapshotExport.h"

#include "app/ConsoleOutput.h"
#include "app/Settings.h"
#include "screen/MainComponent.h"

namespace
{
    juce::File outputFileFor (int skin, const juce::File& given)
    {
        if (skin != 0)
            return given;

        return given.getParentDirectory().getChildFile (given.getFileNameWithoutExtension() + "-qiro.png");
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

        if (output.existsAsFile())
            output.deleteFile();

        const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 2.0f);
        writePngReplacing (image, output);
        printLine (output.getFullPathName());
    }

    settings->setValue ("skin", storedSkin);
    settings.reset();
}
