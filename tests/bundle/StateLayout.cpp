/*
 * Reads, writes, splits and joins the saved-state bytes laid out in the header: the processor's
 * blob (magic, 32-bit length, XML, zero) followed by the wrapper's block (lead-in, tree, 64-bit
 * tree size, marker). All integers are little-endian. The read helpers use JUCE's ByteOrder and
 * the write helpers shift out one byte at a time, so the host's byte order never matters. split
 * accepts a state only when both length fields add up to its exact size. join builds the same
 * layout from parts. processorBlob finds the block from the end using only the tree size.
 */
#include "StateLayout.h"

namespace state_layout
{
juce::uint32 readUint32 (const std::vector<char>& bytes, size_t offset)
{
    return juce::ByteOrder::littleEndianInt (bytes.data() + offset);
}

juce::uint64 readUint64 (const std::vector<char>& bytes, size_t offset)
{
    return juce::ByteOrder::littleEndianInt64 (bytes.data() + offset);
}

void writeUint32 (std::vector<char>& bytes, size_t offset, juce::uint32 value)
{
    // Lowest byte first, so 0x01020304 lands as 04 03 02 01; the bytes must already exist, since
    // indexing never grows the vector.
    for (size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char> ((value >> (8 * i)) & 0xff);
}

void writeUint64 (std::vector<char>& bytes, size_t offset, juce::uint64 value)
{
    for (size_t i = 0; i < 8; ++i)
        bytes[offset + i] = static_cast<char> ((value >> (8 * i)) & 0xff);
}

bool endsWithMarker (const std::vector<char>& state)
{
    // The size check comes first so the iterator subtraction never reaches before begin();
    // markerSize leaves out the marker literal's terminating zero.
    return state.size() >= markerSize
        && std::equal (state.end() - static_cast<std::ptrdiff_t> (markerSize), state.end(), privateDataMarker);
}

size_t sizeFieldOffset (const std::vector<char>& state)
{
    // The size field sits right before the marker; callers must make sure the state holds at least
    // markerSize + sizeFieldSize bytes, or this unsigned subtraction wraps.
    return state.size() - markerSize - sizeFieldSize;
}

std::optional<std::vector<char>> processorBlob (const std::vector<char>& state)
{
    // A state without the marker, or too short to hold the size field, counts whole as the
    // processor's blob.
    if (! endsWithMarker (state) || state.size() < markerSize + sizeFieldSize)
        return state;

    const auto treeSize = readUint64 (state, sizeFieldOffset (state));

    // Subtracting from the size rather than adding to the tree size keeps a claim such as 2^64 - 1
    // from wrapping round into a pass.
    if (state.size() < blockOverhead || treeSize > state.size() - blockOverhead)
        return std::nullopt;

    // With blockOverhead 31 (8 + 8 + 15), a 200-byte state claiming a 100-byte tree yields a
    // 69-byte blob.
    const auto blobSize = static_cast<std::ptrdiff_t> (state.size() - blockOverhead - treeSize);
    return std::vector<char> (state.begin(), state.begin() + blobSize);
}

std::optional<StateParts> split (const std::vector<char>& state)
{
    if (state.size() < blobOverhead + blockOverhead || ! endsWithMarker (state))
        return std::nullopt;

    const auto xmlLength = readUint32 (state, lengthFieldOffset);
    const auto treeSize = readUint64 (state, sizeFieldOffset (state));

    // Widening before adding keeps the sum from wrapping where size_t is 32 bits; an XML length
    // off by one byte rejects the whole state instead of cutting in the wrong place.
    if (static_cast<juce::uint64> (blobOverhead) + xmlLength + blockOverhead + treeSize != state.size())
        return std::nullopt;

    // The tree follows the blob and the lead-in: for 50 bytes of XML it starts at 9 + 50 + 8 = 67.
    const auto treeStart = state.begin() + static_cast<std::ptrdiff_t> (blobOverhead + xmlLength + leadInSize);

    return StateParts { std::string (state.data() + xmlOffset, xmlLength),
                        { treeStart, treeStart + static_cast<std::ptrdiff_t> (treeSize) } };
}

std::vector<char> join (const StateParts& parts)
{
    const auto& xml = parts.xml;

    // Only the four magic characters are copied; the resize creates the length field so
    // writeUint32 can fill it in place.
    std::vector<char> state (xmlMagic, xmlMagic + magicSize);
    state.resize (xmlOffset);
    writeUint32 (state, lengthFieldOffset, static_cast<juce::uint32> (xml.size()));
    state.insert (state.end(), xml.begin(), xml.end());
    state.push_back (0);

    // The size field is reserved with resize before writeUint64 writes into it, since that helper
    // does not append.
    state.resize (state.size() + leadInSize, 0);
    state.insert (state.end(), parts.privateTree.begin(), parts.privateTree.end());
    state.resize (state.size() + sizeFieldSize);
    writeUint64 (state, state.size() - sizeFieldSize, parts.privateTree.size());
    state.insert (state.end(), privateDataMarker, privateDataMarker + markerSize);

    return state;
}
} // namespace state_layout
