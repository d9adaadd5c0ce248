#pragma once

#include <string_view>

namespace orvalen
{
/** True when JUCE's XML reader can be trusted with the text: it is at most 64 KiB
    long, valid UTF-8, and no element lies more than 64 levels deep.

    The reader loops for ever on some malformed UTF-8; it recurses once per level of
    nesting, so a few hundred kilobytes of nested elements overflow the stack; and
    some long texts (many entities, many attributes) take it time that grows with
    the square of their length. Our own saves are a few hundred bytes, two levels
    deep.
*/
bool isSafeToReadAsXml (std::string_view text) noexcept;
} // namespace orvalen
