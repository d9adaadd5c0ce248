/*  Audio through the bundle as JUCE's VST3 hosting runs it, and the host's
    matching of parameter names against the hosted plug-in.
*/
#include "BundleUnderTest.h"
#include "HostError.h"
#include "InMemoryRender.h"
#include "OfflineRender.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using bundle_test::haveSameBits;
using bundle_test::makeNoise;
using bundle_test::renderBlockSize;
using bundle_test::renderRate;
using orvalen::host::ParameterSetting;

// Renders through the VST3 bundle, by default in 512-sample blocks at 44100 Hz.
juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, const std::vector<ParameterSetting>& settings,
                                 int blockSize = renderBlockSize, double sampleRate = renderRate)
{
    return bundle_test::renderThrough (bundle_test::getBundle(), input, settings, blockSize, sampleRate);
}

// Largest absolute sample difference over a's channels and samples; b must have at least as many
// of each.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

    return largest;
}

// Copies channel 0 into a new one-channel buffer of the same length.
juce::AudioBuffer<float> firstChannelOf (const juce::AudioBuffer<float>& buffer)
{
    juce::AudioBuffer<float> first (1, buffer.getNumSamples());
    first.copyFrom (0, 0, buffer, 0, 0, buffer.getNumSamples());
    return first;
}

const std::vector<ParameterSetting> strongSettings { { "amount", 0.8 }, { "frequency", 0.5 }, { "pinch", 0.3 } };
} // namespace

TEST (Audio, ChangesTheSignalAtTheDefaults)
{
    bundle_test::printNoiseSeed();
    const auto input = makeNoise (2, 11025);

    // The defaults must move some sample by more than 0.001.
    EXPECT_GT (largestDifference (render (input, {}), input), 1.0e-3f);
}

TEST (Audio, PassesTheSignalUntouchedAtZeroAmount)
{
    bundle_test::printNoiseSeed();
    const auto input = makeNoise (2, 11025);

    // With amount at 0, every output bit must equal the input.
    EXPECT_TRUE (haveSameBits (render (input, { { "amount", 0.0 } }), input));
}

TEST (Audio, GivesTheSameBitsForAnyBlockSize)
{
    bundle_test::printNoiseSeed();

    // Not a multiple of any block size below, so every render ends on a short block.
    const auto input = makeNoise (2, 22087);

    // Runs once with no settings and once with the strong ones.
    for (const auto& settings : { std::vector<ParameterSetting>(), strongSettings })
    {
        // Block size 1 is the reference. With 22087 samples, 64-sample blocks end on a 7-sample
        // block and 1000-sample blocks on an 87-sample one.
        const auto reference = render (input, settings, 1);

        for (const auto blockSize : { 64, 1000 })
            EXPECT_TRUE (haveSameBits (render (input, settings, blockSize), reference))
                << "block size " << blockSize << " with " << settings.size() << " parameters set";
    }
}

TEST (Audio, StaysBoundedAtTheMostExtremeSettingsAt22050Hz)
{
    bundle_test::printNoiseSeed();
    constexpr double sampleRate = 22050.0;
    constexpr float bound = 20.0f;

    // Two seconds at 22050 Hz, so 44100 samples per channel.
    const auto input = makeNoise (2, static_cast<int> (2.0 * sampleRate), 1.0f);
    const auto output = render (input, { { "frequency", 1.0 }, { "pinch", 1.0 }, { "amount", 1.0 } }, renderBlockSize, sampleRate);

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
    {
        const auto* samples = output.getReadPointer (channel);
        // Finds the first sample that is not finite or reaches the bound; the end pointer means
        // the channel passed.
        const auto* worst = std::find_if (samples, samples + output.getNumSamples(),
                                          [] (float x) { return ! std::isfinite (x) || std::abs (x) >= bound; });

        // The streamed message, and so the read through worst, is evaluated only when the check
        // fails, when worst points inside the buffer.
        EXPECT_EQ (worst, samples + output.getNumSamples())
            << "channel " << channel << ", sample " << (worst - samples) << " is " << *worst;
    }
}

TEST (Audio, ProcessesMonoAsTheLeftSideOfStereo)
{
    bundle_test::printNoiseSeed();
    const auto stereoInput = makeNoise (2, 11025);
    const auto monoInput = firstChannelOf (stereoInput);

    // The mono input is the stereo input's left channel. Mono output must therefore change the
    // signal and equal the stereo render's left channel bit for bit.
    const auto stereoOutput = render (stereoInput, strongSettings);
    const auto monoOutput = render (monoInput, strongSettings);

    ASSERT_EQ (monoOutput.getNumChannels(), 1);
    ASSERT_EQ (stereoOutput.getNumChannels(), 2);
    EXPECT_GT (largestDifference (monoOutput, monoInput), 1.0e-3f);
    EXPECT_TRUE (haveSameBits (monoOutput, firstChannelOf (stereoOutput)));
}

TEST (Audio, RefusesOtherChannelCounts)
{
    // Three channels must be refused with HostError rather than rendered.
    EXPECT_THROW (render (makeNoise (3, 512), {}), orvalen::host::HostError);
}

TEST (ParameterLookup, FindsAParameterByAnyOfItsNames)
{
    const auto plugin = orvalen::host::loadPluginInstance (bundle_test::getBundle(), renderRate, renderBlockSize);
    const auto names = orvalen::host::getParameterNames (*plugin);

    // Each parameter is found by its lowercase key, by the key in capitals, or by its ID in
    // decimal or hexadecimal.
    const std::pair<const char*, const char*> keysAndTitles[] {
        { "amount", "Amount" }, { "AMOUNT", "Amount" }, { "733630552", "Amount" }, { "0x2BBA5058", "Amount" },
        { "frequency", "Frequency" }, { "2077459804", "Frequency" },
        { "pinch", "Pinch" }, { "0x065bacba", "Pinch" },
        { "bypass", "Bypass" }, { "0x62797073", "Bypass" }
    };

    for (const auto& [key, title] : keysAndTitles)
        EXPECT_EQ (names[orvalen::host::findParameter (names, key)].title, title) << key;

    // An unknown name, an empty key, a bare hex prefix and a number that is no parameter's ID must
    // all throw HostError.
    for (const auto* unknown : { "nope", "", "0x", "12345" })
        EXPECT_THROW (orvalen::host::findParameter (names, unknown), orvalen::host::HostError) << unknown;
}
