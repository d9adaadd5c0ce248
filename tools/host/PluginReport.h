#pragma once

#include "PluginModule.h"
#include "RawPlugin.h"

#include <ostream>

namespace orvalen::host
{
/** Writes what a host learns about the bundle, one "key: value" line each: the
    factory and its classes, the component's audio buses, every parameter the
    controller lists, and the program lists.
*/
void writePluginReport (PluginModule& module, std::ostream& out);

/** Writes each parameter's ID, title, normalised value and display text. */
void writeParameterValues (const RawPlugin& plugin, std::ostream& out);

/** Writes one "key: value" line, without trailing space when the value is empty. */
void writeLine (std::ostream& out, const juce::String& key, const juce::String& value);
} // namespace orvalen::host
