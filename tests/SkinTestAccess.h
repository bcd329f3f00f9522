#pragma once

#include "skin/LookAndFeel.h"
#include "skin/Palette.h"

namespace qiro
{

/** The palette of a given skin, looked up the one way the program has: by making the skin
    current for the lookup. The reference is to the process-wide constant itself. */
inline const Palette& paletteOf (int skin)
{
    const auto previous = currentSkin;
    currentSkin = skin;
    const auto& palette = currentPalette();
    currentSkin = previous;
    return palette;
}

/** Reaches the look-and-feel's private parts from tests: its body typeface step, so that a
    test can give it a typeface that could not be made. */
class LookAndFeelTestAccess
{
public:
    explicit LookAndFeelTestAccess (LookAndFeel& l) : lookAndFeel (l) {}

    void useBodyTypeface (juce::Typeface::Ptr typeface) { lookAndFeel.useBodyTypeface (std::move (typeface)); }

private:
    LookAndFeel& lookAndFeel;
};

} // namespace qiro
