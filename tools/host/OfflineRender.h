#pragma once

#include "ParameterSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvalen::host
{
/** Loads the bundle's audio effect through JUCE's VST3 hosting. Call it on the
    message thread. Throws HostError.
*/
std::unique_ptr<juce::AudioPluginInstance> loadPluginInstance (const juce::File& bundle, double sampleRate, int blockSize);

/** The parameters of a hosted plug-in as findParameter matches them. */
std::vector<ParameterName> getParameterNames (const juce::AudioPluginInstance& plugin);

/** Sets each parameter through the host's side of the plug-in. Done before
    prepareToPlay, the values are in place before processing starts, so they
    apply from the first sample without a ramp. Throws HostError.
*/
void applyParameterSettings (juce::AudioPluginInstance& plugin, const std::vector<ParameterSetting>& settings);

/** Sets the plug-in's main input and output to numChannels (1 or 2). Call it
    while the plug-in is not prepared. Throws HostError.
*/
void setMainLayout (juce::AudioPluginInstance& plugin, int numChannels);
} // namespace orvalen::host
