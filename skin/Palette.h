#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qiro
{

/** The colours of one skin, c0 to c10, and the flag that selects the decorated style. */
struct Palette
{
    juce::Colour background;  // c0
    juce::Colour panel;       // c1
    juce::Colour outline;     // c2
    juce::Colour deep;        // c3
    juce::Colour button;      // c4
    juce::Colour spare;       // c5
    juce::Colour line;        // c6
    juce::Colour textDim;     // c7
    juce::Colour text;        // c8
    juce::Colour accent;      // c9
    juce::Colour accent2;     // c10
    bool decorated;
};

/** The current skin: 0 is "QIRO", anything else "SPACE". Written only by MainComponent::setSkin. */
extern int currentSkin;

/** The two palettes, index 0 ("QIRO") and 1 ("SPACE"). */
const Palette& paletteFor (int skin);

/** The palette of the current skin. */
inline const Palette& currentPalette()
{
    return paletteFor (currentSkin);
}

} // namespace qiro
