#include "skin/Fonts.h"

#include "skin/Palette.h"

#include <BinaryData.h>

#include <algorithm>
#include <cstdint>

namespace qiro
{

namespace
{
    constexpr juce::uint32 tag (const char (&name)[5]) noexcept
    {
        return ((juce::uint32) (juce::uint8) name[0] << 24) | ((juce::uint32) (juce::uint8) name[1] << 16)
             | ((juce::uint32) (juce::uint8) name[2] << 8)  |  (juce::uint32) (juce::uint8) name[3];
    }

    /*  True when the data is a whole single-font sfnt file: a known version, a table directory
        that fits, every table inside the data, and the tables needed to open the face and map
        characters. The framework's FreeType path dereferences a face that FreeType refused to
        open, so anything it could refuse must be turned away here.
    */
    bool isCompleteFontFile (const void* data, size_t size) noexcept
    {
        constexpr size_t headerSize = 12, recordSize = 16;

        if (data == nullptr || size < headerSize)
            return false;

        const auto* bytes = static_cast<const juce::uint8*> (data);
        const auto version = juce::ByteOrder::bigEndianInt (bytes);

        if (version != 0x00010000 && version != tag ("true") && version != tag ("OTTO"))
            return false;

        const size_t numTables = juce::ByteOrder::bigEndianShort (bytes + 4);

        if (numTables == 0 || headerSize + numTables * recordSize > size)
            return false;

        bool head = false, hhea = false, hmtx = false, maxp = false, cmap = false,
             glyf = false, loca = false, cff = false;

        for (size_t i = 0; i < numTables; ++i)
        {
            const auto* record = bytes + headerSize + i * recordSize;
            const auto tableTag = juce::ByteOrder::bigEndianInt (record);
            const auto offset = (std::uint64_t) juce::ByteOrder::bigEndianInt (record + 8);
            const auto length = (std::uint64_t) juce::ByteOrder::bigEndianInt (record + 12);

            if (offset + length > size)
                return false;

            if      (tableTag == tag ("head")) head = length >= 54;
            else if (tableTag == tag ("hhea")) hhea = length >= 36;
            else if (tableTag == tag ("hmtx")) hmtx = true;
            else if (tableTag == tag ("maxp")) maxp = length >= 6;
            else if (tableTag == tag ("glyf")) glyf = true;
            else if (tableTag == tag ("loca")) loca = true;
            else if (tableTag == tag ("CFF ") || tableTag == tag ("CFF2")) cff = true;
            else if (tableTag == tag ("cmap"))
                cmap = length >= 4 && juce::ByteOrder::bigEndianShort (bytes + offset + 2) > 0;
        }

        return head && hhea && hmtx && maxp && cmap && ((glyf && loca) || cff);
    }

    /*  Owns the display typeface, made on first use, until the framework shuts down. A plain
        static Typeface::Ptr would let go of it only during exit-time destruction, after the
        framework's leak counters for glyphs and paths may already have reported the glyphs the
        typeface still holds (those counters are statics too, made when the first glyph loads,
        which can be after the typeface). The framework deletes this holder at shutdown, before
        any of its statics go, as it does with its own font caches.
    */
    class DisplayTypeface : private juce::DeletedAtShutdown
    {
    public:
        DisplayTypeface() = default;
        ~DisplayTypeface() override { clearSingletonInstance(); }

        const juce::Typeface::Ptr typeface = makeDisplayTypeface();

        JUCE_DECLARE_SINGLETON (DisplayTypeface, false)
        JUCE_DECLARE_NON_COPYABLE (DisplayTypeface)
    };

    JUCE_IMPLEMENT_SINGLETON (DisplayTypeface)
}

juce::Font plainFont (float height, float extraKerning)
{
    // Stands in for FontOptions{}.withHeight (height).withStyle ("Regular"), which this
    // framework version lacks: the font names no typeface and resolves through the default
    // look-and-feel.
    return juce::Font (height, juce::Font::plain).withExtraKerningFactor (extraKerning);
}

juce::Font typefaceFont (const juce::Typeface::Ptr& typeface, float height, float extraKerning)
{
    if (typeface == nullptr)
        return plainFont (height, extraKerning);

    // Stands in for FontOptions (typeface).withHeight (height): the typeface's own family and
    // style, drawn with that very typeface.
    return juce::Font (typeface).withHeight (height).withExtraKerningFactor (extraKerning);
}

juce::Font bodyFont (float height)
{
    return plainFont (height, 0.06f);
}

juce::Font displayFont (float height)
{
    if (! currentPalette().decorated)
        return bodyFont (std::max (14.0f, height));

    return typefaceFont (DisplayTypeface::getInstance()->typeface, std::max (8.658009f, 0.72f * height), 0.18f);
}

juce::Typeface::Ptr makeTypeface (const void* data, size_t size)
{
    if (! isCompleteFontFile (data, size))
        return nullptr;

    auto typeface = juce::Typeface::createSystemTypefaceFor (data, size);

    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;

    return typeface;
}

juce::Typeface::Ptr makeBodyTypeface()
{
    return makeTypeface (BinaryData::SairaCondensedSemiBold_ttf, (size_t) BinaryData::SairaCondensedSemiBold_ttfSize);
}

juce::Typeface::Ptr makeDisplayTypeface()
{
    return makeTypeface (BinaryData::SyncopateBold_ttf, (size_t) BinaryData::SyncopateBold_ttfSize);
}

} // namespace qiro
