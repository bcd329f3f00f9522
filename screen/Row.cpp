/*
 * Each row probes its catalogue product when constructed and whenever update is called. It paints
 * the product's name and its joined format words. The screen's relayout sets isFirst, which drops
 * the divider above the first shown row.
 */
#include "screen/MainComponent.h"

#include "catalogue/Catalogue.h"
#include "skin/Fonts.h"
#include "skin/Palette.h"

namespace qiro
{

MainComponent::Row::Row (int catalogueIndex)
    : index (catalogueIndex)
{
    update();
}

MainComponent::Row::~Row() = default;

void MainComponent::Row::update()
{
    // Probing reads the disk and environment afresh, so the timer calls this only when a new probe
    // differs.
    state = productState (catalogue()[(size_t) index]);
    repaint();
}

void MainComponent::Row::paint (juce::Graphics& g)
{
    const auto& palette = currentPalette();
    const auto w = getWidth();
    const auto h = (float) getHeight();

    if (! isFirst)
    {
        g.setColour (palette.line.withAlpha ((juce::uint8) 0x99));
        // The divider is inset 16 units from both ends.
        g.drawHorizontalLine (0, 16.0f, (float) (w - 16));
    }

    g.setColour (palette.text);
    g.setFont (displayFont (15.0f));
    g.drawText (catalogue()[(size_t) index].name, juce::Rectangle<float> (36.0f, 0.0f, 196.0f, h),
                juce::Justification::centredLeft, true);

    // Four words would not fit the column with wide gaps, so they close up to one blank.
    const auto& formats = state.formats;
    g.setColour (palette.text.withAlpha ((juce::uint8) 0xb2));
    g.setFont (bodyFont (14.0f));
    // Up to three words are joined with two blanks, as in "VST3  CLAP", so they fit the 130-unit
    // column.
    g.drawText (formats.joinIntoString (formats.size() <= 3 ? "  " : " "),
                juce::Rectangle<float> (220.0f, 0.0f, 130.0f, h),
                juce::Justification::centredLeft, true);
}

} // namespace qiro
