#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** How the three parameter values (each 0..1) become the cascade's settings.

    The engine, the frequency readout and the editor's phase curve all map through
    these functions, so the picture always shows what the audio does.
*/
namespace orvalen::mapping
{

constexpr float kSectionsPerUnitAmount = 32.0f;
constexpr float kLowestCentreHz = 20.0f;
constexpr float kCentreFrequencySpan = 1000.0f;   // 20 Hz .. 20 kHz
constexpr float kLowestQ = 0.5f;
constexpr float kQSpan = 15.5f;                   // Q 0.5 .. 16
constexpr float kPinchExponent = 4.0f;

/** The centre frequency never reaches half the sample rate: at or above it a section's
    poles leave the unit circle. 0.49 keeps the sections stable at every rate while
    leaving 20 kHz untouched from 40.9 kHz upwards (so at 44.1 kHz and above).
*/
constexpr double kHighestCentreFractionOfRate = 0.49;

/** Number of active sections: amount x 32, halves rounded to even. */
inline int sectionCount (float amount) noexcept
{
    return juce::roundToInt (amount * kSectionsPerUnitAmount);
}

/** Centre frequency in Hz as the controls read it: 20 x 1000^value, in single precision. */
inline float centreFrequencyHz (float frequency) noexcept
{
    return std::pow (kCentreFrequencySpan, frequency) * kLowestCentreHz;
}

/** The same mapping in double precision, for drawing. */
inline double centreFrequencyHzPrecise (double frequency) noexcept
{
    return static_cast<double> (kLowestCentreHz) * std::pow (static_cast<double> (kCentreFrequencySpan), frequency);
}

/** The centre frequency the sections actually run at, kept below half the sample rate. */
inline double playableCentreFrequency (double hz, double sampleRate) noexcept
{
    return juce::jmin (hz, kHighestCentreFractionOfRate * sampleRate);
}

/** The sections' Q: 0.5 + 15.5 x pinch^4, in single precision. */
inline float quality (float pinch) noexcept
{
    return kLowestQ + kQSpan * std::pow (pinch, kPinchExponent);
}

/** The same mapping in double precision, for drawing. */
inline double qualityPrecise (double pinch) noexcept
{
    return (double) kLowestQ + (double) kQSpan * std::pow (pinch, (double) kPinchExponent);
}

constexpr double kTwoPi = 6.283185307179586;

/** A normalised second-order all-pass section, H(z) = (outer + middle z^-1 + z^-2) /
    (1 + middle z^-1 + outer z^-2): unit magnitude everywhere and half a turn of phase
    at its centre frequency. In the section's terms b0 = a2 = outer, b1 = a1 = middle, b2 = 1.
*/
struct AllpassCoefficients
{
    double outer, middle;
};

inline AllpassCoefficients allpassCoefficients (double hz, double q, double sampleRate) noexcept
{
    const auto omega = kTwoPi * hz / sampleRate;
    const auto alpha = std::sin (omega) / (2.0 * q);
    const auto a0 = 1.0 + alpha;
    return { (1.0 - alpha) / a0, (-2.0 * std::cos (omega)) / a0 };
}

} // namespace orvalen::mapping
