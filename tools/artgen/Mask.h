#pragma once

#include <juce_graphics/juce_graphics.h>

/** A coverage map (0 = empty, 1 = covered) at the canvas's supersampled resolution.

    Masks are combined and blurred to build the soft parts of the artwork: shadows,
    bevels and glows. Distances passed in are in picture pixels; the mask knows how many
    of its own pixels make up one picture pixel.
*/
class Mask
{
public:
    Mask (int width, int height, int pixelsPerUnit);

    int getWidth() const noexcept     { return width; }
    int getHeight() const noexcept    { return height; }

    float at (int x, int y) const noexcept    { return coverage[index (x, y)]; }
    float& at (int x, int y) noexcept         { return coverage[index (x, y)]; }

    /** Approximates a gaussian of the given radius (in picture pixels) with three box passes. */
    Mask& blur (float radius);

    /** Removes whatever the other mask covers. */
    Mask& cutAway (const Mask& other);

    /** Scales the coverage; gains above 1 make a thin shape's blurred glow reach full strength. */
    Mask& amplify (float gain);

    juce::Image toImage() const;

private:
    size_t index (int x, int y) const noexcept    { return (size_t) y * (size_t) width + (size_t) x; }

    void boxBlurRows (int radius);
    void boxBlurColumns (int radius);

    int width, height, pixelsPerUnit;
    std::vector<float> coverage;
};
