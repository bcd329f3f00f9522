// The body typeface, the display font rule and typefaces made from font data, good and bad.

#include "ExpectedText.h"
#include "TestSupport.h"
#include "TypefaceNames.h"

#include "SkinTestAccess.h"

#include "skin/Fonts.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

const juce::String sample { "QIRO KORVELA 1.0.15  VST3, CLAP" };

const auto sairaName = testing_support::typefaceNameFor ("Saira Condensed", "SemiBold");
const auto syncopateName = testing_support::typefaceNameFor ("Syncopate", "Bold");

/** What the framework gives a font that names no typeface when no look-and-feel supplies one,
    at the body font's height and kerning. */
juce::Font platformBodyFont()
{
    return juce::Font (juce::Font::getDefaultTypefaceForFont (juce::Font (14.0f, juce::Font::plain)))
               .withHeight (14.0f).withExtraKerningFactor (0.06f);
}

/** The text drawn in white on black, for comparing how two fonts set it. */
juce::Image drawnText (const juce::Font& font)
{
    juce::Image image (juce::Image::RGB, 240, 24, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawSingleLineText (sample, 2, 18);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

class SkinFont : public ::testing::Test
{
protected:
    ~SkinFont() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        qiro::currentSkin = previousSkin;
    }

    /** Does what a main component does with its look-and-feel: builds it, makes it the
        default, lets the check measure and draw, then stops it being the default and destroys it. */
    template <typename Check>
    void withDefaultLookAndFeel (std::unique_ptr<qiro::LookAndFeel> lookAndFeel, Check&& check)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
        check (*lookAndFeel);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    const int previousSkin = qiro::currentSkin;
};

} // namespace

TEST_F (SkinFont, BodyFontIsSetInSairaOnceTheLookAndFeelIsTheDefault)
{
    const auto reference = expected_text::body (14.0f);
    const auto platform = platformBodyFont();
    ASSERT_EQ (reference.getTypefaceName(), sairaName.name);
    ASSERT_GT (std::abs (reference.getStringWidthFloat (sample) - platform.getStringWidthFloat (sample)), 5.0f)
        << "the platform's sans-serif must differ from Saira for this check to mean anything";

    // Twice, the way the snapshot run builds one main component after the other. Between the
    // two, something else empties the typeface cache and resolves a body font through the
    // framework's own look-and-feel, so that a stale platform typeface sits in the cache when
    // the second look-and-feel is made.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("look-and-feel " + std::to_string (round + 1));

        withDefaultLookAndFeel (std::make_unique<qiro::LookAndFeel>(), [&] (qiro::LookAndFeel& lookAndFeel)
        {
            const auto body = qiro::bodyFont (14.0f);

            EXPECT_EQ (body.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
            EXPECT_EQ (body.getTypefacePtr(), lookAndFeel.bodyTypeface);
            EXPECT_EQ (body.getStringWidthFloat (sample), reference.getStringWidthFloat (sample));
            EXPECT_NE (body.getStringWidthFloat (sample), platform.getStringWidthFloat (sample));
            EXPECT_TRUE (samePixels (drawnText (body), drawnText (reference)));
            EXPECT_FALSE (samePixels (drawnText (body), drawnText (platform)));
        });

        juce::Typeface::clearTypefaceCache();
        EXPECT_EQ (qiro::bodyFont (14.0f).getStringWidthFloat (sample), platform.getStringWidthFloat (sample));
    }
}

TEST_F (SkinFont, DisplayFontFollowsThePalette)
{
    const struct
    {
        int skin;
        float requested, height, kerning;
    } cases[] {
        { 0, 22.0f, 22.0f,      0.06f }, { 1, 22.0f, 15.84f,     0.18f },
        { 0, 15.0f, 15.0f,      0.06f }, { 1, 15.0f, 10.8f,      0.18f },
        { 0, 11.0f, 14.0f,      0.06f }, { 1, 11.0f, 8.658009f,  0.18f },
        { 0,  5.0f, 14.0f,      0.06f }, { 1, 12.5f, 9.0f,       0.18f },
        { 0, 14.0f, 14.0f,      0.06f }, { 1, 12.0f, 8.658009f,  0.18f },
        { 1, 12.1f, 0.72f * 12.1f, 0.18f },
    };

    for (const auto& c : cases)
    {
        qiro::currentSkin = c.skin;
        const auto font = qiro::displayFont (c.requested);
        SCOPED_TRACE ("skin " + std::to_string (c.skin) + ", requested " + std::to_string (c.requested));

        EXPECT_EQ (font.getHeight(), c.height);   // exact: the rule is fixed in single precision
        EXPECT_EQ (font.getExtraKerningFactor(), c.kerning);

        if (c.skin == 1)
        {
            EXPECT_EQ (font.getTypefaceName(), syncopateName.name);
            EXPECT_EQ (font.getTypefaceStyle(), syncopateName.style);
        }
        else
        {
            EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        }
    }
}

TEST_F (SkinFont, DisplayTypefaceIsMadeOnceAndSurvivesSkinSwitches)
{
    qiro::currentSkin = 1;
    const auto first = qiro::displayFont (22.0f).getTypefacePtr();
    ASSERT_NE (first, nullptr);

    qiro::currentSkin = 0;
    EXPECT_NE (qiro::displayFont (22.0f).getTypefacePtr(), first);

    qiro::currentSkin = 1;
    EXPECT_EQ (qiro::displayFont (15.0f).getTypefacePtr(), first);

    // Its text is as wide as Syncopate Bold's at 15.84 with kerning 0.18, and not as wide as
    // the body typeface's at the same size.
    const auto width = qiro::displayFont (22.0f).getStringWidthFloat ("KORVELA");
    EXPECT_FLOAT_EQ (width, expected_text::decorated (15.84f).getStringWidthFloat ("KORVELA"));
    EXPECT_GT (std::abs (width - juce::Font (expected_text::saira()).withHeight (15.84f).withExtraKerningFactor (0.18f)
                                     .getStringWidthFloat ("KORVELA")), 5.0f);
}

TEST_F (SkinFont, DisplayTypefaceLeavesNothingForTheLeakCheckAtExit)
{
   #if ! JUCE_CHECK_MEMORY_LEAKS
    GTEST_SKIP() << "the framework's leak detector is off in this build";
   #else
    // A process whose first glyphs are the display typeface's: its glyphs' leak counters are
    // made after the typeface, so they run their check before exit-time statics are destroyed.
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const auto run = testing_support::runProcess (self, { "--gtest_filter=SkinFont.DisplayTypefaceIsMadeOnceAndSurvivesSkinSwitches" });

    ASSERT_FALSE (run.timedOut);
    EXPECT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("[  PASSED  ] 1 test")) << run.out;
    EXPECT_FALSE (run.out.contains ("Leaked objects") || run.err.contains ("Leaked objects")) << run.err;
   #endif
}

TEST_F (SkinFont, EmbeddedDataMakesBothTypefaces)
{
    const auto body = qiro::makeBodyTypeface();
    const auto display = qiro::makeDisplayTypeface();

    ASSERT_NE (body, nullptr);
    ASSERT_NE (display, nullptr);
    EXPECT_EQ (body->getName(), sairaName.name);
    EXPECT_EQ (body->getStyle(), sairaName.style);
    EXPECT_EQ (display->getName(), syncopateName.name);
    EXPECT_EQ (display->getStyle(), syncopateName.style);
    EXPECT_NE (body, qiro::makeBodyTypeface());   // each call makes its own
}

TEST_F (SkinFont, DataThatIsNoWholeFontMakesNoTypeface)
{
    const auto* data = BinaryData::SairaCondensedSemiBold_ttf;
    const auto size = (size_t) BinaryData::SairaCondensedSemiBold_ttfSize;

    std::vector<char> noVersion (data, data + size);
    noVersion[0] = 'x';

    const std::vector<char> garbage (4096, '\x5a');

    const struct
    {
        const char* what;
        const void* bytes;
        size_t size;
    } cases[] {
        { "no data",                  nullptr,          0 },
        { "empty",                    data,             0 },
        { "shorter than a header",    data,             11 },
        { "header only",              data,             12 },
        { "table directory only",     data,             12 + 16 * 17 },
        { "first kilobyte",           data,             1024 },
        { "first half",               data,             size / 2 },
        { "unknown version",          noVersion.data(), noVersion.size() },
        { "garbage",                  garbage.data(),   garbage.size() },
    };

    for (const auto& c : cases)
        EXPECT_EQ (qiro::makeTypeface (c.bytes, c.size), nullptr) << c.what;

    EXPECT_NE (qiro::makeTypeface (data, size), nullptr);
}

TEST_F (SkinFont, WithoutABodyTypefaceTextFallsBackToThePlatformFont)
{
    // Leave a body typeface in the framework's cache first, as an earlier main component would.
    withDefaultLookAndFeel (std::make_unique<qiro::LookAndFeel>(), [] (qiro::LookAndFeel&)
    {
        qiro::bodyFont (14.0f).getStringWidthFloat (sample);
    });

    const auto platformWidth = platformBodyFont().getStringWidthFloat (sample);

    // The body typeface step as the constructor runs it, given data that does not make one.
    auto withoutTypeface = std::make_unique<qiro::LookAndFeel>();
    qiro::LookAndFeelTestAccess (*withoutTypeface).useBodyTypeface (qiro::makeTypeface (BinaryData::SairaCondensedSemiBold_ttf, 1024));

    withDefaultLookAndFeel (std::move (withoutTypeface), [&] (qiro::LookAndFeel& lookAndFeel)
    {
        EXPECT_EQ (lookAndFeel.bodyTypeface, nullptr);
        EXPECT_EQ (qiro::bodyFont (14.0f).getStringWidthFloat (sample), platformWidth);

        // Everything still draws.
        juce::Image image (juce::Image::ARGB, 200, 40, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        lookAndFeel.drawTooltip (g, sample, 200, 40);
        lookAndFeel.drawPopupMenuBackground (g, 200, 40);
        EXPECT_FALSE (lookAndFeel.getTooltipBounds (sample, { 10, 10 }, { 0, 0, 920, 368 }).isEmpty());
        EXPECT_EQ (image.getPixelAt (100, 20), qiro::currentPalette().deep);
    });
}
