#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qiro
{

/** The program's look-and-feel: carries the current skin's colours and the body typeface
    into everything the framework draws for the program. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Makes the body typeface from the embedded data, installs it as the default sans-serif
        typeface and applies the current skin's colour ids. */
    LookAndFeel();

    ~LookAndFeel() override;

    /** Sets the eighteen framework colour ids from the current palette. */
    void applySkin();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** The tooltip text laid out in lines balanced to at most maximumWidth. */
    static juce::TextLayout layoutTooltipText (const juce::String& text, float maximumWidth);

    juce::Typeface::Ptr bodyTypeface;

private:
    friend class LookAndFeelTestAccess;

    /** Holds the typeface and makes it the default sans-serif one; with none, text falls back
        to the platform's sans-serif font. */
    void useBodyTypeface (juce::Typeface::Ptr typeface);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};

} // namespace qiro
