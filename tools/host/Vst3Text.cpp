/*
 * Converts between JUCE strings and VST3's fixed-width text fields, and formats result codes,
 * class IDs and normalised values as text for messages.
 */
#include "Vst3Text.h"

namespace orvalen::host
{
void toVst3Text (const juce::String& text, Steinberg::Vst::String128 destination)
{
    constexpr auto capacity = sizeof (Steinberg::Vst::String128) / sizeof (Steinberg::Vst::TChar);
    // copyToUTF16 takes a byte limit that includes the terminating zero, so longer text is cut to
    // fit the String128 field.
    text.copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (destination), capacity * sizeof (Steinberg::Vst::TChar));
}

juce::String describeResult (Steinberg::tresult result)
{
    using namespace Steinberg;

    const auto name = [result]() -> juce::String
    {
        switch (result)
        {
            case kResultOk:         return "kResultOk";
            case kResultFalse:      return "kResultFalse";
            case kInvalidArgument:  return "kInvalidArgument";
            case kNotImplemented:   return "kNotImplemented";
            case kInternalError:    return "kInternalError";
            case kNotInitialized:   return "kNotInitialized";
            case kOutOfMemory:      return "kOutOfMemory";
            case kNoInterface:      return "kNoInterface";
            default:                return "unknown result";
        }
    }();

    // Codes that are not named still show their number after "unknown result".
    return name + " (" + juce::String (result) + ")";
}

juce::String describeClassId (const Steinberg::TUID id)
{
    juce::String text;

    for (size_t i = 0; i < sizeof (Steinberg::TUID); ++i)
    {
        // Puts a space before bytes 4, 8 and 12; with two digits per byte, this gives four groups
        // of eight.
        if (i > 0 && i % 4 == 0)
            text << ' ';

        text << juce::String::toHexString (static_cast<juce::uint8> (id[i])).paddedLeft ('0', 2).toUpperCase();
    }

    return text;
}

juce::String formatNormalised (double value)
{
    // Always six decimal places.
    return juce::String (value, 6);
}
} // namespace orvalen::host
