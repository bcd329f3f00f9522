// The two palettes, the current skin and the eighteen colour ids the look-and-feel takes from them.

#include "SkinTestAccess.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

// Read during static initialisation, before any test (or any main component) can change it.
const int skinAtStart = qiro::currentSkin;

using PaletteField = juce::Colour qiro::Palette::*;

// One row per palette member: a label, the member to read, and the ARGB value expected in each
// skin.
struct PaletteEntry
{
    const char* name;
    // A pointer to a Colour member, applied to either palette with .* so one table row checks both
    // palettes.
    PaletteField field;
    juce::uint32 qiroColour, spaceColour;
};

// Eleven rows, one for each Colour member the test reads.
const PaletteEntry paletteTable[] {
    { "c0 background", &qiro::Palette::background, 0xff1a1917, 0xff05070b },
    { "c1 panel",      &qiro::Palette::panel,      0xff201f1c, 0xff0a0e15 },
    { "c2 outline",    &qiro::Palette::outline,    0xff2c2b27, 0xff1b2b38 },
    { "c3 deep",       &qiro::Palette::deep,       0xff131211, 0xff03050a },
    { "c4 button",     &qiro::Palette::button,     0xff242320, 0xff0f1620 },
    { "c5 spare",      &qiro::Palette::spare,      0xff504f49, 0xff2a3c4e },
    { "c6 line",       &qiro::Palette::line,       0xff3a3934, 0xff1a2633 },
    { "c7 textDim",    &qiro::Palette::textDim,    0xff77756b, 0xff5f7a8f },
    { "c8 text",       &qiro::Palette::text,       0xffefeee9, 0xffdcf4ff },
    { "c9 accent",     &qiro::Palette::accent,     0xffe55c2b, 0xff3ee6ff },
    { "c10 accent2",   &qiro::Palette::accent2,    0xffc8db45, 0xffb06cff },
};

// The framework ids as numbers, so that a wrong id constant shows as well as a wrong colour.
struct ColourIdEntry
{
    int id;
    const char* name;
    juce::uint32 qiroColour, spaceColour;
};

// Eighteen ids, each expected to equal a palette entry in both skins. For example,
// PopupMenu::backgroundColourId takes c3 deep and BubbleComponent::outlineColourId takes c2
// outline.
const ColourIdEntry colourIdTable[] {
    { 0x1005700, "ResizableWindow::backgroundColourId",      0xff1a1917, 0xff05070b },
    { 0x1000700, "PopupMenu::backgroundColourId",            0xff131211, 0xff03050a },
    { 0x1000600, "PopupMenu::textColourId",                  0xffefeee9, 0xffdcf4ff },
    { 0x1000601, "PopupMenu::headerTextColourId",            0xff77756b, 0xff5f7a8f },
    { 0x1000900, "PopupMenu::highlightedBackgroundColourId", 0xffe55c2b, 0xff3ee6ff },
    { 0x1000800, "PopupMenu::highlightedTextColourId",       0xff131211, 0xff03050a },
    { 0x1001b00, "TooltipWindow::backgroundColourId",        0xff131211, 0xff03050a },
    { 0x1001c00, "TooltipWindow::textColourId",              0xffefeee9, 0xffdcf4ff },
    { 0x1001800, "AlertWindow::backgroundColourId",          0xff201f1c, 0xff0a0e15 },
    { 0x1001810, "AlertWindow::textColourId",                0xffefeee9, 0xffdcf4ff },
    { 0x1000200, "TextEditor::backgroundColourId",           0xff131211, 0xff03050a },
    { 0x1000201, "TextEditor::textColourId",                 0xffefeee9, 0xffdcf4ff },
    { 0x1000205, "TextEditor::outlineColourId",              0xff3a3934, 0xff1a2633 },
    { 0x1000206, "TextEditor::focusedOutlineColourId",       0xffe55c2b, 0xff3ee6ff },
    { 0x1000100, "TextButton::buttonColourId",               0xff242320, 0xff0f1620 },
    { 0x1000102, "TextButton::textColourOffId",              0xffefeee9, 0xffdcf4ff },
    { 0x1000af0, "BubbleComponent::backgroundColourId",      0xff131211, 0xff03050a },
    { 0x1000af1, "BubbleComponent::outlineColourId",         0xff2c2b27, 0xff1b2b38 },
};

class SkinPalette : public ::testing::Test
{
protected:
    // currentSkin is process-wide, so each test's changes are undone when its fixture is
    // destroyed.
    ~SkinPalette() override { qiro::currentSkin = previousSkin; }

    // Looks each id up by its raw number. space picks which column of the table is expected.
    void expectColourIds (const qiro::LookAndFeel& lookAndFeel, bool space)
    {
        for (const auto& entry : colourIdTable)
            EXPECT_EQ (lookAndFeel.findColour (entry.id).getARGB(), space ? entry.spaceColour : entry.qiroColour)
                << entry.name << (space ? " (SPACE)" : " (QIRO)");
    }

    // Keeps the JUCE GUI subsystem initialised for the fixture's lifetime, before any
    // look-and-feel in the test is built.
    juce::ScopedJuceInitialiser_GUI gui;
    // Declared after gui, so the skin is recorded once the GUI is initialised and before the test
    // body changes it.
    const int previousSkin = qiro::currentSkin;
};

} // namespace

TEST_F (SkinPalette, ProcessStartsWithTheSpaceSkin)
{
    EXPECT_EQ (skinAtStart, 1);
}

TEST_F (SkinPalette, BothPalettesHoldTheirElevenColoursAndFlag)
{
    // paletteOf(0) is the QIRO palette and paletteOf(1) is the SPACE palette.
    const auto& qiroPalette = qiro::paletteOf (0);
    const auto& spacePalette = qiro::paletteOf (1);

    for (const auto& entry : paletteTable)
    {
        EXPECT_EQ ((qiroPalette.*entry.field).getARGB(), entry.qiroColour) << entry.name << " (QIRO)";
        EXPECT_EQ ((spacePalette.*entry.field).getARGB(), entry.spaceColour) << entry.name << " (SPACE)";
    }

    EXPECT_FALSE (qiroPalette.decorated);
    EXPECT_TRUE (spacePalette.decorated);
}

TEST_F (SkinPalette, CurrentSkinZeroSelectsQiroAndEveryOtherValueSpace)
{
    // Only 0 selects QIRO. Positive, negative and extreme values all select SPACE.
    const struct { int skin; bool space; } cases[] {
        { 0, false }, { 1, true }, { 2, true }, { -1, true }, { INT_MIN, true }, { INT_MAX, true }
    };

    for (const auto& c : cases)
    {
        qiro::currentSkin = c.skin;
        const auto& palette = qiro::currentPalette();

        // Always one of the two process-wide constants, never a copy.
        EXPECT_EQ (&palette, &qiro::paletteOf (c.space ? 1 : 0)) << "skin " << c.skin;
        EXPECT_EQ (palette.decorated, c.space) << "skin " << c.skin;
        EXPECT_EQ (palette.background.getARGB(), c.space ? 0xff05070bu : 0xff1a1917u) << "skin " << c.skin;
        EXPECT_EQ (palette.accent.getARGB(), c.space ? 0xff3ee6ffu : 0xffe55c2bu) << "skin " << c.skin;
    }
}

TEST_F (SkinPalette, LookAndFeelTakesTheColourIdsOfTheSkinCurrentAtConstruction)
{
    qiro::currentSkin = 1;
    // Built while the skin is 1, so it takes the SPACE colours. The second look-and-feel below is
    // built after the switch.
    const qiro::LookAndFeel space;
    expectColourIds (space, true);

    qiro::currentSkin = 0;
    const qiro::LookAndFeel plain;
    expectColourIds (plain, false);
}

TEST_F (SkinPalette, ApplySkinSwitchesAllEighteenIdsAndIsRepeatable)
{
    qiro::currentSkin = 1;
    // Built under SPACE, so applySkin must overwrite colours already set, not only fill in missing
    // ones.
    qiro::LookAndFeel lookAndFeel;

    qiro::currentSkin = 0;
    lookAndFeel.applySkin();
    expectColourIds (lookAndFeel, false);

    // A second call with the skin unchanged must leave the same colours.
    lookAndFeel.applySkin();
    expectColourIds (lookAndFeel, false);

    qiro::currentSkin = 2;   // never stored by the program, but it must still mean SPACE
    lookAndFeel.applySkin();
    expectColourIds (lookAndFeel, true);
}

TEST_F (SkinPalette, ApplySkinLeavesEveryOtherIdAtTheBaseDefault)
{
    qiro::currentSkin = 0;
    qiro::LookAndFeel lookAndFeel;
    lookAndFeel.applySkin();
    // A fresh LookAndFeel_V4 supplies the framework defaults to compare against.
    const juce::LookAndFeel_V4 base;

    // A sample of ids outside the eighteen that applySkin sets. None of them may change from the
    // base value.
    const int otherIds[] {
        juce::TextButton::buttonOnColourId, juce::TextButton::textColourOnId,
        juce::ComboBox::backgroundColourId, juce::ComboBox::textColourId, juce::ComboBox::outlineColourId,
        juce::ListBox::backgroundColourId, juce::Label::textColourId, juce::Label::backgroundColourId,
        juce::Slider::thumbColourId, juce::Slider::trackColourId, juce::Slider::backgroundColourId,
        juce::ScrollBar::thumbColourId, juce::TooltipWindow::outlineColourId,
        juce::TextEditor::highlightColourId, juce::TextEditor::highlightedTextColourId,
        juce::DocumentWindow::textColourId, juce::CaretComponent::caretColourId,
    };

    for (const auto id : otherIds)
        EXPECT_EQ (lookAndFeel.findColour (id), base.findColour (id)) << "colour id 0x" << std::hex << id;
}
