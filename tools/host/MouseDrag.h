#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvalen::host
{
/** Presses the left mouse button at from, moves to to in small steps and releases
    it there, through the X server's XTEST extension, as a user's hand would, and
    runs JUCE's message loop meanwhile. Points are in the X window's coordinates.
    Throws HostError.
*/
void dragMouseInWindow (unsigned long window, juce::Point<int> from, juce::Point<int> to);
} // namespace orvalen::host
