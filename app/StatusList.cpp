/*
 * Turns each catalogue product's probed formats into one padded line and prints the lines in
 * catalogue order, stopping at the first line standard output does not take.
 */
#include "app/StatusList.h"

#include "app/ConsoleOutput.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ProductState.h"

juce::String statusLine (const qiro::Product& product, const juce::StringArray& formats)
{
    const auto formatsText = formats.isEmpty() ? juce::String ("-") : formats.joinIntoString (",");
    // paddedRight only adds spaces, so a name longer than 16 characters is kept whole and pushes
    // the formats column right.
    return product.name.paddedRight (' ', 16) + formatsText.paddedRight (' ', 18);
}

bool printStatusList()
{
    for (const auto& product : qiro::catalogue())
    {
        switch (printLine (statusLine (product, qiro::productState (product).formats)))
        {
            case LineOutcome::written:
                break;

            case LineOutcome::readerGone:
                // The rest of the list is skipped without any error line.
                return true;

            case LineOutcome::failed:
                printErrorLine (JUCE_APPLICATION_NAME_STRING ": the status list could not be written to standard output");
                return false;
        }
    }

    return true;
}
