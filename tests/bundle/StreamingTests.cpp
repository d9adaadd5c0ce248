/*  orvalen-host's streaming render of audio files through the bundle, compared with
    the whole-file render in memory; its output formats; and files cut short.
*/
#include "BatchRender.h"
#include "BundleUnderTest.h"
#include "HostError.h"
#include "InMemoryRender.h"
#include "OfflineRender.h"
#include "TestAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace
{
using bundle_test::haveSameBits;
using bundle_test::makeNoise;
using orvalen::host::ParameterSetting;

// Used for written files, plug-in loads and in-memory renders alike, so no rate conversion comes
// in.
constexpr double fileRate = 44100.0;
// 22087 leaves a last block of 7 frames at size 64 and of 87 at size 1000.
constexpr int noiseLength = 22087;   // not a multiple of any block size used, so renders end on a short block
constexpr int blockSizes[] { 64, 1000 };

// Shared by the streaming and in-memory renders so their outputs can be compared bit for bit.
const std::vector<ParameterSetting> strongSettings { { "amount", 0.8 }, { "frequency", 0.5 }, { "pinch", 0.3 } };

/** An input file format as a sound library holds it. */
struct InputFormat
{
    const char* fileName;
    int bitsPerSample;
    int bytesPerStereoFrame;   // 0 for a compressed format
};

// Frame size is two channels times bits over eight: 32 bits gives 8, 24 gives 6.
const InputFormat inputFormats[] {
    { "in.wav", 32, 8 },    // JUCE's WAV writer stores 32 bits as float
    { "in.aiff", 24, 6 },
    { "in.flac", 24, 0 }
};

/** A folder of its own for a test, deleted with everything in it. */
struct ScratchFolder
{
    // Creates the directory at the temporary path so files can be written inside it.
    ScratchFolder() { folder.getFile().createDirectory(); }
    juce::File file (const char* name) const { return folder.getFile().getChildFile (name); }

    juce::TemporaryFile folder;
};

void writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& samples, int bitsPerSample)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    // ASSERT returns from this void function, so nothing is written when the extension is unknown.
    ASSERT_NE (format, nullptr) << file.getFullPathName();

    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), fileRate, (unsigned int) samples.getNumChannels(),
                                                                              bitsPerSample, {}, 0));
    ASSERT_NE (writer, nullptr) << file.getFullPathName();
    // Once created, the writer owns the stream, so ownership is released only after creation
    // succeeded; on failure the unique_ptr still deletes the stream.
    stream.release();
    // The writer is destroyed when the function returns, and only then is the file complete.
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()));
}

struct DecodedFile
{
    juce::AudioBuffer<float> samples;
    unsigned int bitsPerSample = 0;
};

/** The whole file as JUCE's reader for its format gives it. */
DecodedFile readAudioFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    // Throws rather than asserting so that callers in value expressions stop.
    if (reader == nullptr)
        throw std::runtime_error ("cannot read " + file.getFullPathName().toStdString());

    // Sized from the channel count and length the header states.
    DecodedFile decoded { juce::AudioBuffer<float> ((int) reader->numChannels, (int) reader->lengthInSamples), reader->bitsPerSample };
    // Both flags are true, so the left and right channels are both filled.
    reader->read (&decoded.samples, 0, decoded.samples.getNumSamples(), 0, true, true);
    return decoded;
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const std::vector<ParameterSetting>& settings, int blockSize)
{
    // A fresh instance per render, so no state carries over between the two renders compared.
    auto plugin = orvalen::host::loadPluginInstance (bundle_test::getBundle(), fileRate, blockSize);
    orvalen::host::applyParameterSettings (*plugin, settings, fileRate);
    return plugin;
}

/** Streams input to output through a freshly loaded plug-in; returns what it printed. */
std::string renderFile (const juce::File& input, const juce::File& output, const std::vector<ParameterSetting>& settings, int blockSize)
{
    orvalen::host::RenderOptions options;
    options.blockSize = blockSize;
    std::ostringstream err;
    // Whatever the host reports goes into err; an empty string means it printed nothing.
    orvalen::host::renderFile (*loadPlugin (settings, blockSize), { input, output }, options, err, input.getFileName());
    return err.str();
}

juce::AudioBuffer<float> renderInMemory (const juce::AudioBuffer<float>& input, const std::vector<ParameterSetting>& settings, int blockSize)
{
    return bundle_test::renderInMemory (*loadPlugin (settings, blockSize), input, fileRate, blockSize);
}

juce::AudioBuffer<float> firstFrames (const juce::AudioBuffer<float>& buffer, int length)
{
    // length must not exceed the buffer's frames; every channel is copied from frame 0.
    juce::AudioBuffer<float> first (buffer.getNumChannels(), length);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        first.copyFrom (channel, 0, buffer, channel, 0, length);

    return first;
}

/** Keeps the first fraction of the file's bytes, as a crashed recorder or an
    interrupted copy leaves it: the header still claims the whole length. */
void cutShort (const juce::File& file, double fraction)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // At fraction 0.6, a 100-byte file keeps its first 60 bytes.
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), (size_t) ((double) bytes.getSize() * fraction)));
}
} // namespace

TEST (StreamingRender, MatchesTheInMemoryRenderForEachInputFormatAndBlockSize)
{
    bundle_test::printNoiseSeed();
    const ScratchFolder scratch;

    for (const auto& format : inputFormats)
    {
        const auto input = scratch.file (format.fileName);
        writeAudioFile (input, makeNoise (2, noiseLength), format.bitsPerSample);
        // The decoded samples, not the generated noise, are the reference, since 24-bit formats
        // quantize what was written.
        const auto decoded = readAudioFile (input).samples;

        for (const auto blockSize : blockSizes)
        {
            const auto output = scratch.file ("out.wav");
            EXPECT_EQ (renderFile (input, output, strongSettings, blockSize), "");
            // The streaming output must match the in-memory render of the same decoded input bit
            // for bit.
            EXPECT_TRUE (haveSameBits (readAudioFile (output).samples, renderInMemory (decoded, strongSettings, blockSize)))
                << format.fileName << " at block size " << blockSize;
        }
    }
}

TEST (StreamingRender, WritesFloatToWavAndAiffAnd24BitIntegersToFlac)
{
    bundle_test::printNoiseSeed();
    const ScratchFolder scratch;

    // Peaks above full scale, which float keeps; the plug-in passes all through at amount 0.
    const auto loud = makeNoise (2, noiseLength, 1.5f);
    const auto input = scratch.file ("loud.wav");
    writeAudioFile (input, loud, 32);

    for (const auto* name : { "out.wav", "out.aif" })
    {
        // At amount 0 the output should equal the input exactly, peaks above 1 included.
        renderFile (input, scratch.file (name), { { "amount", 0.0 } }, blockSizes[0]);
        EXPECT_TRUE (haveSameBits (readAudioFile (scratch.file (name)).samples, loud)) << name;
    }

    renderFile (input, scratch.file ("out.flac"), { { "amount", 0.0 } }, blockSizes[0]);
    const auto flac = readAudioFile (scratch.file ("out.flac"));
    ASSERT_EQ (flac.bitsPerSample, 24u);
    ASSERT_EQ (flac.samples.getNumSamples(), noiseLength);
    // One 24-bit step, 2^-23; a 1.5 peak should come back as 1.0 within it.
    const auto step = 1.0f / (1 << 23);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < noiseLength; ++i)
            ASSERT_NEAR (flac.samples.getSample (channel, i), juce::jlimit (-1.0f, 1.0f, loud.getSample (channel, i)), step)
                << "channel " << channel << ", sample " << i;
}

TEST (StreamingRender, RendersWhatAFileCutShortHoldsAndSaysSo)
{
    bundle_test::printNoiseSeed();
    const ScratchFolder scratch;
    const auto blockSize = blockSizes[1];

    for (const auto& format : inputFormats)
    {
        const auto input = scratch.file (format.fileName);
        writeAudioFile (input, makeNoise (2, noiseLength), format.bitsPerSample);
        const auto whole = readAudioFile (input).samples;
        // Taken before cutting, so the header size can be derived below.
        const auto wholeSize = input.getSize();

        cutShort (input, 0.6);
        const auto output = scratch.file ("out.wav");
        const auto printed = renderFile (input, output, strongSettings, blockSize);
        const auto rendered = readAudioFile (output).samples;
        const auto length = rendered.getNumSamples();

        // An uncompressed file holds every whole frame left after its header.
        if (format.bytesPerStereoFrame > 0)
        {
            // The header is what the whole file holds beyond its frames: for the WAV, wholeSize -
            // 22087 * 8.
            const auto headerSize = wholeSize - (juce::int64) noiseLength * format.bytesPerStereoFrame;
            // Integer division drops a partial frame left at the cut.
            EXPECT_EQ (length, (input.getSize() - headerSize) / format.bytesPerStereoFrame) << format.fileName;
        }

        // Keeping 0.6 of the bytes should leave more than half of the frames but fewer than all.
        EXPECT_GT (length, noiseLength / 2) << format.fileName;
        EXPECT_LT (length, noiseLength) << format.fileName;
        // The render must equal the in-memory render of exactly the frames the cut file still
        // holds.
        EXPECT_TRUE (haveSameBits (rendered, renderInMemory (firstFrames (whole, length), strongSettings, blockSize))) << format.fileName;

        const auto expectedWarning = "orvalen-host: warning: " + input.getFullPathName() + ": the header claims "
                                     + juce::String (noiseLength) + " sample frames";
        EXPECT_TRUE (juce::String (printed).startsWith (expectedWarning)) << printed;
        EXPECT_TRUE (juce::String (printed).contains ("the file holds " + juce::String (length) + " sample frames")) << printed;
        // The warning must be the only line printed.
        EXPECT_EQ (std::count (printed.begin(), printed.end(), '\n'), 1) << printed;
    }
}

TEST (StreamingRender, RefusesOtherChannelCountsAndLeavesNoFile)
{
    bundle_test::printNoiseSeed();
    const ScratchFolder scratch;
    const auto input = scratch.file ("three.wav");
    // Three channels, which the render refuses.
    writeAudioFile (input, makeNoise (3, noiseLength), 32);

    EXPECT_THROW (renderFile (input, scratch.file ("out.wav"), {}, blockSizes[0]), orvalen::host::HostError);

    // Neither the output nor its hidden temporary file.
    const auto left = scratch.folder.getFile().findChildFiles (juce::File::findFilesAndDirectories, false);
    // Only the input is left in the folder.
    ASSERT_EQ (left.size(), 1);
    EXPECT_EQ (left[0], input);
}
