/*
 * Keeps one terminal line that redraws in place with carriage returns, showing percent done, speed
 * against real time and time left. update redraws at most every quarter second. finish draws the
 * totals and ends the line. The destructor ends a line that was drawn but never finished, so later
 * output starts on a fresh line. Nothing is written when the line is not shown.
 */
#include "Progress.h"

namespace orvalen::host
{
namespace
{
constexpr double secondsBetweenRedraws = 0.25;

juce::String formatPercent (juce::int64 done, juce::int64 total)
{
    // The integer division truncates: 333 of 1000 frames gives "33%". A total of zero shows
    // "100%".
    return juce::String (total > 0 ? (int) (100 * done / total) : 100) + "%";
}

/** "m:ss" or "h:mm:ss". */
juce::String formatDuration (double seconds)
{
    // Negative seconds clamp to zero. 3725 seconds gives "1:02:05" and 65 gives "1:05".
    const auto total = juce::roundToInt (juce::jmax (0.0, seconds));
    const auto hours = total / 3600, minutes = (total / 60) % 60, rest = total % 60;
    const auto twoDigits = [] (int n) { return juce::String (n).paddedLeft ('0', 2); };

    return hours > 0 ? juce::String (hours) + ":" + twoDigits (minutes) + ":" + twoDigits (rest)
                     : juce::String (minutes) + ":" + twoDigits (rest);
}

/** "230x real time"; with one decimal below 10, where it still tells something. */
juce::String formatSpeed (double audioSeconds, double elapsedSeconds)
{
    if (elapsedSeconds <= 0.0)
        return {};

    const auto speed = audioSeconds / elapsedSeconds;
    return (speed < 10.0 ? juce::String (speed, 1) : juce::String (juce::roundToInt (speed))) + "x real time";
}
} // namespace

ProgressLine::ProgressLine (std::ostream& out, bool show, const juce::String& name, juce::int64 frames, double rate)
    : terminal (out), shown (show), label (name), totalFrames (frames), sampleRate (rate),
      startMilliseconds (juce::Time::getMillisecondCounterHiRes())
{
}

ProgressLine::~ProgressLine()
{
    // Only a line that was drawn and not ended by finish gets a newline here.
    if (lastLength > 0 && ! finished)
        terminal << std::endl;
}

void ProgressLine::update (juce::int64 framesDone)
{
    if (! shown)
        return;

    const auto elapsed = getSecondsSinceStart();

    if (elapsed - lastDrawSeconds < secondsBetweenRedraws)
        return;

    lastDrawSeconds = elapsed;
    const auto audioSeconds = (double) framesDone / sampleRate;
    // The remaining audio is scaled by the time spent per audio second. For example, 10 s of 60 s
    // audio done in 2 s leaves 50 × 2 / 10 = 10 s. The 1e-9 floor avoids dividing by zero before
    // any frame is done.
    const auto secondsLeft = (double) (totalFrames - framesDone) / sampleRate * elapsed / juce::jmax (audioSeconds, 1.0e-9);

    draw (label + "  " + formatPercent (framesDone, totalFrames) + "  " + formatSpeed (audioSeconds, elapsed)
          + "  " + formatDuration (secondsLeft) + " left");
}

void ProgressLine::finish()
{
    if (! shown)
        return;

    const auto elapsed = getSecondsSinceStart();
    // finish draws without the redraw throttle, so the totals always appear.
    draw (label + "  100%  " + formatSpeed ((double) totalFrames / sampleRate, elapsed) + "  took " + formatDuration (elapsed));
    terminal << std::endl;
    finished = true;
}

double ProgressLine::getSecondsSinceStart() const
{
    return (juce::Time::getMillisecondCounterHiRes() - startMilliseconds) / 1000.0;
}

void ProgressLine::draw (const juce::String& text)
{
    // Back to the line's start; spaces cover what a longer line left behind.
    terminal << "\r" << text.paddedRight (' ', lastLength) << std::flush;
    lastLength = text.length();
}
} // namespace orvalen::host
