/*
 * Loads an effect bundle into a JUCE plug-in instance, sets its main bus layout, and pushes
 * parameter values into it before rendering. loadPluginInstance chooses LV2 or VST3 hosting by the
 * bundle's format. getParameterNames pairs each parameter with a numeric ID and a title so that
 * findParameter can resolve keys. applyParameterSettings resolves every key first, then prepares
 * the plug-in, sets the values, runs one silent block and releases it, so the plug-in is
 * unprepared again afterwards.
 */
#include "OfflineRender.h"

#include "HostError.h"
#include "Lv2Plugin.h"
#include "PluginBundle.h"
#include "PluginModule.h"

namespace orvalen::host
{
namespace
{
// Any count other than 1 or 2 throws, so 0 or 6 channels never reach the plug-in.
juce::AudioChannelSet channelSetFor (int numChannels)
{
    if (numChannels == 1)
        return juce::AudioChannelSet::mono();

    if (numChannels == 2)
        return juce::AudioChannelSet::stereo();

    throw HostError ("only mono and stereo audio can be processed, not " + juce::String (numChannels) + " channels");
}

// Builds a layout with exactly one input bus and one output bus, both using the same set, and
// returns whether the plug-in accepts it.
bool trySameLayoutInAndOut (juce::AudioPluginInstance& plugin, const juce::AudioChannelSet& channels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);
    return plugin.setBusesLayout (layout);
}
} // namespace

int setMainLayout (juce::AudioPluginInstance& plugin, int numChannels)
{
    const auto channels = channelSetFor (numChannels);

    // This check comes before any layout is tried, because the layouts built here hold exactly one
    // bus per direction.
    if (plugin.getBusCount (true) != 1 || plugin.getBusCount (false) != 1)
        throw HostError ("the plug-in is not an effect with one input and one output bus");

    if (trySameLayoutInAndOut (plugin, channels))
        return numChannels;

    // A plug-in that only takes stereo gets a refused mono request (1) retried as stereo, and the
    // caller learns it must run 2 channels. A refused stereo request has no fallback.
    if (numChannels == 1 && trySameLayoutInAndOut (plugin, juce::AudioChannelSet::stereo()))
        return 2;

    throw HostError ("the plug-in refuses " + channels.getDescription() + " input and output");
}

std::unique_ptr<juce::AudioPluginInstance> loadPluginInstance (const juce::File& bundle, double sampleRate, int blockSize)
{
    // identifyBundle throws for a missing or unrecognised path, so everything past here handles a
    // VST3 bundle.
    if (identifyBundle (bundle) == BundleFormat::lv2)
        return loadLv2Instance (bundle, sampleRate, blockSize);

    // The same checks as the raw loader, so that both report a bad bundle alike.
    PluginModule::findSharedObject (bundle);

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    // Only the first description is used, so a bundle with several plug-in types loads the first
    // one.
    format.findAllTypesForFile (descriptions, bundle.getFullPathName());

    if (descriptions.isEmpty())
        throw HostError ("no VST3 plug-in found in " + bundle.getFullPathName());

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions.getFirst(), sampleRate, blockSize, error);

    if (instance == nullptr)
        throw HostError ("cannot create the plug-in from " + bundle.getFullPathName() + ": " + error);

    return instance;
}

std::vector<ParameterName> getParameterNames (const juce::AudioPluginInstance& plugin)
{
    std::vector<ParameterName> names;

    for (auto* parameter : plugin.getParameters())
    {
        const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (parameter);
        // The hosted ID string is read as an integer, so an ID of "1234" becomes 1234. A parameter
        // with no hosted ID gets 0.
        const auto vst3Id = hosted != nullptr ? static_cast<juce::uint32> (hosted->getParameterID().getLargeIntValue()) : 0u;
        names.push_back ({ vst3Id, parameter->getName (128) });
    }

    return names;
}

void applyParameterSettings (juce::AudioPluginInstance& plugin, const std::vector<ParameterSetting>& settings, double sampleRate)
{
    const auto names = getParameterNames (plugin);
    std::vector<size_t> indices;

    // Every key is resolved before the plug-in is prepared, so an unknown key throws before the
    // plug-in's state is touched.
    for (const auto& setting : settings)
        indices.push_back (findParameter (names, setting.key));

    // Set while prepared: JUCE's LV2 hosting builds a new instance when it prepares,
    // and keeps only what the old one had taken in.
    constexpr int deliveryBlock = 1;
    plugin.prepareToPlay (sampleRate, deliveryBlock);

    for (size_t i = 0; i < settings.size(); ++i)
        plugin.getParameters()[static_cast<int> (indices[i])]->setValue (static_cast<float> (settings[i].value));

    // The buffer takes the wider of input and output, so processBlock has a channel for every bus
    // it reads or writes.
    juce::AudioBuffer<float> silence (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), deliveryBlock);
    silence.clear();
    juce::MidiBuffer noMidi;
    plugin.processBlock (silence, noMidi);
    // The plug-in is left unprepared, so the caller can still set the layout and prepare it at its
    // own block size.
    plugin.releaseResources();
}
} // namespace orvalen::host
