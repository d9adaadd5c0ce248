#pragma once

#include "ParameterSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Audio through a built bundle as JUCE's hosting runs it, and the signals and
    comparisons the audio tests share.
*/
namespace bundle_test
{
constexpr double renderRate = 44100.0;
constexpr int renderBlockSize = 512;
constexpr juce::int64 noiseSeed = 0x0c1a55e7;

void printNoiseSeed();

/** Uniform noise from -level to level, from noiseSeed; each channel different. */
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float level = 0.5f);

/** The input through the bundle (VST3 or LV2) with the parameters set as given. */
juce::AudioBuffer<float> renderThrough (const juce::File& bundle, const juce::AudioBuffer<float>& input,
                                        const std::vector<orvalen::host::ParameterSetting>& settings,
                                        int blockSize = renderBlockSize, double sampleRate = renderRate);

bool haveSameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);
} // namespace bundle_test
