#include "OfflineRender.h"

#include "HostError.h"
#include "PluginModule.h"

namespace orvalen::host
{
namespace
{
juce::AudioChannelSet channelSetFor (int numChannels)
{
    if (numChannels == 1)
        return juce::AudioChannelSet::mono();

    if (numChannels == 2)
        return juce::AudioChannelSet::stereo();

    throw HostError ("only mono and stereo audio can be processed, not " + juce::String (numChannels) + " channels");
}
} // namespace

void setMainLayout (juce::AudioPluginInstance& plugin, int numChannels)
{
    const auto channels = channelSetFor (numChannels);

    if (plugin.getBusCount (true) != 1 || plugin.getBusCount (false) != 1)
        throw HostError ("the plug-in is not an effect with one input and one output bus");

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);

    if (! plugin.setBusesLayout (layout))
        throw HostError ("the plug-in refuses " + channels.getDescription() + " input and output");
}

std::unique_ptr<juce::AudioPluginInstance> loadPluginInstance (const juce::File& bundle, double sampleRate, int blockSize)
{
    // The same checks as the raw loader, so that both report a bad bundle alike.
    PluginModule::findSharedObject (bundle);

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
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
        const auto vst3Id = hosted != nullptr ? static_cast<juce::uint32> (hosted->getParameterID().getLargeIntValue()) : 0u;
        names.push_back ({ vst3Id, parameter->getName (128) });
    }

    return names;
}

void applyParameterSettings (juce::AudioPluginInstance& plugin, const std::vector<ParameterSetting>& settings)
{
    const auto names = getParameterNames (plugin);

    for (const auto& setting : settings)
    {
        const auto index = findParameter (names, setting.key);
        plugin.getParameters()[static_cast<int> (index)]->setValue (static_cast<float> (setting.value));
    }
}
} // namespace orvalen::host
