/*
 * Writes a VST3 plug-in's description as "key: value" lines with indexed keys such as
 * "class.0.name" or "parameter.3.id". writePluginReport works in a fixed order: the factory, its
 * classes, and then one RawPlugin's audio buses, parameters and program lists.
 * writeParameterValues writes only the current values. Every line goes through writeLine. Numeric
 * flag fields go through describeFlags, so both the raw number and the names of its set bits
 * appear.
 */
#include "PluginReport.h"

#include "Vst3Text.h"

namespace orvalen::host
{
namespace
{
using namespace Steinberg;

// Writes the raw number, then the word of each listed flag whose bits are set, in list order.
// Flags 5 with the pairs (1,"a"), (2,"b"), (4,"c") gives "5 (a c)". Bits with no word add nothing,
// and a value with no known bit is written as the bare number.
template <typename Flag>
juce::String describeFlags (int64 flags, std::initializer_list<std::pair<Flag, const char*>> words)
{
    juce::StringArray names;

    for (const auto& [flag, word] : words)
        if ((flags & static_cast<int64> (flag)) != 0)
            names.add (word);

    return juce::String (flags) + (names.isEmpty() ? "" : " (" + names.joinIntoString (" ") + ")");
}

juce::String describeId (uint32 id)
{
    // Writes decimal followed by zero-padded upper-case hex, e.g. 255 becomes "255 (0x000000FF)".
    return juce::String (id) + " (0x" + juce::String::toHexString (static_cast<juce::int64> (id)).toUpperCase().paddedLeft ('0', 8) + ")";
}

juce::String describeCardinality (int32 cardinality)
{
    // Only the SDK's kManyInstances value gets a label; any other cardinality is written as the
    // bare number.
    return juce::String (cardinality) + (cardinality == PClassInfo::kManyInstances ? " (many instances)" : "");
}

void writeFactory (IPluginFactory& factory, std::ostream& out)
{
    // The struct is zero-initialised, so any field the factory leaves unfilled reads as zeros
    // rather than leftover memory.
    PFactoryInfo info {};
    factory.getFactoryInfo (&info);

    writeLine (out, "factory.vendor", fromVst3Text (info.vendor));
    writeLine (out, "factory.url", fromVst3Text (info.url));
    writeLine (out, "factory.email", fromVst3Text (info.email));
    writeLine (out, "factory.flags", describeFlags<int32> (info.flags, { { PFactoryInfo::kClassesDiscardable, "classesDiscardable" },
                                                                         { PFactoryInfo::kLicenseCheck, "licenseCheck" },
                                                                         { PFactoryInfo::kComponentNonDiscardable, "componentNonDiscardable" },
                                                                         { PFactoryInfo::kUnicode, "unicode" } }));
    writeLine (out, "factory.classCount", juce::String (factory.countClasses()));
}

/** The fields PClassInfo2 and PClassInfoW share, written under one prefix. */
template <typename ClassInfo>
void writeClassInfo (const ClassInfo& info, const juce::String& prefix, std::ostream& out)
{
    writeLine (out, prefix + "category", fromVst3Text (info.category));
    writeLine (out, prefix + "cid", describeClassId (info.cid));
    writeLine (out, prefix + "cardinality", describeCardinality (info.cardinality));
    writeLine (out, prefix + "name", fromVst3Text (info.name));
    // Only these two class flags are named; any other set bit shows only in the number.
    writeLine (out, prefix + "classFlags", describeFlags<uint32> (info.classFlags, { { Vst::kDistributable, "distributable" },
                                                                                     { Vst::kSimpleModeSupported, "simpleModeSupported" } }));
    writeLine (out, prefix + "subCategories", fromVst3Text (info.subCategories));
    writeLine (out, prefix + "vendor", fromVst3Text (info.vendor));
    writeLine (out, prefix + "version", fromVst3Text (info.version));
    writeLine (out, prefix + "sdkVersion", fromVst3Text (info.sdkVersion));
}

void writeClasses (IPluginFactory& factory, std::ostream& out)
{
    // Each FUnknownPtr queries the factory for a newer interface and is null when the factory does
    // not implement it.
    const FUnknownPtr<IPluginFactory2> factory2 (&factory);
    const FUnknownPtr<IPluginFactory3> factory3 (&factory);

    for (int32 i = 0; i < factory.countClasses(); ++i)
    {
        const auto prefix = "class." + juce::String (i) + ".";

        // The richer PClassInfo2 is preferred, and the basic PClassInfo, with four fields, is the
        // fallback. A class for which both calls fail writes none of these lines.
        if (PClassInfo2 info; factory2 != nullptr && factory2->getClassInfo2 (i, &info) == kResultOk)
        {
            writeClassInfo (info, prefix, out);
        }
        else if (PClassInfo basic; factory.getClassInfo (i, &basic) == kResultOk)
        {
            writeLine (out, prefix + "category", fromVst3Text (basic.category));
            writeLine (out, prefix + "cid", describeClassId (basic.cid));
            writeLine (out, prefix + "cardinality", describeCardinality (basic.cardinality));
            writeLine (out, prefix + "name", fromVst3Text (basic.name));
        }

        // The unicode info is written in addition, under "class.N.unicode.", so a factory offering
        // both shows both sets of lines.
        if (PClassInfoW info; factory3 != nullptr && factory3->getClassInfoUnicode (i, &info) == kResultOk)
            writeClassInfo (info, prefix + "unicode.", out);
    }
}

void writeBuses (Vst::IComponent& component, Vst::BusDirection direction, std::ostream& out)
{
    // Only audio buses are listed, under "bus.audio.in" or "bus.audio.out".
    const auto prefix = juce::String ("bus.audio.") + (direction == Vst::kInput ? "in" : "out");
    const auto count = component.getBusCount (Vst::kAudio, direction);
    writeLine (out, prefix + ".count", juce::String (count));

    for (int32 i = 0; i < count; ++i)
    {
        Vst::BusInfo bus {};

        // A bus whose info cannot be read is skipped, but ".count" still includes it, so the
        // indexed bus keys can have gaps.
        if (component.getBusInfo (Vst::kAudio, direction, i, bus) != kResultOk)
            continue;

        const auto busPrefix = prefix + "." + juce::String (i) + ".";
        writeLine (out, busPrefix + "name", fromVst3Text (bus.name));
        writeLine (out, busPrefix + "channels", juce::String (bus.channelCount));
        // Any bus type other than kMain is reported as "aux".
        writeLine (out, busPrefix + "type", bus.busType == Vst::kMain ? "main" : "aux");
        writeLine (out, busPrefix + "flags", describeFlags<uint32> (bus.flags, { { Vst::BusInfo::kDefaultActive, "defaultActive" },
                                                                                 { Vst::BusInfo::kIsControlVoltage, "controlVoltage" } }));
    }
}

void writeParameters (const RawPlugin& plugin, std::ostream& out)
{
    // The indices under "parameter." are positions in RawPlugin's list, not parameter IDs.
    const auto parameters = plugin.describeParameters();
    writeLine (out, "parameter.count", juce::String (parameters.size()));

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& p = parameters[i];
        const auto prefix = "parameter." + juce::String (i) + ".";

        writeLine (out, prefix + "id", describeId (p.id));
        writeLine (out, prefix + "title", p.title);
        writeLine (out, prefix + "shortTitle", p.shortTitle);
        writeLine (out, prefix + "units", p.units);
        writeLine (out, prefix + "stepCount", juce::String (p.stepCount));
        writeLine (out, prefix + "default", formatNormalised (p.defaultValue));
        // This is the plug-in's own display string for its default normalised value.
        writeLine (out, prefix + "defaultText", plugin.getParameterText (p.id, p.defaultValue));
        writeLine (out, prefix + "flags", describeFlags<int32> (p.flags, { { Vst::ParameterInfo::kCanAutomate, "automatable" },
                                                                          { Vst::ParameterInfo::kIsReadOnly, "readonly" },
                                                                          { Vst::ParameterInfo::kIsWrapAround, "wraparound" },
                                                                          { Vst::ParameterInfo::kIsList, "list" },
                                                                          { Vst::ParameterInfo::kIsHidden, "hidden" },
                                                                          { Vst::ParameterInfo::kIsProgramChange, "programchange" },
                                                                          { Vst::ParameterInfo::kIsBypass, "bypass" } }));
    }
}

void writeProgramLists (Vst::IEditController& controller, std::ostream& out)
{
    const FUnknownPtr<Vst::IUnitInfo> units (&controller);
    // A controller without IUnitInfo reports zero lists and writes no list lines.
    const auto count = units != nullptr ? units->getProgramListCount() : 0;
    writeLine (out, "programList.count", juce::String (count));

    for (int32 i = 0; i < count; ++i)
    {
        Vst::ProgramListInfo list {};

        // A list whose info cannot be read is skipped, and its index stays counted in
        // programList.count.
        if (units->getProgramListInfo (i, list) != kResultOk)
            continue;

        const auto prefix = "programList." + juce::String (i) + ".";
        writeLine (out, prefix + "id", juce::String (list.id));
        writeLine (out, prefix + "name", fromVst3Text (list.name));
        writeLine (out, prefix + "programCount", juce::String (list.programCount));

        for (int32 program = 0; program < list.programCount; ++program)
        {
            Vst::String128 name {};
            // The buffer is fresh and zeroed for each program, so a call that fills nothing cannot
            // repeat the previous program's name.
            units->getProgramName (list.id, program, name);
            writeLine (out, prefix + "program." + juce::String (program), fromVst3Text (name));
        }
    }
}
} // namespace

void writeLine (std::ostream& out, const juce::String& key, const juce::String& value)
{
    out << key << ":" << (value.isEmpty() ? "" : " " + value) << '\n';
}

void writePluginReport (PluginModule& module, std::ostream& out)
{
    auto& factory = module.getFactory();
    writeFactory (factory, out);
    writeClasses (factory, out);

    // The factory and class lines are already written before the RawPlugin is built from the same
    // factory.
    const RawPlugin plugin (factory);
    writeBuses (plugin.getComponent(), Vst::kInput, out);
    writeBuses (plugin.getComponent(), Vst::kOutput, out);
    writeParameters (plugin, out);
    writeProgramLists (plugin.getController(), out);
}

void writeParameterValues (const RawPlugin& plugin, std::ostream& out)
{
    const auto parameters = plugin.describeParameters();

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& p = parameters[i];
        const auto prefix = "parameter." + juce::String (i) + ".";
        // Each value is read once and used for both the number and the display text, so the two
        // lines describe the same value.
        const auto value = plugin.getParameterValue (p.id);

        writeLine (out, prefix + "id", describeId (p.id));
        writeLine (out, prefix + "title", p.title);
        writeLine (out, prefix + "value", formatNormalised (value));
        writeLine (out, prefix + "text", plugin.getParameterText (p.id, value));
    }
}
} // namespace orvalen::host
