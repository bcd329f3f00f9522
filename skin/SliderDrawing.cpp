// Sliders: a flat horizontal track for every linear style, and a knob with an arc (and, in
// the decorated style, a ring of ticks) for every rotary style. Colours come from the current
// palette, read afresh at every paint.

#include "skin/LookAndFeel.h"

#include "skin/Palette.h"

#include <cmath>

namespace qiro
{

namespace
{

// An arc around a centre, angles clockwise from twelve o'clock; an arc without a positive
// radius is empty and is not stroked.
void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
                const juce::PathStrokeType& stroke)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);

    if (! arc.isEmpty())
        g.strokePath (arc, stroke);
}

juce::PathStrokeType curvedStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
}

} // namespace

void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPos, float, float,
                                    juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto& p = currentPalette();

    const auto left = (float) x;
    const auto w = (float) width;
    const auto t = p.decorated ? 2.0f : 3.0f;
    const auto cy = (float) y + (float) height / 2.0f;

    g.setColour (p.line);
    g.fillRoundedRectangle (left, cy - t / 2.0f, w, t, t / 2.0f);

    // A range that reaches below zero fills from the middle of the track, whatever value
    // sits there; any other range fills from the left end.
    const auto bipolar = slider.getMinimum() < 0.0;
    const auto origin = bipolar ? left + w / 2.0f : left;
    const auto lo = juce::jmin (sliderPos, origin);
    const auto span = std::abs (sliderPos - origin);

    if (p.decorated)
    {
        g.setColour (p.accent.withAlpha ((juce::uint8) 0x33));
        g.fillRoundedRectangle (lo, cy - t / 2.0f - 3.0f, span, t + 6.0f, 3.0f);

        if (bipolar)
        {
            g.setColour (p.textDim);
            g.fillRect (origin - 0.5f, cy - 5.0f, 1.0f, 10.0f);
        }
    }

    g.setColour (p.accent);
    g.fillRoundedRectangle (lo, cy - t / 2.0f, span, t, t / 2.0f);

    g.setColour (p.text);

    if (p.decorated)
        g.fillRect (sliderPos - 1.5f, cy - 6.0f, 3.0f, 12.0f);
    else
        g.fillEllipse (circle ({ sliderPos, cy }, 4.5f));
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                    juce::Slider& slider)
{
    const auto& p = currentPalette();

    const juce::Rectangle<float> area ((float) x + 2.0f, (float) y + 2.0f,
                                       (float) juce::jmax (0, width - 4), (float) juce::jmax (0, height - 4));
    const auto centre = area.getCentre();
    const auto d = juce::jmin (area.getWidth(), area.getHeight());
    const auto r = d / 2.0f;
    const auto large = d > 56.0f;

    const auto start = rotaryStartAngle;
    const auto end = rotaryEndAngle;
    const auto value = start + sliderPosProportional * (end - start);
    const auto bipolar = static_cast<bool> (slider.getProperties()["bipolar"]);
    const auto origin = bipolar ? (start + end) / 2.0f : start;
    const auto rangeLo = juce::jmin (value, origin);
    const auto rangeHi = juce::jmax (value, origin);
    const auto drawValueArc = std::abs (value - origin) > 0.01f;

    const auto enabled = slider.isEnabled();
    const auto accent = enabled ? p.accent : p.textDim;
    const auto hovered = slider.isMouseOverOrDragging();

    if (! p.decorated)
    {
        const auto arcThickness = large ? 3.0f : 2.0f;
        const auto arcRadius = r - 1.5f;

        g.setColour (p.line);
        strokeArc (g, centre, arcRadius, start, end, curvedStroke (arcThickness));

        if (drawValueArc)
        {
            g.setColour (accent);
            strokeArc (g, centre, arcRadius, rangeLo, rangeHi, curvedStroke (arcThickness));
        }

        // A knob radius below zero would draw the knob inside out: such a slider shows the
        // arc alone. At exactly zero the knob is a point and is drawn as such.
        const auto k = r - arcThickness - 4.0f;

        if (k < 0.0f)
            return;

        g.setGradientFill ({ p.button.brighter (hovered ? 0.18f : 0.1f), centre.x - k, centre.y - k,
                             p.deep, centre.x - k, centre.y + k, false });
        g.fillEllipse (circle (centre, k));

        g.setColour (p.outline.brighter (0.15f));
        g.drawEllipse (circle (centre, k).reduced (0.5f), 1.0f);

        g.setColour (p.text.withAlpha ((juce::uint8) (enabled ? 0xf2 : 0x66)));
        g.drawLine ({ centre.getPointOnCircumference (0.35f * k, value),
                      centre.getPointOnCircumference (0.85f * k, value) },
                    large ? 2.5f : 1.8f);
        return;
    }

    const auto intervals = large ? 36 : 24;
    const auto arcRadius = large ? r - 11.0f : r - 9.0f;

    // The ticks light up over the value range, with a little slack so that a tick that sits
    // exactly on the value or the origin is not lost to rounding.
    const auto litTick = p.accent.withAlpha ((juce::uint8) 0xe6);
    const auto unlitTick = p.line.brighter (0.25f);

    for (int i = 0; i <= intervals; ++i)
    {
        const auto a = start + (float) i * (end - start) / (float) intervals;
        const auto lit = enabled && rangeLo - 0.001f <= a && a <= rangeHi + 0.001f;
        const auto inner = i % 6 == 0 ? r - 6.0f : r - 4.0f;

        g.setColour (lit ? litTick : unlitTick);
        g.drawLine ({ centre.getPointOnCircumference (r - 1.0f, a), centre.getPointOnCircumference (inner, a) }, 1.2f);
    }

    g.setColour (p.line);
    strokeArc (g, centre, arcRadius, start, end, juce::PathStrokeType (1.0f));

    if (drawValueArc)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 0x2e));
        strokeArc (g, centre, arcRadius, rangeLo, rangeHi, curvedStroke (large ? 9.0f : 7.0f));
        g.setColour (accent);
        strokeArc (g, centre, arcRadius, rangeLo, rangeHi, curvedStroke (large ? 2.5f : 2.0f));
    }

    // As in the plain style, no knob below a radius of zero; at zero the pointer dot still
    // marks the centre.
    const auto k = large ? arcRadius - 8.0f : arcRadius - 6.0f;

    if (k < 0.0f)
        return;

    g.setColour (p.deep.withAlpha ((juce::uint8) 0xe6));
    g.fillEllipse (circle (centre, k));
    g.setColour (p.accent.withAlpha ((juce::uint8) (hovered ? 0x99 : 0x40)));
    g.drawEllipse (circle (centre, k), 1.0f);

    g.setColour (p.text.withAlpha ((juce::uint8) (enabled ? 0xff : 0x66)));
    g.fillEllipse (circle (centre.getPointOnCircumference (0.8f * k, value), (large ? 5.0f : 4.0f) / 2.0f));
}

} // namespace qiro
