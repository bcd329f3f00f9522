// Text buttons: every TextButton under this look-and-feel takes its shape from its "style"
// property and its colours from the current palette, read afresh at every paint.

#include "skin/LookAndFeel.h"

#include "skin/Contrast.h"
#include "skin/Fonts.h"
#include "skin/Palette.h"

namespace qiro
{

namespace
{

// A button's style comes from its "style" property, and pill is the fallback for anything else.
enum class ButtonStyle { tab, preset, icon, acid, pill };

// Exact, case-sensitive; a missing property, an empty value or a value of another type
// reads as a text that matches nothing, so the button draws as a pill.
ButtonStyle styleOf (const juce::Component& button)
{
    const auto style = button.getProperties()["style"].toString();

    if (style == "tab")     return ButtonStyle::tab;
    if (style == "preset")  return ButtonStyle::preset;
    if (style == "icon")    return ButtonStyle::icon;
    if (style == "acid")    return ButtonStyle::acid;

    return ButtonStyle::pill;
}

// The accent of a toggled-on pill; "acid" trades it for the second accent.
juce::Colour bodyAccent (const Palette& p, ButtonStyle style)
{
    return style == ButtonStyle::acid ? p.accent2 : p.accent;
}

// Dimmed labels are lightened or darkened by withContrast until they reach 5:1 against what lies
// behind them.
constexpr float minimumTextContrast = 5.0f;

} // namespace

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto& p = currentPalette();
    const auto style = styleOf (button);

    // Half a unit in, so that one-unit outlines land on whole pixels.
    const auto frame = button.getLocalBounds().toFloat().reduced (0.5f);
    // Taken from the inset frame, so tab bars are centred across the button and sit on its bottom
    // edge.
    const auto h = frame.getHeight();
    const auto cx = frame.getCentreX();
    const auto b = frame.getBottom();

    switch (style)
    {
        case ButtonStyle::tab:
            // An unselected tab draws no background; a selected one shows only an underline.
            if (! button.getToggleState())
                return;

            if (p.decorated)
            {
                // On a 100-wide button, cx is 50: a 32-wide glow from 34 to 66, with a solid
                // 24-wide bar from 38 to 62 over it.
                g.setColour (p.accent.withAlpha ((juce::uint8) 0x40));
                g.fillRoundedRectangle (cx - 16.0f, b - 5.0f, 32.0f, 5.0f, 2.5f);
                g.setColour (p.accent);
                g.fillRoundedRectangle (cx - 12.0f, b - 3.0f, 24.0f, 1.5f, 1.0f);
            }
            else
            {
                g.setColour (p.accent);
                g.fillRoundedRectangle (cx - 9.0f, b - 3.0f, 18.0f, 2.5f, 1.0f);
            }
            return;

        case ButtonStyle::preset:
            // Presets have no background; only their text changes, to the accent on hover.
            return;

        case ButtonStyle::icon:
            // Icons show a capsule (radius half the height) only on hover or press.
            if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
            {
                g.setColour (p.decorated ? p.accent.withAlpha ((juce::uint8) 0x1f) : p.button);
                g.fillRoundedRectangle (frame, h / 2.0f);
            }
            return;

        case ButtonStyle::acid:
        case ButtonStyle::pill:
            break;
    }

    // Decorated skins use 3-unit corners; plain skins use a full capsule.
    const auto corner = p.decorated ? 3.0f : h / 2.0f;

    // Toggled on: decorated skins draw a translucent tint with an accent outline, plain skins a
    // solid accent fill, which is why the text of an on pill turns to deep there.
    if (button.getToggleState())
    {
        const auto accent = bodyAccent (p, style);

        if (p.decorated)
        {
            g.setColour (accent.withAlpha ((juce::uint8) 0x2e));
            g.fillRoundedRectangle (frame, corner);
            g.setColour (accent);
            g.drawRoundedRectangle (frame, corner, 1.2f);
        }
        else
        {
            g.setColour (accent);
            g.fillRoundedRectangle (frame, corner);
        }
        return;
    }

    const auto highlighted = shouldDrawButtonAsHighlighted;
    // Hover only changes an off button: a more opaque deep (0xf2 against 0xb2) and a stronger
    // outline (0x80 against 0x40) when decorated, a slightly brighter button colour when plain.
    const auto fill = p.decorated ? p.deep.withAlpha ((juce::uint8) (highlighted ? 0xf2 : 0xb2))
                                  : (highlighted ? p.button.brighter (0.08f) : p.button);
    const auto outline = p.decorated ? p.accent.withAlpha ((juce::uint8) (highlighted ? 0x80 : 0x40))
                                     : p.outline.brighter (0.1f);

    g.setColour (fill);
    g.fillRoundedRectangle (frame, corner);
    g.setColour (outline);
    g.drawRoundedRectangle (frame, corner, 1.0f);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                  bool shouldDrawButtonAsHighlighted, bool)
{
    const auto& p = currentPalette();
    const auto style = styleOf (button);
    const auto on = button.getToggleState();
    const auto highlighted = shouldDrawButtonAsHighlighted;

    auto colour = p.text;
    // Every style sets its own colour; only pill and acid keep this 14-unit body font.
    auto font = bodyFont (14.0f);

    switch (style)
    {
        case ButtonStyle::tab:
            // Tabs have no body, so their dim text is checked against the background; pills are
            // checked against the button colour they sit on.
            colour = on            ? p.text
                   : highlighted   ? p.text.withAlpha ((juce::uint8) 0xcc)
                                   : withContrast (p.textDim, p.background, minimumTextContrast);
            // Decorated: displayFont scales 12.5 by 0.72 to 9.0 on the display typeface. Plain:
            // bodyFont at max (14, 15) = 15.
            font = displayFont (p.decorated ? 12.5f : 15.0f);
            break;

        case ButtonStyle::icon:
            colour = highlighted ? p.text : withContrast (p.textDim, p.background, minimumTextContrast);
            font = bodyFont (16.0f);
            break;

        case ButtonStyle::preset:
            colour = highlighted ? p.accent : p.text;
            font = bodyFont (16.5f);
            break;

        case ButtonStyle::acid:
        case ButtonStyle::pill:
            // When on, a plain skin puts deep text on the solid accent, and a decorated skin puts
            // the accent on its tint.
            colour = on            ? (p.decorated ? bodyAccent (p, style) : p.deep)
                   : highlighted   ? p.text
                                   : withContrast (p.textDim, p.button, minimumTextContrast);
            break;
    }

    g.setColour (colour);
    g.setFont (font);
    // The last argument ellipsises a label too wide for the button.
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

} // namespace qiro
