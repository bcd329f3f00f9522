#include "TypefaceNames.h"

namespace testing_support
{

TypefaceName typefaceNameFor (const juce::String& family, const juce::String& style)
{
    // GDI registers a font held in memory under its full name.
    return { family + " " + style, {} };
}

} // namespace testing_support
