/*
 * Works out which formats a product is installed in by asking candidatePath for each format and
 * each of the product's names, then testing whether that path exists on disk. productState wraps
 * the answer in a record.
 */
#include "catalogue/ProductState.h"

#include "catalogue/CandidatePath.h"

namespace qiro
{

const juce::StringArray& formatWords()
{
    static const juce::StringArray words { "APP", "VST3", "AU", "CLAP" };
    return words;
}

juce::StringArray installedFormats (const Product& product)
{
    juce::StringArray result;
    const auto& words = formatWords();

    for (int format = 0; format < words.size(); ++format)
    {
        auto probe = [&] (const juce::String& name)
        {
            // A format is listed once even when both the name and an alias exist. The list keeps
            // the loop's format order.
            if (const auto path = candidatePath (format, name); path.has_value() && path->exists())
                result.addIfNotAlreadyThere (words[format]);
        };

        probe (product.name);

        for (const auto& alias : product.aliases)
            probe (alias);
    }

    return result;
}

ProductState productState (const Product& product)
{
    ProductState state;
    state.formats = installedFormats (product);
    return state;
}

} // namespace qiro
