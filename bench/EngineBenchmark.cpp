// processBlock at 48 kHz in blocks of 512, against the plain engine it must equal.
//
//   build/bench/orvalen_benchmarks
//
// "per_frame" is the time one sample frame takes (both channels for stereo);
// "core_share" is the part of one core that real-time processing at 48 kHz takes
// (seconds of processing per second of audio).
#include "ProcessorHelpers.h"
#include "ReferenceEngine.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

juce::AudioBuffer<float> noise (int channels)
{
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    juce::AudioBuffer<float> buffer (channels, kBlock);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < kBlock; ++i)
            buffer.setSample (ch, i, dist (rng));

    return buffer;
}

void report (benchmark::State& state)
{
    const auto perIteration = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.counters["per_frame"] = benchmark::Counter (kBlock, perIteration);
    state.counters["core_share"] = benchmark::Counter (kBlock / kRate, perIteration);
}

/** Arguments: channels, amount in hundredths. */
void processBlock (benchmark::State& state)
{
    const int channels = (int) state.range (0);
    const float amount = (float) state.range (1) * 0.01f;

    TessaryAudioProcessor processor;
    orvalen::test::setLayout (processor, channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    orvalen::test::setParameter (processor, "amount", amount);
    orvalen::test::setParameter (processor, "pinch", 0.5f);
    processor.prepareToPlay (kRate, kBlock);

    const auto input = noise (channels);
    auto audio = input;
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        audio.makeCopyOf (input, true);
        processor.processBlock (audio, midi);
        benchmark::DoNotOptimize (audio.getReadPointer (0));
    }

    report (state);
}

void plainEngine (benchmark::State& state)
{
    const int channels = (int) state.range (0);
    const float amount = (float) state.range (1) * 0.01f;

    orvalen::test::ReferenceEngine engine;
    engine.prepare (kRate, amount, 0.33f, 0.5f);

    const auto input = noise (channels);
    auto audio = input;

    for (auto _ : state)
    {
        audio.makeCopyOf (input, true);
        engine.process (audio, channels, amount, 0.33f, 0.5f);
        benchmark::DoNotOptimize (audio.getReadPointer (0));
    }

    report (state);
}

void cases (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "channels", "amount%" });

    for (const int channels : { 2, 1 })
        for (const int amount : { 0, 50, 100 })
            b->Args ({ channels, amount });
}
} // namespace

BENCHMARK (processBlock)->Apply (cases);
BENCHMARK (plainEngine)->Apply (cases);
