/*
 * Tests the audio engine: single allpass sections, the coefficients and section count of the
 * cascade, every instruction-set path of the cascade kernel, parameter smoothing, block processing
 * and the scope capture. The helpers at the top build reproducible test signals, render a buffer
 * block by block in place, compare buffers bit for bit, and recover an impulse response, its
 * frequency response, or a section's centre frequency and Q. Prepared sets the bus layout and the
 * three parameters before prepareToPlay. The tests then read and poke the processor's internal
 * chains, smoothers and counters through TessaryProcessorTestAccess. The kernel tests compare each
 * path bit for bit with the sample-by-sample section step and with ReferenceEngine.
 */
#include "ProcessorHelpers.h"
#include "ReferenceEngine.h"
#include "TessaryProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <cstring>
#include <random>

using namespace orvalen::test;
using Stage = TessaryAudioProcessor::AllpassStage;

namespace
{
// Double-precision pi, used for phases in responseAt and centreAndQ.
constexpr double kPi = 3.141592653589793;

/** Noise with drum-like bursts, reproducible from its seed. */
juce::AudioBuffer<float> makeSignal (int channels, int samples, unsigned seed)
{
    // A fixed seed gives the same samples on every call, so two renders made from one seed can be
    // compared bit for bit.
    std::mt19937 rng (seed);
    std::normal_distribution<float> noise (0.0f, 0.3f);
    juce::AudioBuffer<float> buffer (channels, samples);

    // Channels draw from one generator in turn, so they differ. In every 3000 samples the first
    // 200 are scaled by 2.0 and the rest by 0.3, which gives bursts with a spread of about 0.6
    // among noise of about 0.09.
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, noise (rng) * (i % 3000 < 200 ? 2.0f : 0.3f));

    return buffer;
}

/** Runs a whole buffer through the processor in blocks of the given size. */
void render (TessaryAudioProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize)
{
    // No MIDI is used; one empty buffer serves every block.
    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        // The last block may be short: 12288 samples in blocks of 480 give 25 full blocks and one
        // of 288.
        const int length = std::min (blockSize, audio.getNumSamples() - start);
        // This JUCE constructor refers to the audio's own channel memory from the offset start, so
        // processBlock writes its result in place into the whole buffer.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        processor.processBlock (block, midi);
    }
}

// memcmp compares bits, not values: -0.0 differs from 0.0, and a NaN matches only a NaN with the
// same bits. Buffers of different shape never match.
bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

/** The frequency value whose centre frequency is (about) the given one. */
float frequencyValueFor (double hz)
{
    // Inverts hz = 20 · 1000^value: 20 Hz gives 0, 20 kHz gives 1, and 1000 Hz gives ln 50 / ln
    // 1000 ≈ 0.566.
    return (float) (std::log (hz / 20.0) / std::log (1000.0));
}

/** The frequency response of an impulse response at f cycles per sample. */
std::complex<double> responseAt (const std::vector<float>& h, double cyclesPerSample)
{
    // A direct transform sum of h[n]·e^(−i2πfn), truncated to h's length; f = 0.5 is half the
    // sample rate.
    std::complex<double> sum;

    for (size_t n = 0; n < h.size(); ++n)
        sum += (double) h[n] * std::polar (1.0, -2.0 * kPi * cyclesPerSample * (double) n);

    return sum;
}

// The chain is taken by value, so running the impulse through it leaves the caller's section
// states alone. Each sample passes through the first `sections` stages in order.
std::vector<float> impulseResponse (std::vector<Stage> chain, int sections, int length)
{
    std::vector<float> h ((size_t) length);

    for (int n = 0; n < length; ++n)
    {
        float x = n == 0 ? 1.0f : 0.0f;

        for (int s = 0; s < sections; ++s)
            x = chain[(size_t) s].process (x);

        h[(size_t) n] = x;
    }

    return h;
}

/** Centre frequency and Q that a section's coefficients stand for. */
std::pair<double, double> centreAndQ (const Stage& s, double sampleRate)
{
    // With normalised allpass coefficients a2 = (1−α)/(1+α) and a1 = −2cosω/(1+α), this gives back
    // α, and −a1/(1+a2) equals cos ω. For example, 200 Hz at 48 kHz with outer 0.948982 gives α ≈
    // 0.02618 and Q = sin ω/(2α) ≈ 0.5.
    const auto alpha = (1.0 - s.a2) / (1.0 + s.a2);
    const auto omega = std::acos (-s.a1 / (1.0 + s.a2));
    return { omega * sampleRate / (2.0 * kPi), std::sin (omega) / (2.0 * alpha) };
}

struct Prepared
{
    explicit Prepared (double rate = 48000.0, int channels = 2, float amount = 0.5f, float frequency = 0.33f, float pinch = 0.0f)
    {
        // The layout is set before prepareToPlay: mono or stereo decides whether the right chain
        // is run at all.
        setLayout (processor, channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        setParameter (processor, "amount", amount);
        setParameter (processor, "frequency", frequency);
        setParameter (processor, "pinch", pinch);
        // 512 is only the announced maximum; tests render blocks of other sizes, from 1 to 4096.
        processor.prepareToPlay (rate, 512);
    }

    // The processor is declared before engine so that it is constructed first, because engine
    // takes a reference to it.
    TessaryAudioProcessor processor;
    TessaryProcessorTestAccess engine { processor };
};
} // namespace

//==============================================================================
TEST (AllpassStage, DefaultSectionIsTheIdentity)
{
    // A default section passes every value through exactly, even 1e-30, because EXPECT_EQ allows
    // no rounding.
    Stage stage;

    for (const float x : { 1.0f, -0.25f, 0.0f, 3.5e-3f, 1.0e-30f, -7.0f })
        EXPECT_EQ (stage.process (x), x);
}

TEST (Cascade, CoefficientsFollowTheAllpassFormulas)
{
    struct Case
    {
        double hz;
        float pinch;
        double outer, middle;
    };

    // No prepareToPlay runs here, so the rate is the 48 kHz used before preparation. Tracing
    // centreAndQ through these numbers, 200 Hz with pinch 0 gives Q 0.5, and 1000 Hz with pinch 1
    // gives α ≈ 0.00408 and Q ≈ 16.
    const Case cases[] = { { 200.0, 0.0f, 0.948982, -1.948314 }, { 1000.0, 1.0f, 0.991875, -1.974834 } };

    for (const auto& c : cases)
    {
        TessaryAudioProcessor processor;
        TessaryProcessorTestAccess engine (processor);
        // Amount 1 asks for 32 sections. Every written section of both chains must carry the same
        // coefficients, with the numerator the reverse of the denominator.
        engine.updateCascade (1.0f, frequencyValueFor (c.hz), c.pinch);

        for (int s = 0; s < 32; ++s)
        {
            for (auto* chain : { &engine.leftChain(), &engine.rightChain() })
            {
                const auto& st = (*chain)[(size_t) s];
                EXPECT_NEAR (st.b0, c.outer, 2e-6) << c.hz;
                EXPECT_NEAR (st.b1, c.middle, 2e-6) << c.hz;
                EXPECT_EQ (st.b0, st.a2);
                EXPECT_EQ (st.b1, st.a1);
                EXPECT_EQ (st.b2, 1.0);
            }
        }

        EXPECT_EQ (engine.leftChain()[32].b0, 1.0) << "sections beyond the count are not written";
    }
}

TEST (Cascade, IsAllpassWithHalfATurnPerSectionAtTheCentre)
{
    struct Case
    {
        double hz;
        float pinch;
        double rate;
    };

    // The cases run from 60 Hz at 22.05 kHz to 15 kHz near the Nyquist frequency of 44.1 kHz, with
    // pinch from 0 to 1.
    const Case cases[] = { { 1000.0, 0.0f, 48000.0 }, { 200.0, 0.5f, 44100.0 }, { 5000.0, 0.7f, 96000.0 },
                           { 1000.0, 1.0f, 48000.0 }, { 15000.0, 0.2f, 44100.0 }, { 60.0, 0.0f, 22050.0 } };

    for (const auto& c : cases)
    {
        // Amount 0.25 gives 8 sections (0.25 × 32).
        Prepared p (c.rate, 2, 0.25f, frequencyValueFor (c.hz), c.pinch);
        ASSERT_EQ (p.engine.activeStages(), 8);

        // The centre is taken from the live parameter rather than c.hz, so the check uses the
        // frequency the processor actually applied.
        const auto centre = (double) orvalen::mapping::centreFrequencyHz (liveValue (p.processor, "frequency")) / c.rate;
        // 32768 samples; the 1e-6 magnitude checks rely on each response having died away within
        // this length.
        const auto one = impulseResponse (p.engine.leftChain(), 1, 1 << 15);
        const auto all = impulseResponse (p.engine.leftChain(), 8, 1 << 15);

        for (int k = 0; k <= 40; ++k)
        {
            // f falls logarithmically from 0.5 cycles per sample at k = 0 to 0.5e-4 at k = 40; k =
            // 20 gives 0.005, which is 240 Hz at 48 kHz.
            const auto f = 0.5 * std::pow (1.0e-4, (double) k / 40.0);
            EXPECT_NEAR (std::abs (responseAt (one, f)), 1.0, 1e-6) << c.hz << " Hz at " << f;
            EXPECT_NEAR (std::abs (responseAt (all, f)), 1.0, 1e-6) << c.hz << " Hz at " << f;
        }

        // At the centre one section turns the phase by half a turn: H = -1, and eight give +1.
        EXPECT_NEAR (std::abs (responseAt (one, centre) - std::complex<double> (-1.0, 0.0)), 0.0, 1e-5) << c.hz;
        // Eight sections of −1 each multiply to (−1)^8 = +1.
        EXPECT_NEAR (std::abs (responseAt (all, centre) - std::complex<double> (1.0, 0.0)), 0.0, 1e-5) << c.hz;
    }
}

TEST (Cascade, SectionCountFollowsAmount)
{
    // The counts agree with rounding amount × 32 to the nearest integer: 0.01 gives 0.32 → 0, 0.02
    // gives 0.64 → 1, and 0.99 gives 31.68 → 32.
    const std::pair<float, int> cases[] = { { 0.0f, 0 }, { 0.01f, 0 }, { 0.02f, 1 }, { 0.5f, 16 }, { 0.99f, 32 }, { 1.0f, 32 } };

    for (const auto& [amount, count] : cases)
    {
        Prepared p (48000.0, 2, amount);
        EXPECT_EQ (p.engine.activeStages(), count) << amount;
    }
}

TEST (Cascade, DefaultsGiveSixteenSectionsAt195HzWithQOneHalf)
{
    TessaryAudioProcessor processor;
    TessaryProcessorTestAccess engine (processor);
    processor.prepareToPlay (48000.0, 512);

    // The default amount of 0.5 gives 16 sections, and the default frequency of 0.33 gives 20 ·
    // 1000^0.33 ≈ 195.4 Hz.
    EXPECT_EQ (engine.activeStages(), 16);
    const auto [hz, q] = centreAndQ (engine.leftChain()[0], 48000.0);
    EXPECT_NEAR (hz, 195.4, 0.05);
    EXPECT_NEAR (q, 0.5, 1e-9);
}

TEST (Cascade, StaysBelowHalfTheSampleRateAndUnchangedWhereTwentyKilohertzFits)
{
    // At frequency 1.0 (20 kHz), the lower rates cannot hold the centre below half their rate, so
    // the cap must apply there.
    for (const double rate : { 8000.0, 11025.0, 22050.0, 32000.0, 40000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
    {
        for (const float frequency : { 0.8f, 0.95f, 1.0f })
        {
            Prepared p (rate, 2, 1.0f, frequency, 1.0f);
            const auto& s = p.engine.leftChain()[0];

            // Both poles inside the unit circle.
            EXPECT_LT (s.a2, 1.0) << rate;
            // These are the stability conditions for the denominator 1 + a1·z⁻¹ + a2·z⁻²; only the
            // upper bound of a2 is checked.
            EXPECT_LT (std::abs (s.a1), 1.0 + s.a2) << rate;

            const auto [hz, q] = centreAndQ (s, rate);
            const auto asSet = (double) orvalen::mapping::centreFrequencyHz (liveValue (p.processor, "frequency"));
            // The centre is capped at 0.49 × rate: at 22050 Hz the cap is 10804.5 Hz. The
            // tolerance scales with the rate.
            EXPECT_NEAR (hz, std::min (asSet, 0.49 * rate), 1e-6 * rate) << rate;

            // From 44.1 kHz up, 0.49 × rate is at least 21609 Hz, above the 20 kHz maximum, so the
            // cap never applies; at 40 kHz it is 19600 Hz, so it can.
            if (rate >= 44100.0)
            {
                EXPECT_NEAR (hz, asSet, 1e-6 * rate) << "no change at " << rate;
            }
        }
    }
}

TEST (Cascade, StaysFiniteAndBoundedAt22kWithTheHighestFrequency)
{
    // This is the hardest case at the lowest rate that still reaches the cap: 32 sections at full
    // pinch, centred at 10804.5 Hz. It runs two seconds of bursty noise.
    Prepared p (22050.0, 2, 1.0f, 1.0f, 1.0f);
    auto audio = makeSignal (2, 22050 * 2, 7);
    render (p.processor, audio, 512);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (ch, i)) && std::abs (audio.getSample (ch, i)) < 20.0f) << i;
}

TEST (Cascade, RaisingTheCountResetsOnlyTheJoiningSections)
{
    TessaryAudioProcessor processor;
    TessaryProcessorTestAccess engine (processor);
    // Eight sections at frequency 0.5. Every state, including unused sections, is then filled with
    // 0.125 so that any reset shows.
    engine.updateCascade (8.0f / 32.0f, 0.5f, 0.0f);

    for (auto* chain : { &engine.leftChain(), &engine.rightChain() })
        for (auto& s : *chain)
            s.z1 = s.z2 = 0.125;

    // Raising the count to 12 must zero only sections 8 to 11. Sections 0 to 7 keep their running
    // state, and sections 12 onward keep theirs as well.
    engine.updateCascade (12.0f / 32.0f, 0.5f, 0.0f);

    for (auto* chain : { &engine.leftChain(), &engine.rightChain() })
        for (size_t s = 0; s < 16; ++s)
            EXPECT_EQ ((*chain)[s].z1, s >= 8 && s < 12 ? 0.0 : 0.125) << s;

    for (auto* chain : { &engine.leftChain(), &engine.rightChain() })
        for (auto& s : *chain)
            s.z1 = s.z2 = 0.25;

    // Lowering the count back to 8 must not touch sections 8 to 11.
    engine.updateCascade (8.0f / 32.0f, 0.5f, 0.0f);
    EXPECT_EQ (engine.activeStages(), 8);

    for (size_t s = 8; s < 12; ++s)
        EXPECT_EQ (engine.leftChain()[s].z1, 0.25) << "sections going out of use keep their state";
}

//==============================================================================
/** The tests below run on every instruction-set path of the cascade kernel that this
    processor supports, and report the others as skipped.
*/
class EveryKernelPath : public ::testing::TestWithParam<orvalen::CascadeKernel::Path>
{
protected:
    void SetUp() override
    {
        // Paths the CPU cannot execute are skipped rather than failed.
        if (! orvalen::CascadeKernel::isSupported (GetParam()))
            GTEST_SKIP() << "this processor does not run the " << orvalen::CascadeKernel::nameOf (GetParam()) << " path";
    }
};

// Each instance is named after its path, so gtest reports which paths ran and which were skipped.
INSTANTIATE_TEST_SUITE_P (Kernel, EveryKernelPath, ::testing::ValuesIn (orvalen::CascadeKernel::allPaths),
                          [] (const auto& path) { return std::string (orvalen::CascadeKernel::nameOf (path.param)); });

TEST_P (EveryKernelPath, RunsEachSectionAsTheSectionStepDoesSampleBySample)
{
    // Section counts and stretch lengths around every register and pass boundary, with
    // an infinity in some stretches: a lane's result must never leak into another's.
    const int sectionCounts[] = { 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 33, 47, 63, 64, 65, 256 };
    const int lengths[] = { 1, 2, 3, 5, 8, 17, 31, 32, 33, 64, 255, 511, orvalen::CascadeKernel::kMaxSamples };

    // Flush-to-zero is set for this thread, so the kernel and the reference step below see tiny
    // values handled the same way.
    const juce::ScopedNoDenormals noDenormals;
    const orvalen::CascadeKernel kernel (GetParam());
    std::mt19937 rng (17);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);

    for (const int channels : { 1, 2 })
    {
        for (const int sections : sectionCounts)
        {
            for (const int length : lengths)
            {
                // A random centre from 30 to 9030 Hz with Q 0.6 at 48 kHz. All sections in one
                // trial share the coefficients but start from random states within ±0.1.
                const auto coefficients = orvalen::mapping::allpassCoefficients (30.0 + 9000.0 * std::abs (uniform (rng)), 0.6, 48000.0);
                std::array<std::vector<Stage>, 2> chains;

                for (auto& chain : chains)
                {
                    // 300 sections, more than the largest count of 256, so the whole-chain
                    // comparison also proves that sections past `sections` are left alone.
                    chain.resize (300);

                    for (auto& stage : chain)
                        stage = { coefficients.outer, coefficients.middle, 1.0, coefficients.middle, coefficients.outer,
                                  0.1 * uniform (rng), 0.1 * uniform (rng) };
                }

                std::array<std::vector<float>, 2> samples;

                for (auto& channel : samples)
                    for (int i = 0; i < length; ++i)
                        channel.push_back ((float) uniform (rng));

                // With odd section counts and more than 20 samples, an infinity goes into the left
                // channel only; the right channel must still match its finite reference.
                if (length > 20 && sections % 2 == 1)
                    samples[0][(size_t) length / 2] = std::numeric_limits<float>::infinity();

                auto expectedChains = chains;
                auto expectedSamples = samples;

                // The reference runs each sample through every section in turn. In mono, channel
                // 1's samples and chain stay exactly as copied.
                for (size_t ch = 0; ch < (size_t) channels; ++ch)
                    for (auto& x : expectedSamples[ch])
                        for (int s = 0; s < sections; ++s)
                            x = expectedChains[ch][(size_t) s].process (x);

                // In mono, the second chain and sample pointers are null.
                kernel.run (chains[0].data(), samples[0].data(),
                            channels == 2 ? chains[1].data() : nullptr, channels == 2 ? samples[1].data() : nullptr,
                            sections, length);

                const auto where = ::testing::Message() << channels << " channels, " << sections << " sections, " << length << " samples";

                // Both channels are checked even in mono, so a mono run must leave channel 1's
                // memory untouched.
                for (size_t ch = 0; ch < 2; ++ch)
                {
                    ASSERT_EQ (std::memcmp (samples[ch].data(), expectedSamples[ch].data(), sizeof (float) * (size_t) length), 0)
                        << where << ", channel " << ch;
                    ASSERT_EQ (std::memcmp (chains[ch].data(), expectedChains[ch].data(), sizeof (Stage) * chains[ch].size()), 0)
                        << where << ", state of channel " << ch;
                }
            }
        }
    }
}

TEST (CascadeKernel, PathsAreNamedAndTheFastestIsSupported)
{
    using orvalen::CascadeKernel;

    for (const auto path : CascadeKernel::allPaths)
        EXPECT_EQ (CascadeKernel::pathNamed (CascadeKernel::nameOf (path)), path);

    // An unknown name and a null name both give nullopt.
    EXPECT_EQ (CascadeKernel::pathNamed ("avx1024"), std::nullopt);
    EXPECT_EQ (CascadeKernel::pathNamed (nullptr), std::nullopt);

    EXPECT_TRUE (CascadeKernel::isSupported (CascadeKernel::Path::plain));
    EXPECT_TRUE (CascadeKernel::isSupported (CascadeKernel::fastestSupported()));
    EXPECT_TRUE (CascadeKernel::isSupported (CascadeKernel::pathForThisProcess()));
    // A default-constructed kernel takes the path chosen for this process.
    EXPECT_EQ (CascadeKernel().getPath(), CascadeKernel::pathForThisProcess());
}

//==============================================================================
TEST (Smoothing, RampLengthIsTwentyMillisecondsOfSamples)
{
    // 20 ms of samples: 44100 × 0.02 = 882, 48000 × 0.02 = 960, and 96000 × 0.02 = 1920.
    const std::pair<double, int> cases[] = { { 44100.0, 882 }, { 48000.0, 960 }, { 96000.0, 1920 } };

    for (const auto& [rate, ramp] : cases)
    {
        // Amount is 0 when prepared and then steps to 1, so a ramp of the full length starts.
        Prepared p (rate, 2, 0.0f);
        setParameter (p.processor, "amount", 1.0f);

        // One sample short of the ramp the value is still below 1; the next single sample must
        // land exactly on 1.0.
        juce::AudioBuffer<float> audio (2, ramp - 1);
        audio.clear();
        render (p.processor, audio, ramp - 1);
        EXPECT_LT (p.engine.amountSmoother().getCurrentValue(), 1.0f) << rate;

        juce::AudioBuffer<float> one (2, 1);
        render (p.processor, one, 1);
        EXPECT_EQ (p.engine.amountSmoother().getCurrentValue(), 1.0f) << rate;
    }
}

TEST (Smoothing, BeforeTheFirstPreparationUses48kAndNoRamp)
{
    TessaryAudioProcessor processor;
    TessaryProcessorTestAccess engine (processor);
    // No prepareToPlay is called. The first block must jump straight to 8 sections (0.25 × 32) and
    // report a rate of 48 kHz.
    setParameter (processor, "amount", 0.25f);

    juce::AudioBuffer<float> audio (2, 32);
    audio.clear();
    render (processor, audio, 32);

    EXPECT_EQ (engine.activeStages(), 8) << "the new value applies at the first update, without a ramp";
    EXPECT_EQ (engine.sampleRate(), 48000.0);
}

TEST (Smoothing, AStepOfAmountRisesInThirtyTwoSampleStairsFromSilentSections)
{
    Prepared p (48000.0, 2, 0.0f);
    setParameter (p.processor, "amount", 1.0f);

    int previous = 0;

    for (int block = 0; block < 40; ++block)
    {
        // 40 blocks of 32 samples make 1280 samples, more than the 960-sample ramp, so the count
        // must reach 32 by the end.
        juce::AudioBuffer<float> audio (2, 32);
        audio.clear();
        render (p.processor, audio, 32);

        const int now = p.engine.activeStages();
        EXPECT_GE (now, previous);

        // Only the left chain is checked. Because the input is silent, any section that joins must
        // still hold zero state.
        for (int s = previous; s < now; ++s)
            EXPECT_TRUE (p.engine.leftChain()[(size_t) s].z1 == 0.0 && p.engine.leftChain()[(size_t) s].z2 == 0.0)
                << "silent input: joining section " << s << " starts from zero";

        previous = now;
    }

    EXPECT_EQ (previous, 32);
    EXPECT_EQ (p.engine.amountSmoother().getCurrentValue(), 1.0f);
}

//==============================================================================
TEST (BlockProcessing, UpdatesAndCapturesFollowTheSampleCountAcrossBlocks)
{
    // Prepared at amount 0.5, then stepped to 1, so the section count starts to ramp up from 16.
    Prepared p (48000.0, 2, 0.5f);
    setParameter (p.processor, "amount", 1.0f);
    const auto audio = makeSignal (2, 40, 3);

    for (int block = 1; block <= 4; ++block)
    {
        juce::AudioBuffer<float> part (2, 10);

        for (int ch = 0; ch < 2; ++ch)
            part.copyFrom (ch, 0, audio, ch, (block - 1) * 10, 10);

        p.processor.processBlock (part, *std::make_unique<juce::MidiBuffer>());

        // A capture happens every 12th sample, at samples 11, 23 and 35. After b blocks of 10,
        // floor(10b / 12) captures have been made: 0, 1, 2, 3.
        EXPECT_EQ (p.processor.scopeWriteIndex.load(), block * 10 / 12) << "captures on samples 11, 23, 35: block " << block;
        // This agrees with updates every 32 samples. At sample 32 the smoothed amount is about 0.5
        // + 0.5 · 32/960 ≈ 0.517, which is 16.5 sections and gives 17.
        EXPECT_EQ (p.engine.activeStages(), block < 4 ? 16 : 17) << block;
    }

    // 8 and 4 are the samples processed since the update at sample 32 and since the capture at
    // sample 35.
    EXPECT_EQ (p.engine.updateCounter(), 8);
    EXPECT_EQ (p.engine.scopeCounter(), 4);
}

TEST (BlockProcessing, OutputDoesNotDependOnTheBlockSize)
{
    // Each render uses a fresh processor with the same start values, the same targets and the same
    // seed-11 input, so only the block size differs.
    auto renderWith = [] (int blockSize)
    {
        Prepared p (48000.0, 2, 0.1f, 0.2f, 0.3f);
        setParameter (p.processor, "amount", 0.9f);
        setParameter (p.processor, "frequency", 0.7f);
        setParameter (p.processor, "pinch", 0.8f);

        auto audio = makeSignal (2, 12288, 11);
        render (p.processor, audio, blockSize);
        return audio;
    };

    // 12288 samples are three blocks of 4096.
    const auto reference = renderWith (4096);

    // 1 and 7 align with neither the 32-sample update step nor the 12-sample capture step.
    for (const int blockSize : { 1, 7, 32, 480 })
        EXPECT_TRUE (sameBits (renderWith (blockSize), reference)) << blockSize;
}

TEST_P (EveryKernelPath, MatchesThePlainSampleBySampleEngineBitForBit)
{
    struct Case
    {
        int channels, blockSize;
        double rate;
        unsigned seed;
        bool withNonFiniteInput;
    };

    // Different channel counts, block sizes, rates and seeds; two of the cases also carry NaN or
    // infinite input.
    const Case cases[] = { { 2, 480, 48000.0, 1, false }, { 1, 64, 44100.0, 2, true },
                           { 2, 33, 96000.0, 3, true }, { 2, 1024, 22050.0, 4, false } };

    for (const auto& c : cases)
    {
        std::mt19937 rng (c.seed);
        // Random parameter values lie on a 0.01 grid from 0 to 1.
        std::uniform_int_distribution<int> grid (0, 100);
        const auto randomValue = [&] { return (float) grid (rng) * 0.01f; };

        Prepared p (c.rate, c.channels, 0.5f, 0.4f, 0.2f);
        // Forces this path, while ReferenceEngine works through the same audio sample by sample.
        p.engine.useKernel (GetParam());
        ReferenceEngine reference;
        reference.prepare (c.rate, liveValue (p.processor, "amount"), liveValue (p.processor, "frequency"), liveValue (p.processor, "pinch"));

        auto audio = makeSignal (c.channels, c.blockSize * 200, c.seed);

        if (c.withNonFiniteInput)
        {
            const int length = audio.getNumSamples();
            audio.setSample (0, length / 3, std::numeric_limits<float>::quiet_NaN());
            audio.setSample (c.channels - 1, length / 2, std::numeric_limits<float>::infinity());
            audio.setSample (0, length / 2 + 5, -std::numeric_limits<float>::infinity());
        }

        auto expected = audio;
        juce::MidiBuffer midi;

        for (int block = 0; block < 200; ++block)
        {
            // Every seventh block sets new targets for all three parameters, so the smoothing runs
            // while the processing does.
            if (block % 7 == 0)
                for (const auto* id : { "amount", "frequency", "pinch" })
                    setParameter (p.processor, id, randomValue());

            // Both views alias their full buffers at this block's offset, so each engine writes in
            // place.
            juce::AudioBuffer<float> out (audio.getArrayOfWritePointers(), c.channels, block * c.blockSize, c.blockSize);
            juce::AudioBuffer<float> ref (expected.getArrayOfWritePointers(), c.channels, block * c.blockSize, c.blockSize);
            p.processor.processBlock (out, midi);
            reference.process (ref, c.channels, liveValue (p.processor, "amount"), liveValue (p.processor, "frequency"), liveValue (p.processor, "pinch"));
        }

        EXPECT_TRUE (sameBits (audio, expected)) << "seed " << c.seed;

        // The scope ring is compared bitwise too, so any non-finite captures must match exactly.
        for (int i = 0; i < TessaryAudioProcessor::kScopeSize; ++i)
        {
            const auto entry = p.processor.scopeBuffer[(size_t) i].load();
            ASSERT_EQ (std::memcmp (&entry, &reference.scope[(size_t) i], sizeof (float)), 0)
                << "seed " << c.seed << ", scope entry " << i << ": " << entry << " instead of " << reference.scope[(size_t) i];
        }

        EXPECT_EQ (p.processor.scopeWriteIndex.load(), reference.scopeIndex);
    }
}

TEST (BlockProcessing, AmountZeroLeavesEveryBitAlone)
{
    Prepared p (48000.0, 2, 0.0f);
    auto audio = makeSignal (2, 4096, 5);
    // The smallest subnormal and −0.0 must pass through with their exact bits; == would not tell
    // −0.0 from 0.0.
    audio.setSample (0, 10, std::numeric_limits<float>::denorm_min());
    audio.setSample (1, 20, -0.0f);
    const auto input = audio;

    render (p.processor, audio, 256);
    EXPECT_TRUE (sameBits (audio, input));
}

TEST (BlockProcessing, MonoRunsTheLeftChainOnlyAndScopesItsOutput)
{
    Prepared p (48000.0, 1);
    // A copy of every right section before any audio runs, compared byte for byte afterwards.
    const auto rightBefore = p.engine.rightChain();
    auto audio = makeSignal (1, 1200, 8);
    render (p.processor, audio, 100);

    EXPECT_NE (p.engine.leftChain()[0].z1, 0.0);

    for (size_t s = 0; s < 256; ++s)
        EXPECT_TRUE (std::memcmp (&rightBefore[s], &p.engine.rightChain()[s], sizeof (Stage)) == 0) << s;

    // 1200 samples at one capture per 12 samples give 100 entries.
    ASSERT_EQ (p.processor.scopeWriteIndex.load(), 100);

    // Entry k is output sample 12k + 11 of the only channel, clamped to ±1.5.
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ (p.processor.scopeBuffer[(size_t) k].load(), juce::jlimit (-1.5f, 1.5f, audio.getSample (0, 12 * k + 11))) << k;
}

TEST (BlockProcessing, StereoScopeEntriesAreTheClampedMeanOfBothChannels)
{
    // With amount 0 the output equals the input, so the entries show the capture arithmetic
    // directly.
    Prepared p (48000.0, 2, 0.0f);
    juce::AudioBuffer<float> audio (2, 36);
    audio.clear();
    audio.setSample (0, 11, 0.5f);
    audio.setSample (1, 11, 0.25f);
    audio.setSample (0, 23, 2.0f);
    audio.setSample (1, 23, 2.0f);
    audio.setSample (0, 35, -3.0f);
    audio.setSample (1, 35, -3.0f);
    render (p.processor, audio, 36);

    // (0.5 + 0.25) / 2 = 0.375. A mean of 2.0 clamps to 1.5, and a mean of −3.0 clamps to −1.5.
    EXPECT_EQ (p.processor.scopeBuffer[0].load(), 0.375f);
    EXPECT_EQ (p.processor.scopeBuffer[1].load(), 1.5f);
    EXPECT_EQ (p.processor.scopeBuffer[2].load(), -1.5f);
}

TEST (BlockProcessing, ScopeRingWrapsAfter1024Entries)
{
    Prepared p (48000.0, 2, 0.0f);
    // 12 × 1024 samples make exactly 1024 captures, filling the ring once, so the write index is
    // back at 0.
    juce::AudioBuffer<float> audio (2, 12 * 1024);
    audio.clear();
    render (p.processor, audio, 512);
    EXPECT_EQ (p.processor.scopeWriteIndex.load(), 0);

    juce::AudioBuffer<float> more (2, 12);
    more.clear();
    more.setSample (0, 11, 1.0f);
    more.setSample (1, 11, 1.0f);
    render (p.processor, more, 12);
    EXPECT_EQ (p.processor.scopeWriteIndex.load(), 1);
    EXPECT_EQ (p.processor.scopeBuffer[0].load(), 1.0f);
}

TEST (BlockProcessing, WithoutInputChannelsTheEngineAdvancesButNothingIsProcessedOrCaptured)
{
    Prepared p (48000.0, 2, 0.0f);
    setParameter (p.processor, "amount", 1.0f);

    // 960 samples are exactly the 20 ms ramp at 48 kHz, so the smoother and the section count
    // still reach their ends without any channels.
    juce::AudioBuffer<float> noChannels (0, 960);
    render (p.processor, noChannels, 960);

    EXPECT_EQ (p.engine.amountSmoother().getCurrentValue(), 1.0f);
    EXPECT_EQ (p.engine.activeStages(), 32);
    EXPECT_EQ (p.processor.scopeWriteIndex.load(), 0);
    EXPECT_EQ (p.engine.scopeCounter(), 0);
}

TEST (BlockProcessing, AnEmptyBlockOnlySetsTheTargets)
{
    Prepared p (48000.0, 2, 0.0f);
    setParameter (p.processor, "amount", 1.0f);
    // A zero-length block sets the new target but moves neither the smoother nor the update
    // counter, so the section count stays at 0.
    juce::AudioBuffer<float> empty (2, 0);
    p.processor.processBlock (empty, *std::make_unique<juce::MidiBuffer>());

    EXPECT_EQ (p.engine.amountSmoother().getTargetValue(), 1.0f);
    EXPECT_EQ (p.engine.amountSmoother().getCurrentValue(), 0.0f);
    EXPECT_EQ (p.engine.updateCounter(), 0);
    EXPECT_EQ (p.engine.activeStages(), 0);
}

TEST (BlockProcessing, TheDefaultSettingsChangeTheSound)
{
    TessaryAudioProcessor processor;
    // Defaults give amount 0.5, which is 16 sections, so 64 samples must already come out changed.
    processor.prepareToPlay (48000.0, 64);
    auto audio = makeSignal (2, 64, 9);
    const auto input = audio;
    processor.processBlock (audio, *std::make_unique<juce::MidiBuffer>());
    EXPECT_FALSE (sameBits (audio, input));
}

TEST (BlockProcessing, ANonFiniteSamplePassesThroughAndTheChannelRecovers)
{
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        Prepared p (48000.0, 2, 1.0f, 0.5f, 0.5f);
        auto audio = makeSignal (2, 2048, 4);
        // The bad sample goes into the left channel only. The clean copy holds 0 there and runs
        // through an identical second processor.
        audio.setSample (0, 700, bad);
        auto clean = audio;
        clean.setSample (0, 700, 0.0f);

        render (p.processor, audio, 512);

        // The bad sample itself comes out non-finite, yet every later left sample must be finite
        // again.
        EXPECT_FALSE (std::isfinite (audio.getSample (0, 700)));

        for (int i = 701; i < 2048; ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (0, i))) << i;

        // The other channel and everything before the bad sample are untouched by it.
        Prepared q (48000.0, 2, 1.0f, 0.5f, 0.5f);
        render (q.processor, clean, 512);

        EXPECT_EQ (std::memcmp (audio.getReadPointer (1), clean.getReadPointer (1), sizeof (float) * 2048), 0);
        EXPECT_EQ (std::memcmp (audio.getReadPointer (0), clean.getReadPointer (0), sizeof (float) * 700), 0);
    }
}

TEST (BlockProcessing, NoSubnormalSurvivesAMinuteOfSilenceAfterAnImpulse)
{
    // Full amount, frequency 0 (20 Hz) and full pinch; the test checks that a lone impulse through
    // these settings leaves no subnormal in the output or the section states.
    Prepared p (48000.0, 2, 1.0f, 0.0f, 1.0f);
    juce::AudioBuffer<float> audio (2, 512);
    bool subnormal = false;

    // 48000 × 60 / 512 = 5625 blocks, which is exactly 2,880,000 samples, one minute.
    for (int block = 0; block < 48000 * 60 / 512; ++block)
    {
        audio.clear();

        if (block == 0)
            audio.setSample (0, 0, 1.0f), audio.setSample (1, 0, 1.0f);

        render (p.processor, audio, 512);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                subnormal |= std::fpclassify (audio.getSample (ch, i)) == FP_SUBNORMAL;
    }

    EXPECT_FALSE (subnormal);

    // Every section's state in both chains is checked, including sections that are not in use.
    for (auto* chain : { &p.engine.leftChain(), &p.engine.rightChain() })
        for (const auto& s : *chain)
            EXPECT_TRUE (std::fpclassify (s.z1) != FP_SUBNORMAL && std::fpclassify (s.z2) != FP_SUBNORMAL);
}

TEST (BlockProcessing, ReportsNoTail)
{
    // No tail is reported, even at the highest settings of all three parameters.
    Prepared p (48000.0, 2, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ (p.processor.getTailLengthSeconds(), 0.0);
}
