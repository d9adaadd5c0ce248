#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace bundle_test
{
/** The whole file in memory, through the plug-in: how orvalen-host rendered before
    it streamed, kept as the reference its streaming render must match bit for bit.
    Sets the main buses to the input's channel count (1 or 2), prepares the plug-in
    once and processes the input in blocks of blockSize samples (the last may be
    shorter). Throws HostError.
*/
juce::AudioBuffer<float> renderInMemory (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                         double sampleRate, int blockSize);
} // namespace bundle_test
