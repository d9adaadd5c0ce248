/*
 * Encodes a picture with JUCE's PNG encoder into memory, then copies out only the signature and
 * the IHDR, IDAT and IEND chunks before replacing the file. keepPixelChunks steps from chunk to
 * chunk by each chunk's length field, so it depends on the encoder's output being well-formed.
 */
#include "PngFile.h"

namespace
{
    constexpr size_t signatureSize = 8;
    constexpr size_t chunkOverhead = 12; // length, type and CRC around each chunk's data

    juce::uint32 readBigEndian (const juce::uint8* bytes)
    {
        return (juce::uint32) bytes[0] << 24 | (juce::uint32) bytes[1] << 16 | (juce::uint32) bytes[2] << 8 | (juce::uint32) bytes[3];
    }

    bool isPixelChunk (const juce::uint8* type)
    {
        // The four type bytes compared as text, exactly and case-sensitively.
        const juce::String name (reinterpret_cast<const char*> (type), 4);
        return name == "IHDR" || name == "IDAT" || name == "IEND";
    }

    /** Copies whole chunks, CRCs included, so the kept ones stay valid as they are. */
    juce::MemoryBlock keepPixelChunks (const juce::MemoryBlock& png)
    {
        const auto* bytes = static_cast<const juce::uint8*> (png.getData());
        juce::MemoryBlock lean (bytes, signatureSize);

        // Stops once fewer than 12 bytes remain, so a chunk's length and type are never read past
        // the end.
        for (auto position = signatureSize; position + chunkOverhead <= png.getSize();)
        {
            // The length field counts only the data: an empty IEND chunk still takes 0 + 12 = 12
            // bytes.
            const auto chunkSize = chunkOverhead + readBigEndian (bytes + position);

            // The type follows the 4-byte length.
            if (isPixelChunk (bytes + position + 4))
                lean.append (bytes + position, chunkSize);

            position += chunkSize;
        }

        return lean;
    }
}

bool writeLeanPng (const juce::Image& picture, const juce::File& file)
{
    juce::MemoryOutputStream encoded;

    if (! juce::PNGImageFormat().writeImageToStream (picture, encoded))
        return false;

    const auto lean = keepPixelChunks (encoded.getMemoryBlock());
    return file.replaceWithData (lean.getData(), lean.getSize());
}
