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

TEST (PlainFileOnWindows, APathThatFitsTheClassicLimitIsWritten)
{
    // 259 characters and the terminating zero: the longest path the classic limit of 260
    // allows. Its folder stays within the 248 that a folder may have.
    TempFolder root;
    auto folder = root.path();

    while (folder.getFullPathName().length() < 247)
        folder = folder.getChildFile (juce::String::repeatedString ("d", juce::jmin (40, 247 - folder.getFullPathName().length() - 1)));

    ASSERT_EQ (folder.getFullPathName().length(), 247);
    ASSERT_TRUE (folder.createDirectory());

    const auto target = folder.getChildFile ("shot567.png");
    ASSERT_EQ (target.getFullPathName().length(), 259);

    for (const auto* content : { "first", "second, replacing the first" })
    {
        const auto result = write (target, content);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (target.loadFileAsString(), content);
    }

    EXPECT_EQ (namesIn (folder), juce::StringArray { "shot567.png" });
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

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().startsWith ("cannot be replaced: ")) << result.getErrorMessage();
    EXPECT_EQ (target.loadFileAsString(), "old image");
    EXPECT_EQ (namesIn (root.path()), juce::StringArray { "shot.png" }) << "nothing left behind";
}

TEST (PlainFileOnWindows, ADeviceNameIsNoFileToWrite)
{
    TempFolder root;

    for (const auto* name : { "NUL", "con", "COM1.png" })
    {
        const auto result = write (root / name, "image");
        EXPECT_EQ (result.getErrorMessage(), "not a plain file") << name;
    }

    EXPECT_TRUE (namesIn (root.path()).isEmpty()) << namesIn (root.path()).joinIntoString (", ");
}
