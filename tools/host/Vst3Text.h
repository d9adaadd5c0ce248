#pragma once

#include "Vst3Interfaces.h"

#include <cstring>

namespace orvalen::host
{
/** The text in a fixed-width UTF-16 field, up to its first zero or its end. */
template <size_t size>
juce::String fromVst3Text (const Steinberg::char16 (&text)[size])
{
    size_t length = 0;

    while (length < size && text[length] != 0)
        ++length;

    return { juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)), length };
}

/** The text in a fixed-width 8-bit field, up to its first zero or its end. */
template <size_t size>
juce::String fromVst3Text (const Steinberg::char8 (&text)[size])
{
    size_t length = 0;

    while (length < size && text[length] != 0)
        ++length;

    return juce::String::fromUTF8 (text, static_cast<int> (length));
}

/** Writes text into a fixed-width UTF-16 field, cut to fit and zero-terminated. */
void toVst3Text (const juce::String& text, Steinberg::Vst::String128 destination);

/** The name of a VST3 result code with its number, e.g. "kResultFalse (1)". */
juce::String describeResult (Steinberg::tresult result);

/** A 16-byte ID as four groups of eight hex digits, in byte order. */
juce::String describeClassId (const Steinberg::TUID id);

/** A normalised value printed the same way everywhere. */
juce::String formatNormalised (double value);
} // namespace orvalen::host
