#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace orvalen::host
{
/** One setting's response, sampled at ascending frequencies. */
struct ResponseCurve
{
    juce::String label;
    double centreHz = 0.0;
    std::vector<double> hz, phaseDegrees, groupDelayMs;
};

/** Group delay (top) and phase (bottom) against a logarithmic frequency axis, one
    colour per curve, with labelled axes, a legend and each curve's centre frequency
    marked by a dashed line.
*/
juce::Image drawResponsePlot (const std::vector<ResponseCurve>& curves);
} // namespace orvalen::host
