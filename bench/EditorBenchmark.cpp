// The editor's drawing cost: a whole-window paint, the region the 50 ms timer
// repaints (the scope area and a 2-pixel margin), and the timer tick itself, at the
// smallest and largest device and in a window of another shape (600 x 318), as a
// host that does not keep the editor's shape gives it.
//
//   build/bench/orvalen_benchmarks --benchmark_filter=Editor
//
// "core_share" is the part of one core the refresh takes at 20 ticks a second.
#include "ProcessorHelpers.h"
#include "TessaryEditorTestAccess.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int kTicksPerSecond = 20;

/** An open editor fed with a moving signal, as while audio plays. */
struct PlayingEditor
{
    PlayingEditor (int width, int height)
    {
        editor.setSize (width, height);

        for (size_t k = 0; k < processor.scopeBuffer.size(); ++k)
            processor.scopeBuffer[k].store (0.7f * std::sin ((float) k * 0.09f));

        processor.scopeWriteIndex.store (300);
        access.tick();
    }

    void paint (juce::Rectangle<int> region)
    {
        juce::Graphics g (canvas);
        g.reduceClipRegion (region);
        editor.paintEntireComponent (g, false);
    }

    TessaryAudioProcessor processor;
    TessaryAudioProcessorEditor editor { processor };
    TessaryEditorTestAccess access { editor };
    juce::Image canvas { juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType() };
};

/** Seconds of work per second at 20 ticks a second. */
void perTick (benchmark::State& state)
{
    state.counters["core_share"] = benchmark::Counter (1.0 / kTicksPerSecond, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void EditorPaintWindow (benchmark::State& state)
{
    PlayingEditor e ((int) state.range (0), (int) state.range (1));

    for (auto _ : state)
        e.paint (e.editor.getLocalBounds());
}

void EditorPaintScope (benchmark::State& state)
{
    PlayingEditor e ((int) state.range (0), (int) state.range (1));

    for (auto _ : state)
        e.paint (e.access.scopeArea().expanded (2));

    perTick (state);
}

void EditorTimerTick (benchmark::State& state)
{
    PlayingEditor e ((int) state.range (0), (int) state.range (1));

    for (auto _ : state)
        e.access.tick();

    perTick (state);
}

void windowSizes (benchmark::internal::Benchmark* b)
{
    b->Args ({ 420, 318 })->Args ({ 940, 712 })->Args ({ 600, 318 })->Unit (benchmark::kMicrosecond);
}
} // namespace

BENCHMARK (EditorPaintWindow)->Apply (windowSizes);
BENCHMARK (EditorPaintScope)->Apply (windowSizes);
BENCHMARK (EditorTimerTick)->Args ({ 420, 318 })->Unit (benchmark::kMicrosecond);
