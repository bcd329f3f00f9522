#include "app/native/RuntimeFolder_posix.h"

#include "app/CommandArguments.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** Opens a folder without following a symbolic link in its last part; -1 on failure. */
    int openFolder (const juce::File& folder)
    {
        return ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }

    /** True when the open folder belongs to this user and gives group and others no access. */
    bool isPrivate (int fd)
    {
        struct stat info {};
        return fd >= 0 && ::fstat (fd, &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::geteuid()
            && (info.st_mode & 077) == 0;
    }

    bool checkFolder (const juce::File& folder)
    {
        const auto fd = openFolder (folder);
        const auto result = isPrivate (fd);

        if (fd >= 0)
            ::close (fd);

        return result;
    }
} // namespace

juce::File privateRuntimeFolder (const juce::String& fallbackName, const juce::File& fallbackParent)
{
    // A value that is not UTF-8 cannot be spelled as a path: the fallback applies.
    const auto xdg = strictUtf8 (std::getenv ("XDG_RUNTIME_DIR")).value_or (juce::String());

    if (juce::File::isAbsolutePath (xdg) && checkFolder (juce::File (xdg)))
        return juce::File (xdg);

    const auto fallback = fallbackParent.getChildFile (fallbackName + "-" + juce::String ((juce::int64) ::geteuid()));

    if (::mkdir (fallback.getFullPathName().toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return {};

    // A folder that was ever open to others may hold what they put there: it is not made
    // private after the fact, only used when it has been private all along.
    return checkFolder (fallback) ? fallback : juce::File();
}
