#include "StarField.h"

#include <algorithm>
#include <array>

namespace star_field
{

namespace
{

/** The image's red, green and blue, one plane each, for quick reading. */
class Planes
{
public:
    explicit Planes (const juce::Image& image)
        : width (image.getWidth()), height (image.getHeight())
    {
        for (auto& plane : planes)
            plane.resize ((size_t) (width * height));

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        const auto argb = pixels.pixelFormat == juce::Image::ARGB;

        for (int y = 0; y < height; ++y)
        {
            const auto* line = pixels.getLinePointer (y);

            for (int x = 0; x < width; ++x)
            {
                // The screen is opaque, so its premultiplied pixels read as they are.
                const auto c = argb ? juce::Colour (reinterpret_cast<const juce::PixelARGB*> (line + x * pixels.pixelStride)->getNativeARGB())
                                    : pixels.getPixelColour (x, y);
                planes[0][index (x, y)] = c.getRed();
                planes[1][index (x, y)] = c.getGreen();
                planes[2][index (x, y)] = c.getBlue();
            }
        }
    }

    size_t index (int x, int y) const { return (size_t) (y * width + x); }
    int at (size_t channel, int x, int y) const { return planes[channel][index (x, y)]; }

    /** A channel at eight points `reach` pixels around a pixel. */
    std::array<int, 8> around (size_t channel, int x, int y, int reach) const
    {
        std::array<int, 8> values {};
        size_t i = 0;

        for (const auto& [dx, dy] : offsets)
            values[i++] = at (channel, juce::jlimit (0, width - 1, x + dx * reach), juce::jlimit (0, height - 1, y + dy * reach));

        return values;
    }

    /** The median of those eight: the background there, whatever star or grid line crosses
        one or two of the points. */
    float backgroundAt (size_t channel, int x, int y, int reach) const
    {
        auto values = around (channel, x, y, reach);
        std::sort (values.begin(), values.end());
        return 0.5f * (float) (values[3] + values[4]);
    }

    const int width, height;

private:
    static constexpr std::pair<int, int> offsets[] { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 },
                                                     { -1, -1 }, { 1, 1 }, { -1, 1 }, { 1, -1 } };
    std::array<std::vector<juce::uint8>, 3> planes;
};

/** The four-connected groups of pixels that stand out by at least `threshold`. */
std::vector<std::vector<juce::Point<int>>> groupsAbove (const std::vector<float>& excess, int width, int height, float threshold)
{
    const auto index = [width] (juce::Point<int> p) { return (size_t) (p.y * width + p.x); };
    std::vector<bool> seen (excess.size(), false);
    std::vector<std::vector<juce::Point<int>>> groups;

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            if (seen[index ({ x, y })] || excess[index ({ x, y })] < threshold)
                continue;

            std::vector<juce::Point<int>> group, todo { { x, y } };
            seen[index ({ x, y })] = true;

            while (! todo.empty())
            {
                const auto p = todo.back();
                todo.pop_back();
                group.push_back (p);

                for (const auto& q : { p.translated (1, 0), p.translated (-1, 0), p.translated (0, 1), p.translated (0, -1) })
                    if (q.x >= 0 && q.y >= 0 && q.x < width && q.y < height && ! seen[index (q)] && excess[index (q)] >= threshold)
                    {
                        seen[index (q)] = true;
                        todo.push_back (q);
                    }
            }

            groups.push_back (std::move (group));
        }
    }

    return groups;
}

} // namespace

std::vector<Star> findStars (const juce::Image& image, float scale, juce::Colour starColour,
                             const std::vector<juce::Rectangle<float>>& covered)
{
    const Planes planes (image);
    const auto w = planes.width, h = planes.height;
    const auto reach = juce::roundToInt (3.0f * scale);

    // How far each pixel's red stands out from the background around it. The median is worked
    // out only where the pixel stands out from the darkest of the eight points at all.
    constexpr float threshold = 4.0f;
    std::vector<float> excess ((size_t) (w * h), 0.0f);

    // Pixels under a covered area are not looked at: a star there is left out anyway.
    std::vector<juce::Rectangle<int>> coveredPixels;
    for (const auto& r : covered)
        coveredPixels.push_back ((r * scale).getSmallestIntegerContainer());

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            if (std::any_of (coveredPixels.begin(), coveredPixels.end(), [x, y] (auto r) { return r.contains (x, y); }))
                continue;

            const auto red = (float) planes.at (0, x, y);
            const auto darkest = planes.around (0, x, y, reach);

            if (red - (float) *std::min_element (darkest.begin(), darkest.end()) >= threshold)
                excess[planes.index (x, y)] = red - planes.backgroundAt (0, x, y, reach);
        }
    }

    const std::array<float, 3> colour { (float) starColour.getRed(), (float) starColour.getGreen(), (float) starColour.getBlue() };
    std::vector<Star> stars;

    for (const auto& group : groupsAbove (excess, w, h, threshold))
    {
        juce::Rectangle<int> box;
        auto peak = group.front();
        float sum = 0.0f, sumX = 0.0f, sumY = 0.0f;

        for (const auto& p : group)
        {
            box = box.isEmpty() ? juce::Rectangle<int> (p.x, p.y, 1, 1) : box.getUnion ({ p.x, p.y, 1, 1 });
            const auto e = excess[planes.index (p.x, p.y)];
            sum += e;
            sumX += e * ((float) p.x + 0.5f);
            sumY += e * ((float) p.y + 0.5f);

            if (e > excess[planes.index (peak.x, peak.y)])
                peak = p;
        }

        // Left out: stars cut by the image's edge or by something drawn over them.
        const auto surroundings = box.expanded (reach + 1).toFloat() / scale;
        const auto inside = box.getX() > reach && box.getY() > reach && box.getRight() < w - reach && box.getBottom() < h - reach;
        const auto clear = std::none_of (covered.begin(), covered.end(), [&] (auto r) { return r.intersects (surroundings); });

        if (! inside || ! clear)
            continue;

        // The fully covered middle is the background with the star's colour laid over it at
        // the star's alpha: each channel tells that alpha.
        std::array<float, 3> alphas {};

        for (size_t i = 0; i < 3; ++i)
        {
            const auto below = planes.backgroundAt (i, peak.x, peak.y, reach);
            alphas[i] = 255.0f * ((float) planes.at (i, peak.x, peak.y) - below) / (colour[i] - below);
        }

        const auto [lo, hi] = std::minmax_element (alphas.begin(), alphas.end());

        stars.push_back ({ { sumX / sum / scale, sumY / sum / scale },
                           sum / excess[planes.index (peak.x, peak.y)] / (scale * scale),
                           alphas[0],
                           *hi - *lo });
    }

    return stars;
}

} // namespace star_field
