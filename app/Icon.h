#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qiro
{

/** The program's icon at size by size pixels: a near-black square crossed at mid-height by a
    band of grey lattice lines with small diamonds, and a cyan diamond in the centre. */
juce::Image createAppIcon (int size);

} // namespace qiro
