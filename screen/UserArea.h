#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace qiro
{

/** What the choice of a display needs to know about one display, in desktop coordinates. */
struct DisplayAreas
{
    juce::Rectangle<int> totalArea;
    juce::Rectangle<int> userArea;
    bool isMain = false;
};

/** The usable area of the display that holds a window, chosen among the displays in their
    list order:
    - when the window shows (its screen bounds are given), the display whose total area has the
      largest intersection with those bounds, the later display winning on equal areas (so the
      last one when none overlaps);
    - otherwise the first display whose total area contains the point (left and top edges
      inside), else the one whose centre is nearest to it, the later winning on equal distances;
    - failing both, the first display marked as main;
    - with no display at all, the empty rectangle. */
juce::Rectangle<int> chooseUserArea (const std::vector<DisplayAreas>& displays,
                                     std::optional<juce::Rectangle<int>> shownBounds,
                                     juce::Point<int> point);

/** The usable area of the display that holds the component (its screen bounds while it shows,
    else the mouse position), from the desktop's displays, their usable areas brought up to date
    first (updateUsableAreas); empty when there is none. */
juce::Rectangle<int> userAreaFor (const juce::Component& component);

/** A display's usable area: its total area cut to the desktop's work area (what the desktop's
    panels and docks leave free), both in the display's units; the whole display when there is
    no work area, or when the work area leaves nothing of this display. */
juce::Rectangle<int> usableArea (juce::Rectangle<int> totalArea, std::optional<juce::Rectangle<int>> workArea) noexcept;

/** Sets each of the desktop's displays' usable area from the desktop's work area as it is now,
    where the framework leaves it at the whole display (X11, from the root window's work area
    of the current desktop); elsewhere the framework's own stands. Whatever lets the framework
    read the usable areas (its centring, a window's constrainer) calls this first, so that a
    panel added or moved since is followed. */
void updateUsableAreas();

/** The largest uniform scale at which 920 by designHeight units fit into width by height:
    min (width / 920, height / max (1, designHeight)), in single precision. */
float scaleToFit (float width, float height, int designHeight) noexcept;

/** The largest scale at which the main window fits the usable area: the content, scaled, must
    leave 16 units of the area's width and 64 of its height free. Nothing when the area is empty
    or the design height is not positive. */
std::optional<float> fitScale (juce::Rectangle<int> userArea, int designHeight) noexcept;

} // namespace qiro
