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

/** Sets the plug-in's main input and output for numChannels (1 or 2), and returns
    how many channels it runs with: a plug-in that takes stereo only (an LV2
    plug-in's ports are fixed) runs a mono input on both sides, as hosts do on a
    mono track. Call it while the plug-in is not prepared. Throws HostError.
*/
int setMainLayout (juce::AudioPluginInstance& plugin, int numChannels);
} // namespace orvalen::host
