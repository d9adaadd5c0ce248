// processBlock at 48 kHz on every instruction-set path of the cascade that this
// processor runs, side by side, against the plain engine it must equal.
//
//   build/release/bench/orvalen_benchmarks --benchmark_filter='processBlock|plainEngine'
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true   (one line)
//
// Names read processBlock/<path>/channels/sections/block (or .../sweep/channels:N).
// "per_frame" is the time one sample frame takes (both channels for stereo);
// "core_share" is the part of one core that real-time processing at 48 kHz takes
// (seconds of processing per second of audio). A sweep moves the frequency on every
// block, so the cascade changes every 32 samples and the kernel runs short stretches.
// "withHostWork" adds a fixed amount of scalar work after each block, as the rest of
// a host would do: a path that lowers the processor's clock makes that work slower.
#include "ProcessorHelpers.h"
#include "ReferenceEngine.h"
#include "TessaryProcessorTestAccess.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace
{
using Path = orvalen::CascadeKernel::Path;

constexpr double kRate = 48000.0;
constexpr float kPinch = 0.5f;
constexpr float kFrequency = 0.5f;
constexpr int kLongBlock = 512;

juce::AudioBuffer<float> noise (int channels, int samples)
{
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, dist (rng));

    return buffer;
}

void report (benchmark::State& state, int blockSize)
{
    const auto perIteration = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.counters["per_frame"] = benchmark::Counter (blockSize, perIteration);
    state.counters["core_share"] = benchmark::Counter (blockSize / kRate, perIteration);
}

/** The frequency value for the given block of a slow sweep up and down the range. */
float sweptFrequency (int block)
{
    const int position = block % 400;
    return 0.1f + 0.8f * (float) (position < 200 ? position : 400 - position) / 200.0f;
}

float amountFor (int sections)
{
    return (float) sections / orvalen::mapping::kSectionsPerUnitAmount;
}

/** Scalar work standing for the rest of a host between two blocks. */
double hostWork (double seed)
{
    double x = seed;

    for (int i = 0; i < 2000; ++i)
        x = x * 0.999 + 1.0e-3 / (1.0 + x * x);

    return x;
}

struct Settings
{
    int channels, sections, blockSize;
    bool sweep, withHostWork;
};

Settings settingsOf (const benchmark::State& state, bool sweep, bool withHostWork)
{
    return { (int) state.range (0), (int) state.range (1), (int) state.range (2), sweep, withHostWork };
}

void processBlock (benchmark::State& state, Path path, bool sweep, bool withHostWork)
{
    const auto settings = settingsOf (state, sweep, withHostWork);

    TessaryAudioProcessor processor;
    TessaryProcessorTestAccess (processor).useKernel (path);
    orvalen::test::setLayout (processor, settings.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    orvalen::test::setParameter (processor, "amount", amountFor (settings.sections));
    orvalen::test::setParameter (processor, "frequency", kFrequency);
    orvalen::test::setParameter (processor, "pinch", kPinch);
    processor.prepareToPlay (kRate, settings.blockSize);

    // The value processBlock reads; writing it directly keeps the host's notifications out of the timing.
    auto& frequency = *processor.parameters.getRawParameterValue ("frequency");
    const auto input = noise (settings.channels, settings.blockSize);
    auto audio = input;
    juce::MidiBuffer midi;
    int block = 0;
    double work = 0.5;

    for (auto _ : state)
    {
        if (settings.sweep)
            frequency.store (sweptFrequency (block++));

        audio.makeCopyOf (input, true);
        processor.processBlock (audio, midi);
        benchmark::DoNotOptimize (audio.getReadPointer (0));

        if (settings.withHostWork)
            benchmark::DoNotOptimize (work = hostWork (work));
    }

    report (state, settings.blockSize);
}

void plainEngine (benchmark::State& state, bool sweep)
{
    const auto settings = settingsOf (state, sweep, false);
    const auto amount = amountFor (settings.sections);

    orvalen::test::ReferenceEngine engine;
    engine.prepare (kRate, amount, kFrequency, kPinch);

    const auto input = noise (settings.channels, settings.blockSize);
    auto audio = input;
    int block = 0;

    for (auto _ : state)
    {
        const auto frequency = settings.sweep ? sweptFrequency (block++) : kFrequency;
        audio.makeCopyOf (input, true);
        engine.process (audio, settings.channels, amount, frequency, kPinch);
        benchmark::DoNotOptimize (audio.getReadPointer (0));
    }

    report (state, settings.blockSize);
}

/** 32, 16, 8 and no sections in blocks of 512, and 32 sections in short blocks. */
void steadyCases (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "channels", "sections", "block" });

    for (const int channels : { 2, 1 })
    {
        for (const int sections : { 32, 16, 8, 0 })
            b->Args ({ channels, sections, kLongBlock });

        for (const int blockSize : { 64, 32 })
            b->Args ({ channels, 32, blockSize });
    }
}

void sweepCases (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "channels", "sections", "block" });

    for (const int channels : { 2, 1 })
        b->Args ({ channels, 32, kLongBlock });
}

void hostWorkCases (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "channels", "sections", "block" });
    b->Args ({ 2, 32, kLongBlock });
}

const bool registered = []
{
    for (const auto path : orvalen::CascadeKernel::allPaths)
    {
        if (! orvalen::CascadeKernel::isSupported (path))
            continue;

        const std::string name = std::string ("processBlock/") + orvalen::CascadeKernel::nameOf (path);
        benchmark::RegisterBenchmark (name.c_str(), processBlock, path, false, false)->Apply (steadyCases);
        benchmark::RegisterBenchmark ((name + "/sweep").c_str(), processBlock, path, true, false)->Apply (sweepCases);
        benchmark::RegisterBenchmark ((name + "/withHostWork").c_str(), processBlock, path, false, true)->Apply (hostWorkCases);
    }

    benchmark::RegisterBenchmark ("plainEngine", plainEngine, false)->Apply (steadyCases);
    benchmark::RegisterBenchmark ("plainEngine/sweep", plainEngine, true)->Apply (sweepCases);
    return true;
}();
} // namespace
