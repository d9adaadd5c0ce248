#include "PluginProcessor.h"

#include "DispersionMapping.h"
#include "PluginEditor.h"
#include "XmlText.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace
{
namespace ParameterIds = orvalen::ParameterIds;

const juce::Identifier stateTreeType { "Tessary" };
const juce::Identifier parameterElementType { "PARAM" };
const juce::Identifier parameterIdProperty { "id" };
const juce::Identifier parameterValueProperty { "value" };

constexpr double kSmoothingSeconds = 0.02;
constexpr int kSamplesPerCascadeUpdate = 32;
constexpr int kSamplesPerScopeEntry = 12;
constexpr float kScopeLimit = 1.5f;

bool namesParameter (const juce::ValueTree& child, const juce::String& id)
{
    return child.getProperty (parameterIdProperty).toString() == id;
}

/** Each parameter's restored "value" is kept as the number it reads as, so that what a
    later save writes is what was read: damaged text (a stray byte, a repeated
    attribute) would otherwise read one way now and be written another. A value that
    is not a finite number (say "nan") would pass the range's snapping unchanged; it is
    dropped, so its parameter returns to its default as for a missing value.
*/
void keepParameterValuesAsNumbers (juce::ValueTree& state)
{
    for (auto child : state)
    {
        const bool ours = std::any_of (std::begin (ParameterIds::all), std::end (ParameterIds::all),
                                       [&] (const auto& id) { return namesParameter (child, id); });

        if (! ours || ! child.hasProperty (parameterValueProperty))
            continue;

        const auto value = static_cast<double> (child.getProperty (parameterValueProperty));

        while (child.hasProperty (parameterValueProperty))
            child.removeProperty (parameterValueProperty, nullptr);

        if (std::isfinite (value))
            child.setProperty (parameterValueProperty, value, nullptr);
    }
}

/** The bytes that the binary XML reader parses: after the magic and the length field,
    as many as the length says or the data holds, up to the first zero byte. Empty
    when it would parse nothing.
*/
std::string_view xmlTextOf (const void* data, int sizeInBytes)
{
    constexpr int headerSize = 8;   // the magic and the length field

    if (data == nullptr || sizeInBytes <= headerSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (length <= 0)
        return {};

    const auto* text = bytes + headerSize;
    const auto* end = std::find (text, text + std::min (sizeInBytes - headerSize, length), '\0');
    return { text, static_cast<size_t> (end - text) };
}

int firstNonFinite (const float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
            return i;

    return -1;
}
} // namespace

//==============================================================================
TessaryAudioProcessor::TessaryAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, stateTreeType, createParameterLayout())
{
    amountValue = parameters.getRawParameterValue (ParameterIds::amount);
    frequencyValue = parameters.getRawParameterValue (ParameterIds::frequency);
    pinchValue = parameters.getRawParameterValue (ParameterIds::pinch);

    leftChain.resize (kMaxStages);
    rightChain.resize (kMaxStages);

    for (auto& entry : scopeBuffer)
        entry.store (0.0f, std::memory_order_relaxed);
}

TessaryAudioProcessor::~TessaryAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout TessaryAudioProcessor::createParameterLayout()
{
    // The short constructor gives each parameter a 0..1 range on a 0.01 grid and two-decimal text.
    return {
        std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParameterIds::amount, 0 }, "Amount", 0.0f, 1.0f, 0.5f),
        std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParameterIds::frequency, 0 }, "Frequency", 0.0f, 1.0f, 1.0f / 3.0f),
        std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParameterIds::pinch, 0 }, "Pinch", 0.0f, 1.0f, 0.0f)
    };
}

//==============================================================================
const juce::String TessaryAudioProcessor::getName() const   { return "ORVALEN"; }

double TessaryAudioProcessor::getTailLengthSeconds() const  { return 0.0; }
bool TessaryAudioProcessor::acceptsMidi() const             { return false; }
bool TessaryAudioProcessor::producesMidi() const            { return false; }
bool TessaryAudioProcessor::isMidiEffect() const            { return false; }

juce::AudioProcessorEditor* TessaryAudioProcessor::createEditor()
{
    return new TessaryAudioProcessorEditor (*this);
}

bool TessaryAudioProcessor::hasEditor() const               { return true; }

int TessaryAudioProcessor::getNumPrograms()                 { return 1; }
int TessaryAudioProcessor::getCurrentProgram()              { return 0; }
void TessaryAudioProcessor::setCurrentProgram (int)         {}
void TessaryAudioProcessor::changeProgramName (int, const juce::String&) {}

const juce::String TessaryAudioProcessor::getProgramName (int index)
{
    // Hosts list the one program, and some refuse a program without a name.
    return index == 0 ? "Default" : "";
}

bool TessaryAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    return (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo())
        && layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void TessaryAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void TessaryAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! orvalen::isSafeToReadAsXml (xmlTextOf (data, sizeInBytes)))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
    keepParameterValuesAsNumbers (restored);
    keepValuesOfParametersLeftOut (restored);
    parameters.replaceState (restored);

    if (! processedSincePreparing.load (std::memory_order_relaxed))
        restoredBeforeFirstBlock.store (true, std::memory_order_release);
}

/** A parameter the restored state does not mention keeps its value: it gets an element
    holding its current value, appended after the others. (Left to the framework, the
    new element would carry no value and the parameter would jump to its default.)
*/
void TessaryAudioProcessor::keepValuesOfParametersLeftOut (juce::ValueTree& restored) const
{
    for (const auto& id : ParameterIds::all)
    {
        const bool mentioned = std::any_of (restored.begin(), restored.end(),
                                            [&] (const auto& child) { return namesParameter (child, id); });

        if (! mentioned)
            restored.appendChild (juce::ValueTree (parameterElementType,
                                                   { { parameterIdProperty, id },
                                                     { parameterValueProperty, parameters.getRawParameterValue (id)->load() } }),
                                  nullptr);
    }
}

//==============================================================================
void TessaryAudioProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = sampleRate;

    for (auto* smoother : { &amountSmoothed, &frequencySmoothed, &pinchSmoothed })
        smoother->reset (sampleRate, kSmoothingSeconds);

    for (auto* chain : { &leftChain, &rightChain })
        for (auto& stage : *chain)
            stage.reset();

    startFromLiveValues();

    restoredBeforeFirstBlock.store (false, std::memory_order_relaxed);
    processedSincePreparing.store (false, std::memory_order_relaxed);
    coefficientUpdateCounter = 0;
    scopeWriteIndex.store (0, std::memory_order_release);
    scopeDecimationCounter = 0;

    for (auto& entry : scopeBuffer)
        entry.store (0.0f, std::memory_order_relaxed);
}

/** The smoothers stand at the parameters' live values, and the cascade, with every
    section joining afresh, is built from them.
*/
void TessaryAudioProcessor::startFromLiveValues()
{
    amountSmoothed.setCurrentAndTargetValue (amountValue->load());
    frequencySmoothed.setCurrentAndTargetValue (frequencyValue->load());
    pinchSmoothed.setCurrentAndTargetValue (pinchValue->load());

    activeStages = 0;
    cascadeSettingsValid = false;
    updateCascade (amountSmoothed.getCurrentValue(), frequencySmoothed.getCurrentValue(), pinchSmoothed.getCurrentValue());
}

void TessaryAudioProcessor::releaseResources() {}

void TessaryAudioProcessor::updateCascade (float amount, float frequency, float pinch)
{
    const int count = orvalen::mapping::sectionCount (amount);
    const int used = juce::jmin (count, kMaxStages);

    namespace mapping = orvalen::mapping;
    const auto hz = mapping::playableCentreFrequency (static_cast<double> (mapping::centreFrequencyHz (frequency)), currentSampleRate);
    const auto coefficients = mapping::allpassCoefficients (hz, static_cast<double> (mapping::quality (pinch)), currentSampleRate);

    for (int i = 0; i < used; ++i)
    {
        for (auto* chain : { &leftChain, &rightChain })
        {
            auto& stage = (*chain)[(size_t) i];
            stage.b0 = coefficients.outer;
            stage.b1 = coefficients.middle;
            stage.b2 = 1.0;
            stage.a1 = coefficients.middle;
            stage.a2 = coefficients.outer;
        }
    }

    // Sections coming into use start from silence; those going out of use keep their
    // state until they come back, and are cleared then.
    for (int i = activeStages; i < used; ++i)
    {
        leftChain[(size_t) i].reset();
        rightChain[(size_t) i].reset();
    }

    activeStages = count;
    cascadeSettings = { amount, frequency, pinch };
    cascadeSettingsValid = true;
}

int TessaryAudioProcessor::sectionsInUse() const noexcept
{
    return juce::jmin (activeStages, kMaxStages);
}

bool TessaryAudioProcessor::cascadeIsSetFor (float amount, float frequency, float pinch) const noexcept
{
    return cascadeSettingsValid
        && cascadeSettings.amount == amount
        && cascadeSettings.frequency == frequency
        && cascadeSettings.pinch == pinch;
}

//==============================================================================
void TessaryAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    // A state restored after preparing but before any audio, as an LV2 host restores
    // a session, sounds from the first sample as if it had come before preparing.
    if (restoredBeforeFirstBlock.exchange (false, std::memory_order_acquire))
        startFromLiveValues();

    processedSincePreparing.store (true, std::memory_order_relaxed);

    amountSmoothed.setTargetValue (amountValue->load());
    frequencySmoothed.setTargetValue (frequencyValue->load());
    pinchSmoothed.setTargetValue (pinchValue->load());

    const int ins = getTotalNumInputChannels();
    const int outs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const int numSamples = buffer.getNumSamples();

    for (int channel = ins; channel < outs; ++channel)
        buffer.clear (channel, 0, numSamples);

    const int processedChannels = juce::jmin (ins, buffer.getNumChannels(), 2);

    // The smoothers advance and the cascade is refreshed every 32 samples, counted across
    // blocks. Between refreshes that change something, the cascade is fixed, so the
    // samples in between are processed together.
    int stretchStart = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto amount = amountSmoothed.getNextValue();
        const auto frequency = frequencySmoothed.getNextValue();
        const auto pinch = pinchSmoothed.getNextValue();

        if (++coefficientUpdateCounter < kSamplesPerCascadeUpdate)
            continue;

        coefficientUpdateCounter = 0;

        if (cascadeIsSetFor (amount, frequency, pinch))
            continue;

        processStretch (buffer, processedChannels, stretchStart, i);
        stretchStart = i;
        updateCascade (amount, frequency, pinch);
    }

    processStretch (buffer, processedChannels, stretchStart, numSamples);
}

void TessaryAudioProcessor::processStretch (juce::AudioBuffer<float>& buffer, int numChannels, int start, int end)
{
    if (numChannels < 1)
        return;

    const int sections = sectionsInUse();

    for (int pos = start; pos < end; pos += orvalen::CascadeKernel::kMaxSamples)
    {
        const int length = juce::jmin (end - pos, orvalen::CascadeKernel::kMaxSamples);
        float* left = buffer.getWritePointer (0, pos);
        float* right = numChannels > 1 ? buffer.getWritePointer (1, pos) : nullptr;

        std::copy (left, left + length, stretchInput[0].begin());

        if (right != nullptr)
            std::copy (right, right + length, stretchInput[1].begin());

        kernel.run (leftChain.data(), left, rightChain.data(), right, sections, length);

        if (sections > 0)
        {
            recoverFromNonFiniteOutput (leftChain, sections, left, stretchInput[0].data(), length);

            if (right != nullptr)
                recoverFromNonFiniteOutput (rightChain, sections, right, stretchInput[1].data(), length);
        }
    }

    captureScope (buffer, numChannels, start, end);
}

/** A non-finite sample (from non-finite input, or an overflow) would stay in the sections'
    state and silence the channel for good. It passes through as it is, and the chain's
    active sections restart from silence for the samples after it.
*/
void TessaryAudioProcessor::recoverFromNonFiniteOutput (std::vector<AllpassStage>& chain, int sections, float* samples,
                                                        const float* input, int numSamples)
{
    for (int bad = firstNonFinite (samples, numSamples); bad >= 0;)
    {
        for (int i = 0; i < sections; ++i)
            chain[(size_t) i].reset();

        const int next = bad + 1;
        std::copy (input + next, input + numSamples, samples + next);
        kernel.run (chain.data(), samples + next, nullptr, nullptr, sections, numSamples - next);

        const int further = firstNonFinite (samples + next, numSamples - next);
        bad = further < 0 ? -1 : next + further;
    }
}

void TessaryAudioProcessor::captureScope (const juce::AudioBuffer<float>& buffer, int numChannels, int start, int end)
{
    const float* left = buffer.getReadPointer (0);
    const float* right = numChannels > 1 ? buffer.getReadPointer (1) : nullptr;
    const float count = right != nullptr ? 2.0f : 1.0f;

    for (int i = start; i < end; ++i)
    {
        if (++scopeDecimationCounter < kSamplesPerScopeEntry)
            continue;

        scopeDecimationCounter = 0;

        float sum = 0.0f;
        sum += left[i];

        if (right != nullptr)
            sum += right[i];

        auto value = sum / count;

        if (value > kScopeLimit)
            value = kScopeLimit;
        else if (value < -kScopeLimit)
            value = -kScopeLimit;

        const int position = scopeWriteIndex.load (std::memory_order_relaxed);
        scopeBuffer[(size_t) position].store (value, std::memory_order_relaxed);
        scopeWriteIndex.store ((position + 1) % kScopeSize, std::memory_order_release);
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TessaryAudioProcessor();
}
