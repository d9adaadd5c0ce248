/*
 * Runs one processor from three threads at once: audio feeding 3000 blocks, automation moving
 * every parameter and round-tripping the state, and a reader copying the scope ring. Automation
 * and the reader stop once the audio thread sets audioDone. All three are joined before the
 * checks, which need a nonzero scope peak no larger than 1.5.
 */
#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace orvalen::test;

/** The threads a host and the editor bring: audio, automation with state save and
    restore, and a scope reader. Run under ThreadSanitizer, any unordered access fails.
*/
TEST (Threads, ProcessingAutomationStateAndScopeRunTogether)
{
    TessaryAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> audioDone { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        for (int block = 0; block < 3000; ++block)
        {
            for (int i = 0; i < 256; ++i)
                buffer.setSample (0, i, std::sin ((float) (block * 256 + i) * 0.01f)), buffer.setSample (1, i, 0.5f);

            processor.processBlock (buffer, midi);
        }

        audioDone = true;
    });

    std::thread automation ([&]
    {
        for (int step = 0; ! audioDone; ++step)
        {
            // Strides of 1, 7 and 13 hundredths, each wrapping after 1.0, keep the three
            // parameters moving out of step.
            setParameter (processor, "amount", (float) (step % 101) * 0.01f);
            setParameter (processor, "frequency", (float) ((step * 7) % 101) * 0.01f);
            setParameter (processor, "pinch", (float) ((step * 13) % 101) * 0.01f);

            // Every tenth step saves and restores the whole state while audio runs.
            if (step % 10 == 0)
            {
                juce::MemoryBlock state;
                processor.getStateInformation (state);
                processor.setStateInformation (state.getData(), (int) state.getSize());
            }
        }
    });

    // Written only by the reader thread and read only after its join, which orders the two.
    float peak = 0.0f;

    std::thread scopeReader ([&]
    {
        std::array<float, 256> snapshot {};

        while (! audioDone)
        {
            const int index = processor.scopeWriteIndex.load (std::memory_order_acquire);
            // Indexes wrap modulo kScopeSize, so all 256 reads stay inside the ring wherever the
            // write index is.
            const int start = (index + 768) % TessaryAudioProcessor::kScopeSize;

            for (int i = 0; i < 256; ++i)
                snapshot[(size_t) i] = processor.scopeBuffer[(size_t) ((start + i) % TessaryAudioProcessor::kScopeSize)].load (std::memory_order_relaxed);

            for (const auto v : snapshot)
                peak = std::max (peak, std::abs (v));
        }
    });

    audio.join();
    automation.join();
    scopeReader.join();

    EXPECT_GT (peak, 0.0f);
    EXPECT_LE (peak, 1.5f);
}
