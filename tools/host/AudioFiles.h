#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace orvalen::host
{
struct AudioFileContents
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

/** Reads a whole WAV file. Anything missing, unreadable or not WAV is a HostError. */
AudioFileContents readWavFile (const juce::File& file);

/** Writes the samples as a 32-bit float WAV file, atomically. */
void writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate);

/** Writes the bytes to the file, atomically. */
void writeBinaryFile (const juce::File& file, const juce::MemoryBlock& bytes);

/** Reads a whole file's bytes. Throws HostError. */
juce::MemoryBlock readBinaryFile (const juce::File& file);

/** Creates a file so that it is either complete or not there at all: the writer
    fills a hidden temporary file beside it, which is renamed onto the target only
    when the writer succeeded. The writer gets the stream to own, and answers false
    if anything went wrong. Throws HostError.
*/
void writeFileAtomically (const juce::File& file, const std::function<bool (std::unique_ptr<juce::FileOutputStream>)>& writer);
} // namespace orvalen::host
