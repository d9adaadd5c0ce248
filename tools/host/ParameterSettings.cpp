/*
 * Parses "KEY=VALUE" text into a key and a 0..1 value, and finds the parameter a key names in a
 * list of VST3 IDs and titles. findParameter tries three matches in turn: a literal numeric ID,
 * the ID JUCE derives from a string ID, and then the title. Each match is a first-hit scan. When
 * none of them hits, it throws with every title listed.
 */
#include "ParameterSettings.h"

#include "ArgumentParsing.h"
#include "HostError.h"

#include <optional>

namespace orvalen::host
{
namespace
{
// Accepts up to 10 decimal digits, or hex digits after "0x", and only values that fit in 32 bits.
// "0x1F" gives 31; "4294967296" is one past the maximum and is rejected; "12a" is not numeric.
std::optional<juce::uint32> parseNumericId (const juce::String& key)
{
    const auto isHex = key.startsWithIgnoreCase ("0x");
    const auto digits = isHex ? key.substring (2) : key;
    const auto allowed = isHex ? "0123456789abcdefABCDEF" : "0123456789";

    if (digits.isEmpty() || digits.length() > 10 || ! digits.containsOnly (allowed))
        return std::nullopt;

    const auto value = isHex ? digits.getHexValue64() : digits.getLargeIntValue();

    if (value < 0 || value > static_cast<juce::int64> (std::numeric_limits<juce::uint32>::max()))
        return std::nullopt;

    return static_cast<juce::uint32> (value);
}

// Returns the lowest matching index, so when IDs or titles are duplicated the earlier parameter
// wins.
template <typename Predicate>
std::optional<size_t> findFirst (const std::vector<ParameterName>& parameters, Predicate&& matches)
{
    for (size_t i = 0; i < parameters.size(); ++i)
        if (matches (parameters[i]))
            return i;

    return std::nullopt;
}
} // namespace

juce::uint32 juceVst3IdFor (const juce::String& parameterId)
{
    // Takes the hash as unsigned and masks off the top bit, so the result always fits in 31 bits.
    return static_cast<juce::uint32> (parameterId.hashCode()) & 0x7fffffffu;
}

ParameterSetting parseParameterSetting (const juce::String& text)
{
    const auto separator = text.indexOfChar ('=');

    // A negative index means there is no '=', and 0 means the key before it is empty; both are
    // rejected.
    if (separator <= 0)
        throw HostError ("--set needs ID=VALUE, not '" + text + "'");

    const auto key = text.substring (0, separator).trim();
    const auto value = parseNumber (text.substring (separator + 1), "the value of " + key, 0.0, 1.0);

    return { key, value };
}

size_t findParameter (const std::vector<ParameterName>& parameters, const juce::String& key)
{
    // A numeric key that matches no ID still falls through to the string-ID and title matches, so
    // a parameter titled "42" can be found.
    if (const auto id = parseNumericId (key))
        if (const auto index = findFirst (parameters, [&] (const auto& p) { return p.vst3Id == *id; }))
            return *index;

    const auto derivedId = juceVst3IdFor (key);

    if (const auto index = findFirst (parameters, [&] (const auto& p) { return p.vst3Id == derivedId; }))
        return *index;

    if (const auto index = findFirst (parameters, [&] (const auto& p) { return p.title.equalsIgnoreCase (key); }))
        return *index;

    juce::StringArray titles;

    for (const auto& parameter : parameters)
        titles.add (parameter.title);

    throw HostError ("unknown parameter '" + key + "' (the plug-in has: " + titles.joinIntoString (", ") + ")");
}
} // namespace orvalen::host
