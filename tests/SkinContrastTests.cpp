// The WCAG contrast rule used for secondary texts: exact colours for the cases the screens
// meet, both search directions, and the fallbacks.

#include "skin/Contrast.h"

#include <gtest/gtest.h>

namespace
{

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
            EXPECT_GE (qiro::contrastRatio (result, juce::Colour (c.background)), c.minimumRatio) << c.what;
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
    // The first grey whose luminance reaches 0.18 darkens; the grey just below it lightens.
    const auto grey = [] (int level) { return juce::Colour ((juce::uint8) level, (juce::uint8) level, (juce::uint8) level); };
    int firstDarkening = 1;

    while (firstDarkening < 255 && qiro::relativeLuminance (grey (firstDarkening)) < 0.18f)
        ++firstDarkening;

    ASSERT_LT (qiro::relativeLuminance (grey (firstDarkening - 1)), 0.18f);
    ASSERT_GE (qiro::relativeLuminance (grey (firstDarkening)), 0.18f);

    // A foreground close to the background fails ratio 3 and must move away from it.
    const auto foreground = grey (firstDarkening);
    const auto darker = qiro::withContrast (foreground, grey (firstDarkening), 3.0f);
    const auto lighter = qiro::withContrast (grey (firstDarkening - 1), grey (firstDarkening - 1), 3.0f);

    EXPECT_LT (darker.getLightness(), foreground.getLightness());
    EXPECT_GT (lighter.getLightness(), grey (firstDarkening - 1).getLightness());

    // A grey stays grey in either direction.
    for (auto c : { darker, lighter })
    {
        EXPECT_EQ (c.getRed(), c.getGreen());
        EXPECT_EQ (c.getGreen(), c.getBlue());
    }
}
