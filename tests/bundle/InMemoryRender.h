#pragma once

#include "ParameterSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace bundle_test
{
constexpr double renderRate = 44100.0;
constexpr int renderBlockSize = 512;

/** The whole file in memory, through the plug-in: how orvalen-host rendered before
    it streamed, kept as the reference its streaming render must match bit for bit.
    Sets the main buses for the input's channel count (1 or 2; mono runs on both
    sides of a stereo-only plug-in), prepares the plug-in once and processes the
    input in blocks of blockSize samples (the last may be shorter). Throws HostError.
*/
juce::AudioBuffer<float> renderInMemory (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                         double sampleRate, int blockSize);

/** The input in memory through a bundle (VST3 or LV2) with the parameters set as given. */
juce::AudioBuffer<float> renderThrough (const juce::File& bundle, const juce::AudioBuffer<float>& input,
                                        const std::vector<orvalen::host::ParameterSetting>& settings,
                                        int blockSize = renderBlockSize, double sampleRate = renderRate);
} // namespace bundle_test
