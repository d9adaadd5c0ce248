#pragma once

#include <juce_graphics/juce_graphics.h>

/** The device body behind the whole editor: shell, screen frame, glass and control panel. */
juce::Image paintBody();

/** The rotary knob, pointer at twelve o'clock; the editor rotates it about its centre. */
juce::Image paintKnob();

/** The slider's channel with its scale ticks beneath; its ends bound the thumb's travel. */
juce::Image paintTrack();

/** The slider's thumb with its lit centre line. */
juce::Image paintThumb();
