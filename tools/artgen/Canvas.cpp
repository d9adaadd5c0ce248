/*
 * Keeps an ARGB image three times the picture size and a Graphics on it scaled by three, so
 * callers use picture pixels. Path fills go straight through that context; masks are paths filled
 * white into a same-sized single-channel image, read back as 0..1 coverage, and later drawn as a
 * fill's alpha through an unscaled Graphics. shade edits stored pixels directly, and render
 * averages each 3×3 block into the final picture.
 */
#include "Canvas.h"

Canvas::Canvas (int w, int h)
    : width (w),
      height (h),
      pixels (juce::Image::ARGB, w * supersampling, h * supersampling, true, juce::SoftwareImageType()),
      context (pixels)
{
    // One scale here lets every path and fill passed in use picture coordinates.
    context.addTransform (juce::AffineTransform::scale ((float) supersampling));
}

Mask Canvas::maskOf (const juce::Path& shape) const
{
    juce::Image silhouette (juce::Image::SingleChannel, pixels.getWidth(), pixels.getHeight(), true, juce::SoftwareImageType());

    {
        juce::Graphics g (silhouette);
        // Matches the canvas context's scale, so mask pixels align one-to-one with canvas pixels.
        g.addTransform (juce::AffineTransform::scale ((float) supersampling));
        g.setColour (juce::Colours::white);
        g.fillPath (shape);
    }

    Mask mask (pixels.getWidth(), pixels.getHeight(), supersampling);
    const juce::Image::BitmapData source (silhouette, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < mask.getHeight(); ++y)
    {
        const auto* line = source.getLinePointer (y);

        for (int x = 0; x < mask.getWidth(); ++x)
            mask.at (x, y) = (float) line[x * source.pixelStride] / 255.0f;
    }

    return mask;
}

void Canvas::fill (const Mask& coverage, const juce::FillType& fill)
{
    // Drawn through an unscaled context so each mask pixel lands on exactly one canvas pixel.
    juce::Graphics g (pixels);
    // This context is unscaled, so a gradient given in picture pixels is scaled up to match.
    g.setFillType (fill.transformed (juce::AffineTransform::scale ((float) supersampling)));
    // With its last argument true, drawImageAt uses the single-channel image as alpha for the
    // current fill; the mask must be canvas-sized, as it is placed at the origin.
    g.drawImageAt (coverage.toImage(), 0, 0, true);
}

void Canvas::fill (const juce::Path& shape, const juce::FillType& fill)
{
    context.setFillType (fill);
    context.fillPath (shape);
}

Mask Canvas::innerShade (const juce::Path& shape, juce::Point<float> offset, float softness) const
{
    return maskOf (shape).cutAway (halo (shape, offset, softness));
}

Mask Canvas::halo (const juce::Path& shape, juce::Point<float> offset, float softness) const
{
    auto moved = shape;
    moved.applyTransform (juce::AffineTransform::translation (offset));
    return maskOf (moved).blur (softness);
}

void Canvas::shade (const Mask& region, const std::function<float (float x, float y)>& brightnessAt)
{
    juce::Image::BitmapData data (pixels, juce::Image::BitmapData::readWrite);
    const auto unit = 1.0f / (float) supersampling;

    for (int y = 0; y < data.height; ++y)
    {
        for (int x = 0; x < data.width; ++x)
        {
            const auto weight = region.at (x, y);

            if (weight <= 0.0f)
                continue;

            auto* pixel = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            // Stored pixels are premultiplied, so the change is scaled by alpha and each channel
            // clamped to 0..alpha; transparent pixels stay unchanged. Brightness 0.05 at full
            // weight on an opaque pixel adds 12.75, turning red 100 into 113.
            const auto alpha = (float) pixel->getAlpha();
            const auto delta = brightnessAt (((float) x + 0.5f) * unit, ((float) y + 0.5f) * unit) * weight * alpha;

            const auto adjust = [alpha, delta] (juce::uint8 channel)
            {
                return (juce::uint8) juce::roundToInt (juce::jlimit (0.0f, alpha, (float) channel + delta));
            };

            pixel->setARGB (pixel->getAlpha(), adjust (pixel->getRed()), adjust (pixel->getGreen()), adjust (pixel->getBlue()));
        }
    }
}

void Canvas::addGrain (const Mask& region, float strength, juce::int64 seed)
{
    juce::Random random (seed);
    // One value per picture pixel, not per supersample, so each 3×3 block shares its grain.
    std::vector<float> grain ((size_t) width * (size_t) height);

    for (auto& g : grain)
        g = (random.nextFloat() * 2.0f - 1.0f) * strength;

    shade (region, [this, &grain] (float x, float y)
    {
        const auto column = juce::jlimit (0, width - 1, (int) x);
        const auto row = juce::jlimit (0, height - 1, (int) y);
        return grain[(size_t) row * (size_t) width + (size_t) column];
    });
}

juce::Image Canvas::render() const
{
    juce::Image result (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    const juce::Image::BitmapData source (pixels, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData target (result, juce::Image::BitmapData::writeOnly);
    constexpr auto samplesPerPixel = supersampling * supersampling;

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            int sums[4] = {};

            for (int sy = 0; sy < supersampling; ++sy)
            {
                for (int sx = 0; sx < supersampling; ++sx)
                {
                    const auto* p = reinterpret_cast<const juce::PixelARGB*> (source.getPixelPointer (x * supersampling + sx, y * supersampling + sy));
                    sums[0] += p->getAlpha();
                    sums[1] += p->getRed();
                    sums[2] += p->getGreen();
                    sums[3] += p->getBlue();
                }
            }

            // Rounded average of nine samples: nine at 255 give 255, while four at 128 and five at
            // 0 give (512 + 4) / 9 = 57.
            const auto average = [] (int sum) { return (juce::uint8) ((sum + samplesPerPixel / 2) / samplesPerPixel); };
            auto* out = reinterpret_cast<juce::PixelARGB*> (target.getPixelPointer (x, y));
            out->setARGB (average (sums[0]), average (sums[1]), average (sums[2]), average (sums[3]));
        }
    }

    return result;
}
