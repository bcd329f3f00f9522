#include "catalogue/FolderValue.h"

namespace qiro
{
namespace
{
    bool isSeparator (juce::juce_wchar c) noexcept { return c == '\\' || c == '/'; }

    bool isDriveLetter (juce::juce_wchar c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
} // namespace

std::optional<juce::File> folderNamedBy (const juce::String& value)
{
    const auto onDrive = isDriveLetter (value[0]) && value[1] == ':' && isSeparator (value[2]);

    // Two separators and a name: a server, or "?" or "." for a device path. Two separators
    // alone would make the probe's first step a server's name.
    const auto networkOrDevice = isSeparator (value[0]) && isSeparator (value[1])
                              && value[2] != 0 && ! isSeparator (value[2]);

    if (! onDrive && ! networkOrDevice)
        return std::nullopt;

    // The framework's File rule would read "\\.\C:\x" as the network path "\\C:\x", and can
    // drop the drive of "C:\..\x": the text goes to Windows unchanged instead.
    return juce::File::createFileWithoutCheckingPath (value);
}

} // namespace qiro
