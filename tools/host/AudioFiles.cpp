#include "AudioFiles.h"

#include "HostError.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace orvalen::host
{
namespace
{
constexpr int outputBitsPerSample = 32;   // JUCE's WAV writer stores 32-bit samples as floats

void expectReadableFile (const juce::File& file)
{
    if (! file.exists())
        throw HostError ("no such file: " + file.getFullPathName());

    if (! file.existsAsFile())
        throw HostError ("not a file: " + file.getFullPathName());
}

std::unique_ptr<juce::FileInputStream> openForReading (const juce::File& file)
{
    expectReadableFile (file);
    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
        throw HostError ("cannot read " + file.getFullPathName() + ": " + stream->getStatus().getErrorMessage());

    return stream;
}
} // namespace

AudioFileContents readWavFile (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (openForReading (file).release(), true));

    if (reader == nullptr)
        throw HostError ("not a WAV file: " + file.getFullPathName());

    if (reader->numChannels < 1 || reader->sampleRate <= 0.0 || reader->lengthInSamples < 0
        || reader->lengthInSamples > std::numeric_limits<int>::max())
        throw HostError ("unusable WAV file (channels, rate or length): " + file.getFullPathName());

    const auto length = static_cast<int> (reader->lengthInSamples);
    AudioFileContents contents { juce::AudioBuffer<float> (static_cast<int> (reader->numChannels), length), reader->sampleRate };

    if (! reader->read (&contents.samples, 0, length, 0, true, true))
        throw HostError ("cannot read the samples of " + file.getFullPathName());

    return contents;
}

void writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate)
{
    writeFileAtomically (file, [&] (std::unique_ptr<juce::FileOutputStream> stream)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                              static_cast<unsigned int> (samples.getNumChannels()),
                                                                              outputBitsPerSample, {}, 0));
        if (writer == nullptr)
            return false;

        stream.release();   // the writer owns it now
        return writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()) && writer->flush();
    });
}

void writeBinaryFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    writeFileAtomically (file, [&] (std::unique_ptr<juce::FileOutputStream> stream)
    {
        if (! stream->write (bytes.getData(), bytes.getSize()))
            return false;

        stream->flush();
        return stream->getStatus().wasOk();
    });
}

juce::MemoryBlock readBinaryFile (const juce::File& file)
{
    auto stream = openForReading (file);
    juce::MemoryBlock bytes;
    stream->readIntoMemoryBlock (bytes);

    if (! stream->getStatus().wasOk())
        throw HostError ("cannot read " + file.getFullPathName() + ": " + stream->getStatus().getErrorMessage());

    return bytes;
}

void writeFileAtomically (const juce::File& file, const std::function<bool (std::unique_ptr<juce::FileOutputStream>)>& writer)
{
    if (file.isDirectory())
        throw HostError ("cannot write " + file.getFullPathName() + ": it is a directory");

    const juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (stream->failedToOpen())
        throw HostError ("cannot write " + file.getFullPathName() + ": " + stream->getStatus().getErrorMessage());

    if (! writer (std::move (stream)))
        throw HostError ("cannot write " + file.getFullPathName());

    if (! temporary.overwriteTargetFileWithTemporary())
        throw HostError ("cannot replace " + file.getFullPathName());
}
} // namespace orvalen::host
