/*
 * Lets tests read the processor's private per-channel allpass chains, stage count, sample rate and
 * counters, and reach its three parameter smoothers and its kernel. It holds a reference, so the
 * processor must outlive it. The chains and smoothers come back writable, so a test can change the
 * state the audio path uses next.
 */
#pragma once

#include "PluginProcessor.h"

/** Lets the tests look at the engine's private state, as a debugger would. */
class TessaryProcessorTestAccess
{
public:
    explicit TessaryProcessorTestAccess (TessaryAudioProcessor& p) : processor (p) {}

    std::vector<TessaryAudioProcessor::AllpassStage>& leftChain()    { return processor.leftChain; }
    std::vector<TessaryAudioProcessor::AllpassStage>& rightChain()   { return processor.rightChain; }
    int activeStages() const                                         { return processor.activeStages; }
    double sampleRate() const                                        { return processor.currentSampleRate; }
    int updateCounter() const                                        { return processor.coefficientUpdateCounter; }
    int scopeCounter() const                                         { return processor.scopeDecimationCounter; }

    juce::LinearSmoothedValue<float>& amountSmoother()               { return processor.amountSmoothed; }
    juce::LinearSmoothedValue<float>& frequencySmoother()            { return processor.frequencySmoothed; }
    juce::LinearSmoothedValue<float>& pinchSmoother()                { return processor.pinchSmoothed; }

    /* Calls the private coefficient update with values the test picks, so a cascade can be set
       without parameters or audio blocks. */
    void updateCascade (float amount, float frequency, float pinch)  { processor.updateCascade (amount, frequency, pinch); }

    /** Runs the cascade on the given instruction-set path from now on (it must be supported). */
    void useKernel (orvalen::CascadeKernel::Path path)               { processor.kernel = orvalen::CascadeKernel (path); }
    /* Reports the path the current kernel was built for, to check what useKernel installed. */
    orvalen::CascadeKernel::Path kernelPath() const                  { return processor.kernel.getPath(); }

private:
    TessaryAudioProcessor& processor;
};
