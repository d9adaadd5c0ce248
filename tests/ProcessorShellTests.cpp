/*
 * Checks the processor's fixed shell: which bus layouts it accepts, its single input and output
 * bus, its plugin capabilities and single program, a fresh instance's state, and its three
 * parameters' ranges, snapping and text. Each test builds its own TessaryAudioProcessor.
 * TessaryProcessorTestAccess exposes the filter chains and sample rate, and the ProcessorHelpers
 * functions set and read parameters as a host does.
 */
#include "ProcessorHelpers.h"
#include "TessaryProcessorTestAccess.h"

#include <gtest/gtest.h>

using namespace orvalen::test;
using juce::AudioChannelSet;

namespace
{
// One row of the layout table: the input and output sets, and whether the processor should take
// them.
struct LayoutCase
{
    const char* name;
    AudioChannelSet input, output;
    bool accepted;
};

juce::AudioProcessor::BusesLayout makeLayout (const AudioChannelSet& in, const AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}
} // namespace

TEST (ProcessorShell, AcceptsOnlyMonoAndStereoWithMatchingInputAndOutput)
{
    // Only stereo/stereo and mono/mono are accepted; mismatched, surround, quad and disabled sets
    // are all refused.
    const LayoutCase cases[] = {
        { "stereo/stereo", AudioChannelSet::stereo(), AudioChannelSet::stereo(), true },
        { "mono/mono", AudioChannelSet::mono(), AudioChannelSet::mono(), true },
        { "mono/stereo", AudioChannelSet::mono(), AudioChannelSet::stereo(), false },
        { "stereo/mono", AudioChannelSet::stereo(), AudioChannelSet::mono(), false },
        { "5.1/5.1", AudioChannelSet::create5point1(), AudioChannelSet::create5point1(), false },
        { "quad/quad", AudioChannelSet::quadraphonic(), AudioChannelSet::quadraphonic(), false },
        { "disabled/stereo", AudioChannelSet::disabled(), AudioChannelSet::stereo(), false },
        { "disabled/disabled", AudioChannelSet::disabled(), AudioChannelSet::disabled(), false },
    };

    for (const auto& c : cases)
    {
        TessaryAudioProcessor processor;
        const auto layout = makeLayout (c.input, c.output);

        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted) << c.name;
        // setBusesLayout must give the same answer as checkBusesLayoutSupported for the same
        // layout.
        EXPECT_EQ (processor.setBusesLayout (layout), c.accepted) << c.name;

        // Each case uses a new processor, which starts in stereo/stereo, so after a refused layout
        // the processor must still report stereo/stereo.
        const auto expected = c.accepted ? layout : makeLayout (AudioChannelSet::stereo(), AudioChannelSet::stereo());
        EXPECT_EQ (processor.getBusesLayout(), expected) << c.name << ": a refused layout changes nothing";
    }
}

TEST (ProcessorShell, HasOneInputAndOneOutputBusAndNoMore)
{
    TessaryAudioProcessor processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
    // Buses can be neither added nor removed, so the count stays at one in each direction.
    EXPECT_FALSE (processor.canAddBus (true));
    EXPECT_FALSE (processor.canAddBus (false));
    EXPECT_FALSE (processor.canRemoveBus (true));
    EXPECT_FALSE (processor.canRemoveBus (false));
}

TEST (ProcessorShell, AnswersAsAnEffectWithoutMidiTailOrDoublePrecision)
{
    TessaryAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "ORVALEN");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
}

TEST (ProcessorShell, HasOneNamedProgramThatSelectingCannotChange)
{
    TessaryAudioProcessor processor;

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    // An index past the single program gives an empty name.
    EXPECT_EQ (processor.getProgramName (1), "");

    // The indices cover the valid one, one past it, and values on both sides of the range. None of
    // them may change the current program or rename program 0.
    for (const int index : { 0, 1, -1, 7 })
    {
        processor.setCurrentProgram (index);
        processor.changeProgramName (index, "Renamed");
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_EQ (processor.getProgramName (0), "Default");
    }
}

TEST (ProcessorShell, FreshProcessorHoldsIdentitySectionsAnEmptyScopeAndA48kRate)
{
    TessaryAudioProcessor processor;
    TessaryProcessorTestAccess engine (processor);

    // No prepareToPlay call is made here, so 48000 is the rate a fresh instance holds.
    EXPECT_EQ (engine.sampleRate(), 48000.0);
    EXPECT_EQ (engine.activeStages(), 0);
    ASSERT_EQ (engine.leftChain().size(), 256u);
    ASSERT_EQ (engine.rightChain().size(), 256u);

    // Every stage of the left chain must be an identity section: with b0 at 1 and every other
    // coefficient at 0, the output equals the input, and both state values start at 0.
    for (const auto& stage : engine.leftChain())
        EXPECT_TRUE (stage.b0 == 1.0 && stage.b1 == 0.0 && stage.b2 == 0.0 && stage.a1 == 0.0
                     && stage.a2 == 0.0 && stage.z1 == 0.0 && stage.z2 == 0.0);

    EXPECT_EQ (processor.scopeWriteIndex.load(), 0);

    for (const auto& entry : processor.scopeBuffer)
        EXPECT_EQ (entry.load(), 0.0f);

    EXPECT_EQ (liveValue (processor, "amount"), 0.5f);
    // frequency needs a tolerance because 0.33 has no exact float form, whereas 0.5 and 0 compare
    // exactly.
    EXPECT_NEAR (liveValue (processor, "frequency"), 0.33f, 1e-7f);
    EXPECT_EQ (liveValue (processor, "pinch"), 0.0f);
}

//==============================================================================
TEST (Parameters, AreThreeFloatsOnAHundredthGridInLayoutOrder)
{
    TessaryAudioProcessor processor;
    const auto& params = processor.getParameters();

    struct Expected
    {
        const char* id;
        const char* name;
        float defaultValue;
    };

    const Expected expected[] = { { "amount", "Amount", 0.5f }, { "frequency", "Frequency", 0.33f }, { "pinch", "Pinch", 0.0f } };

    ASSERT_EQ (params.size(), 3);

    // Parameters come back in layout order, so index i matches expected[i].
    for (int i = 0; i < 3; ++i)
    {
        auto* param = dynamic_cast<juce::AudioParameterFloat*> (params[i]);
        ASSERT_NE (param, nullptr);

        EXPECT_EQ (param->getParameterID(), expected[i].id);
        EXPECT_EQ (param->getName (100), expected[i].name);
        EXPECT_EQ (param->getVersionHint(), 0);
        EXPECT_EQ (param->range.start, 0.0f);
        EXPECT_EQ (param->range.end, 1.0f);
        EXPECT_EQ (param->range.interval, 0.01f);
        EXPECT_EQ (param->range.skew, 1.0f);
        // getDefaultValue is normalised, but over a 0 to 1 range it equals the plain default.
        EXPECT_NEAR (params[i]->getDefaultValue(), expected[i].defaultValue, 1e-7f) << expected[i].id;
        EXPECT_EQ (param->getLabel(), "");
        EXPECT_TRUE (param->isAutomatable());
        EXPECT_FALSE (param->isMetaParameter());
        EXPECT_FALSE (param->isDiscrete());
    }

    // One third lies off the 0.01 grid, so the stored default must be the snapped 0.33.
    EXPECT_NE (params[1]->getDefaultValue(), 1.0f / 3.0f) << "frequency's default snaps to the grid";
}

TEST (Parameters, SnapToTheGridAndClampFromEverySource)
{
    struct Case
    {
        float in, out;
    };

    // 0.337 rounds up to 0.34 and 0.334 rounds down to 0.33. −0.5 and 1.7 clamp to the range ends,
    // while 0 and 1 stay as they are.
    const Case cases[] = { { 0.337f, 0.34f }, { 0.334f, 0.33f }, { -0.5f, 0.0f }, { 1.7f, 1.0f }, { 1.0f, 1.0f }, { 0.0f, 0.0f } };

    for (const auto& c : cases)
    {
        TessaryAudioProcessor processor;
        setParameter (processor, "frequency", c.in);
        EXPECT_NEAR (liveValue (processor, "frequency"), c.out, 1e-6f) << c.in;
        // Both the live value and the normalised value are checked; with a 0 to 1 range they
        // agree.
        EXPECT_NEAR (parameter (processor, "frequency").getValue(), c.out, 1e-6f) << c.in;
    }

    TessaryAudioProcessor processor;
    auto& amount = parameter (processor, "amount");
    // getValueForText turns the text into a normalised value, which setValueNotifyingHost then
    // snaps to the grid.
    amount.setValueNotifyingHost (amount.getValueForText ("0.337"));
    EXPECT_NEAR (liveValue (processor, "amount"), 0.34f, 1e-6f) << "text entry snaps too";
}

TEST (Parameters, ShowTwoDecimalsWithoutAUnit)
{
    TessaryAudioProcessor processor;
    auto& amount = parameter (processor, "amount");

    EXPECT_EQ (amount.getCurrentValueAsText(), "0.50");
    EXPECT_EQ (amount.getText (0.33f, 100), "0.33");
    EXPECT_EQ (amount.getText (1.0f, 100), "1.00");
    // The second argument caps the string's length, so 0.50 cut to two characters gives "0.".
    EXPECT_EQ (amount.getText (0.5f, 2), "0.");
}
