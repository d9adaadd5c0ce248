/*
 * Computes the dispersion cascade one sample at a time as a plain reference. prepare sets the
 * rate, snaps the three smoothers to their values, clears every stage and computes the first
 * coefficients, so it is meant to run before process. process retargets the smoothers, then for
 * each sample advances them, recomputes coefficients every 32nd sample, and runs channel 0 through
 * the left chain and channel 1 through the right, in place. Every 12th sample it also stores the
 * channel mean into a circular scope. The stage vectors, the scope and the counters are public so
 * that tests can compare them with the processor.
 */
#pragma once

#include "AllpassStage.h"
#include "DispersionMapping.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <vector>

namespace orvalen::test
{

/** The dispersion engine written plainly: sample by sample, every section through
    AllpassStage::process. The processor must produce the same bits, only faster.
*/
class ReferenceEngine
{
public:
    // Cap on the sections that run: sectionCount may ask for more, but both loops clamp to this.
    static constexpr int kMaxStages = 256;
    static constexpr int kScopeSize = 1024;

    // Both chains hold kMaxStages stages from the start and are never resized later.
    ReferenceEngine() : left (kMaxStages), right (kMaxStages) {}

    void prepare (double sampleRate, float amount, float frequency, float pinch)
    {
        rate = sampleRate;

        // A 20 ms ramp, which is 960 steps at 48000 Hz.
        for (auto* s : { &amountSmoothed, &frequencySmoothed, &pinchSmoothed })
            s->reset (sampleRate, 0.02);

        // Sets both current and target value, so nothing glides right after prepare.
        amountSmoothed.setCurrentAndTargetValue (amount);
        frequencySmoothed.setCurrentAndTargetValue (frequency);
        pinchSmoothed.setCurrentAndTargetValue (pinch);

        for (auto* chain : { &left, &right })
            for (auto& stage : *chain)
                stage.reset();

        // Zeroed so that updateCascade treats every stage up to its count as newly active.
        activeStages = 0;
        updateCascade (amount, frequency, pinch);
        // Restarted so the first recompute falls on the 32nd sample after prepare.
        updateCounter = 0;
        scopeCounter = 0;
        scopeIndex = 0;
        scope.fill (0.0f);
    }

    void process (juce::AudioBuffer<float>& buffer, int ins, float amount, float frequency, float pinch)
    {
        const juce::ScopedNoDenormals noDenormals;

        amountSmoothed.setTargetValue (amount);
        frequencySmoothed.setTargetValue (frequency);
        pinchSmoothed.setTargetValue (pinch);

        // Channels from ins upward have no input and are cleared. With ins at 0, every channel is
        // cleared.
        for (int ch = ins; ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto a = amountSmoothed.getNextValue();
            const auto f = frequencySmoothed.getNextValue();
            const auto p = pinchSmoothed.getNextValue();

            // The counter persists across calls, so the 32-sample schedule does not restart with
            // each block. After a 7-sample block, the next recompute comes on the 25th sample of
            // the following block.
            if (++updateCounter == 32)
            {
                updateCascade (a, f, p);
                updateCounter = 0;
            }

            // Without inputs, the smoothers and the recompute schedule still advance, but no audio
            // runs and the scope is left alone.
            if (ins < 1)
                continue;

            float sum = 0.0f;
            // runChain writes its result back into the buffer through the reference it receives.
            sum += runChain (left, buffer.getWritePointer (0)[i]);
            float count = 1.0f;

            if (ins >= 2)
            {
                sum += runChain (right, buffer.getWritePointer (1)[i]);
                count = 2.0f;
            }

            // Every 12th sample the mean of the channels that ran is clamped to ±1.5 and stored.
            // The index wraps after 1024 entries.
            if (++scopeCounter == 12)
            {
                scopeCounter = 0;
                scope[(size_t) scopeIndex] = juce::jlimit (-1.5f, 1.5f, sum / count);
                scopeIndex = (scopeIndex + 1) % kScopeSize;
            }
        }
    }

    std::vector<AllpassStage> left, right;
    std::array<float, kScopeSize> scope {};
    int scopeIndex = 0;
    int activeStages = 0;

private:
    float runChain (std::vector<AllpassStage>& chain, float& sample)
    {
        // activeStages may exceed kMaxStages, because updateCascade stores the unclamped count.
        const int n = std::min (activeStages, kMaxStages);

        if (n == 0)
            return sample;

        auto x = sample;

        for (int s = 0; s < n; ++s)
            x = chain[(size_t) s].process (x);

        // A non-finite output clears every active stage of this chain. The non-finite value itself
        // is still written and returned; only later samples start from cleared state.
        if (! std::isfinite (x))
            for (int s = 0; s < n; ++s)
                chain[(size_t) s].reset();

        sample = x;
        return x;
    }

    void updateCascade (float amount, float frequency, float pinch)
    {
        const int n = mapping::sectionCount (amount);
        const int m = std::min (n, kMaxStages);
        const double fc = mapping::playableCentreFrequency ((double) mapping::centreFrequencyHz (frequency), rate);
        const double q = (double) mapping::quality (pinch);
        // Radians per sample. With fc at a quarter of the rate, w is π/2, sin w is 1 and alpha is
        // 1/(2q).
        const double w = 6.283185307179586 * fc / rate;
        const double alpha = std::sin (w) / (2.0 * q);
        const double a0 = 1.0 + alpha;

        for (int s = 0; s < m; ++s)
        {
            for (auto* chain : { &left, &right })
            {
                auto& st = (*chain)[(size_t) s];
                // The numerator mirrors the denominator (b0 = a2, b1 = a1, b2 = 1), with a0
                // divided out. Both chains get identical coefficients.
                st.b0 = st.a2 = (1.0 - alpha) / a0;
                st.b1 = st.a1 = (-2.0 * std::cos (w)) / a0;
                st.b2 = a0 / a0;
            }
        }

        // Only stages newly brought into use are cleared. Going from 10 to 14 sections resets
        // stages 10 to 13, while running stages keep their state.
        for (int s = activeStages; s < m; ++s)
        {
            left[(size_t) s].reset();
            right[(size_t) s].reset();
        }

        activeStages = n;
    }

    juce::LinearSmoothedValue<float> amountSmoothed, frequencySmoothed, pinchSmoothed;
    double rate = 48000.0;
    int updateCounter = 0;
    int scopeCounter = 0;
};

} // namespace orvalen::test
