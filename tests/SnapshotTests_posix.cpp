// The snapshot command against special files and folder modes, which only POSIX systems have.

#include "SnapshotFixture.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

TEST_F (SnapshotCommand, SpecialFilesAtTheOutputPathAreNeitherRemovedNorWritten)
{
    // A pipe stands in for a device such as /dev/null: not a plain file, so it must not be
    // deleted, and since it cannot be rewound no image goes into it.
    const auto pipe = work.getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    const auto result = snapshot ({ "--snapshot", "pipe" });

    EXPECT_EQ (result.exitCode, 0) << result.err;
    EXPECT_FALSE (result.timedOut);
    EXPECT_EQ (result.out, lines ({ pipe, work.getChildFile ("pipe-qiro.png") }));

    struct stat info {};
    ASSERT_EQ (::lstat (pipe.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
    EXPECT_TRUE (loadPng (work.getChildFile ("pipe-qiro.png")).isValid());
}

TEST_F (SnapshotCommand, ReadOnlyFolderGetsNoFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";

    const auto locked = root.makeFolder ("work/locked");
    ASSERT_TRUE (locked.setReadOnly (true));

    const auto result = snapshot ({ "--snapshot", "locked/shot.png" });

    EXPECT_EQ (result.exitCode, 0) << result.err;
    EXPECT_EQ (result.out, lines ({ locked.getChildFile ("shot.png"), locked.getChildFile ("shot-qiro.png") }));
    EXPECT_EQ (locked.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
