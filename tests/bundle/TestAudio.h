#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace bundle_test
{
constexpr juce::int64 noiseSeed = 0x0c1a55e7;

/** Prints the seed the noise comes from, so that a failure can be reproduced. */
void printNoiseSeed();

/** Uniform noise from -level to level; each channel different, the same on every run. */
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float level = 0.5f);

/** Same channel count, same length and the same bits in every sample. */
bool haveSameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);
} // namespace bundle_test
