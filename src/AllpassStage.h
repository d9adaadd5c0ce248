#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace orvalen
{

/** One second-order all-pass section in transposed direct form II.

    Coefficients and state are double; the signal entering and leaving a section
    is float, so a cascade rounds to float once per section. A default section is
    the identity.
*/
struct AllpassStage
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double z1 = 0.0;
    double z2 = 0.0;

    /** One sample through the section, denormal-safe wherever it is called from. */
    float process (float input) noexcept
    {
        const juce::ScopedNoDenormals noDenormals;

        const auto x = static_cast<double> (input);
        const auto y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return static_cast<float> (y);
    }

    void reset() noexcept
    {
        z1 = 0.0;
        z2 = 0.0;
    }
};

} // namespace orvalen
