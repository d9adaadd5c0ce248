#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace orvalen::host
{
/** A "--set KEY=VALUE" request: a parameter named by KEY and a normalised value. */
struct ParameterSetting
{
    juce::String key;
    double value = 0.0;
};

/** Reads "KEY=VALUE"; the value must be a number from 0 to 1. Throws HostError. */
ParameterSetting parseParameterSetting (const juce::String& text);

/** The VST3 parameter ID JUCE's VST3 wrapper derives from a parameter's string ID. */
juce::uint32 juceVst3IdFor (const juce::String& parameterId);

/** What a KEY is matched against. */
struct ParameterName
{
    juce::uint32 vst3Id = 0;
    juce::String title;
};

/** The index of the parameter a key names, tried in this order:
    - the VST3 parameter ID, in decimal or as 0x-prefixed hex;
    - the plug-in's own string ID, for plug-ins built with JUCE, whose VST3 IDs are
      derived from it (the string's hash, top bit cleared);
    - the title, ignoring case.
    Throws HostError naming the known parameters if nothing matches.
*/
size_t findParameter (const std::vector<ParameterName>& parameters, const juce::String& key);
} // namespace orvalen::host
