#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvalen::host
{
/** ORVALEN's LV2 URI, which every LV2 host stores with a session. */
constexpr auto orvalenLv2Uri = ORVALEN_LV2_URI;

/** Loads ORVALEN from an LV2 bundle through JUCE's LV2 hosting (lilv). Call it on
    the message thread.

    Like every LV2 host, JUCE's finds plug-ins by URI across all the bundles it has
    seen, the usual places (~/.lv2, /usr/lib/lv2, /usr/local/lib/lv2) first. So the
    plug-in must not only be found but be the one in this bundle: another ORVALEN
    bundle met first is reported, as is a bundle that holds another plug-in.
    Throws HostError.
*/
std::unique_ptr<juce::AudioPluginInstance> loadLv2Instance (const juce::File& bundle, double sampleRate, int blockSize);

/** True when the bytes look like an LV2 state of ORVALEN as JUCE's LV2 hosting
    saves it: Turtle text that names the plug-in's URI.
*/
bool isLv2State (const juce::MemoryBlock& state);

/** The plug-in's own state inside an LV2 state that JUCE's LV2 hosting saved: the
    text of its StateString property, decoded. Empty when there is none.
*/
juce::MemoryBlock processorStateIn (const juce::MemoryBlock& lv2State);
} // namespace orvalen::host
