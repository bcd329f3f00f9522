#pragma once

#include "catalogue/Product.h"

/** One line of the status list: the name padded to 16, then the formats joined by ","
    (or "-" when there are none) padded to 18. */
juce::String statusLine (const qiro::Product& product, const juce::StringArray& formats);

/** Probes every catalogue product in order and prints its status line on standard output.
    A reader that closes standard output early ends the list quietly: it wanted no more.
    Standard output that cannot be written otherwise (a full disk, a closed stream) ends it
    with one line on standard error, and the result false. */
bool printStatusList();
