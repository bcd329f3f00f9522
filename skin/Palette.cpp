#include "skin/Palette.h"

#include <array>

namespace qiro
{

int currentSkin = 1;

const Palette& paletteFor (int skin)
{
    // Both palettes come into being together at the first lookup and are never changed.
    static const std::array<Palette, 2> palettes {{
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
    }};

    return palettes[skin == 0 ? 0 : 1];
}

} // namespace qiro
