// The WCAG contrast rule used for secondary texts: exact colours for the cases the screens
// meet, both search directions, and the fallbacks.

#include "skin/Contrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

// The WCAG 2.0 measures, written out here so that no expected value comes from the code under
// test: relative luminance from the linearised channels, and the ratio of the two luminances
// each raised by 0.05.
float wcagLuminance (juce::Colour c)
{
    const auto linear = [] (juce::uint8 v)
    {
        const auto s = (float) v / 255.0f;
        return s <= 0.03928f ? s / 12.92f : std::pow ((s + 0.055f) / 1.055f, 2.4f);
    };

    return 0.2126f * linear (c.getRed()) + 0.7152f * linear (c.getGreen()) + 0.0722f * linear (c.getBlue());
}

float wcagRatio (juce::Colour a, juce::Colour b)
{
    const auto la = wcagLuminance (a), lb = wcagLuminance (b);
    return (std::max (la, lb) + 0.05f) / (std::min (la, lb) + 0.05f);
}

struct ContrastCase
{
    const char* what;
    juce::uint32 foreground, background;
    float minimumRatio;
    juce::uint32 expected;
};

const ContrastCase contrastCases[] {
    { "QIRO text on panel already meets 5",        0xffefeee9, 0xff201f1c, 5.0f,  0xffefeee9 },
    { "half-transparent red on black comes back opaque", 0x80ff0000, 0xff000000, 3.0f, 0xffff0000 },
    { "QIRO dim text on panel, 15th step lighter", 0xff77756b, 0xff201f1c, 5.0f,  0xff928e7a },
    { "SPACE dim text on panel, 8th step lighter", 0xff5f7a8f, 0xff0a0e15, 5.0f,  0xff5887ac },
    { "QIRO dim text on window, 12th step",        0xff77756b, 0xff1a1917, 5.0f,  0xff8f8a75 },
    { "QIRO dim text on button, 18th step",        0xff77756b, 0xff242320, 5.0f,  0xff96927f },
    { "SPACE dim text on window, 6th step",        0xff5f7a8f, 0xff05070b, 5.0f,  0xff5484aa },
    { "SPACE dim text on button, 12th step",       0xff5f7a8f, 0xff0f1620, 5.0f,  0xff5f8caf },
    { "grey on white, first darker step",          0xff777777, 0xffffffff, 4.5f,  0xff767676 },
    { "grey on itself, 92nd darker step",          0xff808080, 0xff808080, 5.0f,  0xff0a0a0a },
    { "unreachable on a dark background: white",   0xff77756b, 0xff201f1c, 22.0f, 0xffffffff },
    { "unreachable on a light background: black",  0xff77756b, 0xffffffff, 22.0f, 0xff000000 },
    { "ratio 1 is always met",                     0x40123456, 0xff123456, 1.0f,  0xff123456 },
    { "ratio below 1 is always met",               0x00abcdef, 0xffabcdef, 0.5f,  0xffabcdef },
};

} // namespace

TEST (SkinContrast, WorkedExamples)
{
    for (const auto& c : contrastCases)
    {
        const auto result = qiro::withContrast (juce::Colour (c.foreground), juce::Colour (c.background), c.minimumRatio);
        EXPECT_EQ (result.getARGB(), c.expected)
            << c.what << ": got 0x" << result.toDisplayString (true);

        // Whatever the search found either meets the ratio or is the end of the scale.
        if (c.expected != 0xffffffff && c.expected != 0xff000000)
        {
            EXPECT_GE (wcagRatio (result, juce::Colour (c.background)), c.minimumRatio) << c.what;
        }
    }
}

TEST (SkinContrast, RatioIsSymmetricBoundedAndIgnoresAlpha)
{
    const juce::Colour text (0xffefeee9), panel (0xff201f1c), dim (0xff77756b);

    EXPECT_FLOAT_EQ (qiro::contrastRatio (juce::Colours::white, juce::Colours::black), 21.0f);
    EXPECT_FLOAT_EQ (qiro::contrastRatio (panel, panel), 1.0f);
    EXPECT_EQ (qiro::contrastRatio (text, panel), qiro::contrastRatio (panel, text));
    EXPECT_NEAR (qiro::contrastRatio (text, panel), 14.19f, 0.01f);
    EXPECT_NEAR (qiro::contrastRatio (dim, panel), 3.56f, 0.01f);
    EXPECT_NEAR (qiro::contrastRatio (juce::Colour (0xff5f7a8f), juce::Colour (0xff0a0e15)), 4.30f, 0.01f);
    EXPECT_EQ (qiro::contrastRatio (dim.withAlpha ((juce::uint8) 0x10), panel), qiro::contrastRatio (dim, panel));

    EXPECT_FLOAT_EQ (qiro::relativeLuminance (juce::Colours::white), 1.0f);
    EXPECT_EQ (qiro::relativeLuminance (juce::Colours::black), 0.0f);
}

TEST (SkinContrast, BackgroundLuminanceOfPointEighteenOrMoreDarkens)
{
    // Grey 118 is the first grey whose luminance reaches 0.18 (about 0.1812); grey 117 lies
    // just below (about 0.1779).
    const auto grey = [] (int level) { return juce::Colour ((juce::uint8) level, (juce::uint8) level, (juce::uint8) level); };
    ASSERT_LT (wcagLuminance (grey (117)), 0.18f);
    ASSERT_GE (wcagLuminance (grey (118)), 0.18f);
    ASSERT_LT (wcagLuminance (grey (118)), 0.182f);

    // A foreground on itself fails ratio 3 and must move away from it: darker on 118, lighter
    // on 117.
    const auto darker = qiro::withContrast (grey (118), grey (118), 3.0f);
    const auto lighter = qiro::withContrast (grey (117), grey (117), 3.0f);

    EXPECT_LT (darker.getLightness(), grey (118).getLightness());
    EXPECT_GT (lighter.getLightness(), grey (117).getLightness());
    EXPECT_GE (wcagRatio (darker, grey (118)), 3.0f);
    EXPECT_GE (wcagRatio (lighter, grey (117)), 3.0f);

    // 0xff308712 is the one colour whose luminance is exactly 0.18 in single precision: it
    // darkens too.
    const juce::Colour exactly (0xff308712);
    ASSERT_EQ (wcagLuminance (exactly), 0.18f);
    EXPECT_LT (qiro::withContrast (exactly, exactly, 3.0f).getLightness(), exactly.getLightness());

    // A grey stays grey in either direction.
    for (auto c : { darker, lighter })
    {
        EXPECT_EQ (c.getRed(), c.getGreen());
        EXPECT_EQ (c.getGreen(), c.getBlue());
    }
}
