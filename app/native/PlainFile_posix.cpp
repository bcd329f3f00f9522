#include "app/PlainFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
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

    /** A failure in words that can follow the path in a message to the user. */
    juce::Result failure (int error)
    {
        switch (error)
        {
            case ENOENT:        return juce::Result::fail ("its folder does not exist");
            case ENOTDIR:       return juce::Result::fail ("part of its folder path is not a folder");
            case EISDIR:        return juce::Result::fail ("a folder is in the way");
            case ENOSPC:
            case EDQUOT:        return juce::Result::fail ("the disk is full");
            case EACCES:
            case EPERM:         return juce::Result::fail ("no permission to write there");
            case EROFS:         return juce::Result::fail ("the file system is read-only");
            case ENAMETOOLONG:  return juce::Result::fail ("the name is too long");
            case ELOOP:         return juce::Result::fail ("too many symbolic links");
            case EFBIG:         return juce::Result::fail ("the file would be too large");
            default:            return juce::Result::fail (juce::String::fromUTF8 (std::strerror (error)).toLowerCase());
        }
    }

    juce::Result notPlain (const struct stat& info)
    {
        return juce::Result::fail (S_ISDIR (info.st_mode) ? "a folder is in the way"
                                                          : "a device, pipe or socket is in the way");
    }

    std::string folderOf (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');
        return slash == std::string::npos ? std::string (".") : slash == 0 ? std::string ("/") : path.substr (0, slash);
    }

    /** The path at the end of the chain of symbolic links that starts at `path`, or an empty
        text (errno set) when the chain is longer than the system itself would follow. Link
        texts are taken as bytes: they need not be UTF-8. */
    std::string endOfLinks (std::string path)
    {
        for (int hops = 0; hops < 40; ++hops)
        {
            struct stat info {};

            if (::lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
                return path;

            std::vector<char> target ((size_t) juce::jmax ((off_t) 256, info.st_size + 1));
            const auto length = ::readlink (path.c_str(), target.data(), target.size());

            if (length <= 0 || (size_t) length >= target.size())
                return path;   // changed meanwhile: what is there now is examined as it is

            std::string text (target.data(), (size_t) length);
            path = text.front() == '/' ? text : folderOf (path) + "/" + text;
        }

        errno = ELOOP;
        return {};
    }

    /** A new file, exclusively created in the folder under a name of its own; -1 with errno
        set when none could be made. */
    int createBeside (const std::string& folder, mode_t mode, std::string& name)
    {
        // A clash is another writer's file of the moment: a few other names will do.
        for (int attempt = 0; attempt < 16; ++attempt)
        {
            name = folder + "/.korvela-" + std::to_string (::getpid()) + "-"
                 + juce::String::toHexString (juce::Random().nextInt64()).toStdString() + ".tmp";
            const auto fd = ::open (name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);

            if (fd >= 0 || errno != EEXIST)
                return fd;
        }

        return -1;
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

juce::Result writePlainFileAnew (const juce::File& file, const void* data, size_t size, LinkAtPath links)
{
    auto path = file.getFullPathName().toStdString();

    if (path.empty())
        return juce::Result::fail ("it has no name");

    if (links == LinkAtPath::followed && (path = endOfLinks (path)).empty())
        return failure (errno);

    // What stands there now: a plain file keeps its permission bits.
    bool keepMode = false;
    mode_t mode = 0644;
    struct stat seen {};

    if (::lstat (path.c_str(), &seen) == 0)
    {
        if (S_ISLNK (seen.st_mode))
        {
            // The link goes, whatever it points to, unless that is a folder, device, pipe or
            // socket, or something that cannot be examined: then the link stays.
            struct stat target {};

            if (::stat (path.c_str(), &target) == 0)
            {
                if (! S_ISREG (target.st_mode))
                    return notPlain (target);
            }
            else if (errno != ENOENT && errno != ELOOP)
            {
                return failure (errno);
            }
        }
        else if (! S_ISREG (seen.st_mode))
        {
            return notPlain (seen);
        }
        else
        {
            keepMode = true;
            mode = seen.st_mode & 0777;
        }
    }
    else if (errno != ENOENT)
    {
        return failure (errno);
    }

    std::string temporary;
    Descriptor out (createBeside (folderOf (path), keepMode ? 0600 : 0644, temporary));

    if (out.fd < 0)
        return failure (errno);

    // The bytes must be on the disk before the new file takes the old one's place: a disk
    // that fills up shows here at the latest.
    const auto written = writeAll (out.fd, data, size)
                      && (! keepMode || ::fchmod (out.fd, mode) == 0)
                      && ::fsync (out.fd) == 0
                      && ::rename (temporary.c_str(), path.c_str()) == 0;

    if (! written)
    {
        const auto error = errno;
        ::unlink (temporary.c_str());
        return failure (error);
    }

    return juce::Result::ok();
}
