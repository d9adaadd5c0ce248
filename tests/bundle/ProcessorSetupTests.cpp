/*  What the component and its audio processor accept from a host before
    processing: buses, speaker arrangements and sample sizes.
*/
#include "BundleUnderTest.h"
#include "Vst3Text.h"

#include <gtest/gtest.h>

namespace
{
using namespace Steinberg;
using orvalen::host::fromVst3Text;
using orvalen::host::RawPlugin;

namespace Arrangements = Vst::SpeakerArr;

// One audio bus the component must report, given by its direction and by the name that its BusInfo
// name must equal after fromVst3Text.
struct ExpectedBus
{
    Vst::BusDirection direction;
    const char* name;
};

// A pair of speaker arrangements offered to setBusArrangements as one input bus and one output
// bus, and whether the processor must answer kResultTrue.
struct ArrangementCase
{
    const char* name;
    Vst::SpeakerArrangement input, output;
    bool accepted;
};

// Only equal mono or stereo pairs are accepted; mixed widths and a 5.1 pair must be refused.
const ArrangementCase arrangementCases[] {
    { "stereo to stereo", Arrangements::kStereo, Arrangements::kStereo, true },
    { "mono to mono", Arrangements::kMono, Arrangements::kMono, true },
    { "mono to stereo", Arrangements::kMono, Arrangements::kStereo, false },
    { "stereo to mono", Arrangements::kStereo, Arrangements::kMono, false },
    { "5.1 to 5.1", Arrangements::k51, Arrangements::k51, false }
};

// Realtime processing at 48 kHz with blocks of up to 512 samples; the two setups tested differ
// only in sample size.
Vst::ProcessSetup setupFor (Vst::SymbolicSampleSizes sampleSize)
{
    return { Vst::kRealtime, sampleSize, 512, 48000.0 };
}
} // namespace

TEST (ProcessorSetup, HasOneStereoInputAndOutput)
{
    const RawPlugin plugin (bundle_test::getFactory());
    auto& component = plugin.getComponent();

    // Both directions run the same checks: one main stereo bus, active by default, whose
    // arrangement is stereo before any setBusArrangements call.
    for (const auto& expected : { ExpectedBus { Vst::kInput, "Input" }, ExpectedBus { Vst::kOutput, "Output" } })
    {
        SCOPED_TRACE (expected.name);
        ASSERT_EQ (component.getBusCount (Vst::kAudio, expected.direction), 1);

        Vst::BusInfo bus {};
        ASSERT_EQ (component.getBusInfo (Vst::kAudio, expected.direction, 0, bus), kResultOk);
        EXPECT_EQ (fromVst3Text (bus.name), expected.name);
        EXPECT_EQ (bus.channelCount, 2);
        EXPECT_EQ (bus.busType, Vst::kMain);
        // Masks the other flags so that only kDefaultActive is compared.
        EXPECT_EQ (bus.flags & Vst::BusInfo::kDefaultActive, static_cast<uint32> (Vst::BusInfo::kDefaultActive));

        Vst::SpeakerArrangement arrangement = 0;
        ASSERT_EQ (plugin.getProcessor().getBusArrangement (expected.direction, 0, arrangement), kResultOk);
        EXPECT_EQ (arrangement, Arrangements::kStereo);
    }
}

TEST (ProcessorSetup, AcceptsOnlyMatchingMonoOrStereo)
{
    for (const auto& testCase : arrangementCases)
    {
        SCOPED_TRACE (testCase.name);

        // A fresh plug-in for each case, so each arrangement is offered to the state a host first
        // meets, not one a previous case left behind.
        const RawPlugin plugin (bundle_test::getFactory());
        auto& processor = plugin.getProcessor();
        auto input = testCase.input;
        auto output = testCase.output;

        const auto result = processor.setBusArrangements (&input, 1, &output, 1);

        // A refusal only needs some answer other than kResultTrue; the arrangement read back after
        // a refusal is not checked.
        if (! testCase.accepted)
        {
            EXPECT_NE (result, kResultTrue);
            continue;
        }

        EXPECT_EQ (result, kResultTrue);

        // After acceptance, the processor must report back exactly the arrangements it was given.
        Vst::SpeakerArrangement inputNow = 0, outputNow = 0;
        ASSERT_EQ (processor.getBusArrangement (Vst::kInput, 0, inputNow), kResultOk);
        ASSERT_EQ (processor.getBusArrangement (Vst::kOutput, 0, outputNow), kResultOk);
        EXPECT_EQ (inputNow, testCase.input);
        EXPECT_EQ (outputNow, testCase.output);
    }
}

TEST (ProcessorSetup, ProcessesSingleButNotDoublePrecision)
{
    const RawPlugin plugin (bundle_test::getFactory());
    auto& processor = plugin.getProcessor();

    EXPECT_EQ (processor.canProcessSampleSize (Vst::kSample32), kResultTrue);
    EXPECT_NE (processor.canProcessSampleSize (Vst::kSample64), kResultTrue);

    // The double-precision setup must be refused even though the rest of it matches the
    // single-precision setup that is accepted.
    auto doubleSetup = setupFor (Vst::kSample64);
    EXPECT_NE (processor.setupProcessing (doubleSetup), kResultOk);

    auto singleSetup = setupFor (Vst::kSample32);
    EXPECT_EQ (processor.setupProcessing (singleSetup), kResultOk);
}
