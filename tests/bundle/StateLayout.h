#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

/** The layout of the component's saved state, as hosts store it:

        "VC2!"  n (32-bit LE)  XML (n bytes)  0                the processor's blob
        8 zero bytes  tree (t bytes)  t (64-bit LE)  "JUCEPrivateData"   the wrapper's block
*/
namespace state_layout
{
constexpr char xmlMagic[] = "VC2!";
constexpr char privateDataMarker[] = "JUCEPrivateData";

constexpr size_t magicSize = 4;
constexpr size_t lengthFieldOffset = 4;
constexpr size_t xmlOffset = 8;
constexpr size_t blobOverhead = 9;            // magic, length and the zero after the XML
constexpr size_t leadInSize = 8;
constexpr size_t sizeFieldSize = 8;
constexpr size_t markerSize = sizeof (privateDataMarker) - 1;
constexpr size_t blockOverhead = leadInSize + sizeFieldSize + markerSize;

/** A state taken apart; the XML as raw bytes, which may be malformed. */
struct StateParts
{
    std::string xml;
    std::vector<char> privateTree;
};

std::optional<StateParts> split (const std::vector<char>& state);
std::vector<char> join (const StateParts& parts);

juce::uint32 readUint32 (const std::vector<char>& bytes, size_t offset);
juce::uint64 readUint64 (const std::vector<char>& bytes, size_t offset);
void writeUint32 (std::vector<char>& bytes, size_t offset, juce::uint32 value);
void writeUint64 (std::vector<char>& bytes, size_t offset, juce::uint64 value);

bool endsWithMarker (const std::vector<char>& state);

/** Where the tree's size field is, in a state that ends with the marker. */
size_t sizeFieldOffset (const std::vector<char>& state);

/** The processor's blob as the plug-in's wrapper cuts it from a state: all of it
    without the marker, or the part before the wrapper's block. Nothing when the
    wrapper's block does not lie inside the state.
*/
std::optional<std::vector<char>> processorBlob (const std::vector<char>& state);
} // namespace state_layout
