#include "app/SnapshotExport.h"

#include "app/CommandArguments.h"
#include "app/ConsoleOutput.h"
#include "app/PlainFile.h"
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

    void writePng (const juce::Image& image, const juce::File& file)
    {
        juce::MemoryOutputStream png;

        if (juce::PNGImageFormat().writeImageToStream (image, png))
            writePlainFileAnew (file, png.getData(), png.getDataSize());
    }
} // namespace

void exportSnapshots (const juce::String& pathText)
{
    // A working folder that has been removed has no path: resolving a relative path against
    // that would land at the root of the file system.
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    const auto resolved = juce::File::isAbsolutePath (pathText) || workingFolder != juce::File();
    const auto writable = resolved && isFaithfulText (pathText);

    // Unresolved paths are worked out against a stand-in and shown relative to it.
    const auto base = resolved ? workingFolder : juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto given = base.getChildFile (pathText);

    auto settings = openSettings();
    const auto storedSkin = settings->getIntValue ("skin", 1);

    for (const auto skin : { 1, 0 })
    {
        settings->setValue ("skin", skin);

        qiro::MainComponent component (*settings);
        const auto output = outputFileFor (skin, given);
        const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 2.0f);

        if (writable)
            writePng (image, output);

        printLine (resolved ? output.getFullPathName() : output.getRelativePathFrom (base));
    }

    settings->setValue ("skin", storedSkin);
    settings.reset();
}
