#pragma once

#include <cstddef>

namespace orvalen
{
/** True when the bytes hold exactly one tree in JUCE's ValueTree binary form, laid
    out so that JUCE's reader stays inside them:

    - every count is a well-formed, non-negative compressed int that the bytes left
      could possibly hold;
    - every name and string ends inside the bytes and is valid UTF-8;
    - every value lies inside the bytes, and fixed-size values have their size;
    - nesting stays shallow, and nothing is left over.

    JUCE's reader trusts its counts (a damaged property count makes it read past
    the end a billion times) and recurses into children without limit, so damaged
    bytes must be turned away before it sees them.
*/
bool isWellFormedValueTree (const void* data, size_t size) noexcept;
} // namespace orvalen
