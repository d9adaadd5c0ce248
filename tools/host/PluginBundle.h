#pragma once

#include <juce_core/juce_core.h>

namespace orvalen::host
{
enum class BundleFormat
{
    vst3,
    lv2
};

/** The format of a plug-in bundle: a directory named *.vst3, or a directory that
    holds an LV2 manifest (manifest.ttl). Throws HostError for anything else.
*/
BundleFormat identifyBundle (const juce::File& bundle);
} // namespace orvalen::host
