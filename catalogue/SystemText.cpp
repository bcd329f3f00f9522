#include "catalogue/SystemText.h"

#include <cstdlib>
#include <vector>

namespace
{
    constexpr juce::juce_wchar firstStandIn = 0xdc80, lastStandIn = 0xdcff;

    bool isContinuation (unsigned char byte) { return (byte & 0xc0) == 0x80; }

    /** The length of the well-formed UTF-8 sequence at p (RFC 3629), or 0. */
    int sequenceLength (const unsigned char* p)
    {
        const auto b = p[0];

        if (b < 0x80)
            return 1;

        // The second byte's range depends on the first, which rules out overlong forms,
        // encoded surrogates and code points beyond U+10FFFF.
        const auto second = [&] (unsigned char low, unsigned char high) { return p[1] >= low && p[1] <= high; };

        if (b >= 0xc2 && b <= 0xdf)
            return isContinuation (p[1]) ? 2 : 0;

        if (b >= 0xe0 && b <= 0xef)
        {
            // E0 80 80 fails, since after E0 the second byte must be at least A0; anything lower
            // is overlong. ED A0 80 fails, since ED allows at most 9F; anything higher encodes a
            // surrogate.
            const auto ok = b == 0xe0 ? second (0xa0, 0xbf) : b == 0xed ? second (0x80, 0x9f) : isContinuation (p[1]);
            return ok && isContinuation (p[2]) ? 3 : 0;
        }

        if (b >= 0xf0 && b <= 0xf4)
        {
            // F4 90 80 80 fails, since after F4 the second byte may be at most 8F. This keeps code
            // points at or below U+10FFFF.
            const auto ok = b == 0xf0 ? second (0x90, 0xbf) : b == 0xf4 ? second (0x80, 0x8f) : isContinuation (p[1]);
            return ok && isContinuation (p[2]) && isContinuation (p[3]) ? 4 : 0;
        }

        // This is reached by bare continuation bytes and by the lead bytes C0, C1 and F5 to FF.
        return 0;
    }
} // namespace

juce::String decodeArgument (const char* bytes)
{
    if (bytes == nullptr)
        return {};

    std::vector<juce::juce_wchar> characters;

    for (auto* p = reinterpret_cast<const unsigned char*> (bytes); *p != 0;)
    {
        // A terminating zero is never a continuation byte, so no sequence reads past it.
        const auto length = sequenceLength (p);

        if (length == 0)
        {
            // Example: byte 0xFF becomes U+DCFF. Only one byte is consumed, so the next byte is
            // tried as the start of a new sequence.
            characters.push_back ((juce::juce_wchar) (0xdc00 + *p));
            ++p;
            continue;
        }

        // The sequence has already been checked, so the framework decodes exactly these length
        // bytes into one code point.
        characters.push_back (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (p)).operator*());
        p += length;
    }

    characters.push_back (0);
    // The zero pushed above ends the UTF-32 text for the String constructor.
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

std::optional<juce::String> strictUtf8 (const char* bytes)
{
    if (bytes == nullptr)
        return std::nullopt;

    for (auto* p = reinterpret_cast<const unsigned char*> (bytes); *p != 0;)
    {
        const auto length = sequenceLength (p);

        if (length == 0)
            return std::nullopt;

        p += length;
    }

    return juce::String::fromUTF8 (bytes);
}

bool leadsToUnspellableHome (const juce::String& path)
{
    const auto* home = std::getenv ("HOME");
    return path.startsWithChar ('~') && juce::File::isAbsolutePath (path) && home != nullptr && ! strictUtf8 (home).has_value();
}

bool isFaithfulText (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c >= firstStandIn && c <= lastStandIn)
            return false;
    }

    return true;
}

juce::String withReplacementCharacters (const juce::String& text)
{
    if (isFaithfulText (text))
        return text;

    juce::String result;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        result << juce::String::charToString (c >= firstStandIn && c <= lastStandIn ? (juce::juce_wchar) 0xfffd : c);
    }

    return result;
}
