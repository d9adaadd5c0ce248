#include "ValueTreeBytes.h"

#include "Utf8.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace orvalen
{
namespace
{
/** The type markers of JUCE's var binary form, and the size of what follows each. */
enum VarMarker : unsigned char
{
    intMarker = 1,
    boolTrueMarker = 2,
    boolFalseMarker = 3,
    doubleMarker = 4,
    stringMarker = 5,
    int64Marker = 6,
    arrayMarker = 7,
    binaryMarker = 8,
    undefinedMarker = 9
};

constexpr int deepestNesting = 32;   // far beyond any tree JUCE writes into a state
constexpr int smallestTreeSize = 4;  // a one-letter type, its zero and two zero counts
constexpr int smallestPropertySize = 3;   // a one-letter name, its zero and an empty value

/** Walks the bytes the way JUCE's reader would, failing instead of trusting them. */
class TreeWalker
{
public:
    TreeWalker (const void* data, size_t size)
        : next (static_cast<const unsigned char*> (data)), end (next + size) {}

    bool walkWholeTree()
    {
        return walkTree (0) && next == end;
    }

private:
    size_t bytesLeft() const noexcept    { return static_cast<size_t> (end - next); }

    bool skip (size_t count)
    {
        if (count > bytesLeft())
            return false;

        next += count;
        return true;
    }

    /** A compressed int: a byte giving its length (1 to 4) and sign, then its bytes. */
    bool readCount (int& count)
    {
        if (bytesLeft() < 1)
            return false;

        const auto sizeByte = *next++;
        const auto length = static_cast<size_t> (sizeByte & 0x7f);
        const auto isNegative = (sizeByte & 0x80) != 0;

        if (sizeByte == 0)
        {
            count = 0;
            return true;
        }

        if (length > 4 || length > bytesLeft())
            return false;

        std::uint32_t value = 0;

        for (size_t i = length; i-- > 0;)
            value = (value << 8) | next[i];

        next += length;

        if (isNegative || value > 0x7fffffff)
            return false;

        count = static_cast<int> (value);
        return true;
    }

    /** A count of items, each at least itemSize bytes long. */
    bool readItemCount (int& count, size_t itemSize)
    {
        return readCount (count) && static_cast<size_t> (count) <= bytesLeft() / itemSize;
    }

    /** A zero-terminated UTF-8 string of at least one character. */
    bool readName()
    {
        const auto* terminator = static_cast<const unsigned char*> (std::memchr (next, 0, bytesLeft()));

        if (terminator == nullptr || terminator == next)
            return false;

        const std::string_view text (reinterpret_cast<const char*> (next), static_cast<size_t> (terminator - next));
        next = terminator + 1;
        return isValidUtf8 (text);
    }

    bool walkTree (int depth)
    {
        int properties = 0, children = 0;

        if (depth > deepestNesting || ! readName() || ! readItemCount (properties, smallestPropertySize))
            return false;

        for (int i = 0; i < properties; ++i)
            if (! readName() || ! walkValue (depth))
                return false;

        if (! readItemCount (children, smallestTreeSize))
            return false;

        for (int i = 0; i < children; ++i)
            if (! walkTree (depth + 1))
                return false;

        return true;
    }

    /** A value: its size in bytes (the marker included), its marker, then its payload. */
    bool walkValue (int depth)
    {
        int size = 0;

        if (! readCount (size) || static_cast<size_t> (size) > bytesLeft())
            return false;

        if (size == 0)
            return true;   // void

        const auto marker = *next++;
        const auto payload = static_cast<size_t> (size - 1);

        switch (marker)
        {
            case boolTrueMarker:
            case boolFalseMarker:
            case undefinedMarker:   return payload == 0;
            case intMarker:         return payload == 4 && skip (payload);
            case doubleMarker:
            case int64Marker:       return payload == 8 && skip (payload);
            case stringMarker:      return walkStringPayload (payload);
            case arrayMarker:       return walkArrayPayload (payload, depth);
            default:                return skip (payload);   // binary, or a kind JUCE skips
        }
    }

    bool walkStringPayload (size_t payload)
    {
        if (payload == 0 || next[payload - 1] != 0)
            return false;

        const std::string_view text (reinterpret_cast<const char*> (next));
        next += payload;
        return isValidUtf8 (text);
    }

    bool walkArrayPayload (size_t payload, int depth)
    {
        const auto* start = next;
        int items = 0;

        if (depth >= deepestNesting || ! readItemCount (items, 1))
            return false;

        for (int i = 0; i < items; ++i)
            if (! walkValue (depth + 1))
                return false;

        return static_cast<size_t> (next - start) == payload;
    }

    const unsigned char* next;
    const unsigned char* const end;
};
} // namespace

bool isWellFormedValueTree (const void* data, size_t size) noexcept
{
    return data != nullptr && TreeWalker (data, size).walkWholeTree();
}
} // namespace orvalen
