#include "app/KorvelaApplication.h"

#include "screen/UserArea.h"

KorvelaApplication::Scaler::Scaler (juce::PropertySet& settings)
    : content (settings)
{
    addAndMakeVisible (content);
    setSize (qiro::MainComponent::designWidth, content.getHeight());
}

KorvelaApplication::Scaler::~Scaler() = default;

void KorvelaApplication::Scaler::resized()
{
    // The content keeps its design size at the origin; a transform fits it in and centres it.
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto designHeight = content.getHeight();
    const auto s = qiro::scaleToFit (width, height, designHeight);

    content.setTransform (juce::AffineTransform::scale (s)
                              .translated ((width - (float) qiro::MainComponent::designWidth * s) / 2.0f,
                                           (height - (float) designHeight * s) / 2.0f));
}
