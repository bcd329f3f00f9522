// Which values of the probe's variables name a folder on Windows: a drive-relative value must
// not be read against the working folder or the current drive, and the long and device
// forms of a real folder must lead to it.

#include "catalogue/Catalogue.h"
#include "catalogue/ProductState.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
    /** Sets the working folder for as long as it lives. */
    struct ScopedWorkingFolder
    {
        explicit ScopedWorkingFolder (const juce::File& folder) { folder.setAsCurrentWorkingDirectory(); }
        ~ScopedWorkingFolder() { previous.setAsCurrentWorkingDirectory(); }

        const juce::File previous = juce::File::getCurrentWorkingDirectory();
    };
} // namespace

TEST (ProbeOnWindows, OnlyDriveAndDoubleSeparatorPathsNameAFolder)
{
    TempFolder root;
    const auto programFiles = root.makeFolder ("Program Files");
    root.touch ("Program Files/QUENDAL/QIRO/QIRO.exe");
    root.makeFolder ("Program Files/Common Files/VST3/QIRO.vst3");

    // The temporary folder is on a drive, and the working folder set below is on it too, so
    // that the drive's current folder is the working folder.
    const auto full = programFiles.getFullPathName();
    ASSERT_EQ (full.substring (1, 3), ":\\") << full;
    const auto drive = full.substring (0, 2);      // "C:"
    const auto onDrive = full.substring (2);       // "\users\...\Program Files"

    struct Case { const char* what; juce::String value; juce::File workingFolder; bool names; };

    const std::vector<Case> cases {
        { "a full path",                       full,                                    root.path(),  true },
        { "a full path with forward slashes",  full.replaceCharacter ('\\', '/'),       root.path(),  true },
        { "the long form",                     "\\\\?\\" + full,                        root.path(),  true },
        { "the device form",                   "\\\\.\\" + full,                        root.path(),  true },
        { "drive and a relative path",         drive + "Program Files",                 root.path(),  false },
        { "drive and a dot",                   drive + ".",                             programFiles, false },
        { "from the root of the current drive", onDrive,                                root.path(),  false },
    };

    const qiro::Product& product = qiro::catalogue()[0];
    const ScopedEnv noCommon ("CommonProgramW6432", std::nullopt);

    for (const auto& c : cases)
    {
        const ScopedWorkingFolder cwd (c.workingFolder);
        const ScopedEnv program ("ProgramW6432", c.value);

        // The common-files folder follows the program-files folder here, so a device path
        // must also survive the step to "Common Files".
        EXPECT_EQ (qiro::installedFormats (product).joinIntoString (","), c.names ? "APP,VST3" : "") << c.what << ": " << c.value;
    }
}
