#include "app/Icon.h"

namespace qiro
{

namespace
{
    const juce::Colour backdrop { 0xff0b0d11 };
    const juce::Colour lattice { 0xff7a8088 };
    const juce::Colour cyan { 0xff19e3f5 };

    juce::Path diamond (juce::Point<float> centre, float halfDiagonal)
    {
        juce::Path p;
        p.startNewSubPath (centre.x, centre.y - halfDiagonal);
        p.lineTo (centre.x + halfDiagonal, centre.y);
        p.lineTo (centre.x, centre.y + halfDiagonal);
        p.lineTo (centre.x - halfDiagonal, centre.y);
        p.closeSubPath();
        return p;
    }
} // namespace

juce::Image createAppIcon (int size)
{
    size = juce::jmax (1, size);
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    const auto s = (float) size;
    g.fillAll (backdrop);

    // The band: two rails and a zigzag lattice between them, fewer cells on small icons so
    // the lines stay apart.
    const auto cells = size >= 48 ? 8 : 4;
    const auto top = s * 0.40f, bottom = s * 0.60f, middle = s * 0.5f;
    const auto cell = s / (float) cells;
    const auto line = juce::jmax (1.0f, s * 0.014f);

    g.setColour (lattice);
    g.fillRect (0.0f, top - line * 0.5f, s, line);
    g.fillRect (0.0f, bottom - line * 0.5f, s, line);

    juce::Path zigzag;

    for (int i = 0; i < cells; ++i)
    {
        const auto x = cell * (float) i;
        zigzag.startNewSubPath (x, top);
        zigzag.lineTo (x + cell, bottom);
        zigzag.startNewSubPath (x, bottom);
        zigzag.lineTo (x + cell, top);
    }

    g.strokePath (zigzag, juce::PathStrokeType (line));

    // Small diamonds where the lattice lines cross.
    for (int i = 0; i < cells; ++i)
        g.fillPath (diamond ({ cell * ((float) i + 0.5f), middle }, juce::jmax (1.0f, s * 0.035f)));

    // The centre diamond, set off from the lattice by a ring of the backdrop.
    const auto centre = juce::Point<float> (middle, middle);
    g.setColour (backdrop);
    g.fillPath (diamond (centre, s * 0.22f));
    g.setColour (cyan);
    g.fillPath (diamond (centre, s * 0.17f));

    return image;
}

} // namespace qiro
