#pragma once

#include "NoDisplay.h"
#include "TestSupport.h"

#include "skin/LookAndFeel.h"
#include "skin/Palette.h"

#include <gtest/gtest.h>

#include <functional>

namespace skin_drawing
{

/** Components are rendered at this many pixels per unit, so that half-unit edges and thin
    lines fall on whole pixels and can be read without anti-aliasing getting in the way. */
constexpr int pixelsPerUnit = 8;

/** An area of width × height units filled with an opaque backdrop and painted over by the
    given function, at pixelsPerUnit. */
juce::Image render (int width, int height, juce::Colour backdrop, const std::function<void (juce::Graphics&)>& paint);

/** Paints a component over an opaque backdrop, at pixelsPerUnit. */
juce::Image render (juce::Component& component, juce::Colour backdrop);

/** The pixel under a point given in the component's own units. */
juce::Colour pixelAt (const juce::Image& image, juce::Point<float> point);

/** A colour drawn over an opaque one. */
juce::Colour over (juce::Colour base, juce::Colour drawn);

/** Colours equal within a small per-channel tolerance (rounding of blends). */
::testing::AssertionResult sameColour (const char* actualExpr, const char* expectedExpr,
                                       juce::Colour actual, juce::Colour expected);

/** Images of the same size with identical pixels. */
::testing::AssertionResult sameImage (const char* actualExpr, const char* expectedExpr,
                                      const juce::Image& actual, const juce::Image& expected);

/** A colour picked from the current palette, so that tables can name entries. */
using PaletteColour = std::function<juce::Colour (const qiro::Palette&)>;

/** Message manager without a display, one look-and-feel that is also the default (so that
    fonts naming no typeface resolve to the body typeface), and the current skin restored
    afterwards. */
class DrawingFixture : public ::testing::Test
{
protected:
    DrawingFixture();
    ~DrawingFixture() override;

    void useSkin (int skin);
    const qiro::Palette& palette() const { return qiro::currentPalette(); }

    // Drawing into images needs no X server, and must not reach another test's short-lived one.
    testing_support::ScopedEnv noDisplay { "DISPLAY", juce::String (testing_support::unreachableDisplay) };
    juce::ScopedJuceInitialiser_GUI gui;
    qiro::LookAndFeel lookAndFeel;

private:
    int previousSkin;
};

} // namespace skin_drawing
