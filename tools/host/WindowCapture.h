#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace orvalen::host
{
/** Takes pictures of windows on the X server named by DISPLAY, over a connection
    of its own. A picture is what the screen shows in the window's area, child
    windows included, so an editor that a plug-in draws into a window of its own
    (embedded with XEmbed) shows up too, unlike in a snapshot of JUCE's component.
*/
class WindowCapture
{
public:
    /** Connects to the X server. Throws HostError if there is none. */
    WindowCapture();
    ~WindowCapture();

    /** The window's pixels. It must be mapped and wholly on the screen. Throws HostError. */
    juce::Image capture (unsigned long window) const;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE (WindowCapture)
};

/** The number of different colours in the image: 1 for a blank picture. */
int countColours (const juce::Image& image);

/** Writes the image as a PNG file, atomically. Throws HostError. */
void writePngFile (const juce::File& file, const juce::Image& image);
} // namespace orvalen::host
