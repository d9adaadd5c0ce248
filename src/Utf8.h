#pragma once

#include <cstdint>
#include <string_view>

namespace orvalen
{
/** True when the bytes are well-formed UTF-8 as RFC 3629 defines it: no stray
    continuation bytes, no cut-off sequences, no overlong forms, no surrogates and
    nothing above U+10FFFF.

    Saved states are checked with this before JUCE's text readers see them: those
    readers step backwards over continuation bytes and can loop for ever on
    malformed text.
*/
inline bool isValidUtf8 (std::string_view text) noexcept
{
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char> (text[i]);

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t length = 0;
        std::uint32_t codePoint = 0, smallest = 0;

        if ((lead & 0xe0) == 0xc0)        { length = 2; codePoint = lead & 0x1fu; smallest = 0x80; }
        else if ((lead & 0xf0) == 0xe0)   { length = 3; codePoint = lead & 0x0fu; smallest = 0x800; }
        else if ((lead & 0xf8) == 0xf0)   { length = 4; codePoint = lead & 0x07u; smallest = 0x10000; }
        else                              return false;

        if (text.size() - i < length)
            return false;

        for (size_t k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char> (text[i + k]);

            if ((next & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        const auto isSurrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;

        if (codePoint < smallest || codePoint > 0x10ffff || isSurrogate)
            return false;

        i += length;
    }

    return true;
}
} // namespace orvalen
