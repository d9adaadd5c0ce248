/*
 * Draws rotary and linear sliders from three pictures set on the public image members, and draws
 * plain shapes instead whenever a picture is invalid. A rotary slider gets a ring of indicator
 * dots lit up to its position, with a knob over it whose square is 0.72 of the smaller side,
 * turned to the position's angle. A linear slider gets a track across its full width and a thumb
 * centred on the pixel position JUCE passes. Every size is a fraction of the slider's bounds, so
 * the controls scale with the editor.
 */
#include "OrvalenLookAndFeel.h"

namespace
{
namespace Colours
{
    const juce::Colour accent { 0xff35d5ee };
    const juce::Colour knobBody { 0xff17181b };
    const juce::Colour knobRing { 0xff2a2c31 };
    const juce::Colour knobPointer { juce::Colours::white };
    const juce::Colour track { 0xff141518 };
    const juce::Colour thumbBody { 0xff1b1d21 };
}

constexpr int kRingDots = 13;
constexpr float kLitDotAlpha = 0.95f;
constexpr float kUnlitDotAlpha = 0.28f;
constexpr float kLitAllowance = 0.001f;     // the last dot lights at exactly the maximum
constexpr float kRingRadius = 0.455f;       // all rotary sizes are fractions of the smaller side
constexpr float kDotSize = 0.032f;
constexpr float kKnobSize = 0.72f;
constexpr float kFallbackRingThickness = 3.0f;
constexpr float kFallbackPointerRadius = 0.34f;
constexpr float kFallbackPointerSize = 0.09f;
constexpr float kFallbackTrackHeight = 0.28f;   // linear sizes are fractions of the slider's height
constexpr float kFallbackThumbWidth = 0.72f;
constexpr float kFallbackThumbCorner = 0.28f;
constexpr float kFallbackLightWidth = 0.14f;
constexpr float kFallbackLightHeight = 0.52f;

// Pictures are drawn with the context's opacity, which whatever was drawn last may
// have left translucent (a dot of the ring, or the parent's readout): each picture
// sets it to opaque first.

bool hasArea (const juce::Image& image)
{
    return image.getWidth() > 0 && image.getHeight() > 0;
}

void drawIndicatorRing (juce::Graphics& g, juce::Point<float> centre, float side,
                        float sliderPos, float startAngle, float endAngle)
{
    const auto dotSize = kDotSize * side;

    for (int i = 0; i < kRingDots; ++i)
    {
        // Dot i sits at i/12 of the sweep and is lit when that fraction is no more than the
        // position: at 0.5, dots 0 to 6 light (6/12 = 0.5) and the other six stay dim.
        const auto fraction = (float) i / (float) (kRingDots - 1);
        const auto angle = startAngle + fraction * (endAngle - startAngle);
        const auto dot = centre.getPointOnCircumference (kRingRadius * side, angle);

        g.setColour (Colours::accent.withAlpha (fraction <= sliderPos + kLitAllowance ? kLitDotAlpha : kUnlitDotAlpha));
        g.fillEllipse (dot.x - dotSize / 2.0f, dot.y - dotSize / 2.0f, dotSize, dotSize);
    }
}

void drawFallbackKnob (juce::Graphics& g, juce::Rectangle<float> knob, float angle)
{
    const auto side = knob.getWidth();
    // drawEllipse strokes across its outline, so the ring is inset by half its thickness to stay
    // inside the knob's square; jmax keeps a knob under 3 px from getting a negative size.
    const auto inset = kFallbackRingThickness / 2.0f;

    g.setColour (Colours::knobBody);
    g.fillEllipse (knob);

    g.setColour (Colours::knobRing);
    g.drawEllipse (knob.getX() + inset, knob.getY() + inset, juce::jmax (side - 2.0f * inset, 0.0f),
                   juce::jmax (side - 2.0f * inset, 0.0f), kFallbackRingThickness);

    // The pointer dot sits 0.34 of the knob's side out from its centre, on the same angle a
    // picture would be turned to.
    const auto pointer = knob.getCentre().getPointOnCircumference (kFallbackPointerRadius * side, angle);
    const auto pointerSize = kFallbackPointerSize * side;
    g.setColour (Colours::knobPointer);
    g.fillEllipse (pointer.x - pointerSize / 2.0f, pointer.y - pointerSize / 2.0f, pointerSize, pointerSize);
}

void drawTrack (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> bounds)
{
    // Without a track picture, a pill 0.28 of the slider's height fills the width; its corner
    // radius is half that height, so the ends are round.
    if (! image.isValid())
    {
        const auto height = bounds.getHeight();
        g.setColour (Colours::track);
        g.fillRoundedRectangle (bounds.withSizeKeepingCentre (bounds.getWidth(), kFallbackTrackHeight * height),
                                kFallbackTrackHeight / 2.0f * height);
        return;
    }

    // A valid picture with no width or height would divide by zero in the proportion below, so it
    // is drawn with no transform.
    if (! hasArea (image))
    {
        g.drawImageTransformed (image, {});
        return;
    }

    // Full width; the height follows the picture's own proportions.
    const auto width = bounds.getWidth();
    g.setOpacity (1.0f);
    // For example, a 400 x 20 picture in a slider 200 px wide is drawn 200 x 10, centred
    // vertically.
    g.drawImage (image, bounds.withSizeKeepingCentre (width, width * (float) image.getHeight() / (float) image.getWidth()));
}

void drawThumb (juce::Graphics& g, const juce::Image& image, float sliderPos, juce::Rectangle<float> bounds)
{
    const auto height = bounds.getHeight();
    // For a linear slider JUCE passes sliderPos as the thumb's x in pixels, so it serves directly
    // as the thumb's centre.
    const juce::Point<float> centre { sliderPos, bounds.getCentreY() };

    if (! image.isValid())
    {
        // The drawn thumb is 0.72 of the height wide and as tall as the slider, with corners 0.28
        // of its width; its light is 0.14 of that width and 0.52 of the height.
        const auto body = juce::Rectangle<float> (kFallbackThumbWidth * height, height).withCentre (centre);
        g.setColour (Colours::thumbBody);
        g.fillRoundedRectangle (body, kFallbackThumbCorner * kFallbackThumbWidth * height);

        const auto light = body.withSizeKeepingCentre (kFallbackLightWidth * kFallbackThumbWidth * height, kFallbackLightHeight * height);
        g.setColour (Colours::accent);
        g.fillRoundedRectangle (light, light.getWidth() / 2.0f);
        return;
    }

    if (! hasArea (image))
    {
        g.drawImageTransformed (image, {});
        return;
    }

    // The thumb picture takes the slider's height and keeps its proportions: a 30 x 60 picture in
    // a slider 40 px tall becomes 20 x 40.
    const auto width = height * (float) image.getWidth() / (float) image.getHeight();
    g.setOpacity (1.0f);
    g.drawImage (image, juce::Rectangle<float> (width, height).withCentre (centre), juce::RectanglePlacement::centred);
}
} // namespace

OrvalenLookAndFeel::~OrvalenLookAndFeel() = default;

void OrvalenLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat();
    // Sizes come from the smaller side, so the ring and knob stay round inside a slider that is
    // not square.
    const auto side = juce::jmin (bounds.getWidth(), bounds.getHeight());

    // The ring goes down first, so the knob covers its middle.
    drawIndicatorRing (g, bounds.getCentre(), side, sliderPos, rotaryStartAngle, rotaryEndAngle);

    const auto knobSide = kKnobSize * side;
    const auto knob = juce::Rectangle<float> ((float) x + ((float) width - knobSide) / 2.0f,
                                              (float) y + ((float) height - knobSide) / 2.0f,
                                              knobSide, knobSide);
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    if (! knobImage.isValid())
    {
        drawFallbackKnob (g, knob, angle);
        return;
    }

    // Scaled by width only, placed, then turned about the knob's centre.
    const auto placement = hasArea (knobImage)
                             ? juce::AffineTransform::scale (knobSide / (float) knobImage.getWidth())
                                   .translated (knob.getX(), knob.getY())
                                   .rotated (angle, knob.getCentreX(), knob.getCentreY())
                             : juce::AffineTransform();

    g.setOpacity (1.0f);
    // The picture is turned by the whole angle, so a picture drawn with its pointer straight up
    // points where the ring's lit dots end. Angle zero is twelve o'clock, as in
    // getPointOnCircumference.
    g.drawImageTransformed (knobImage, placement);
}

void OrvalenLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                           float sliderPos, float, float, juce::Slider::SliderStyle, juce::Slider&)
{
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat();

    // The track is drawn before the thumb, so the thumb lies over it.
    drawTrack (g, trackImage, bounds);
    drawThumb (g, thumbImage, sliderPos, bounds);
}
