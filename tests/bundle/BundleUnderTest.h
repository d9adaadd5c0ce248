#pragma once

#include "PluginModule.h"
#include "RawPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** The built bundle these tests run against, and what they share to reach it. */
namespace bundle_test
{
/** Takes the VST3 bundle's path from a "--bundle=PATH" argument, or else from the
    ORVALEN_BUNDLE environment variable, and the LV2 bundle's from "--lv2-bundle=PATH"
    or ORVALEN_LV2_BUNDLE.
*/
void chooseBundle (int argc, char** argv);

juce::File getBundle();
juce::File getLv2Bundle();

/** The bundle loaded once for the whole run through the raw loader (dlopen,
    ModuleEntry, GetPluginFactory). Tests make their own instances from it.
*/
orvalen::host::PluginModule& getModule();
Steinberg::IPluginFactory& getFactory();

/** Unloads the module; call after the last test. */
void releaseModule();

/** The VST3 parameter IDs a host sees, in the controller's order. */
namespace ParameterIds
{
    constexpr Steinberg::Vst::ParamID amount = 733630552;
    constexpr Steinberg::Vst::ParamID frequency = 2077459804;
    constexpr Steinberg::Vst::ParamID pinch = 106671290;
    constexpr Steinberg::Vst::ParamID bypass = 0x62797073;   // 'byps'
}

constexpr Steinberg::Vst::ParamID effectParameters[] { ParameterIds::amount, ParameterIds::frequency, ParameterIds::pinch };
constexpr Steinberg::Vst::ParamID allParameters[] { ParameterIds::amount, ParameterIds::frequency, ParameterIds::pinch, ParameterIds::bypass };

/** Every parameter's normalised value, read through the controller, in allParameters' order. */
std::vector<double> readAllParameters (const orvalen::host::RawPlugin& plugin);

/** The bytes of a state as a vector, for editing. */
std::vector<char> toBytes (const juce::MemoryBlock& block);
juce::MemoryBlock toBlock (const std::vector<char>& bytes);
} // namespace bundle_test
