#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws the editor's sliders as the device's controls: rotary sliders as a knob
    picture turning inside a ring of 13 indicator dots, linear sliders as a track
    picture with a thumb picture. Each picture has a drawn fallback for when it is
    missing, so the controls stay visible and usable. Everything else is V4's.
*/
class OrvalenLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OrvalenLookAndFeel() = default;
    ~OrvalenLookAndFeel() override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& slider) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider& slider) override;

    juce::Image knobImage;
    juce::Image trackImage;
    juce::Image thumbImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvalenLookAndFeel)
};
