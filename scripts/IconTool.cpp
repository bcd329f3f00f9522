// Writes the program's icon as PNG files at the sizes the packages need:
//   korvela_icon_tool [output folder]    (default: resources/icon in the working directory)
#include "app/Icon.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI gui;   // drawing sets up the framework's font caches
    const auto folder = juce::File::getCurrentWorkingDirectory()
                            .getChildFile (argc > 1 ? juce::String (argv[1]) : juce::String ("resources/icon"));

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << '\n';
        return 1;
    }

    for (const auto size : { 16, 32, 48, 256 })
    {
        const auto file = folder.getChildFile ("icon-" + juce::String (size) + ".png");
        file.deleteFile();

        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;

        if (! stream.openedOk() || ! png.writeImageToStream (qiro::createAppIcon (size), stream))
        {
            std::cerr << "cannot write " << file.getFullPathName() << '\n';
            return 1;
        }

        std::cout << file.getFullPathName() << '\n';
    }

    return 0;
}
