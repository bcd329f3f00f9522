#pragma once

#include <juce_core/juce_core.h>

namespace qiro
{

/** One product of the suite: its display name, which is also the stem of its installed
    files and folders, and further stems it may be installed under. */
struct Product
{
    juce::String name;
    juce::StringArray aliases;
};

} // namespace qiro
