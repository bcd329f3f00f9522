#pragma once

// The fixture of the snapshot command's end-to-end tests: the real program run with
// --snapshot, and what its output is checked with.

#include "InstallTree.h"
#include "NoDisplay.h"
#include "TestSupport.h"

#include "app/Settings.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace testing_support
{
inline const juce::Colour qiroBackground { 0xff1a1917 };
inline const juce::Colour spaceBackground { 0xff05070b };

inline bool startsLikePng (const juce::File& file)
{
    juce::MemoryBlock bytes;
    return file.existsAsFile() && file.loadFileAsData (bytes) && bytes.getSize() > 8
        && std::memcmp (bytes.getData(), "\x89PNG\r\n\x1a\n", 8) == 0;
}

/** The decoded image, or an invalid one when the file is missing or not a PNG at all
    (the decoder is only given PNG data). */
inline juce::Image loadPng (const juce::File& file)
{
    if (! startsLikePng (file))
        return {};

    juce::FileInputStream in (file);
    return in.openedOk() ? juce::PNGImageFormat().decodeImage (in) : juce::Image();
}

inline juce::String lines (const juce::Array<juce::File>& files)
{
    juce::String text;
    for (const auto& f : files)
        text << f.getFullPathName() << programLineEnd;
    return text;
}

/** Runs the real program with --snapshot, with no display (DISPLAY names one that does not
    exist), a private settings file and private probe folders. */
class SnapshotCommand : public ::testing::Test
{
protected:
    TempFolder root;
    InstallTree installs { isolatedProgramFiles (root), isolatedCommonFiles (root) };
    juce::File work = root.makeFolder ("work");

    ProcessResult snapshot (const juce::StringArray& args)
    {
        auto env = isolatedEnvironment (root);
        env["DISPLAY"] = juce::String (unreachableDisplay);
        env["WAYLAND_DISPLAY"] = std::nullopt;
        return runProcess (programPath(), args, env, work, 120000);
    }

    /** Writes the settings file at once, without the delayed save (there is no message loop
        here to run its timer). */
    void storeSkin (const std::optional<juce::String>& value)
    {
        auto options = settingsOptions();
        options.millisecondsBeforeSaving = -1;
        juce::PropertiesFile settings (isolatedSettingsFile (root), options);

        if (value.has_value())
            settings.setValue ("skin", *value);
        else
            settings.removeValue ("skin");

        settings.setValue ("size", 1.15);
        ASSERT_TRUE (settings.save());
    }

    std::optional<juce::String> storedSkin()
    {
        juce::PropertiesFile settings (isolatedSettingsFile (root), settingsOptions());

        if (! settings.containsKey ("skin"))
            return std::nullopt;

        return settings.getValue ("skin");
    }
};

} // namespace testing_support
