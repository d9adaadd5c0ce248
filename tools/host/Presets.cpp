/*
 * Resolves a preset, named as a factory preset or given as a .vstpreset path, into three
 * normalised values and turns them into --set requests. A file goes from raw bytes through the
 * VST3 preset's chunk list to its component state. Then the "VC2!" header, the length and the XML
 * text are checked before the XML is parsed and each PARAM element is read. Failures throw a
 * HostError naming the file, or yield nothing inside valuesInState.
 */
#include "Presets.h"

#include "FactoryPresetTable.h"
#include "HostError.h"
#include "XmlText.h"

#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/vstpresetfile.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace orvalen::host
{
namespace
{
// Files larger than 1 MiB are refused before they are loaded.
constexpr juce::int64 largestPresetFile = 1024 * 1024;   // ours are well under 1 KiB
constexpr char stateMagic[] = "VC2!";                     // before the XML of the plug-in's state
constexpr size_t stateMagicSize = sizeof (stateMagic) - 1;
// This is 8 bytes: the four magic characters followed by four bytes of length.
constexpr size_t stateHeaderSize = stateMagicSize + 4;    // the magic and the XML's 32-bit length
constexpr auto parameterElement = "PARAM";

juce::String listFactoryPresets()
{
    juce::StringArray names;

    // Names are joined in table order for the unknown-preset message.
    for (const auto& preset : presets::factoryPresets)
        names.add (preset.name);

    return names.joinIntoString (", ");
}

PresetValues findFactoryPreset (const juce::String& name)
{
    for (const auto& preset : presets::factoryPresets)
        if (name.equalsIgnoreCase (preset.name))
            return { preset.name, preset.amount, preset.frequency, preset.pinch };

    throw HostError ("unknown preset '" + name + "' (the factory presets are: " + listFactoryPresets() + ")");
}

juce::MemoryBlock readPresetBytes (const juce::File& file)
{
    if (! file.existsAsFile())
        throw HostError ("no such preset file: " + file.getFullPathName());

    juce::MemoryBlock bytes;

    if (file.getSize() > largestPresetFile || ! file.loadFileAsData (bytes))
        throw HostError ("cannot read " + file.getFullPathName() + " as a preset");

    return bytes;
}

/** The component state inside a .vstpreset, after checking whose preset it is. */
juce::MemoryBlock componentStateOf (juce::MemoryBlock bytes, const juce::File& file)
{
    // A lambda, so each damaged-file case builds the same error at the point where it throws.
    const auto damaged = [&] { return HostError ("damaged preset file: " + file.getFullPathName()); };

    Steinberg::MemoryStream stream (bytes.getData(), static_cast<Steinberg::TSize> (bytes.getSize()));
    Steinberg::Vst::PresetFile preset (&stream);

    if (! preset.readChunkList())
        throw damaged();

    Steinberg::FUID ours;
    ours.fromString (presets::vst3ClassId);

    // The file's class ID must equal the one parsed from presets::vst3ClassId, so another
    // plug-in's preset is reported as such rather than read.
    if (preset.getClassID() != ours)
        throw HostError (file.getFullPathName() + " is a preset of another plug-in, not of ORVALEN");

    const auto* entry = preset.getEntry (Steinberg::Vst::kComponentState);

    // The entry must lie inside the bytes read: an entry at offset 100 with size 50 needs at least
    // 150 bytes.
    if (entry == nullptr || entry->offset < 0 || entry->size <= 0
        || static_cast<juce::uint64> (entry->offset + entry->size) > bytes.getSize())
        throw damaged();

    // The state is copied into its own MemoryBlock, separate from the file's bytes.
    return { static_cast<const char*> (bytes.getData()) + entry->offset, static_cast<size_t> (entry->size) };
}

/** A parameter's value in the state's XML, which must be a number from 0 to 1. */
std::optional<double> valueIn (const juce::XmlElement& state, const juce::String& parameterId)
{
    // Only the first PARAM with a matching id counts; a later duplicate is never read.
    for (const auto* parameter : state.getChildWithTagNameIterator (parameterElement))
    {
        if (parameter->getStringAttribute ("id") != parameterId)
            continue;

        const auto text = parameter->getStringAttribute ("value").trim();
        const auto value = text.getDoubleValue();

        // The text must be non-empty, use only number characters, and parse to 0..1. "0.5" passes,
        // while "1.2" or "0.5dB" yield nothing. The negated range test also rejects NaN.
        if (text.isEmpty() || ! text.containsOnly ("0123456789.eE+-") || ! (value >= 0.0 && value <= 1.0))
            return std::nullopt;

        return value;
    }

    return std::nullopt;
}
/** The XML of a state the plug-in saved: "VC2!", the XML's length, the XML and
    whatever the wrapper adds. Nothing if the state is not one of those, or its
    text is not safe to hand to JUCE's XML reader.
*/
std::unique_ptr<juce::XmlElement> xmlOfState (const juce::MemoryBlock& state)
{
    const auto* bytes = static_cast<const char*> (state.getData());

    if (state.getSize() < stateHeaderSize || std::memcmp (bytes, stateMagic, stateMagicSize) != 0)
        return nullptr;

    // The four bytes after the magic are read as a little-endian length.
    const auto xmlLength = static_cast<size_t> (juce::ByteOrder::littleEndianInt (bytes + stateMagicSize));

    // The check is written as a subtraction so it cannot overflow; the size is already known to be
    // at least stateHeaderSize.
    if (xmlLength > state.getSize() - stateHeaderSize)
        return nullptr;

    // strnlen stops at the first zero byte, so the text ends at the declared length or at an
    // earlier NUL, whichever comes first.
    const std::string_view xmlText (bytes + stateHeaderSize, strnlen (bytes + stateHeaderSize, xmlLength));

    if (! isSafeToReadAsXml (xmlText))
        return nullptr;

    // parseXML gives null for malformed text, and valuesInState treats that like any other
    // unreadable state.
    return juce::parseXML (juce::String::fromUTF8 (xmlText.data(), static_cast<int> (xmlText.size())));
}
} // namespace

std::optional<PresetValues> valuesInState (const juce::MemoryBlock& state)
{
    const auto xml = xmlOfState (state);
    // There is one slot per ID. When xml is null the loop condition fails at once, so every slot
    // stays empty.
    std::optional<double> values[std::size (presetParameterIds)];

    for (size_t i = 0; xml != nullptr && i < std::size (presetParameterIds); ++i)
        values[i] = valueIn (*xml, presetParameterIds[i]);

    // All three values must be present; one missing or out-of-range value makes the whole state
    // unreadable.
    if (std::any_of (std::begin (values), std::end (values), [] (const auto& value) { return ! value.has_value(); }))
        return std::nullopt;

    // The name is left empty here, and readVstPresetFile fills it in from the file name.
    return PresetValues { {}, *values[0], *values[1], *values[2] };
}

PresetValues readVstPresetFile (const juce::File& file)
{
    auto values = valuesInState (componentStateOf (readPresetBytes (file), file));

    if (! values.has_value())
        throw HostError ("damaged preset file: " + file.getFullPathName() + " (its state is not one that ORVALEN saves)");

    values->name = file.getFileNameWithoutExtension();
    return *values;
}

PresetValues resolvePreset (const juce::String& nameOrFile)
{
    // Relative text is resolved against the current directory, while an absolute path stays as it
    // is.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);

    // Text ending in ".vstpreset" is read as a file even when no such file exists, so a mistyped
    // path reports a missing file rather than an unknown preset.
    if (nameOrFile.endsWithIgnoreCase (".vstpreset") || file.existsAsFile())
        return readVstPresetFile (file);

    return findFactoryPreset (nameOrFile);
}

std::vector<ParameterSetting> settingsOf (const PresetValues& preset)
{
    // The order follows presetParameterIds, which pairs each ID with its field.
    return { { presetParameterIds[0], preset.amount },
             { presetParameterIds[1], preset.frequency },
             { presetParameterIds[2], preset.pinch } };
}
} // namespace orvalen::host
