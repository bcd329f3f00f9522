#include "app/PlainFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
    /** Owns a descriptor, closing it at the end of its scope. */
    struct Descriptor
    {
        Descriptor() = default;
        explicit Descriptor (int d) noexcept : fd (d) {}
        Descriptor (Descriptor&& other) noexcept : fd (std::exchange (other.fd, -1)) {}
        Descriptor& operator= (Descriptor&& other) noexcept { std::swap (fd, other.fd); return *this; }
        ~Descriptor() { if (fd >= 0) ::close (fd); }

        int fd = -1;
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

    /** The folder a path names, relative to `base` unless it is absolute, held open for the
        work done in it: listing and syncing need it readable; a folder that may only be
        entered and written is held for that alone. -1 with errno set when it cannot be. */
    int openFolder (int base, const std::string& path)
    {
        const auto fd = ::openat (base, path.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
        return fd >= 0 || errno != EACCES ? fd : ::openat (base, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }

    /** The folder part and the name part of a path or of a link's text. */
    std::pair<std::string, std::string> split (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');

        if (slash == std::string::npos)
            return { ".", path };

        auto name = path.substr (slash + 1);
        return { slash == 0 ? std::string ("/") : path.substr (0, slash), name.empty() ? std::string (".") : name };
    }

    /** Where a path leads: its folder, held open, and the name in it. */
    struct Place
    {
        Descriptor folder;
        std::string name;
        int error = 0;          // why the folder could not be opened
        juce::String refused;   // why a link on the way is not followed
    };

    /** True for a folder of /proc or /dev: their links name open files and devices of any
        process, this one's standard output among them, by the paths of those files. */
    bool isSystemFolder (const struct stat& folder)
    {
        for (const auto* system : { "/proc", "/dev" })
        {
            struct stat info {};

            if (::stat (system, &info) == 0 && info.st_dev == folder.st_dev)
                return true;
        }

        return false;
    }

    /** The place the path leads to. With LinkAtPath::replaced, the path's own folder and name.
        With LinkAtPath::followed, the end of the chain of links that starts there, each link
        read in the folder that holds it and followed only when it is the user's own (see
        PlainFile.h); a link text is taken as bytes, relative to that folder. */
    Place placeOf (const std::string& path, LinkAtPath links)
    {
        Place place;
        auto [folder, name] = split (path);
        place.folder = Descriptor (openFolder (AT_FDCWD, folder));
        place.name = name;

        if (place.folder.fd < 0)
        {
            place.error = errno;
            return place;
        }

        if (links == LinkAtPath::replaced)
            return place;

        for (int hops = 0;; ++hops)
        {
            struct stat link {}, holder {};

            if (::fstatat (place.folder.fd, place.name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISLNK (link.st_mode))
                return place;   // nothing there yet, or the file itself

            if (hops == 40)
            {
                place.error = ELOOP;
                return place;
            }

            if (::fstat (place.folder.fd, &holder) != 0)
            {
                place.error = errno;
                return place;
            }

            if (link.st_uid != ::geteuid() && link.st_uid != holder.st_uid)
            {
                place.refused = "it leads through a link that belongs to another user";
                return place;
            }

            std::vector<char> text ((size_t) juce::jmax ((off_t) 256, link.st_size + 1));
            const auto length = ::readlinkat (place.folder.fd, place.name.c_str(), text.data(), text.size());

            if (length <= 0 || (size_t) length >= text.size())
                return place;   // changed meanwhile: what is there now is taken as it is

            auto [nextFolder, nextName] = split (std::string (text.data(), (size_t) length));
            Descriptor next (openFolder (place.folder.fd, nextFolder));
            struct stat reached {};

            if (next.fd < 0 || ::fstat (next.fd, &reached) != 0)
            {
                place.error = errno;
                return place;
            }

            if (isSystemFolder (holder) || isSystemFolder (reached))
            {
                place.refused = "it leads through a link into /proc or /dev";
                return place;
            }

            place.folder = std::move (next);
            place.name = nextName;
        }
    }

    constexpr std::string_view temporaryPrefix = ".korvela-", temporarySuffix = ".tmp";

    /** The process id in a name that createBeside gives ("<prefix><pid>-<hex><suffix>"), or
        0 when the name is not one of those. */
    pid_t writerOf (const std::string& name)
    {
        if (name.size() <= temporaryPrefix.size() + temporarySuffix.size()
            || name.compare (0, temporaryPrefix.size(), temporaryPrefix) != 0
            || name.compare (name.size() - temporarySuffix.size(), temporarySuffix.size(), temporarySuffix) != 0)
            return 0;

        const auto middle = name.substr (temporaryPrefix.size(), name.size() - temporaryPrefix.size() - temporarySuffix.size());
        const auto dash = middle.find ('-');

        if (dash == std::string::npos || dash == 0 || dash > 10 || middle[0] == '0'
            || middle.size() - dash - 1 < 1 || middle.size() - dash - 1 > 16)
            return 0;

        const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };
        const auto isHex = [&] (char c) { return isDigit (c) || (c >= 'a' && c <= 'f'); };

        if (! std::all_of (middle.begin(), middle.begin() + (long) dash, isDigit)
            || ! std::all_of (middle.begin() + (long) dash + 1, middle.end(), isHex))
            return 0;

        const auto id = std::stoll (middle.substr (0, dash));
        return id <= std::numeric_limits<pid_t>::max() ? (pid_t) id : 0;
    }

    /** Removes from the folder the new files of writers that were killed before their rename:
        regular files of this user, named as createBeside names them, whose process is gone.
        Left alone: anything of a process that still runs (or might: one that this process may
        not signal), and everything else. */
    void removeLeftovers (int folder)
    {
        const auto listing = ::openat (folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        auto* entries = listing >= 0 ? ::fdopendir (listing) : nullptr;

        if (entries == nullptr)
        {
            if (listing >= 0)
                ::close (listing);

            return;
        }

        while (const auto* entry = ::readdir (entries))
        {
            const std::string name (entry->d_name);
            const auto writer = writerOf (name);
            struct stat info {};

            if (writer <= 0
                || ::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0
                || ! S_ISREG (info.st_mode) || info.st_uid != ::geteuid())
                continue;

            if (::kill (writer, 0) != 0 && errno == ESRCH)
                ::unlinkat (folder, name.c_str(), 0);
        }

        ::closedir (entries);
    }

    /** A new file, exclusively created in the folder under a name of its own; -1 with errno
        set when none could be made. */
    int createBeside (int folder, mode_t mode, std::string& name)
    {
        // A clash is another writer's file of the moment: a few other names will do.
        for (int attempt = 0; attempt < 16; ++attempt)
        {
            name = std::string (temporaryPrefix) + std::to_string (::getpid()) + "-"
                 + juce::String::toHexString (juce::Random().nextInt64()).toStdString() + std::string (temporarySuffix);
            const auto fd = ::openat (folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);

            if (fd >= 0 || errno != EEXIST)
                return fd;
        }

        return -1;
    }
} // namespace

PlainFileRead readPlainFile (const juce::File& file, size_t maxBytes)
{
    PlainFileRead result;
    const auto path = file.getFullPathName().toStdString();

    if (path.empty())
        return result;

    const auto place = placeOf (path, LinkAtPath::followed);
    struct stat info {};

    if (place.refused.isNotEmpty())
    {
        result.kind = PlainFileRead::Kind::notFollowed;
        result.why = place.refused;
        return result;
    }

    if (place.error != 0 || ::fstatat (place.folder.fd, place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    {
        const auto error = place.error != 0 ? place.error : errno;
        result.kind = (error == ENOENT || error == ENOTDIR) ? PlainFileRead::Kind::missing
                                                            : PlainFileRead::Kind::unreadable;
        return result;
    }

    if (S_ISLNK (info.st_mode))
    {
        result.kind = PlainFileRead::Kind::unreadable;   // a link put there meanwhile, or a chain too long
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
    Descriptor in (::openat (place.folder.fd, place.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));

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
    const auto path = file.getFullPathName().toStdString();

    if (path.empty())
        return juce::Result::fail ("it has no name");

    const auto place = placeOf (path, links);

    if (place.refused.isNotEmpty())
        return juce::Result::fail (place.refused);

    if (place.error != 0)
        return failure (place.error);

    const auto folder = place.folder.fd;
    const auto* name = place.name.c_str();

    // What stands there now: a plain file keeps its permission bits.
    bool keepMode = false;
    mode_t mode = 0644;
    struct stat seen {};

    if (::fstatat (folder, name, &seen, AT_SYMLINK_NOFOLLOW) == 0)
    {
        if (S_ISLNK (seen.st_mode))
        {
            // The link goes, whatever it points to, unless that is a folder, device, pipe or
            // socket, or something that cannot be examined: then the link stays.
            struct stat target {};

            if (::fstatat (folder, name, &target, 0) == 0)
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

    removeLeftovers (folder);

    std::string temporary;
    Descriptor out (createBeside (folder, keepMode ? 0600 : 0644, temporary));

    if (out.fd < 0)
        return failure (errno);

    // The bytes must be on the disk before the new file takes the old one's place: a disk
    // that fills up shows here at the latest.
    const auto written = writeAll (out.fd, data, size)
                      && (! keepMode || ::fchmod (out.fd, mode) == 0)
                      && ::fsync (out.fd) == 0
                      && ::renameat (folder, temporary.c_str(), folder, name) == 0;

    if (! written)
    {
        const auto error = errno;
        ::unlinkat (folder, temporary.c_str(), 0);
        return failure (error);
    }

    // The rename itself is on the disk only once the folder is. (A folder held only for
    // entering cannot be synced; some file systems have nothing to sync.)
    if (::fsync (folder) != 0 && errno != EBADF && errno != EINVAL && errno != ENOTSUP)
        return failure (errno);

    return juce::Result::ok();
}
