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

/** The palette of the current skin: "QIRO" for 0, "SPACE" for any other value. Both palettes
    come into being together at the first call and never change. */
inline const Palette& currentPalette()
{
    static const Palette palettes[] {
        // "QIRO": warm near-black, orange accent, yellow-green second accent.
        { juce::Colour (0xff1a1917), juce::Colour (0xff201f1c), juce::Colour (0xff2c2b27),
          juce::Colour (0xff131211), juce::Colour (0xff242320), juce::Colour (0xff504f49),
          juce::Colour (0xff3a3934), juce::Colour (0xff77756b), juce::Colour (0xffefeee9),
          juce::Colour (0xffe55c2b), juce::Colour (0xffc8db45), false },
        // "SPACE": blue-black, cyan accent, violet second accent, decorated style.
        { juce::Colour (0xff05070b), juce::Colour (0xff0a0e15), juce::Colour (0xff1b2b38),
          juce::Colour (0xff03050a), juce::Colour (0xff0f1620), juce::Colour (0xff2a3c4e),
          juce::Colour (0xff1a2633), juce::Colour (0xff5f7a8f), juce::Colour (0xffdcf4ff),
          juce::Colour (0xff3ee6ff), juce::Colour (0xffb06cff), true }
    };

    return palettes[currentSkin == 0 ? 0 : 1];
}

} // namespace qiro
