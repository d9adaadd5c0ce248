/*
 * Helpers that let tests set and read TessaryAudioProcessor's parameters and bus layout the way a
 * host does.
 */
#pragma once

#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvalen::test
{

inline juce::RangedAudioParameter& parameter (TessaryAudioProcessor& p, const juce::String& id)
{
    auto* param = p.parameters.getParameter (id);
    // An unknown id trips this check in debug builds.
    jassert (param != nullptr);
    return *param;
}

/** Sets a parameter the way a host does: a normalised value, notified. */
inline void setParameter (TessaryAudioProcessor& p, const juce::String& id, float value)
{
    parameter (p, id).setValueNotifyingHost (value);
}

inline float liveValue (TessaryAudioProcessor& p, const juce::String& id)
{
    // Reads the raw atomic value the processor uses, which is in the parameter's range rather than
    // normalised.
    return p.parameters.getRawParameterValue (id)->load();
}

inline void setLayout (TessaryAudioProcessor& p, const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    // The same set goes on both buses, since mismatched sets are refused.
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p.setBusesLayout (layout);
}

} // namespace orvalen::test
