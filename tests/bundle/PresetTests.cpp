/*  The factory presets the build writes from presets/FactoryPresets.csv: each
    .vstpreset applied through JUCE's VST3 hosting (ExtensionsVisitor::VST3Client::setPreset), the LV2 presets listed and applied
    through JUCE's LV2 hosting, and one file for every row of the table.
*/
#include "BundleUnderTest.h"
#include "FactoryPresetTable.h"
#include "Lv2Plugin.h"
#include "HostError.h"
#include "OfflineRender.h"
#include "Presets.h"
#include "InMemoryRender.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using orvalen::presets::FactoryPreset;
using orvalen::presets::factoryPresets;
using namespace bundle_test;

// The grid's values are 0.01f * k, read back as doubles: a float's worth of rounding.
constexpr double valueTolerance = 1.0e-6;

const juce::File presetFolder { ORVALEN_VST3_PRESET_DIR };

juce::File vstPresetFileOf (const FactoryPreset& preset)
{
    return presetFolder.getChildFile (juce::String (preset.name) + ".vstpreset");
}

/** The hosted plug-in's value of the parameter with this name. */
float valueOf (const juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (const auto* parameter : plugin.getParameters())
        if (parameter->getName (128) == name)
            return parameter->getValue();

    throw std::runtime_error ("no parameter " + name.toStdString());
}

void expectValuesOf (const juce::AudioPluginInstance& plugin, const FactoryPreset& preset)
{
    EXPECT_NEAR (valueOf (plugin, "Amount"), preset.amount, valueTolerance) << preset.name;
    EXPECT_NEAR (valueOf (plugin, "Frequency"), preset.frequency, valueTolerance) << preset.name;
    EXPECT_NEAR (valueOf (plugin, "Pinch"), preset.pinch, valueTolerance) << preset.name;
}

/** Applies a .vstpreset the way JUCE's VST3 hosting does (the visitor that replaced
    VST3PluginFormat::setStateFromVSTPresetFile, which calls the same code), with
    Steinberg's preset-file code. False when the plug-in refuses it.
*/
bool applyVstPreset (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& preset)
{
    struct PresetSetter : juce::ExtensionsVisitor
    {
        explicit PresetSetter (const juce::MemoryBlock& p) : bytes (p) {}

        void visitVST3Client (const VST3Client& client) override   { applied = client.setPreset (bytes); }

        const juce::MemoryBlock& bytes;
        bool applied = false;
    };

    PresetSetter setter (preset);
    plugin.getExtensions (setter);
    return setter.applied;
}

struct SavedValues
{
    double amount = -1.0, frequency = -1.0, pinch = -1.0;
};

/** The values in the state an LV2 host saves: the plug-in's own saved state, which
    its LV2 wrapper keeps as a base-64 state string in the Turtle text.
*/
SavedValues savedLv2Values (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock turtle;
    plugin.getStateInformation (turtle);
    const auto encoded = turtle.toString().fromFirstOccurrenceOf ("StateString> \"", false, false)
                                          .upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock state;
    state.fromBase64Encoding (encoded);

    SavedValues values;

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize())))
    {
        for (const auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = parameter->getStringAttribute ("id");
            const auto value = parameter->getDoubleAttribute ("value");
            (id == "amount" ? values.amount : id == "frequency" ? values.frequency : values.pinch) = value;
        }
    }

    return values;
}

/** Values that no preset holds all of, so that applying a preset must change each. */
const std::vector<orvalen::host::ParameterSetting> valuesNoPresetHolds {
    { "amount", 0.07 }, { "frequency", 0.93 }, { "pinch", 0.61 }
};
} // namespace

TEST (Presets, EveryTableRowHasItsVstPresetFileAndNoFileLacksARow)
{
    std::set<juce::String> expected, found;

    for (const auto& preset : factoryPresets)
        expected.insert (vstPresetFileOf (preset).getFileName());

    for (const auto& file : presetFolder.findChildFiles (juce::File::findFilesAndDirectories, false))
        found.insert (file.getFileName());

    EXPECT_GE (expected.size(), 8u);
    EXPECT_EQ (found, expected);
}

TEST (Presets, EachVstPresetSetsExactlyItsValuesThroughJucesVst3Hosting)
{
    for (const auto& preset : factoryPresets)
    {
        const auto plugin = orvalen::host::loadPluginInstance (getBundle(), renderRate, renderBlockSize);
        orvalen::host::applyParameterSettings (*plugin, valuesNoPresetHolds, renderRate);

        juce::MemoryBlock bytes;
        ASSERT_TRUE (vstPresetFileOf (preset).loadFileAsData (bytes)) << preset.name;
        ASSERT_TRUE (applyVstPreset (*plugin, bytes)) << preset.name;

        expectValuesOf (*plugin, preset);
        EXPECT_EQ (valueOf (*plugin, "Bypass"), 0.0f) << preset.name;
    }
}

TEST (Presets, Lv2HostingListsTheFactoryPresetsAndAppliesEach)
{
    const auto plugin = orvalen::host::loadLv2Instance (getLv2Bundle(), renderRate, renderBlockSize);

    std::set<juce::String> inTable;
    juce::StringArray listed;

    for (const auto& preset : factoryPresets)
        inTable.insert (preset.name);

    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        listed.add (plugin->getProgramName (i));

    ASSERT_EQ (std::set<juce::String> (listed.begin(), listed.end()), inTable);

    // Each preset is applied to a fresh instance over a session's state that holds
    // other values: the host then shows the preset's values, and the plug-in saves them.
    orvalen::host::applyParameterSettings (*plugin, valuesNoPresetHolds, renderRate);
    juce::MemoryBlock session;
    plugin->getStateInformation (session);

    for (int i = 0; i < listed.size(); ++i)
    {
        // Each instance lists the presets in an order of its own.
        const auto instance = orvalen::host::loadLv2Instance (getLv2Bundle(), renderRate, renderBlockSize);
        const auto name = instance->getProgramName (i);
        const auto& preset = *std::find_if (std::begin (factoryPresets), std::end (factoryPresets),
                                            [&] (const auto& p) { return name == p.name; });

        instance->setStateInformation (session.getData(), static_cast<int> (session.getSize()));
        instance->setCurrentProgram (i);
        // LV2 hosts hear of the plug-in's new values with the audio.
        orvalen::host::applyParameterSettings (*instance, {}, renderRate);
        expectValuesOf (*instance, preset);

        const auto saved = savedLv2Values (*instance);
        EXPECT_NEAR (saved.amount, preset.amount, valueTolerance) << preset.name;
        EXPECT_NEAR (saved.frequency, preset.frequency, valueTolerance) << preset.name;
        EXPECT_NEAR (saved.pinch, preset.pinch, valueTolerance) << preset.name;
    }
}

// orvalen-host reads .vstpreset files that users hand it: a damaged one is refused
// with a HostError or read as values from 0 to 1, never more.
TEST (Presets, DamagedVstPresetFilesAreRefusedOrReadWithinRange)
{
    juce::MemoryBlock original;
    ASSERT_TRUE (vstPresetFileOf (factoryPresets[0]).loadFileAsData (original));

    const juce::TemporaryFile temporary (".vstpreset");
    const auto file = temporary.getFile();
    juce::Random random (noiseSeed);
    printNoiseSeed();

    const auto readWithinRangeOrRefuse = [&] (const juce::MemoryBlock& bytes)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        try
        {
            const auto values = orvalen::host::readVstPresetFile (file);

            for (const auto value : { values.amount, values.frequency, values.pinch })
                EXPECT_TRUE (value >= 0.0 && value <= 1.0) << value;
        }
        catch (const orvalen::host::HostError&)
        {
        }
    };

    for (size_t length = 0; length < original.getSize(); ++length)
        readWithinRangeOrRefuse (juce::MemoryBlock (original.getData(), length));

    constexpr int mutations = 3000;

    for (int i = 0; i < mutations; ++i)
    {
        auto bytes = original;

        for (int changes = 1 + random.nextInt (4); changes > 0; --changes)
            bytes[random.nextInt (static_cast<int> (bytes.getSize()))] = static_cast<char> (random.nextInt (256));

        readWithinRangeOrRefuse (bytes);
    }
}
