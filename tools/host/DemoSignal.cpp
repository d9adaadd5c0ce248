#include "DemoSignal.h"

#include <cmath>

namespace orvalen::host
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

constexpr double secondsPerStep = 0.25;   // eighth notes at 120 beats a minute
constexpr int stepsPerBar = 8;
constexpr float peakDecibels = -3.0f;
constexpr juce::int64 noiseSeed = 0x0c1a55e7;

constexpr double chordFrequencies[] { 110.0, 164.81, 196.0, 261.63 };   // A2 E3 G3 C4
constexpr double rightChannelDetune = 1.003;   // a slightly wider chord in stereo
constexpr double chordFadeSeconds = 0.3;

/** Adds a sample to a mono or stereo buffer; mono gets the mean of both sides. */
void addFrame (juce::AudioBuffer<float>& buffer, int index, double left, double right)
{
    if (buffer.getNumChannels() == 1)
    {
        buffer.addSample (0, index, static_cast<float> (0.5 * (left + right)));
        return;
    }

    buffer.addSample (0, index, static_cast<float> (left));
    buffer.addSample (1, index, static_cast<float> (right));
}

/** The number of samples of a hit that fit before the end of the buffer. Each hit
    lasts long enough to have decayed by some 50 dB, so its end does not click.
*/
int hitLength (const juce::AudioBuffer<float>& buffer, int start, double seconds, double sampleRate)
{
    return juce::jmin (static_cast<int> (seconds * sampleRate), buffer.getNumSamples() - start);
}

/** A sine that falls from about 155 Hz to 45 Hz. */
void addKick (juce::AudioBuffer<float>& buffer, int start, double sampleRate)
{
    double phase = 0.0;

    for (int i = 0; i < hitLength (buffer, start, 0.9, sampleRate); ++i)
    {
        const auto t = i / sampleRate;
        phase += twoPi * (45.0 + 110.0 * std::exp (-t / 0.035)) / sampleRate;
        const auto sample = 0.9 * std::sin (phase) * std::exp (-t / 0.15);
        addFrame (buffer, start + i, sample, sample);
    }
}

/** A noise burst with a short 190 Hz body. */
void addSnare (juce::AudioBuffer<float>& buffer, int start, double sampleRate, juce::Random& noise)
{
    for (int i = 0; i < hitLength (buffer, start, 0.5, sampleRate); ++i)
    {
        const auto t = i / sampleRate;
        const auto rattle = 0.45 * (2.0 * noise.nextDouble() - 1.0) * std::exp (-t / 0.06);
        const auto body = 0.35 * std::sin (twoPi * 190.0 * t) * std::exp (-t / 0.04);
        addFrame (buffer, start + i, rattle + body, rattle + body);
    }
}

/** A very short burst of high-passed noise, a little to the right. */
void addHat (juce::AudioBuffer<float>& buffer, int start, double sampleRate, juce::Random& noise, double level)
{
    double previous = 0.0;

    for (int i = 0; i < hitLength (buffer, start, 0.12, sampleRate); ++i)
    {
        const auto white = 2.0 * noise.nextDouble() - 1.0;
        const auto sample = level * (white - previous) * std::exp (-(i / sampleRate) / 0.015);
        previous = white;
        addFrame (buffer, start + i, 0.8 * sample, sample);
    }
}

/** The chord under everything, faded in and out. */
void addChord (juce::AudioBuffer<float>& buffer, double sampleRate)
{
    const auto length = buffer.getNumSamples();
    const auto fadeLength = juce::jmax (1.0, chordFadeSeconds * sampleRate);

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        const auto fade = juce::jmin (1.0, i / fadeLength, (length - i) / fadeLength);
        double left = 0.0, right = 0.0;

        for (const auto frequency : chordFrequencies)
        {
            const auto note = [t] (double hz) { return std::sin (twoPi * hz * t) + 0.3 * std::sin (twoPi * 2.0 * hz * t); };
            left += note (frequency);
            right += note (frequency * rightChannelDetune);
        }

        addFrame (buffer, i, 0.07 * fade * left, 0.07 * fade * right);
    }
}

void addDrums (juce::AudioBuffer<float>& buffer, double sampleRate)
{
    juce::Random noise (noiseSeed);

    for (int step = 0;; ++step)
    {
        const auto start = static_cast<int> (step * secondsPerStep * sampleRate);

        if (start >= buffer.getNumSamples())
            break;

        const auto stepInBar = step % stepsPerBar;
        const auto onBeat = stepInBar % 2 == 0;

        if (stepInBar == 0 || stepInBar == 4 || stepInBar == 5)
            addKick (buffer, start, sampleRate);

        if (stepInBar == 2 || stepInBar == 6)
            addSnare (buffer, start, sampleRate, noise);

        addHat (buffer, start, sampleRate, noise, onBeat ? 0.18 : 0.25);
    }
}
} // namespace

juce::AudioBuffer<float> generateDemoSignal (double sampleRate, int numChannels, double seconds)
{
    jassert (numChannels == 1 || numChannels == 2);

    juce::AudioBuffer<float> buffer (numChannels, static_cast<int> (std::lround (seconds * sampleRate)));
    buffer.clear();

    addChord (buffer, sampleRate);
    addDrums (buffer, sampleRate);

    if (const auto peak = buffer.getMagnitude (0, buffer.getNumSamples()); peak > 0.0f)
        buffer.applyGain (juce::Decibels::decibelsToGain (peakDecibels) / peak);

    return buffer;
}
} // namespace orvalen::host
