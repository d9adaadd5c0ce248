/*
 * Deterministic audio helpers for tests: makeNoise fills channels in turn from one juce::Random
 * seeded with noiseSeed, so equal sizes always give equal samples, and haveSameBits compares
 * buffers exactly.
 */
#include "TestAudio.h"

#include <cstring>
#include <iostream>

namespace bundle_test
{
void printNoiseSeed()
{
    std::cout << "[   SEED   ] noise seed " << noiseSeed << std::endl;
}

juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float level)
{
    juce::Random random (noiseSeed);
    juce::AudioBuffer<float> noise (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            noise.setSample (channel, i, level * (2.0f * random.nextFloat() - 1.0f));

    return noise;
}

bool haveSameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    // memcmp compares bit patterns, so 0.0f and -0.0f differ while identical NaNs match, unlike
    // float ==.
    const auto bytesPerChannel = sizeof (float) * static_cast<size_t> (a.getNumSamples());

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), bytesPerChannel) != 0)
            return false;

    return true;
}
} // namespace bundle_test
