/*
 * Prints, as key: value lines through writeLine, what JUCE's generic hosting interface exposes
 * about a plug-in instance, for formats that the raw VST3 report does not cover.
 * writeHostedPluginReport calls the writers for the description, input buses, output buses,
 * parameters and programs in that fixed order. writeHostedParameterValues lists only each
 * parameter's current value. Both number the parameters by their position in getParameters, so the
 * two outputs line up entry by entry.
 */
#include "HostedPluginReport.h"

#include "PluginReport.h"
#include "Vst3Text.h"

namespace orvalen::host
{
namespace
{
// A hosted parameter reports its format's own ID; any other parameter falls back to its index as
// text, e.g. "3".
juce::String parameterId (const juce::AudioProcessorParameter& parameter)
{
    const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter);
    return hosted != nullptr ? hosted->getParameterID() : juce::String (parameter.getParameterIndex());
}

void writeDescription (const juce::AudioPluginInstance& plugin, std::ostream& out)
{
    const auto description = plugin.getPluginDescription();
    writeLine (out, "plugin.format", description.pluginFormatName);
    writeLine (out, "plugin.uri", description.fileOrIdentifier);
    writeLine (out, "plugin.name", description.name);
    writeLine (out, "plugin.vendor", description.manufacturerName);
    writeLine (out, "plugin.version", description.version);
    writeLine (out, "plugin.category", description.category);
    writeLine (out, "plugin.latency", juce::String (plugin.getLatencySamples()));
}

// Keys carry the direction and the bus index, e.g. bus.audio.in.0.name or
// bus.audio.out.1.channels, after one count line for that direction.
void writeBuses (const juce::AudioPluginInstance& plugin, bool isInput, std::ostream& out)
{
    const auto prefix = juce::String ("bus.audio.") + (isInput ? "in" : "out");
    const auto count = plugin.getBusCount (isInput);
    writeLine (out, prefix + ".count", juce::String (count));

    for (int i = 0; i < count; ++i)
    {
        const auto* bus = plugin.getBus (isInput, i);
        const auto busPrefix = prefix + "." + juce::String (i) + ".";
        writeLine (out, busPrefix + "name", bus->getName());
        writeLine (out, busPrefix + "channels", juce::String (bus->getNumberOfChannels()));
    }
}

void writeParameters (const juce::AudioPluginInstance& plugin, std::ostream& out)
{
    const auto& parameters = plugin.getParameters();
    writeLine (out, "parameter.count", juce::String (parameters.size()));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& p = *parameters[i];
        const auto prefix = "parameter." + juce::String (i) + ".";
        const auto steps = p.getNumSteps();

        writeLine (out, prefix + "id", parameterId (p));
        // Names and display texts are requested with a limit of 128 characters.
        writeLine (out, prefix + "title", p.getName (128));
        writeLine (out, prefix + "units", p.getLabel());
        // JUCE's default step count marks a continuous parameter and prints as 0. Otherwise the
        // step count minus one is printed, so a two-state switch prints 1, as VST3 counts steps.
        writeLine (out, prefix + "stepCount", steps == juce::AudioProcessor::getDefaultNumParameterSteps() ? "0" : juce::String (steps - 1));
        writeLine (out, prefix + "default", formatNormalised (p.getDefaultValue()));
        // The default is shown both as a normalised number and as the text the parameter displays
        // for it.
        writeLine (out, prefix + "defaultText", p.getText (p.getDefaultValue(), 128));
        writeLine (out, prefix + "automatable", p.isAutomatable() ? "yes" : "no");
    }
}

void writePrograms (juce::AudioPluginInstance& plugin, std::ostream& out)
{
    writeLine (out, "program.count", juce::String (plugin.getNumPrograms()));

    // Programs are listed by index with their names; a plug-in without programs gives only the
    // count line.
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        writeLine (out, "program." + juce::String (i), plugin.getProgramName (i));
}
} // namespace

void writeHostedPluginReport (juce::AudioPluginInstance& plugin, std::ostream& out)
{
    writeDescription (plugin, out);
    writeBuses (plugin, true, out);
    writeBuses (plugin, false, out);
    writeParameters (plugin, out);
    writePrograms (plugin, out);
}

void writeHostedParameterValues (const juce::AudioPluginInstance& plugin, std::ostream& out)
{
    const auto& parameters = plugin.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& p = *parameters[i];
        const auto prefix = "parameter." + juce::String (i) + ".";

        writeLine (out, prefix + "id", parameterId (p));
        writeLine (out, prefix + "title", p.getName (128));
        // The value is the normalised 0..1 number, and the text is the plug-in's own rendering of
        // that same value.
        writeLine (out, prefix + "value", formatNormalised (p.getValue()));
        writeLine (out, prefix + "text", p.getText (p.getValue(), 128));
    }
}
} // namespace orvalen::host
