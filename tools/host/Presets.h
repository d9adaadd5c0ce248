#pragma once

#include "ParameterSettings.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace orvalen::host
{
/** The plug-in's own IDs of the three parameters a preset sets, in PresetValues' order. */
constexpr const char* presetParameterIds[] { "amount", "frequency", "pinch" };

/** The three values of one of ORVALEN's presets, each 0..1. */
struct PresetValues
{
    juce::String name;
    double amount = 0.0, frequency = 0.0, pinch = 0.0;
};

/** A factory preset named by text (ignoring case), or the .vstpreset file that text
    names: text ending in ".vstpreset" or naming an existing file is read as a file.
    Throws HostError for an unknown name, a missing or damaged file, or a preset of
    another plug-in.
*/
PresetValues resolvePreset (const juce::String& nameOrFile);

/** The values in a .vstpreset file of ORVALEN, read from its component state. */
PresetValues readVstPresetFile (const juce::File& file);

/** The three values in a state the plug-in saved ("VC2!", its XML and what the
    wrapper adds), or nothing when the state is not one of those.
*/
std::optional<PresetValues> valuesInState (const juce::MemoryBlock& state);

/** The preset as --set requests, by the plug-in's own parameter IDs. */
std::vector<ParameterSetting> settingsOf (const PresetValues& preset);
} // namespace orvalen::host
