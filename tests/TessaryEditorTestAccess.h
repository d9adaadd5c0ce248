/*
 * Gives tests a way into an editor's private layout rectangles, text, scope snapshot, image,
 * look-and-feel and three sliders, which only a friend of the editor class could name. It holds a
 * reference, so the editor must outlive it. The rectangles come back as copies and the text as a
 * read-only view. The rest come back as writable references, and setScopeArea writes the scope
 * rectangle directly.
 */
#pragma once

#include "PluginEditor.h"

/** Lets the tests reach the editor's private parts, as a debugger would. */
class TessaryEditorTestAccess
{
public:
    explicit TessaryEditorTestAccess (TessaryAudioProcessorEditor& e) : editor (e) {}

    juce::Rectangle<int> deviceArea() const         { return editor.deviceArea; }
    juce::Rectangle<int> scopeArea() const          { return editor.scopeArea; }
    juce::Rectangle<int> readoutArea() const        { return editor.readoutArea; }
    const juce::String& frequencyText() const       { return editor.frequencyText; }
    std::array<float, 256>& scopeSnapshot()         { return editor.scopeSnapshot; }
    juce::Image& bodyImage()                        { return editor.bodyImage; }
    OrvalenLookAndFeel& lookAndFeel()               { return editor.lookAndFeel; }
    juce::Slider& amountSlider()                    { return editor.amountSlider; }
    juce::Slider& frequencySlider()                 { return editor.frequencySlider; }
    juce::Slider& pinchSlider()                     { return editor.pinchSlider; }

    /* Runs the editor's timer step on the calling thread, so a test decides exactly when each
       update happens. */
    void tick()                                     { editor.timerCallback(); }
    void setScopeArea (juce::Rectangle<int> area)   { editor.scopeArea = area; }

private:
    TessaryAudioProcessorEditor& editor;
};
