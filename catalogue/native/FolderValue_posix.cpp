#include "catalogue/FolderValue.h"

namespace qiro
{

std::optional<juce::File> folderNamedBy (const juce::String& value)
{
    if (! juce::File::isAbsolutePath (value))
        return std::nullopt;

    const juce::File folder (value);

    // "~name" for a user this system does not know is left as it was: relative after all.
    if (folder.getFullPathName().startsWithChar ('~'))
        return std::nullopt;

    return folder;
}

} // namespace qiro
