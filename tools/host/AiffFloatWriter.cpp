#include "AiffFloatWriter.h"

#include <array>
#include <cstring>

namespace orvalen::host
{
namespace
{
constexpr unsigned int floatBits = 32;
constexpr juce::uint32 aifcVersion = 0xa2805140;   // the only version of AIFF-C there is
constexpr char floatTypeName[] = "32-bit floating point";
constexpr int floatTypeNameLength = sizeof (floatTypeName) - 1;

// The COMM chunk: channels, frames, sample size, rate, sample type and its name as a
// Pascal string (a length byte, then the characters; 22 bytes, so no pad byte).
constexpr int commonChunkSize = 2 + 4 + 2 + 10 + 4 + 1 + floatTypeNameLength;
static_assert (commonChunkSize % 2 == 0);

constexpr juce::int64 formTypeSize = 4, versionChunkSize = 8 + 4, soundChunkHeaderSize = 8 + 8;

// Chunk sizes are 32-bit numbers: everything after the FORM chunk's own size must fit.
constexpr juce::int64 largestFormSize = 0xffffffffLL;

void writeChunkName (juce::OutputStream& out, const char (&name)[5])
{
    out.write (name, 4);
}

/** A whole number of hertz as AIFF's 80-bit extended float: a 15-bit exponent, then
    a 64-bit mantissa whose top bit is the integer part. */
std::array<juce::uint8, 10> toExtendedFloat (juce::uint32 hertz)
{
    std::array<juce::uint8, 10> bytes {};

    if (hertz == 0)
        return bytes;

    auto exponent = 16383 + 31;

    while ((hertz & 0x80000000u) == 0)
    {
        hertz <<= 1;
        --exponent;
    }

    bytes[0] = (juce::uint8) (exponent >> 8);
    bytes[1] = (juce::uint8) (exponent & 0xff);

    for (int i = 0; i < 4; ++i)
        bytes[(size_t) (2 + i)] = (juce::uint8) (hertz >> (24 - 8 * i));

    return bytes;
}
} // namespace

AiffFloatWriter::AiffFloatWriter (juce::OutputStream* stream, double rate, unsigned int channels)
    : AudioFormatWriter (stream, "AIFF file", rate, channels, floatBits),
      headerPosition (stream->getPosition())
{
    usesFloatingPointData = true;
    writeHeader();
}

AiffFloatWriter::~AiffFloatWriter()
{
    writeHeader();
}

bool AiffFloatWriter::write (const int** samples, int numSamples)
{
    const auto frameBytes = (size_t) numChannels * sizeof (float);
    const auto formSizeAfter = formTypeSize + versionChunkSize + 8 + commonChunkSize + soundChunkHeaderSize
                               + (framesWritten + numSamples) * (juce::int64) frameBytes;

    if (formSizeAfter > largestFormSize)
        return false;

    const auto bytes = (size_t) numSamples * frameBytes;

    if (interleavedSize < bytes)
    {
        interleaved.malloc (bytes);
        interleavedSize = bytes;
    }

    // Big-endian floats, frame after frame.
    auto* out = interleaved.get();

    for (int i = 0; i < numSamples; ++i)
    {
        for (unsigned int channel = 0; channel < numChannels; ++channel)
        {
            juce::uint32 bits;
            std::memcpy (&bits, samples[channel] + i, sizeof (bits));
            bits = juce::ByteOrder::swapIfLittleEndian (bits);
            std::memcpy (out, &bits, sizeof (bits));
            out += sizeof (bits);
        }
    }

    if (! output->write (interleaved.get(), bytes))
        return false;

    framesWritten += numSamples;
    return true;
}

void AiffFloatWriter::writeHeader()
{
    const auto end = output->getPosition();
    const auto audioBytes = framesWritten * (juce::int64) numChannels * (juce::int64) sizeof (float);
    const auto formSize = formTypeSize + versionChunkSize + 8 + commonChunkSize + soundChunkHeaderSize + audioBytes;

    output->setPosition (headerPosition);

    writeChunkName (*output, "FORM");
    output->writeIntBigEndian ((int) (juce::uint32) formSize);
    writeChunkName (*output, "AIFC");

    writeChunkName (*output, "FVER");
    output->writeIntBigEndian (4);
    output->writeIntBigEndian ((int) aifcVersion);

    writeChunkName (*output, "COMM");
    output->writeIntBigEndian (commonChunkSize);
    output->writeShortBigEndian ((short) numChannels);
    output->writeIntBigEndian ((int) (juce::uint32) framesWritten);
    output->writeShortBigEndian ((short) floatBits);
    const auto rate = toExtendedFloat ((juce::uint32) juce::roundToInt (sampleRate));
    output->write (rate.data(), rate.size());
    writeChunkName (*output, "fl32");
    output->writeByte ((char) floatTypeNameLength);
    output->write (floatTypeName, floatTypeNameLength);

    writeChunkName (*output, "SSND");
    output->writeIntBigEndian ((int) (juce::uint32) (8 + audioBytes));
    output->writeIntBigEndian (0);   // offset of the first frame
    output->writeIntBigEndian (0);   // block size: not aligned

    if (end > output->getPosition())
        output->setPosition (end);
}
} // namespace orvalen::host
