// Restoring saved states that are built to be slow to read: each must return
// promptly, whether it is read or turned away.
//
//   build/bench/orvalen_benchmarks --benchmark_filter=restore
//
// The "near the limit" shapes are just under the longest XML text a restore reads
// (64 KiB); the others are turned away before JUCE's reader sees them.
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace
{
constexpr size_t kNearTheLimit = 65000;

/** Copies of the piece until the text would pass the length given. */
std::string repeated (const std::string& piece, size_t length)
{
    std::string text;

    while (text.size() + piece.size() <= length)
        text += piece;

    return text;
}

juce::MemoryBlock stateWithXml (const std::string& insideRoot)
{
    const auto xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tessary>" + insideRoot + "</Tessary>";
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt (static_cast<int> (xml.size()));
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

void restore (benchmark::State& state, const std::function<std::string()>& makeXml)
{
    const auto blob = stateWithXml (makeXml());
    TessaryAudioProcessor processor;

    for (auto _ : state)
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    state.counters["bytes"] = static_cast<double> (blob.getSize());
}

BENCHMARK_CAPTURE (restore, our_own_state, [] { return std::string ("<PARAM id=\"amount\" value=\"0.5\"/>"); });
BENCHMARK_CAPTURE (restore, entities_near_the_limit, [] { return "<X a=\"" + repeated ("&amp;", kNearTheLimit) + "\"/>"; });
BENCHMARK_CAPTURE (restore, repeated_values_near_the_limit,
                   [] { return "<PARAM id=\"amount\" " + repeated ("value=\"0.3\" ", kNearTheLimit) + "/>"; });
BENCHMARK_CAPTURE (restore, parameter_elements_near_the_limit,
                   [] { return repeated ("<PARAM id=\"amount\" value=\"0.5\"/>", kNearTheLimit); });
BENCHMARK_CAPTURE (restore, nesting_64_deep_near_the_limit,
                   [] { return repeated (repeated ("<a>", 3 * 63) + repeated ("</a>", 4 * 63), kNearTheLimit); });
BENCHMARK_CAPTURE (restore, entities_4_MB, [] { return "<X a=\"" + repeated ("&amp;", 4'000'000) + "\"/>"; });
BENCHMARK_CAPTURE (restore, nesting_100000_deep, [] { return repeated ("<a>", 300'000) + repeated ("</a>", 400'000); });
} // namespace
