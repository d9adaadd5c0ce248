#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace orvalen::host
{
/** A short piece of music to hear an effect on: kick, snare and hi-hat hits on a
    120 bpm grid over a sustained A minor seventh chord, peaking at -3 dBFS. The
    same arguments always give the same samples. numChannels is 1 or 2.
*/
juce::AudioBuffer<float> generateDemoSignal (double sampleRate, int numChannels, double seconds);
} // namespace orvalen::host
