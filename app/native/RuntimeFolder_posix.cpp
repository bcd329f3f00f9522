#include "app/native/RuntimeFolder_posix.h"

#include <cerrno>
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

    /** True when the open folder belongs to this user; when `tighten` is set, access for
        group and others is removed, otherwise it must already be absent. */
    bool isPrivate (int fd, bool tighten)
    {
        struct stat info {};

        if (fd < 0 || ::fstat (fd, &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
            return false;

        if ((info.st_mode & 077) == 0)
            return true;

        return tighten && ::fchmod (fd, 0700) == 0;
    }

    bool checkFolder (const juce::File& folder, bool tighten)
    {
        const auto fd = openFolder (folder);
        const auto result = isPrivate (fd, tighten);

        if (fd >= 0)
            ::close (fd);

        return result;
    }
} // namespace

juce::File privateRuntimeFolder (const juce::String& fallbackName, const juce::File& fallbackParent)
{
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

    if (juce::File::isAbsolutePath (xdg) && checkFolder (juce::File (xdg), false))
        return juce::File (xdg);

    const auto fallback = fallbackParent.getChildFile (fallbackName + "-" + juce::String ((juce::int64) ::geteuid()));

    if (::mkdir (fallback.getFullPathName().toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return {};

    return checkFolder (fallback, true) ? fallback : juce::File();
}
