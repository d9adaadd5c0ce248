#pragma once

#include "Mask.h"

/** A picture painted at several times its final size and box-filtered down when rendered,
    so every edge, ridge and grid line comes out smoothly anti-aliased.

    All coordinates handed to a Canvas are in final picture pixels.
*/
class Canvas
{
public:
    Canvas (int width, int height);

    /** A context already scaled to picture pixels, for crisp shapes. */
    juce::Graphics& graphics() noexcept    { return context; }

    Mask maskOf (const juce::Path& shape) const;

    void fill (const Mask& coverage, const juce::FillType& fill);
    void fill (const juce::Path& shape, const juce::FillType& fill);

    /** Shading seen from inside a recess: the shape, minus a softened copy of itself moved by offset. */
    Mask innerShade (const juce::Path& shape, juce::Point<float> offset, float softness) const;

    /** A shape's own blurred silhouette, moved by offset: drop shadows and glows. */
    Mask halo (const juce::Path& shape, juce::Point<float> offset, float softness) const;

    /** Brightens (positive) or darkens (negative) covered pixels by a function of the picture position. */
    void shade (const Mask& region, const std::function<float (float x, float y)>& brightnessAt);

    /** Adds fine, fixed-seed grain at picture-pixel size, like a powder-coated or bead-blasted finish. */
    void addGrain (const Mask& region, float strength, juce::int64 seed);

    /** The finished picture at its final size. */
    juce::Image render() const;

private:
    static constexpr int supersampling = 3;

    int width, height;
    juce::Image pixels;
    juce::Graphics context;
};
