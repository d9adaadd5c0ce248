/*  The group delay `orvalen-host response` reports, against the group delay measured
    from the impulse response the built bundle renders: the maths against the audio.
*/
#include "BundleUnderTest.h"
#include "CascadeResponse.h"
#include "InMemoryRender.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <complex>
#include <iostream>

namespace
{
using namespace bundle_test;

constexpr double measureRate = 48000.0;
constexpr int impulseLength = 1 << 18;   // 5.5 s: every setting below has rung out long before

// The reported and the measured group delay agree within 0.001 % plus 10 ns (measured:
// 2e-6 at most): the audio passes through float between sections, the maths runs in double.
constexpr double relativeTolerance = 1.0e-5;
constexpr double absoluteToleranceSeconds = 1.0e-8;

/** The group delay of a finite signal at hz, in seconds: -d(phase)/dw of its Fourier
    transform X, which is Re (FT (n x[n]) / X) samples.
*/
double measuredGroupDelay (const float* samples, int length, double hz, double sampleRate)
{
    const auto step = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz / sampleRate);
    std::complex<double> rotation { 1.0, 0.0 }, transform, weighted;

    for (int n = 0; n < length; ++n)
    {
        transform += static_cast<double> (samples[n]) * rotation;
        weighted += static_cast<double> (n) * static_cast<double> (samples[n]) * rotation;
        rotation *= step;

        if ((n & 1023) == 0)
            rotation /= std::abs (rotation);   // keeps the rotation on the unit circle
    }

    return (weighted / transform).real() / sampleRate;
}

struct Setting
{
    const char* description;
    double amount, frequency, pinch;
};

const Setting settingsToMeasure[] {
    { "low frequency, low pinch", 1.00, 0.10, 0.00 },
    { "low frequency, high pinch", 0.50, 0.20, 0.80 },
    { "high frequency, low pinch", 1.00, 0.80, 0.20 },
    { "high frequency, high pinch", 1.00, 0.70, 1.00 },
};
} // namespace

TEST (Response, GroupDelayAgreesWithTheRenderedImpulseResponse)
{
    for (const auto& setting : settingsToMeasure)
    {
        juce::AudioBuffer<float> impulse (1, impulseLength);
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);

        const auto rendered = renderThrough (getBundle(), impulse,
                                             { { "amount", setting.amount }, { "frequency", setting.frequency }, { "pinch", setting.pinch } },
                                             renderBlockSize, measureRate);

        const orvalen::host::CascadeResponse response (setting.amount, setting.frequency, setting.pinch, measureRate);

        // At the centre, where the delay peaks, and an octave either side of it.
        for (const auto factor : { 1.0, 0.5, 2.0 })
        {
            const auto hz = response.getCentreHz() * factor;

            if (hz >= 0.5 * measureRate)
                continue;

            const auto reported = response.groupDelayAt (hz);
            const auto measured = measuredGroupDelay (rendered.getReadPointer (0), impulseLength, hz, measureRate);

            std::cout << "[ RESPONSE ] " << setting.description << " at " << juce::String (hz, 1) << " Hz: reported "
                      << juce::String (reported * 1000.0, 6) << " ms, measured " << juce::String (measured * 1000.0, 6)
                      << " ms, relative difference " << juce::String (std::abs (measured / reported - 1.0), 9) << std::endl;
            EXPECT_NEAR (measured, reported, relativeTolerance * reported + absoluteToleranceSeconds)
                << setting.description << " at " << hz << " Hz";
        }
    }
}
