#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

namespace orvalen::host
{
/** orvalen-host response: the cascade's phase and group delay for given settings or
    presets, as CSV and as a PNG plot, and each setting's group delay at its centre
    frequency on out. Throws HostError.
*/
void runResponse (const juce::StringArray& arguments, const juce::String& synopsis, std::ostream& out, std::ostream& err);
} // namespace orvalen::host
