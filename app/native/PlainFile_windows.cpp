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

    /** "what: the system's message for the error". */
    juce::Result failure (const char* what, DWORD error)
    {
        wchar_t* message = nullptr;
        const auto length = FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                            nullptr, error, 0, reinterpret_cast<wchar_t*> (&message), 0, nullptr);
        auto reason = length > 0 ? juce::String (message, (size_t) length).trim().trimCharactersAtEnd (".")
                                 : "error " + juce::String ((juce::int64) error);
        LocalFree (message);
        return juce::Result::fail (juce::String (what) + ": " + reason);
    }

    /** The path as Windows reads it (made whole, "." and ".." worked out, trailing dots and
        blanks dropped), in the long form that lifts the 260-character limit; or the reason
        why it names no file that can be written. */
    juce::Result longFormOf (const juce::String& path, std::wstring& longForm)
    {
        const auto* given = path.toWideCharPointer();
        std::wstring full (GetFullPathNameW (given, 0, nullptr, nullptr), L'\0');

        if (full.empty())
            return failure ("cannot be examined", GetLastError());

        const auto length = GetFullPathNameW (given, (DWORD) full.size(), full.data(), nullptr);

        if (length == 0 || length >= full.size())
            return failure ("cannot be examined", GetLastError());

        full.resize (length);

        const auto startsWith = [&] (const wchar_t* prefix) { return full.rfind (prefix, 0) == 0; };

        // A reserved name (NUL, CON, COM1 ...) in any folder is a device: Windows hands it
        // back in the device form. In the long form it would become a file of that name.
        if (startsWith (L"\\\\.\\") && ! path.startsWith ("\\\\.\\"))
            return juce::Result::fail ("not a plain file");

        if (startsWith (L"\\\\?\\") || startsWith (L"\\\\.\\"))
            longForm = full;
        else if (startsWith (L"\\\\"))
            longForm = L"\\\\?\\UNC\\" + full.substr (2);
        else
            longForm = L"\\\\?\\" + full;

        return juce::Result::ok();
    }

    bool writeAll (HANDLE file, const void* data, size_t size)
    {
        auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            DWORD written = 0;

            if (! WriteFile (file, bytes, (DWORD) juce::jmin<size_t> (size, 1 << 30), &written, nullptr) || written == 0)
                return false;

            bytes += written;
            size -= written;
        }

        return true;
    }

    /** Cuts and rewrites the old plain file at the path: for a folder in which no new file may
        be made. A link or anything but a plain file is left alone. */
    juce::Result rewriteInPlace (const std::wstring& target, const void* data, size_t size)
    {
        const Handle out (CreateFileW (target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));

        if (! out.isValid())
            return failure ("cannot be replaced", GetLastError());

        BY_HANDLE_FILE_INFORMATION info {};

        if (! GetFileInformationByHandle (out.handle, &info))
            return failure ("cannot be examined", GetLastError());

        if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
            return juce::Result::fail ("not a plain file");

        if (! SetEndOfFile (out.handle) || ! writeAll (out.handle, data, size))
            return failure ("cannot be written", GetLastError());

        return juce::Result::ok();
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

juce::Result writePlainFileAnew (const juce::File& file, const void* data, size_t size)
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
            return failure ("cannot be examined", error);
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
    {
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES)
            return rewriteInPlace (target, data, size);

        return failure ("cannot be created", error);
    }

    {
        const Handle out (created);

        if (! writeAll (out.handle, data, size))
            error = GetLastError();
    }

    if (error != ERROR_SUCCESS)
    {
        DeleteFileW (temporary.c_str());
        return failure ("cannot be written", error);
    }

    // Once: a target that cannot be replaced now is reported now.
    if (! MoveFileExW (temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
    {
        error = GetLastError();
        DeleteFileW (temporary.c_str());
        return failure ("cannot be replaced", error);
    }

    return juce::Result::ok();
}
