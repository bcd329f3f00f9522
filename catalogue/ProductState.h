#pragma once

#include "catalogue/Product.h"

namespace qiro
{

/** What is known about one product on this computer: its installed format words, in the
    order "APP", "VST3", "AU", "CLAP", each at most once. */
struct ProductState
{
    juce::StringArray formats;
};

/** The format words, in probe and display order. */
const juce::StringArray& formatWords();

/** The formats in which the product is installed. Reads the environment and the file
    system afresh at every call; nothing is cached. */
juce::StringArray installedFormats (const Product& product);

/** A state record holding installedFormats (product). */
ProductState productState (const Product& product);

} // namespace qiro
