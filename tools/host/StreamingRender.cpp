/*
 * Streams audio from a reader through the plug-in into a writer one block at a time, so only one
 * block is ever held. setMainLayout gives the channel count the working buffer needs, which can
 * exceed the file's.
 */
#include "StreamingRender.h"

#include "HostError.h"
#include "OfflineRender.h"

namespace orvalen::host
{
void renderStream (juce::AudioPluginInstance& plugin, juce::AudioFormatReader& reader, juce::int64 length,
                   juce::AudioFormatWriter& writer, double sampleRate, int blockSize,
                   const std::function<void (juce::int64)>& afterEachBlock)
{
    const auto numChannels = static_cast<int> (reader.numChannels);
    const auto channelsToRun = setMainLayout (plugin, numChannels);

    // blockSize is clamped to between 1 and the length; for length 300 and blockSize 512 it gives
    // 300, and for length 0 it gives 1, with no loop pass.
    const auto largestBlock = static_cast<int> (juce::jlimit<juce::int64> (1, juce::jmax<juce::int64> (1, length), blockSize));

    plugin.setNonRealtime (true);
    plugin.prepareToPlay (sampleRate, largestBlock);
    // Releases the plug-in on every exit, including a thrown HostError.
    const juce::ScopeGuard releaseAfterwards { [&plugin] { plugin.releaseResources(); } };

    // A mono file read into two channels fills both.
    juce::AudioBuffer<float> block (channelsToRun, largestBlock);
    juce::MidiBuffer noMidi;

    for (juce::int64 start = 0; start < length; start += largestBlock)
    {
        const auto blockLength = static_cast<int> (juce::jmin<juce::int64> (largestBlock, length - start));
        // Reuses the buffer's memory; only the last block can be shorter.
        block.setSize (channelsToRun, blockLength, false, false, true);

        if (! reader.read (&block, 0, blockLength, start, true, true))
            throw HostError ("cannot read the samples after frame " + juce::String (start));

        plugin.processBlock (block, noMidi);

        // Refers to just the file's first numChannels channels without copying, so extra
        // processing channels are not written.
        const juce::AudioBuffer<float> fileChannels (block.getArrayOfWritePointers(), numChannels, blockLength);

        if (! writer.writeFromAudioSampleBuffer (fileChannels, 0, blockLength))
            throw HostError ("cannot write the samples after frame " + juce::String (start));

        // Reports the running total of frames done, not the block's length.
        afterEachBlock (start + blockLength);
    }
}
} // namespace orvalen::host
