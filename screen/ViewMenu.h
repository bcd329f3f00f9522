#pragma once

#include "screen/MainComponent.h"

#include <array>

namespace qiro
{

/** The skin button's menu: the two skins, eight sizes (those that would not fit the display
    disabled), a refresh and a version line. Building it and carrying out its result are kept
    apart from showing it, so both can be checked without a screen. */
struct MainComponent::ViewMenu
{
    enum ItemId
    {
        skinSpace = 1,
        skinQiro = 2,
        firstSize = 10,
        refresh = 20,
        versionLine = -1
    };

    /** The preset sizes; the one at position k has the id firstSize + k. */
    static constexpr std::array<float, 8> sizes { 0.5f, 0.6f, 0.7f, 0.85f, 1.0f, 1.15f, 1.3f, 1.5f };

    /** The largest size offered: the display's fit scale kept within 0.5 to 2 plus a little
        slack, or 2.001 (everything fits) without a usable area or a design height. */
    static float fitLimit (juce::Rectangle<int> userArea, int designHeight);

    /** The menu for the current skin and scale, the main component's design height and the
        usable area of its display. */
    static juce::PopupMenu build (int skin, float currentScale, int designHeight, juce::Rectangle<int> userArea);

    /** Carries out a picked item on the main component, if it still exists. Dismissing the
        menu (0) and the disabled line (negative) do nothing. */
    static void handleResult (const juce::Component::SafePointer<MainComponent>& target, int id);
};

} // namespace qiro
