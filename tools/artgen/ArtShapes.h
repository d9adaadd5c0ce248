/*
 * Inline path and fill builders: a rounded rectangle, a circle from centre and radius, and a
 * gradient running from an area's top edge to its bottom edge.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

/** Small shape and fill builders shared by the pictures. */
namespace ArtShapes
{
    inline juce::Path roundedBox (juce::Rectangle<float> area, float radius)
    {
        juce::Path path;
        path.addRoundedRectangle (area, radius);
        return path;
    }

    inline juce::Path disc (juce::Point<float> centre, float radius)
    {
        juce::Path path;
        /* A square of side 2 × radius centred on the point bounds the ellipse, making it a circle. */
        path.addEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
        return path;
    }

    inline juce::FillType verticalGradient (juce::Colour topColour, juce::Colour bottomColour, juce::Rectangle<float> area)
    {
        return juce::ColourGradient::vertical (topColour, area.getY(), bottomColour, area.getBottom());
    }
}
