/*  The LV2 bundle as JUCE's LV2 hosting (lilv) meets it: found by its URI, the same
    parameters, the same sound as the VST3 bundle, its state saved and restored, and
    damaged states restored without harm.
*/
#include "BundleUnderTest.h"
#include "CallTimeLimit.h"
#include "Lv2Plugin.h"
#include "InMemoryRender.h"
#include "OfflineRender.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>

namespace
{
using orvalen::host::ParameterSetting;
using namespace bundle_test;

// A fresh LV2 instance at the render rate and block size used throughout.
std::unique_ptr<juce::AudioPluginInstance> loadLv2()
{
    return orvalen::host::loadLv2Instance (getLv2Bundle(), renderRate, renderBlockSize);
}

/** JUCE's LV2 hosting lists the bypass ("enabled") port first, then the plug-in's parameters. */
const juce::AudioProcessorParameter& findParameter (const juce::AudioPluginInstance& plugin, const juce::String& name)
{
    // Matches the full display name, up to 128 characters, exactly. The first match is returned,
    // and no match throws.
    for (const auto* parameter : plugin.getParameters())
        if (parameter->getName (128) == name)
            return *parameter;

    throw std::runtime_error ("no parameter " + name.toStdString());
}

// Every parameter's normalised value, bypass included, in the host's order.
std::vector<float> parameterValues (const juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;

    for (const auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

// The plug-in's state as the LV2 host saves it.
juce::MemoryBlock saveState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

/** Restores the state; LV2 hosts hear of the plug-in's new values with the audio. */
void restoreState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    orvalen::host::applyParameterSettings (plugin, {}, renderRate);
}

// No settings, bypass on at full amount, moderate settings, and the extremes; each is rendered
// through both bundles.
const std::vector<ParameterSetting> settingsToCompare[] {
    {},
    { { "amount", 1.0 }, { "bypass", 1.0 } },
    { { "amount", 0.8 }, { "frequency", 0.5 }, { "pinch", 0.3 } },
    { { "amount", 1.0 }, { "frequency", 0.6 }, { "pinch", 1.0 } },
};
} // namespace

TEST (Lv2, IsFoundByItsUriWithItsParameters)
{
    const auto plugin = loadLv2();
    const auto description = plugin->getPluginDescription();

    // Found by its URI, with no latency reported.
    EXPECT_EQ (description.pluginFormatName, "LV2");
    EXPECT_EQ (description.fileOrIdentifier, orvalen::host::orvalenLv2Uri);
    EXPECT_EQ (description.name, "ORVALEN");
    EXPECT_EQ (plugin->getLatencySamples(), 0);

    // The range is 0..1 in the metadata, so normalised values are the plain ones.
    const std::pair<const char*, float> namesAndDefaults[] { { "Amount", 0.5f }, { "Frequency", 0.33f }, { "Pinch", 0.0f } };

    for (const auto& [name, defaultValue] : namesAndDefaults)
    {
        const auto& parameter = findParameter (*plugin, name);
        EXPECT_NEAR (parameter.getDefaultValue(), defaultValue, 1.0e-6f) << name;
        EXPECT_NEAR (parameter.getValue(), defaultValue, 1.0e-6f) << name;
        EXPECT_TRUE (parameter.isAutomatable()) << name;
    }

    EXPECT_TRUE (findParameter (*plugin, "Bypass").isBoolean()) << "the host's bypass, from the 'enabled' port";
    // Three effect parameters plus the host's bypass, and nothing more.
    EXPECT_EQ (plugin->getParameters().size(), 4);
}

TEST (Lv2, SoundsBitForBitLikeTheVst3)
{
    printNoiseSeed();

    // An LV2 plug-in's ports are stereo: a mono input runs on both sides of it.
    for (const auto channels : { 2, 1 })
    {
        // With 12345 samples, blocks of 64, 512 and 1000 end on short blocks of 57, 57 and 345
        // samples.
        const auto input = makeNoise (channels, 12345);

        for (const auto& settings : settingsToCompare)
        {
            // Two channel counts, four settings and four block sizes give 32 comparisons, each
            // rendering both bundles with the same block size.
            for (const auto blockSize : { 1, 64, 512, 1000 })
            {
                const auto lv2 = renderThrough (getLv2Bundle(), input, settings, blockSize);
                const auto vst3 = renderThrough (getBundle(), input, settings, blockSize);

                EXPECT_TRUE (haveSameBits (lv2, vst3))
                    << channels << " channels, " << settings.size() << " parameters set, block size " << blockSize;
            }
        }
    }
}

TEST (Lv2, KeepsWhatTheHostSetsAndRestoresItFromItsState)
{
    const auto plugin = loadLv2();
    // 0.37 and 0.81 already lie on the 0.01 grid; 0.337 does not.
    orvalen::host::applyParameterSettings (*plugin, { { "amount", 0.37 }, { "frequency", 0.81 }, { "pinch", 0.337 } }, renderRate);

    EXPECT_NEAR (findParameter (*plugin, "Amount").getValue(), 0.37f, 1.0e-6f);
    EXPECT_NEAR (findParameter (*plugin, "Frequency").getValue(), 0.81f, 1.0e-6f);

    // The state holds what the plug-in kept: its values on the 0.01 grid.
    const auto other = loadLv2();
    restoreState (*other, saveState (*plugin));
    EXPECT_NEAR (findParameter (*other, "Amount").getValue(), 0.37f, 1.0e-6f);
    EXPECT_NEAR (findParameter (*other, "Frequency").getValue(), 0.81f, 1.0e-6f);
    // Pinch was set to 0.337 and comes back as the grid value 0.34.
    EXPECT_NEAR (findParameter (*other, "Pinch").getValue(), 0.34f, 1.0e-6f);
}

//==============================================================================
/** Damaged copies of a saved LV2 state: the plug-in's state text inside it (JUCE's
    "<byte count>.<characters>") with a changed count, changed characters or a cut,
    or a whole new text encoding damaged processor bytes.
*/
class Lv2StateMutator
{
public:
    // Finds the quoted text after the StateString> key once. Every call to next damages a fresh
    // copy of that span, so damage never piles up between inputs.
    Lv2StateMutator (const juce::String& savedState, std::uint64_t seed) : state (savedState), random (seed)
    {
        const auto key = state.indexOf ("StateString>");
        textStart = state.indexOf (key, "\"") + 1;
        textEnd = state.indexOf (textStart, "\"");
    }

    // True only when a non-empty quoted text was found after the key.
    bool foundText() const   { return textStart > 0 && textEnd > textStart; }

    juce::String next()
    {
        auto text = state.substring (textStart, textEnd);
        const auto dot = text.indexOfChar ('.');

        // Five kinds of damage, each picked with equal chance.
        switch (pick (0, 4))
        {
            case 0:
            {
                // Replaces only the count before the dot, keeping the characters. The new count is
                // negative, overflowing, zero, empty, non-numeric, padded, or random up to 2^24.
                const juce::String counts[] { "-1", "-2147483648", "2147483647", "4294967295", "99999999999", "0", "",
                                              juce::String (pick (0, 1 << 24)), "1e9", " 12" };
                text = counts[pick (0, (int) std::size (counts) - 1)] + text.substring (dot);
                break;
            }

            case 1:
                // Cuts the text to a random length, anywhere from nothing to all of it.
                text = text.substring (0, pick (0, text.length()));
                break;

            case 2:
                // Overwrites 1 to 8 characters with printable ASCII from '!' to '~'.
                for (auto changes = pick (1, 8); changes > 0; --changes)
                {
                    const auto at = pick (0, text.length() - 1);
                    text = text.substring (0, at) + juce::String::charToString ((juce::juce_wchar) pick (0x21, 0x7e)) + text.substring (at + 1);
                }
                break;

            case 3:
                // Appends 1 to 100000 extra characters, so the count no longer matches the length.
                text += juce::String::repeatedString ("A", pick (1, 100000));
                break;

            default:
                text = damagedProcessorBytes (text);
                break;
        }

        // Puts the damaged text back between the untouched parts of the saved state.
        return state.substring (0, textStart) + text + state.substring (textEnd);
    }

private:
    int pick (int lowest, int highest)
    {
        // Both ends are inclusive. Every draw comes from the one seeded engine, so a seed repeats
        // the same inputs under the same standard library.
        return std::uniform_int_distribution<int> (lowest, highest) (random);
    }

    /** The text decoded, some bytes changed or stray UTF-8 put in, encoded again. */
    juce::String damagedProcessorBytes (const juce::String& text)
    {
        juce::MemoryBlock bytes;
        bytes.fromBase64Encoding (text);
        std::vector<char> data (static_cast<const char*> (bytes.getData()), static_cast<const char*> (bytes.getData()) + bytes.getSize());

        // Makes 1 to 4 changes, each either overwriting a byte with 0 to 255 or inserting three
        // bytes before it; empty data is left as it is.
        for (auto changes = pick (1, 4); changes > 0 && ! data.empty(); --changes)
        {
            const auto at = static_cast<size_t> (pick (0, (int) data.size() - 1));

            if (pick (0, 1) == 0)
                data[at] = static_cast<char> (pick (0, 255));
            else
                data.insert (data.begin() + static_cast<std::ptrdiff_t> (at), { 'A', static_cast<char> (0xa3), static_cast<char> (0xa6) });
        }

        return juce::MemoryBlock (data.data(), data.size()).toBase64Encoding();
    }

    // The undamaged saved state that every call to next starts from.
    const juce::String state;
    // The start lies just after the opening quote and the end at the closing one.
    int textStart = 0, textEnd = 0;
    std::mt19937_64 random;
};

TEST (Lv2StateFuzz, DamagedStatesLeaveEveryParameterInRange)
{
    // A fixed seed, printed so a failing input can be reproduced.
    constexpr std::uint64_t seed = 0x0c1a55e7f0220002;
    constexpr int inputCount = 600;
    std::cout << "[   SEED   ] LV2 state fuzz seed " << seed << std::endl;

    const auto plugin = loadLv2();
    // The state every input damages holds values away from the defaults.
    orvalen::host::applyParameterSettings (*plugin, { { "amount", 0.25 }, { "frequency", 0.7 }, { "pinch", 0.4 } }, renderRate);
    const auto saved = saveState (*plugin);

    Lv2StateMutator mutator (saved.toString(), seed);
    ASSERT_TRUE (mutator.foundText()) << saved.toString();

    for (int input = 0; input < inputCount; ++input)
    {
        const auto damaged = mutator.next();
        const auto name = "input " + std::to_string (input) + ": " + damaged.toStdString();
        SCOPED_TRACE (name);

        // Restores the good state first, so each damaged input starts from the same values.
        restoreState (*plugin, saved);
        // Aborts the whole run if a damaged restore takes longer than two seconds.
        callWithinTimeLimit (name, [&] { restoreState (*plugin, juce::MemoryBlock (damaged.toRawUTF8(), damaged.getNumBytesAsUTF8())); });

        // Every parameter, bypass included, must stay finite and within 0 to 1; the first bad
        // value stops the test.
        for (const auto value : parameterValues (*plugin))
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << value;
    }
}
