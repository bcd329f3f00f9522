#pragma once

#include <juce_core/juce_core.h>

/** A folder that only this user can read and write, for the files that tie the running
    instances of one user together (the single-instance lock and the hand-over socket).

    $XDG_RUNTIME_DIR when it is well-formed UTF-8 and an absolute path to a real folder (not a symbolic link) owned
    by this user with no access for group or others; otherwise the folder `fallbackName`-<uid>
    in `fallbackParent` (normally /tmp), created with mode 0700 when missing and accepted only
    when it is a real folder owned by this user with no access for group or others (a folder
    found open to others is not tightened and reused: it is refused).
    Returns a null File when neither can be had. POSIX systems only. */
juce::File privateRuntimeFolder (const juce::String& fallbackName,
                                 const juce::File& fallbackParent = juce::File ("/tmp"));
