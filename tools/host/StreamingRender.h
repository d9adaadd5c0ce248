#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace orvalen::host
{
/** Runs the first length frames of reader through the plug-in in blocks of blockSize
    frames (the last may be shorter) and hands each block to writer as soon as it is
    processed, so that memory does not grow with the file. Sets the plug-in's main
    input and output to the reader's channel count, prepares it once at sampleRate
    for the largest block it will really get, and releases it afterwards, also when
    something fails. Nothing is added after the input. afterEachBlock hears the number
    of frames done so far. Call it on the message thread. Throws HostError.
*/
void renderStream (juce::AudioPluginInstance& plugin, juce::AudioFormatReader& reader, juce::int64 length,
                   juce::AudioFormatWriter& writer, double sampleRate, int blockSize,
                   const std::function<void (juce::int64 framesDone)>& afterEachBlock);
} // namespace orvalen::host
