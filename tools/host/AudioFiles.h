#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace orvalen::host
{
/** An audio file opened for reading block by block. */
struct AudioFileSource
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 length = 0;          // the sample frames the file really holds: read no further
    juce::int64 claimedLength = 0;   // what its header claims, more than length when the file was cut short
};

/** Opens a WAV, AIFF or FLAC file, the format its extension names, and finds out how
    many sample frames it really holds, whatever its header claims. Anything missing,
    unreadable, of another format or without any audio is a HostError.
*/
AudioFileSource openAudioFile (const juce::File& file);

/** Throws a HostError unless the file's extension names a format render can write. */
void expectWritableAudioFormat (const juce::File& file);

/** A writer into stream in the format file's extension names: WAV and AIFF hold 32-bit
    float samples, FLAC 24-bit integers (FLAC cannot hold floats). The writer owns the
    stream; deleting the writer finishes the file. Throws HostError.
*/
std::unique_ptr<juce::AudioFormatWriter> createAudioWriter (const juce::File& file, std::unique_ptr<juce::OutputStream> stream,
                                                            double sampleRate, int numChannels);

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
