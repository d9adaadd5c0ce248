/*
 * Coverage is row-major floats edited in place, each operation returning the mask for chaining.
 * blur runs three rounds of horizontal then vertical running-sum box filters; cutAway scales each
 * sample by one minus the other's clamped coverage; amplify can push coverage past 1, which
 * toImage clamps while quantising to 8 bits.
 */
#include "Mask.h"

namespace
{
    /** Running-sum box filter over one line of samples; samples beyond the ends count as empty. */
    void boxFilterLine (float* samples, int count, int stride, int radius, std::vector<float>& scratch)
    {
        // Results overwrite samples the window still needs, so the line is read from a copy.
        scratch.resize ((size_t) count);

        for (int i = 0; i < count; ++i)
            scratch[(size_t) i] = samples[i * stride];

        const auto windowSize = (float) (2 * radius + 1);
        float sum = 0.0f;

        for (int i = 0; i < juce::jmin (radius, count); ++i)
            sum += scratch[(size_t) i];

        // The sum starts with the first radius samples; each step adds the sample entering at i +
        // radius and drops the one leaving at i − radius − 1, dividing by the full window so ends
        // fade as if zero-padded. Radius 1 over [1, 1, 1] gives [2/3, 1, 2/3].
        for (int i = 0; i < count; ++i)
        {
            const auto entering = i + radius;
            const auto leaving = i - radius - 1;

            if (entering < count)
                sum += scratch[(size_t) entering];

            if (leaving >= 0)
                sum -= scratch[(size_t) leaving];

            samples[i * stride] = juce::jmax (0.0f, sum / windowSize);
        }
    }
}

Mask::Mask (int w, int h, int scale)
    : width (w), height (h), pixelsPerUnit (scale), coverage ((size_t) w * (size_t) h, 0.0f)
{
}

Mask& Mask::blur (float radius)
{
    // Three box passes of this width give a gaussian-like falloff of about the requested reach.
    const auto boxRadius = juce::roundToInt (radius * (float) pixelsPerUnit / 3.0f);

    // With Canvas's 3 pixels per unit this is the radius rounded: 1.5 gives 2, and under 0.5 gives
    // 0, leaving the mask unblurred.
    if (boxRadius > 0)
    {
        for (int pass = 0; pass < 3; ++pass)
        {
            boxBlurRows (boxRadius);
            boxBlurColumns (boxRadius);
        }
    }

    return *this;
}

void Mask::boxBlurRows (int radius)
{
    std::vector<float> scratch;

    for (int y = 0; y < height; ++y)
        boxFilterLine (&at (0, y), width, 1, radius, scratch);
}

void Mask::boxBlurColumns (int radius)
{
    std::vector<float> scratch;

    for (int x = 0; x < width; ++x)
        boxFilterLine (&at (x, 0), height, width, radius, scratch);
}

Mask& Mask::cutAway (const Mask& other)
{
    jassert (other.coverage.size() == coverage.size());

    for (size_t i = 0; i < coverage.size(); ++i)
        coverage[i] *= 1.0f - juce::jlimit (0.0f, 1.0f, other.coverage[i]);

    return *this;
}

Mask& Mask::amplify (float gain)
{
    for (auto& c : coverage)
        c *= gain;

    return *this;
}

juce::Image Mask::toImage() const
{
    juce::Image image (juce::Image::SingleChannel, width, height, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        auto* line = pixels.getLinePointer (y);

        for (int x = 0; x < width; ++x)
            line[x * pixels.pixelStride] = (juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, at (x, y)) * 255.0f);
    }

    return image;
}
