#include "app/Settings.h"

#include "catalogue/SystemText.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

juce::File settingsFile()
{
    const auto options = settingsOptions();

    // The names come from the environment and the user database as bytes: a name that is not
    // UTF-8 cannot be spelled as a path, and a guess would write somewhere else.
    const auto absoluteFolder = [] (const char* bytes) -> std::optional<juce::File>
    {
        const auto text = strictUtf8 (bytes);

        if (! text.has_value() || ! text->startsWithChar ('/'))
            return std::nullopt;

        return juce::File (*text);
    };

    std::optional<juce::File> base;
    const auto* xdg = std::getenv ("XDG_CONFIG_HOME");

    if (xdg != nullptr && *xdg == '/')
    {
        base = absoluteFolder (xdg);
    }
    else
    {
        const auto* home = std::getenv ("HOME");

        if (home == nullptr)
            if (const auto* user = ::getpwuid (::getuid()))
                home = user->pw_dir;

        if (const auto homeFolder = absoluteFolder (home))
            base = homeFolder->getChildFile (".config");
    }

    if (! base.has_value())
        return {};

    return base->getChildFile (options.folderName)
               .getChildFile (options.applicationName + options.filenameSuffix);
}
