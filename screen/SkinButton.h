#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qiro
{

/** The small circular button at the top right that opens the view menu; it draws its own
    half-filled circle in the current skin's colours. */
class SkinButton : public juce::Button
{
public:
    SkinButton();
    ~SkinButton() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkinButton)
};

} // namespace qiro
