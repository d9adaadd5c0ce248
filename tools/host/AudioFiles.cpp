/*
 * Opens, checks and writes audio and other files for the host, choosing WAV, AIFF or FLAC by the
 * file's extension. Reading goes through openForReading, the extension lookup and a JUCE reader.
 * countFramesHeld then measures how many frames the file really holds, so a file cut short is read
 * only as far as it goes. Writing goes through writeFileAtomically, which puts the result in place
 * of the target only when the writer callback answers true. createAudioWriter and writeWavFile
 * hand the stream to a JUCE writer only once that writer exists.
 */
#include "AudioFiles.h"

#include "AiffFloatWriter.h"
#include "FlacLength.h"
#include "HostError.h"

namespace orvalen::host
{
namespace
{
constexpr int floatBitsPerSample = 32;   // JUCE's WAV writer stores 32-bit samples as floats
constexpr int flacBitsPerSample = 24;    // the most JUCE's FLAC writer stores

/** The audio formats render reads and writes, told apart by the file's extension. */
enum class AudioFileType
{
    wav,
    aiff,
    flac
};

struct AudioFileTypeName
{
    AudioFileType type;
    const char* extensions;   // as juce::File::hasFileExtension takes them
    const char* name;
    const char* article;      // for messages: "not a WAV file"
};

// Searched in this order. When nothing matches, the message lists every extension, as in ".wav,
// .bwf, .aif, .aiff, .aifc, .flac".
constexpr AudioFileTypeName audioFileTypes[] {
    { AudioFileType::wav, "wav;bwf", "WAV", "a" },
    { AudioFileType::aiff, "aif;aiff;aifc", "AIFF", "an" },
    { AudioFileType::flac, "flac", "FLAC", "a" }
};

const AudioFileTypeName& findAudioFileType (const juce::File& file)
{
    juce::StringArray known;

    for (const auto& fileType : audioFileTypes)
    {
        if (file.hasFileExtension (fileType.extensions))
            return fileType;

        known.addTokens (fileType.extensions, ";", {});
    }

    throw HostError ("cannot tell the audio format of " + file.getFullPathName()
                     + " from its extension (render knows ." + known.joinIntoString (", .") + ")");
}

std::unique_ptr<juce::AudioFormat> createFormat (AudioFileType type)
{
    switch (type)
    {
        case AudioFileType::wav:  return std::make_unique<juce::WavAudioFormat>();
        case AudioFileType::aiff: return std::make_unique<juce::AiffAudioFormat>();
        case AudioFileType::flac: return std::make_unique<juce::FlacAudioFormat>();
    }

    // Reached only by a value outside the enum; release builds then return null.
    jassertfalse;
    return {};
}

void expectReadableFile (const juce::File& file)
{
    // Two checks, so a missing path and a directory get different messages.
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

/** How many sample frames of a WAV or AIFF file lie inside the file. JUCE's readers
    take the header's word for the length and read silence past the file's end; a
    memory map of the claimed frames stops at the end, so the frames it covers are the
    ones really there. The map is only made, never read.
*/
juce::int64 countMappableFrames (juce::AudioFormat& format, const juce::File& file)
{
    const std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));

    // Null when the format gives no mapped reader. Then the count is 0, which openAudioFile
    // reports as no audio.
    if (mapped == nullptr || ! mapped->mapSectionOfFile ({ 0, mapped->lengthInSamples }))
        return 0;

    return mapped->getMappedSection().getLength();
}

juce::int64 countFramesHeld (AudioFileType type, juce::AudioFormat& format, const juce::File& file, juce::int64 claimedLength)
{
    // FLAC is compressed, so a memory map cannot measure it and its frames are counted another
    // way.
    if (type == AudioFileType::flac)
        return countFlacFramesHeld (file, claimedLength);

    // Never more than the header claims. A header claiming 48000 frames over a map of 30000 gives
    // 30000.
    return juce::jmin (claimedLength, countMappableFrames (format, file));
}
} // namespace

AudioFileSource openAudioFile (const juce::File& file)
{
    // Opened before the extension lookup, so a missing file reports "no such file" rather than an
    // unknown format.
    auto stream = openForReading (file);
    const auto& fileType = findAudioFileType (file);
    const auto format = createFormat (fileType.type);
    // The reader takes the stream, and with true it also deletes the stream if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));

    if (reader == nullptr)
        throw HostError (juce::String ("not ") + fileType.article + " " + fileType.name + " file: " + file.getFullPathName());

    if (reader->numChannels < 1 || reader->sampleRate <= 0.0 || reader->lengthInSamples < 0)
        throw HostError ("unusable audio file (channels, rate or length): " + file.getFullPathName());

    const auto claimedLength = reader->lengthInSamples;
    const auto length = countFramesHeld (fileType.type, *format, file, claimedLength);

    // The header's claim is added to the message only when it claimed any frames.
    if (length <= 0)
        throw HostError ("no audio in " + file.getFullPathName()
                         + (claimedLength > 0 ? " (its header claims " + juce::String (claimedLength) + " sample frames)" : juce::String()));

    return { std::move (reader), length, claimedLength };
}

void expectWritableAudioFormat (const juce::File& file)
{
    // The same lookup with its result unused, so an unwritable extension fails before any work.
    findAudioFileType (file);
}

std::unique_ptr<juce::AudioFormatWriter> createAudioWriter (const juce::File& file, std::unique_ptr<juce::OutputStream> stream,
                                                            double sampleRate, int numChannels)
{
    const auto& fileType = findAudioFileType (file);
    const auto channels = (unsigned int) numChannels;
    std::unique_ptr<juce::AudioFormatWriter> writer;

    // AIFF gets this program's float writer, since JUCE's AIFF writer stores integers only.
    if (fileType.type == AudioFileType::aiff)
        writer = std::make_unique<AiffFloatWriter> (stream.get(), sampleRate, channels);
    else if (fileType.type == AudioFileType::flac)
        writer.reset (juce::FlacAudioFormat().createWriterFor (stream.get(), sampleRate, channels, flacBitsPerSample, {}, 0));
    else
        writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, channels, floatBitsPerSample, {}, 0));

    // On failure the stream is still owned here and is deleted on return.
    if (writer == nullptr)
        throw HostError ("cannot write " + file.getFullPathName() + " as " + fileType.name + " at " + juce::String (sampleRate) + " Hz");

    // Released only after a writer exists, so the stream never has two owners.
    stream.release();   // the writer owns it now
    return writer;
}

void writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate)
{
    writeFileAtomically (file, [&] (std::unique_ptr<juce::FileOutputStream> stream)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                              static_cast<unsigned int> (samples.getNumChannels()),
                                                                              floatBitsPerSample, {}, 0));
        if (writer == nullptr)
            return false;

        stream.release();   // the writer owns it now
        // The flush counts towards success, so a failure while the writer empties its buffers also
        // fails the write.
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
        // Checked after the flush, which is where buffered write errors surface.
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
    // Refused before a temporary file is made beside a directory.
    if (file.isDirectory())
        throw HostError ("cannot write " + file.getFullPathName() + ": it is a directory");

    // TemporaryFile deletes its file when it goes out of scope. A throw below therefore leaves the
    // target as it was.
    const juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (stream->failedToOpen())
        throw HostError ("cannot write " + file.getFullPathName() + ": " + stream->getStatus().getErrorMessage());

    // The callback takes the stream by value, so the stream is closed by the time the callback
    // returns, before the rename.
    if (! writer (std::move (stream)))
        throw HostError ("cannot write " + file.getFullPathName());

    if (! temporary.overwriteTargetFileWithTemporary())
        throw HostError ("cannot replace " + file.getFullPathName());
}
} // namespace orvalen::host
