#pragma once

#include "AllpassStage.h"
#include "CascadeKernel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

namespace orvalen::ParameterIds
{
    inline const juce::String amount { "amount" };
    inline const juce::String frequency { "frequency" };
    inline const juce::String pinch { "pinch" };
    inline const juce::String all[] { amount, frequency, pinch };
}

/** ORVALEN's audio processor: the plug-in shell that JUCE's wrapper talks to, its
    three parameters and saved state, and the dispersion engine.

    Each processed channel runs through its own cascade of identical second-order
    all-pass sections: amount chooses how many are active, frequency their shared
    centre frequency and pinch their shared Q.
*/
class TessaryAudioProcessor : public juce::AudioProcessor
{
public:
    using AllpassStage = orvalen::AllpassStage;

    static constexpr int kMaxStages = 256;    // sections per chain, the limit of every section loop
    static constexpr int kScopeSize = 1024;   // entries in the scope ring

    TessaryAudioProcessor();
    ~TessaryAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The parameter state tree: "amount", "frequency" and "pinch", each 0..1 on a 0.01 grid. */
    juce::AudioProcessorValueTreeState parameters;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void keepValuesOfParametersLeftOut (juce::ValueTree& restored) const;

    void startFromLiveValues();
    void updateCascade (float amount, float frequency, float pinch);
    bool cascadeIsSetFor (float amount, float frequency, float pinch) const noexcept;
    void processStretch (juce::AudioBuffer<float>& buffer, int numChannels, int start, int end);
    int sectionsInUse() const noexcept;
    void recoverFromNonFiniteOutput (std::vector<AllpassStage>& chain, int sections, float* samples,
                                     const float* input, int numSamples);
    void captureScope (const juce::AudioBuffer<float>& buffer, int numChannels, int start, int end);

    std::atomic<float>* amountValue = nullptr;
    std::atomic<float>* frequencyValue = nullptr;
    std::atomic<float>* pinchValue = nullptr;

    juce::LinearSmoothedValue<float> amountSmoothed;
    juce::LinearSmoothedValue<float> frequencySmoothed;
    juce::LinearSmoothedValue<float> pinchSmoothed;

    std::vector<AllpassStage> leftChain;
    std::vector<AllpassStage> rightChain;

    /** The cascade's code for this processor, chosen on construction. */
    orvalen::CascadeKernel kernel;

    int activeStages = 0;
    double currentSampleRate = 48000.0;
    int coefficientUpdateCounter = 0;

    /** Whether a block has run since prepareToPlay, and whether a state was restored
        before it: such a state starts the engine afresh from its values.
    */
    std::atomic<bool> processedSincePreparing { false };
    std::atomic<bool> restoredBeforeFirstBlock { false };

public:
    /** Output samples for the editor's oscilloscope: one entry per 12 processed samples,
        the mean of the processed channels limited to +-1.5. Only the audio thread
        writes them; scopeWriteIndex (the next entry to write) is published with a
        release store after each entry.
    */
    std::array<std::atomic<float>, kScopeSize> scopeBuffer;
    std::atomic<int> scopeWriteIndex { 0 };

private:
    int scopeDecimationCounter = 0;

    /** The settings the cascade was last built from; an update with the same ones
        changes nothing, so processing can run on across it.
    */
    struct CascadeSettings
    {
        float amount, frequency, pinch;
    };

    CascadeSettings cascadeSettings {};
    bool cascadeSettingsValid = false;

    /** A copy of the input of the stretch being processed, for recovering from non-finite output. */
    std::array<std::array<float, orvalen::CascadeKernel::kMaxSamples>, 2> stretchInput {};

    friend class TessaryProcessorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaryAudioProcessor)
};
