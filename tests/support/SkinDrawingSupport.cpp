/*
 * Renders components and paint calls into software images scaled up by pixelsPerUnit, and reads
 * the results back in unit coordinates. render paints an opaque backdrop first and then the
 * content, so pixelAt reads opaque colours that over and sameColour can predict. sameColour and
 * sameImage are GoogleTest predicate formatters that name both expressions when a check fails.
 * DrawingFixture makes its look-and-feel the default while the test runs, and puts back the skin
 * number it found.
 */
#include "SkinDrawingSupport.h"

#include <cstdlib>

namespace skin_drawing
{

juce::Image render (int width, int height, juce::Colour backdrop, const std::function<void (juce::Graphics&)>& paint)
{
    // A 10 × 4 unit area becomes an 80 × 32 pixel image, cleared to transparent before the
    // backdrop fills it.
    juce::Image image (juce::Image::ARGB, width * pixelsPerUnit, height * pixelsPerUnit, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (backdrop);
    // The scale is added after fillAll, so the backdrop covers every pixel while paint draws in
    // units.
    g.addTransform (juce::AffineTransform::scale ((float) pixelsPerUnit));
    paint (g);
    return image;
}

juce::Image render (juce::Component& component, juce::Colour backdrop)
{
    // paintEntireComponent also draws the children, and the true argument ignores the component's
    // own alpha.
    return render (component.getWidth(), component.getHeight(), backdrop,
                   [&] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
}

juce::Colour pixelAt (const juce::Image& image, juce::Point<float> point)
{
    // std::floor maps a point to the pixel that contains it: (2.5, 1.0) at 8 pixels per unit reads
    // pixel (20, 8).
    return image.getPixelAt ((int) std::floor (point.x * (float) pixelsPerUnit),
                             (int) std::floor (point.y * (float) pixelsPerUnit));
}

juce::Colour over (juce::Colour base, juce::Colour drawn)
{
    return base.overlaidWith (drawn);
}

::testing::AssertionResult sameColour (const char* actualExpr, const char* expectedExpr,
                                       juce::Colour actual, juce::Colour expected)
{
    // Each channel may differ by up to 3: a red of 128 matches 131 but not 132.
    constexpr int tolerance = 3;
    const auto close = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };

    if (close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed())
        && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << actualExpr << " is 0x" << actual.toDisplayString (true)
                                         << ", expected " << expectedExpr << " = 0x"
                                         << expected.toDisplayString (true);
}

::testing::AssertionResult sameImage (const char* actualExpr, const char* expectedExpr,
                                      const juce::Image& actual, const juce::Image& expected)
{
    // Both images are compared by size alone here, since their bounds start at the origin.
    if (actual.getBounds() != expected.getBounds())
        return ::testing::AssertionFailure() << actualExpr << " and " << expectedExpr << " differ in size";

    // Read through one bitmap each: fetching pixel by pixel costs a bitmap per pixel.
    const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (expected, juce::Image::BitmapData::readOnly);

    // Pixels are compared exactly in row order, and only the first difference is reported.
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
            if (a.getPixelColour (x, y) != b.getPixelColour (x, y))
                return ::testing::AssertionFailure()
                       << actualExpr << " and " << expectedExpr << " differ first at pixel (" << x << ", " << y
                       << "): 0x" << a.getPixelColour (x, y).toDisplayString (true) << " against 0x"
                       << b.getPixelColour (x, y).toDisplayString (true);

    return ::testing::AssertionSuccess();
}

DrawingFixture::DrawingFixture()
    : previousSkin (qiro::currentSkin)
{
    // The destructor clears this default before the lookAndFeel member is destroyed, so the
    // default never points at a destroyed object.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
}

DrawingFixture::~DrawingFixture()
{
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    qiro::currentSkin = previousSkin;
}

void DrawingFixture::useSkin (int skin)
{
    qiro::currentSkin = skin;
    // applySkin runs only after the skin number changes, so it works from the new value.
    lookAndFeel.applySkin();
}

} // namespace skin_drawing
