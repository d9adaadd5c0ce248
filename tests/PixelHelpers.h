#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvalen::test
{

inline float brightness (const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt (x, y);
    return (float) c.getRed() + (float) c.getGreen() + (float) c.getBlue();
}

/** True when the colour is close to the expected one, channel by channel. */
inline bool near (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    return std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance
        && std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

/** Writes an image to the test's output folder, for looking at after a failure. */
inline void keepImage (const juce::Image& image, const juce::String& name)
{
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile ("rendered");
    dir.createDirectory();
    const auto file = dir.getChildFile (name + ".png");
    file.deleteFile();

    if (auto out = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (image, *out);
}

} // namespace orvalen::test
