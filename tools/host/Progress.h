#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

namespace orvalen::host
{
/** One line on a terminal showing how far a render has got: the percentage done,
    the speed as a multiple of real time and the time left. It is redrawn in place a
    few times a second, and ends with the speed and time the whole file took. A line
    that is not shown (stderr is no terminal, or --quiet) costs nothing.
*/
class ProgressLine
{
public:
    ProgressLine (std::ostream& terminal, bool shown, const juce::String& label, juce::int64 totalFrames, double sampleRate);

    /** Ends a line left unfinished by a failed render, so that what follows starts afresh. */
    ~ProgressLine();

    void update (juce::int64 framesDone);
    void finish();

private:
    double getSecondsSinceStart() const;
    void draw (const juce::String& text);

    std::ostream& terminal;
    const bool shown;
    const juce::String label;
    const juce::int64 totalFrames;
    const double sampleRate;
    const double startMilliseconds;
    double lastDrawSeconds = 0.0;
    int lastLength = 0;
    bool finished = false;
};
} // namespace orvalen::host
