#pragma once

#include "OrvalenLookAndFeel.h"
#include "PluginProcessor.h"

#include <array>

/** ORVALEN's window: the device picture with its screen, two knobs (amount, pinch) and
    the frequency slider. The screen shows the phase response of the cascade the
    controls select, an oscilloscope of the newest output and the centre frequency.
    Everything is laid out as proportions of the device's rectangle. The window keeps
    a 420:318 ratio where the host asks the editor, and then the device fills it;
    a host that imposes another size gets the device whole in the largest 420:318
    rectangle that fits, centred between flat bars.
*/
class TessaryAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    private juce::Timer
{
public:
    explicit TessaryAudioProcessorEditor (TessaryAudioProcessor&);
    ~TessaryAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;

private:
    void timerCallback() override;

    int proportionOfDeviceWidth (float proportion) const;
    int proportionOfDeviceHeight (float proportion) const;
    juce::Rectangle<int> screenBounds() const;
    void paintBars (juce::Graphics&) const;
    void paintBody (juce::Graphics&) const;
    void drawBodyPicture (juce::Graphics&, juce::Rectangle<int> area) const;
    void paintScreen (juce::Graphics&);
    void paintScreenBackground (juce::Graphics&, juce::Rectangle<float> plot) const;
    void paintReadout (juce::Graphics&) const;

    TessaryAudioProcessor& processorRef;

    juce::Image bodyImage;
    OrvalenLookAndFeel lookAndFeel;

    juce::Slider amountSlider;
    juce::Slider frequencySlider;
    juce::Slider pinchSlider;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    std::unique_ptr<SliderAttachment> amountAttachment;
    std::unique_ptr<SliderAttachment> frequencyAttachment;
    std::unique_ptr<SliderAttachment> pinchAttachment;

    juce::Rectangle<int> deviceArea;
    juce::Rectangle<int> scopeArea;
    juce::Rectangle<int> readoutArea;
    juce::String frequencyText { "130.0 Hz" };

    static constexpr int kSnapshotSize = 256;
    std::array<float, kSnapshotSize> scopeSnapshot {};

    /** The body picture already stretched to the device's size, so that the 20
        refreshes a second copy pixels instead of resampling the large picture each time.
    */
    juce::Image bodyAtDeviceSize;

    /** What the screen shows below the trace (wash, grid, scan lines, phase curve and
        marker), drawn again only when the controls, the sample rate or the size change:
        most refreshes only move the trace.
    */
    struct ScreenBackgroundKey
    {
        double amount, frequency, pinch, sampleRate;
        juce::Rectangle<int> device;

        bool operator== (const ScreenBackgroundKey&) const;
    };

    juce::Image screenBackground;
    ScreenBackgroundKey screenBackgroundKey {};

    friend class TessaryEditorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaryAudioProcessorEditor)
};
