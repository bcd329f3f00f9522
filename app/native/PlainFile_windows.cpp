#include "app/PlainFile.h"

#include <string>
#include <windows.h>

namespace
{
    /** Closes a handle at the end of its scope. */
    struct Handle
    {
        explicit Handle (HANDLE h) noexcept : handle (h) {}
        ~Handle() { if (isValid()) CloseHandle (handle); }

        bool isValid() const noexcept { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }

        const HANDLE handle;
        JUCE_DECLARE_NON_COPYABLE (Handle)
    };

    /** A few words on why, in the terms the other platforms use where the cause is the same. */
    juce::Result failure (DWORD error)
    {
        switch (error)
        {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND:       return juce::Result::fail ("its folder does not exist");
            case ERROR_DIRECTORY:            return juce::Result::fail ("part of its folder path is not a folder");
            case ERROR_DISK_FULL:
            case ERROR_HANDLE_DISK_FULL:     return juce::Result::fail ("the disk is full");
            case ERROR_ACCESS_DENIED:        return juce::Result::fail ("no permission to write there");
            case ERROR_SHARING_VIOLATION:
            case ERROR_LOCK_VIOLATION:       return juce::Result::fail ("another program has it open");
            case ERROR_WRITE_PROTECT:        return juce::Result::fail ("the file system is read-only");
            case ERROR_FILENAME_EXCED_RANGE: return juce::Result::fail ("the name is too long");
            case ERROR_INVALID_NAME:         return juce::Result::fail ("the name is not valid here");
            default:                         break;
        }

        wchar_t* message = nullptr;
        const auto length = FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                            nullptr, error, 0, reinterpret_cast<wchar_t*> (&message), 0, nullptr);
        const auto reason = length > 0 ? juce::String (message, (size_t) length).trim().trimCharactersAtEnd (".").toLowerCase()
                                       : "system error " + juce::String ((juce::int64) error);
        LocalFree (message);
        return juce::Result::fail (reason);
    }

    /** The path as Windows reads it (made whole, "." and ".." worked out, trailing dots and
        blanks dropped), in the long form that lifts the 260-character limit; or the reason
        why it names no file that can be written. */
    juce::Result longFormOf (const juce::String& path, std::wstring& longForm)
    {
        const auto* given = path.toWideCharPointer();
        std::wstring full (GetFullPathNameW (given, 0, nullptr, nullptr), L'\0');

        if (full.empty())
            return failure (GetLastError());

        const auto length = GetFullPathNameW (given, (DWORD) full.size(), full.data(), nullptr);

        if (length == 0 || length >= full.size())
            return failure (GetLastError());

        full.resize (length);

        const auto startsWith = [&] (const wchar_t* prefix) { return full.rfind (prefix, 0) == 0; };

        // A reserved name (NUL, CON, COM1 ...) in any folder is a device: Windows hands it
        // back in the device form. In the long form it would become a file of that name.
        if (startsWith (L"\\\\.\\") && ! path.startsWith ("\\\\.\\"))
            return juce::Result::fail ("a device, pipe or socket is in the way");

        if (startsWith (L"\\\\?\\") || startsWith (L"\\\\.\\"))
            longForm = full;
        else if (startsWith (L"\\\\"))
            longForm = L"\\\\?\\UNC\\" + full.substr (2);
        else
            longForm = L"\\\\?\\" + full;

        return juce::Result::ok();
    }

    /** Writes all the bytes and makes sure they are on the disk (a full disk shows here at
        the latest); ERROR_SUCCESS or what went wrong. */
    DWORD writeAll (HANDLE file, const void* data, size_t size)
    {
        auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            DWORD written = 0;

            if (! WriteFile (file, bytes, (DWORD) juce::jmin<size_t> (size, 1 << 30), &written, nullptr))
                return GetLastError();

            // A write that takes nothing would take nothing again.
            if (written == 0)
                return ERROR_WRITE_FAULT;

            bytes += written;
            size -= written;
        }

        return FlushFileBuffers (file) ? ERROR_SUCCESS : GetLastError();
    }
} // namespace

PlainFileRead readPlainFile (const juce::File& file, size_t maxBytes)
{
    PlainFileRead result;

    if (! file.exists())
        return result;

    if (file.isDirectory())
    {
        result.kind = PlainFileRead::Kind::notPlain;
        return result;
    }

    result.kind = PlainFileRead::Kind::unreadable;
    result.writableByMode = file.hasWriteAccess(); // the read-only attribute
    result.tooLarge = (juce::uint64) file.getSize() > maxBytes;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return result;

    result.kind = PlainFileRead::Kind::plain;

    if (result.tooLarge)
        return result;

    // The file may grow while it is read: never take more than one byte past the bound.
    const auto got = in.readIntoMemoryBlock (result.content, (ssize_t) maxBytes + 1);
    result.tooLarge = got > maxBytes;

    if (result.tooLarge)
        result.content.reset();

    return result;
}

juce::Result writePlainFileAnew (const juce::File& file, const void* data, size_t size, LinkAtPath)
{
    if (file.getFullPathName().isEmpty())
        return juce::Result::fail ("no file name");

    std::wstring target;

    if (const auto result = longFormOf (file.getFullPathName(), target); result.failed())
        return result;

    // A link is replaced by the move below, and never written through; a link to a folder
    // carries the folder's mark and is left alone with the folder.
    const auto attributes = GetFileAttributesW (target.c_str());

    if (attributes == INVALID_FILE_ATTRIBUTES)
    {
        // A missing folder shows when the new file cannot be made in it.
        if (const auto error = GetLastError(); error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            return failure (error);
    }
    else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    {
        return juce::Result::fail ("a folder is in the way");
    }

    // Written beside the target under a short name of its own, then moved over it in one
    // step: a failed write leaves the old file as it was.
    const auto folder = target.substr (0, target.find_last_of (L'\\') + 1);
    std::wstring temporary;
    HANDLE created = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_FILE_EXISTS;

    for (int attempt = 0; attempt < 16 && created == INVALID_HANDLE_VALUE && error == ERROR_FILE_EXISTS; ++attempt)
    {
        temporary = folder + L"~kv" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).toWideCharPointer() + L".tmp";
        created = CreateFileW (temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        error = created == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    }

    if (created == INVALID_HANDLE_VALUE)
        return failure (error);

    {
        const Handle out (created);
        error = writeAll (out.handle, data, size);
    }

    if (error != ERROR_SUCCESS)
    {
        DeleteFileW (temporary.c_str());
        return failure (error);
    }

    // Once: a target that cannot be replaced now is reported now.
    if (! MoveFileExW (temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
    {
        error = GetLastError();
        DeleteFileW (temporary.c_str());
        return failure (error);
    }

    return juce::Result::ok();
}
