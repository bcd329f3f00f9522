#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qiro
{

/** Draws one titled panel filling area, in the current skin's style. */
void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title);

} // namespace qiro
