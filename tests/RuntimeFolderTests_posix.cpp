/*
 * Tests privateRuntimeFolder, which returns either the folder named by XDG_RUNTIME_DIR or a
 * fallback under a given parent named after the application and the effective user id. The XDG
 * folder is used only when it is an absolute path to an existing directory of mode 0700 that the
 * user owns, whose name is valid UTF-8 and which is not a symbolic link. Otherwise the fallback is
 * created with mode 0700 when absent and reused while it keeps that mode. A fallback that was
 * opened to others, is a link or a file, or belongs to another user yields an empty File and is
 * left as it was.
 */
#include "app/native/RuntimeFolder_posix.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace
{
    // lstat reports a symbolic link's own mode, not its target's; only the permission bits are
    // returned, or -1 when nothing exists at the path.
    int modeOf (const juce::File& f)
    {
        struct stat info {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
    }

    // chmod after creation sets exactly the requested bits, whatever the process umask would have
    // left.
    juce::File makeFolder (const TempFolder& root, const juce::String& name, int mode)
    {
        auto folder = root.makeFolder (name);
        ::chmod (folder.getFullPathName().toRawUTF8(), (mode_t) mode);
        return folder;
    }

    // Another user's folder can only be made by root; 65534 is the usual "nobody".
    bool chownToSomeoneElse (const juce::File& f)
    {
        // Returns false when not running as root, and callers then skip or leave out the check
        // that needs another owner.
        return ::geteuid() == 0 && ::lchown (f.getFullPathName().toRawUTF8(), 65534, 65534) == 0;
    }
} // namespace

class RuntimeFolderTest : public ::testing::Test
{
protected:
    TempFolder root;
    juce::File parent = root.makeFolder ("tmp");
    // The fallback name ends in "-" and the effective uid, so uid 1000 gives a name ending in
    // -1000.
    juce::File fallback = parent.getChildFile ("qiro-korvela-" + juce::String ((juce::int64) ::geteuid()));

    // Every test asks for the same application name under the fixture's own parent folder.
    juce::File find() const { return privateRuntimeFolder ("qiro-korvela", parent); }
};

TEST_F (RuntimeFolderTest, UsesTheXdgRuntimeFolderOnlyWhenItIsPrivate)
{
    const auto good = makeFolder (root, "xdg-good", 0700);
    const auto open = makeFolder (root, "xdg-open", 0755);
    const auto groupWritable = makeFolder (root, "xdg-group", 0770);
    const auto link = root / "xdg-link";
    ASSERT_EQ (::symlink (good.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    struct Case { const char* what; std::optional<juce::String> xdg; juce::File expected; };
    const std::vector<Case> cases {
        { "private folder", good.getFullPathName(), good },
        { "private folder with a trailing slash", good.getFullPathName() + "/", good },
        { "readable by others", open.getFullPathName(), fallback },
        { "writable by the group", groupWritable.getFullPathName(), fallback },
        { "symbolic link", link.getFullPathName(), fallback },
        { "missing", (root / "missing").getFullPathName(), fallback },
        { "relative", juce::String ("xdg-good"), fallback },
        { "empty", juce::String(), fallback },
        { "unset", std::nullopt, fallback },
        { "a file", root.touch ("xdg-file").getFullPathName(), fallback },
    };

    for (const auto& c : cases)
    {
        ScopedEnv xdg ("XDG_RUNTIME_DIR", c.xdg);
        EXPECT_EQ (find(), c.expected) << c.what;
        // Whichever folder is chosen must be 0700, including a fallback that this very call
        // created.
        EXPECT_EQ (modeOf (c.expected), 0700) << c.what;
    }
}

TEST_F (RuntimeFolderTest, XdgFolderWhoseNameIsNotUtf8IsNotUsed)
{
    // A private folder that exists, named in Latin-1: its name cannot be spelled as text.
    const auto path = root.path().getFullPathName().toStdString() + "/caf\xe9";
    ASSERT_EQ (::mkdir (path.c_str(), 0700), 0);

    // The variable is set from raw bytes with setenv, so its previous value is saved here and
    // restored by hand below.
    const auto* old = std::getenv ("XDG_RUNTIME_DIR");
    const std::optional<std::string> previous = old != nullptr ? std::optional<std::string> (old) : std::nullopt;
    ::setenv ("XDG_RUNTIME_DIR", path.c_str(), 1);

    EXPECT_EQ (find(), fallback);

    if (previous.has_value())
        ::setenv ("XDG_RUNTIME_DIR", previous->c_str(), 1);
    else
        ::unsetenv ("XDG_RUNTIME_DIR");
}

TEST_F (RuntimeFolderTest, XdgFolderOfAnotherUserIsNotUsed)
{
    const auto theirs = makeFolder (root, "xdg-theirs", 0700);

    // Without root the folder would still be ours and the case would prove nothing, so it is
    // skipped.
    if (! chownToSomeoneElse (theirs))
        GTEST_SKIP() << "needs root to make a folder of another user";

    ScopedEnv xdg ("XDG_RUNTIME_DIR", theirs.getFullPathName());
    EXPECT_EQ (find(), fallback);
}

TEST_F (RuntimeFolderTest, FallbackIsUsedOnlyWhenItHasBeenPrivateAllAlong)
{
    ScopedEnv xdg ("XDG_RUNTIME_DIR", std::nullopt);

    EXPECT_EQ (find(), fallback);
    EXPECT_EQ (modeOf (fallback), 0700);
    // A second lookup accepts the fallback that the first one created and left at 0700.
    EXPECT_EQ (find(), fallback) << "found again as it was left";

    // Open to others for a while, so it may hold what they put there (a lock, a socket):
    // not made private after the fact, and not used.
    for (const auto mode : { 0777, 0755, 0710 })
    {
        ::chmod (fallback.getFullPathName().toRawUTF8(), (mode_t) mode);
        // An empty File means no usable folder; the mode is printed in hex to name the failing
        // case.
        EXPECT_EQ (find(), juce::File()) << juce::String::toHexString (mode);
        // The mode must be unchanged afterwards, showing the lookup did not tighten it back to
        // 0700.
        EXPECT_EQ (modeOf (fallback), mode);
    }
}

TEST_F (RuntimeFolderTest, FallbackThatIsNotOurOwnFolderIsRefused)
{
    ScopedEnv xdg ("XDG_RUNTIME_DIR", std::nullopt);
    const auto elsewhere = makeFolder (root, "elsewhere", 0700);

    // The fallback path is made a link to a private folder that we own; it is refused even so.
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), fallback.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (find(), juce::File()) << "symbolic link";

    fallback.deleteFile();
    fallback.replaceWithText ("a file");
    EXPECT_EQ (find(), juce::File()) << "a file";

    fallback.deleteFile();
    fallback.createDirectory();

    // Only as root can the last case run; otherwise the test ends after the link and file cases.
    if (chownToSomeoneElse (fallback))
    {
        EXPECT_EQ (find(), juce::File()) << "another user's folder";
        EXPECT_NE (modeOf (fallback), 0700) << "another user's folder is left alone";
    }
}

TEST_F (RuntimeFolderTest, IsolatedRunsGetFoldersOfTheirOwn)
{
    // The isolated environment supplies a runtime folder, which the lookup must accept as private.
    const auto env = isolatedEnvironment (root);
    const auto runtime = env.at ("XDG_RUNTIME_DIR");
    ASSERT_TRUE (runtime.has_value());

    ScopedEnv xdg ("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ (find(), juce::File (*runtime));
}
