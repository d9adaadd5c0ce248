/*
 * Renders a whole buffer through a loaded plug-in instance in memory. The output starts as a copy
 * of the input, widened to the channel count the plug-in runs. Each block is processed in place
 * through a view into it, so the plug-in writes straight into the result. Afterwards the result is
 * cut back to the input's channel count.
 */
#include "InMemoryRender.h"

#include "OfflineRender.h"

namespace bundle_test
{
namespace
{
/** A view of samples [start, start + length) of every channel, without copying. */
juce::AudioBuffer<float> blockOf (juce::AudioBuffer<float>& buffer, int start, int length)
{
    return { buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length };
}
} // namespace

juce::AudioBuffer<float> renderInMemory (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                         double sampleRate, int blockSize)
{
    const auto numChannels = input.getNumChannels();
    const auto numSamples = input.getNumSamples();
    // setMainLayout returns how many channels the plug-in will process, which for a mono input can
    // be 2.
    const auto channelsToRun = orvalen::host::setMainLayout (plugin, numChannels);

    // The plug-in is told the largest block it will really get.
    const auto largestBlock = juce::jlimit (1, juce::jmax (1, numSamples), blockSize);

    plugin.setNonRealtime (true);
    plugin.prepareToPlay (sampleRate, largestBlock);

    juce::AudioBuffer<float> output (channelsToRun, numSamples);

    // channel % numChannels copies a mono input's only channel onto both sides.
    for (int channel = 0; channel < channelsToRun; ++channel)
        output.copyFrom (channel, 0, input, channel % numChannels, 0, numSamples);

    juce::MidiBuffer noMidi;

    // Blocks of largestBlock samples, with the last taking what is left: 87 of 22087 samples with
    // blocks of 1000.
    for (int start = 0; start < numSamples; start += largestBlock)
    {
        auto block = blockOf (output, start, juce::jmin (largestBlock, numSamples - start));
        plugin.processBlock (block, noMidi);
    }

    plugin.releaseResources();
    // Keeping existing content, this drops the extra side when a mono input ran in stereo.
    output.setSize (numChannels, numSamples, true);
    return output;
}

juce::AudioBuffer<float> renderThrough (const juce::File& bundle, const juce::AudioBuffer<float>& input,
                                        const std::vector<orvalen::host::ParameterSetting>& settings,
                                        int blockSize, double sampleRate)
{
    // Settings reach the loaded instance before renderInMemory prepares it.
    const auto plugin = orvalen::host::loadPluginInstance (bundle, sampleRate, blockSize);
    orvalen::host::applyParameterSettings (*plugin, settings, sampleRate);
    return renderInMemory (*plugin, input, sampleRate, blockSize);
}
} // namespace bundle_test
