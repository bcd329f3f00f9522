#pragma once

#include <juce_graphics/juce_graphics.h>

namespace testing_support
{

/** The name and style the framework reports for a typeface it made from font data. */
struct TypefaceName
{
    juce::String name, style;
};

/** How this platform names a typeface made from the data of a font with this family and style:
    family and style apart on Linux; on Windows the full name and no style. */
TypefaceName typefaceNameFor (const juce::String& family, const juce::String& style);

} // namespace testing_support
