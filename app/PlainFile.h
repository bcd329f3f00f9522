#pragma once

#include <juce_core/juce_core.h>

/** Plain files at paths that someone else may have prepared: read without blocking and within
    a bound, written whole or not at all, and through a link only when asked to.

    A "plain file" is a regular file. Folders, devices, pipes and sockets are never read,
    written or removed here, and neither are links to them.

    Off Windows, a link is followed only when it is the user's own: it belongs to this user or
    to the owner of the folder that holds it (the kernel's rule for links in sticky folders,
    applied in every folder), and neither it nor what it leads to lies in /proc or /dev. A link
    that someone else could have put in a folder they may write to would otherwise make this
    program read or replace a file of the user's choosing, or its own standard output. Each
    step is taken on folders held open, so a path that changes meanwhile cannot lead elsewhere. */

/** What a read found at a path (a link there is followed when it is the user's own). */
struct PlainFileRead
{
    enum class Kind
    {
        missing,    // nothing at the path (a dangling link counts as nothing)
        plain,      // a regular file; see the other members
        notPlain,   // a folder, device, pipe or socket: neither read nor to be written
        unreadable, // something that could not be opened or examined
        notFollowed // a link that is not the user's own: neither read nor to be written through
    };

    Kind kind = Kind::missing;

    /** For a plain file: whether its own permission bits let this user write it. Root is held
        to the bits as well, so a file made read-only stays unwritten whoever runs. */
    bool writableByMode = false;

    /** For a plain file: true when it is larger than the bound; its content is then not read. */
    bool tooLarge = false;

    /** For a plain file within the bound: its whole content. */
    juce::MemoryBlock content;

    /** For a link not followed: why, in words that can follow the path in a message. */
    juce::String why;
};

/** Reads the plain file at the path, if it holds at most maxBytes. Never waits on a pipe or a
    device, and reads at most maxBytes + 1 bytes whatever the file claims or grows to. */
PlainFileRead readPlainFile (const juce::File& file, size_t maxBytes);

/** What a write does with a symbolic link at its path. */
enum class LinkAtPath
{
    replaced,   // the new file takes the link's place; the link is never followed
    followed    // the new file takes the place of the file at the end of the link chain, when
                // every link in it is the user's own; otherwise nothing is written
};

/** Puts the bytes at the path in place of what is there, whole or not at all: they go into a
    new file beside the target (created exclusively, never through a link), which is then
    renamed over the target. On any failure the new file is removed, whatever stood at the
    path is left as it was, and the result says why in a few words that can follow the path
    in a message to the user ("the disk is full", "its folder does not exist", ...).

    What may stand at the path (at the end of the link chain, when links are followed):
    nothing, or a plain file, which keeps its permission bits. A folder, device, pipe or
    socket, or a link to one, is left alone and nothing is written.

    Off Windows, the write also removes what writers of this program that were killed before
    their rename left in that folder: regular files of this user under the name such a writer
    gives its new file, whose process no longer runs. After the rename the folder is synced,
    so that a crash of the machine keeps the new file; when that sync fails, the failure is
    reported though the new file is in place. */
juce::Result writePlainFileAnew (const juce::File& file, const void* data, size_t size,
                                 LinkAtPath links = LinkAtPath::replaced);
