#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <ostream>

namespace orvalen::host
{
/** Writes what a host learns about a plug-in through JUCE's hosting, one
    "key: value" line each: its description, its audio buses, every parameter and
    the programs. For formats without our raw interfaces (LV2).
*/
void writeHostedPluginReport (juce::AudioPluginInstance& plugin, std::ostream& out);

/** Writes each parameter's ID, title, normalised value and display text. */
void writeHostedParameterValues (const juce::AudioPluginInstance& plugin, std::ostream& out);
} // namespace orvalen::host
