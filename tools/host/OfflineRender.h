#pragma once

#include "ParameterSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvalen::host
{
/** Loads the bundle's audio effect through JUCE's VST3 or LV2 hosting, as the
    bundle's format says. Call it on the message thread. Throws HostError.
*/
std::unique_ptr<juce::AudioPluginInstance> loadPluginInstance (const juce::File& bundle, double sampleRate, int blockSize);

/** The parameters of a hosted plug-in as findParameter matches them. */
std::vector<ParameterName> getParameterNames (const juce::AudioPluginInstance& plugin);

/** Prepares the plug-in at the sample rate, sets each parameter through the host's
    side of it, runs one short silent block (some formats, LV2 among them, hand
    parameter changes over with the audio) and releases it again. Done before
    rendering, the values are in place before processing starts, so they apply from
    the first sample without a ramp. Throws HostError.
*/
void applyParameterSettings (juce::AudioPluginInstance& plugin, const std::vector<ParameterSetting>& settings, double sampleRate);

/** Sets the plug-in's main input and output to the input's channel count (1 or 2),
    prepares it once, and processes the input in blocks of blockSize samples (the
    last block may be shorter). Nothing is added after the input. Call it on the
    message thread. Throws HostError.
*/
juce::AudioBuffer<float> renderOffline (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                        double sampleRate, int blockSize);
} // namespace orvalen::host
