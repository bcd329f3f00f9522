#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace qiro
{

/** The folder that a defined value of one of the probe's environment variables names, or
    nothing. A value that is empty or not an absolute path names no folder: the probe must not
    wander into the working folder or the root of a drive.

    Windows: absolute means a drive letter followed by a separator ("C:\...") or two leading
    separators (a network path "\\server\share\..." or a device path "\\?\..." or "\\.\...").
    A drive-relative value ("C:Program Files", "C:.", "\Program Files") is not. The folder is
    the value as it is, so Windows itself reads it when the probe asks for a path inside:
    it works out "." and ".." in the text, but not after "\\?\".

    Elsewhere: absolute means a leading "/" or "~". The folder follows the framework's File
    rule, which works out "." and ".." in the text as Windows does (so a step through a folder
    that does not exist still leads somewhere) and reads a leading "~" as a home folder. */
std::optional<juce::File> folderNamedBy (const juce::String& value);

} // namespace qiro
