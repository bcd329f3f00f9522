#include "app/PlainFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
    /** Closes a descriptor at the end of its scope. */
    struct Descriptor
    {
        explicit Descriptor (int d) noexcept : fd (d) {}
        ~Descriptor() { if (fd >= 0) ::close (fd); }

        const int fd;
        JUCE_DECLARE_NON_COPYABLE (Descriptor)
    };

    bool isInGroup (gid_t group)
    {
        if (group == ::getegid())
            return true;

        const auto count = ::getgroups (0, nullptr);

        if (count <= 0)
            return false;

        std::vector<gid_t> groups ((size_t) count);
        groups.resize ((size_t) juce::jmax (0, ::getgroups (count, groups.data())));
        return std::find (groups.begin(), groups.end(), group) != groups.end();
    }

    /** The write bit of the class this user falls into: owner, group or others. access() would
        say yes to root for any file. */
    bool writableByMode (const struct stat& info)
    {
        if (info.st_uid == ::geteuid())
            return (info.st_mode & S_IWUSR) != 0;

        if (isInGroup (info.st_gid))
            return (info.st_mode & S_IWGRP) != 0;

        return (info.st_mode & S_IWOTH) != 0;
    }

    juce::Result failure (const char* what, int error)
    {
        return juce::Result::fail (juce::String (what) + ": " + juce::String::fromUTF8 (std::strerror (error)));
    }

    bool writeAll (int fd, const void* data, size_t size)
    {
        auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            const auto written = ::write (fd, bytes, size);

            if (written < 0)
            {
                if (errno == EINTR)
                    continue;

                return false;
            }

            bytes += written;
            size -= (size_t) written;
        }

        return true;
    }

    /** Cuts and rewrites the plain file that was examined as `seen`, when it is still the
        same file, still plain and not a link. */
    bool rewriteInPlace (const char* path, const struct stat& seen, const void* data, size_t size)
    {
        Descriptor out (::open (path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat info {};

        return out.fd >= 0
            && ::fstat (out.fd, &info) == 0
            && S_ISREG (info.st_mode) && info.st_dev == seen.st_dev && info.st_ino == seen.st_ino
            && ::ftruncate (out.fd, 0) == 0
            && writeAll (out.fd, data, size);
    }
} // namespace

PlainFileRead readPlainFile (const juce::File& file, size_t maxBytes)
{
    PlainFileRead result;
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return result;

    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) != 0)
    {
        result.kind = (errno == ENOENT || errno == ENOTDIR) ? PlainFileRead::Kind::missing
                                                            : PlainFileRead::Kind::unreadable;
        return result;
    }

    if (! S_ISREG (info.st_mode))
    {
        result.kind = PlainFileRead::Kind::notPlain;
        return result;
    }

    result.kind = PlainFileRead::Kind::unreadable;
    result.writableByMode = writableByMode (info);

    // Should a pipe or device take the file's place after the check, opening it must not
    // wait for a writer; what was opened is examined again below.
    Descriptor in (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    if (in.fd < 0 || ::fstat (in.fd, &info) != 0)
        return result;

    if (! S_ISREG (info.st_mode))
    {
        result.kind = PlainFileRead::Kind::notPlain;
        result.writableByMode = false;
        return result;
    }

    result.kind = PlainFileRead::Kind::plain;
    result.writableByMode = writableByMode (info);
    result.tooLarge = (juce::uint64) info.st_size > maxBytes;

    if (result.tooLarge)
        return result;

    // The file may grow while it is read: never take more than one byte past the bound.
    result.content.setSize (maxBytes + 1);
    size_t filled = 0;

    while (filled < maxBytes + 1)
    {
        const auto got = ::read (in.fd, static_cast<char*> (result.content.getData()) + filled, maxBytes + 1 - filled);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
        {
            result.kind = PlainFileRead::Kind::unreadable;
            result.content.reset();
            return result;
        }

        if (got == 0)
            break;

        filled += (size_t) got;
    }

    result.tooLarge = filled > maxBytes;
    result.content.setSize (result.tooLarge ? 0 : filled);
    return result;
}

juce::Result writePlainFileAnew (const juce::File& file, const void* data, size_t size)
{
    const auto pathText = file.getFullPathName();

    if (pathText.isEmpty())
        return juce::Result::fail ("no file name");

    const auto* path = pathText.toRawUTF8();
    struct stat seen {};

    if (::lstat (path, &seen) == 0)
    {
        if (S_ISLNK (seen.st_mode))
        {
            // The link goes, whatever it points to, unless that is a folder, device, pipe or
            // socket, or something that cannot be examined: then the link stays.
            struct stat target {};

            if (::stat (path, &target) == 0)
            {
                if (! S_ISREG (target.st_mode))
                    return juce::Result::fail ("not a plain file");
            }
            else if (errno != ENOENT && errno != ELOOP)
            {
                return failure ("cannot be examined", errno);
            }
        }
        else if (! S_ISREG (seen.st_mode))
        {
            return juce::Result::fail ("not a plain file");
        }

        if (::unlink (path) != 0)
            return S_ISREG (seen.st_mode) && rewriteInPlace (path, seen, data, size) ? juce::Result::ok()
                                                                                     : failure ("cannot be replaced", errno);
    }
    else if (errno != ENOENT)
    {
        return failure ("cannot be examined", errno);
    }

    // Created here or not at all: an entry that appears meanwhile, a link included, is not
    // opened.
    Descriptor out (::open (path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644));

    if (out.fd < 0)
        return failure ("cannot be created", errno);

    return writeAll (out.fd, data, size) ? juce::Result::ok() : failure ("cannot be written", errno);
}
