/*
 * Installs the body typeface as the default sans-serif one, copies the current palette into the
 * framework's colour ids, and draws tooltips and popup menus in the current skin. Colour ids are
 * written only by applySkin, so after a skin change they keep the old colours until it runs again.
 * The drawing methods read currentPalette at every paint, so they follow the change at once.
 * getTooltipBounds and drawTooltip share layoutTooltipText and the same 11 by 8 pixel inset, so
 * the box that is measured is the box the text is drawn in.
 */
#include "skin/LookAndFeel.h"

#include "skin/Fonts.h"
#include "skin/Palette.h"

#include <cmath>
#include <utility>

namespace qiro
{

LookAndFeel::LookAndFeel()
{
    // The typeface from makeBodyTypeface goes through useBodyTypeface, so a null result still
    // empties the typeface cache rather than leaving an earlier body font in use.
    useBodyTypeface (makeBodyTypeface());
    applySkin();
}

LookAndFeel::~LookAndFeel() = default;

void LookAndFeel::applySkin()
{
    // The colours are copied into the table below, so a later skin switch does not reach these ids
    // until applySkin is called again.
    const auto& p = currentPalette();

    // Eighteen pairs of colour id and palette colour. Highlighted menu text uses the deep colour
    // so that it stands out on the accent-coloured highlight.
    const std::pair<int, juce::Colour> ids[] {
        { juce::ResizableWindow::backgroundColourId,          p.background },
        { juce::PopupMenu::backgroundColourId,                p.deep },
        { juce::PopupMenu::textColourId,                      p.text },
        { juce::PopupMenu::headerTextColourId,                p.textDim },
        { juce::PopupMenu::highlightedBackgroundColourId,     p.accent },
        { juce::PopupMenu::highlightedTextColourId,           p.deep },
        { juce::TooltipWindow::backgroundColourId,            p.deep },
        { juce::TooltipWindow::textColourId,                  p.text },
        { juce::AlertWindow::backgroundColourId,              p.panel },
        { juce::AlertWindow::textColourId,                    p.text },
        { juce::TextEditor::backgroundColourId,               p.deep },
        { juce::TextEditor::textColourId,                     p.text },
        { juce::TextEditor::outlineColourId,                  p.line },
        { juce::TextEditor::focusedOutlineColourId,           p.accent },
        { juce::TextButton::buttonColourId,                   p.button },
        { juce::TextButton::textColourOffId,                  p.text },
        { juce::BubbleComponent::backgroundColourId,          p.deep },
        { juce::BubbleComponent::outlineColourId,             p.outline },
    };

    // Only these ids are set; any id not listed keeps whatever value it had before.
    for (const auto& [id, colour] : ids)
        setColour (id, colour);
}

void LookAndFeel::useBodyTypeface (juce::Typeface::Ptr typeface)
{
    bodyTypeface = std::move (typeface);

    // Setting the default sans-serif typeface empties the framework's typeface cache, so no
    // typeface resolved through an earlier look-and-feel stays in use. Without a body typeface
    // the cache is emptied all the same, for the same reason: text then falls back to the
    // platform's sans-serif font instead of a body typeface cached for a look-and-feel that
    // is gone.
    setDefaultSansSerifTypeface (bodyTypeface);

    if (bodyTypeface == nullptr)
        juce::Typeface::clearTypefaceCache();
}

//==============================================================================
juce::TextLayout LookAndFeel::layoutTooltipText (const juce::String& text, float maximumWidth)
{
    juce::AttributedString string;
    string.setLineSpacing (0.0f);
    string.setJustification (juce::Justification::topLeft);
    string.setWordWrap (juce::AttributedString::byWord);
    string.setReadingDirection (juce::AttributedString::natural);
    // The text colour comes from the palette at call time, so a tooltip laid out after a skin
    // switch uses the new colour.
    string.append (text, bodyFont (14.0f), currentPalette().text);

    juce::TextLayout layout;
    // Lines are wrapped to even widths no wider than maximumWidth, rather than filling each line
    // before breaking.
    layout.createLayoutWithBalancedLineLengths (string, maximumWidth);
    return layout;
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                    juce::Rectangle<int> parentArea)
{
    // Text wider than 300 pixels wraps. The 22 and 16 are the 11 and 8 pixel insets on both sides,
    // as in drawTooltip. For example, a layout 120.3 by 17.2 gives a box of 143 by 34.
    const auto layout = layoutTooltipText (tipText, 300.0f);
    const auto w = (int) std::ceil (layout.getWidth()) + 22;
    const auto h = (int) std::ceil (layout.getHeight()) + 16;

    // Open away from the area's centre, so the tip grows into the larger free side.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 16;
    // For example, with the area's centre at y 400 and the cursor at y 500, the tip sits at y =
    // 500 - (h + 8), above the cursor. At or above the centre it opens 20 pixels below the cursor.
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 8)  : screenPos.y + 20;

    // A box that would cross the area's edge is moved back inside the area.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto& p = currentPalette();
    const auto w = (float) width;
    const auto h = (float) height;
    const auto radius = p.decorated ? 3.0f : 6.0f;

    g.setColour (p.deep.withAlpha ((juce::uint8) 0xf7));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, radius);

    g.setColour (p.decorated ? p.accent.withAlpha ((juce::uint8) 0x80) : p.outline.brighter (0.2f));
    // The half-pixel offset and the one-pixel shrink keep the one-pixel stroke inside the
    // component. jmax stops a tiny component from getting a negative size.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), radius, 1.0f);

    // The text is laid out again at the width minus the 22 pixels that getTooltipBounds added, and
    // drawn inside the same insets.
    layoutTooltipText (text, w - 22.0f)
        .draw (g, { 11.0f, 8.0f, juce::jmax (0.0f, w - 22.0f), juce::jmax (0.0f, h - 16.0f) });
}

//==============================================================================
void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto& p = currentPalette();

    g.fillAll (p.deep);
    g.setColour (p.decorated ? p.accent.withAlpha ((juce::uint8) 0x4c) : p.outline);
    // A one-pixel border around the menu, in a faint accent in the decorated style and in the
    // outline colour otherwise.
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return bodyFont (15.0f);
}

int LookAndFeel::getPopupMenuBorderSize()
{
    // A border of 4 pixels between the menu's edge and its items.
    return 4;
}

} // namespace qiro
