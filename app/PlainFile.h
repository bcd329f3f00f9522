#pragma once

#include <juce_core/juce_core.h>

/** Plain files at paths that someone else may have prepared: read without blocking and within
    a bound, written without ever reaching past the path itself.

    A "plain file" is a regular file. Folders, devices, pipes and sockets are never read,
    written or removed here, and neither are links to them. */

/** What a read found at a path (a link there is followed). */
struct PlainFileRead
{
    enum class Kind
    {
        missing,    // nothing at the path (a dangling link counts as nothing)
        plain,      // a regular file; see the other members
        notPlain,   // a folder, device, pipe or socket: neither read nor to be written
        unreadable  // something that could not be opened or examined
    };

    Kind kind = Kind::missing;

    /** For a plain file: whether its own permission bits let this user write it. Root is held
        to the bits as well, so a file made read-only stays unwritten whoever runs. */
    bool writableByMode = false;

    /** For a plain file: true when it is larger than the bound; its content is then not read. */
    bool tooLarge = false;

    /** For a plain file within the bound: its whole content. */
    juce::MemoryBlock content;
};

/** Reads the plain file at the path, if it holds at most maxBytes. Never waits on a pipe or a
    device, and reads at most maxBytes + 1 bytes whatever the file claims or grows to. */
PlainFileRead readPlainFile (const juce::File& file, size_t maxBytes);

/** Puts the bytes into a file created anew at exactly this path. A failure says why, in a few
    words that can follow the path in a message to the user.

    What stands at the path first: nothing, a plain file, or a link (dangling or to a plain
    file), which is removed first, so a link is replaced and never written through; a folder,
    device, pipe or socket, or a link to one, is left alone and nothing is written. Should
    something appear at the path between the removal and the creation, nothing is written.
    An old plain file that cannot be removed but can be written (its folder is read-only) is
    cut to nothing and rewritten, never appended to. */
juce::Result writePlainFileAnew (const juce::File& file, const void* data, size_t size);
