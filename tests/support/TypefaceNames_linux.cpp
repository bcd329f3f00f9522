/*
 * On Linux, a typeface made from font data keeps its family and style as separate names, so both
 * are returned unchanged.
 */
#include "TypefaceNames.h"

namespace testing_support
{

TypefaceName typefaceNameFor (const juce::String& family, const juce::String& style)
{
    return { family, style };
}

} // namespace testing_support
