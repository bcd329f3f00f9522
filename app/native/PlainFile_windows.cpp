#include "app/PlainFile.h"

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
    if (file.isDirectory())
        return juce::Result::fail ("a folder is in the way");

    // Written beside the target, then moved over it: the move replaces a link at the path
    // instead of writing through it.
    juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return out.getStatus();

        if (! out.write (data, size))
            return juce::Result::fail ("cannot be written");

        out.flush();

        if (out.getStatus().failed())
            return out.getStatus();
    }

    return temporary.overwriteTargetFileWithTemporary() ? juce::Result::ok() : juce::Result::fail ("cannot be replaced");
}
