// Writing a file anew on Windows: paths as long as the system's classic limit allows, targets
// that cannot be replaced, and names that are devices.

#include "app/PlainFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace testing_support;

namespace
{
    juce::Result write (const juce::File& file, const std::string& bytes)
    {
        return writePlainFileAnew (file, bytes.data(), bytes.size());
    }

    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        return names;
    }
} // namespace

TEST (PlainFileOnWindows, LongPathsAndNamesThatTheSystemAllowsAreWritten)
{
    TempFolder root;

    // 259 characters and the terminating zero: the longest path that the classic limit of 260
    // allows, in a folder within the 248 that a folder may have.
    auto deep = root.path();

    while (deep.getFullPathName().length() < 247)
        deep = deep.getChildFile (juce::String::repeatedString ("d", juce::jmin (40, 247 - deep.getFullPathName().length() - 1)));

    ASSERT_EQ (deep.getFullPathName().length(), 247);
    ASSERT_TRUE (deep.createDirectory());
    const auto longestPath = deep.getChildFile ("shot567.png");
    ASSERT_EQ (longestPath.getFullPathName().length(), 259);

    // 255 characters: the longest name a folder entry may have.
    const auto longestName = root.makeFolder ("names").getChildFile (juce::String::repeatedString ("n", 251) + ".png");

    for (const auto& target : { longestPath, longestName })
    {
        for (const auto* content : { "first", "second, replacing the first" })
        {
            const auto result = write (target, content);
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage() << "\n" << target.getFullPathName();
            EXPECT_EQ (target.loadFileAsString(), content);
        }

        EXPECT_EQ (namesIn (target.getParentDirectory()).joinIntoString (", "), target.getFileName());
    }
}

TEST (PlainFileOnWindows, ATargetThatCannotBeReplacedIsReportedAndKept)
{
    TempFolder root;
    const auto target = root / "shot.png";
    ASSERT_TRUE (target.replaceWithText ("old image"));

    // Another program has the file open and lets nobody delete or replace it meanwhile.
    const auto held = CreateFileW (target.getFullPathName().toWideCharPointer(), GENERIC_READ, FILE_SHARE_READ,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE (held, INVALID_HANDLE_VALUE);

    const auto result = write (target, "new image");
    CloseHandle (held);

    // Which of the two the system says depends on its version.
    EXPECT_TRUE (result.getErrorMessage() == "another program has it open" || result.getErrorMessage() == "no permission to write there")
        << result.getErrorMessage();
    EXPECT_EQ (target.loadFileAsString(), "old image");
    EXPECT_EQ (namesIn (root.path()).joinIntoString (", "), "shot.png") << "nothing left behind";
}

TEST (PlainFileOnWindows, ADeviceNameIsNoFileToWrite)
{
    TempFolder root;

    for (const auto* name : { "NUL", "con", "COM1.png" })
    {
        const auto result = write (root / name, "image");
        EXPECT_EQ (result.getErrorMessage(), "a device, pipe or socket is in the way") << name;
    }

    EXPECT_TRUE (namesIn (root.path()).isEmpty()) << namesIn (root.path()).joinIntoString (", ");
}
