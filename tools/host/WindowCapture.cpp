/*
 * Captures an X window's on-screen pixels into a JUCE image over its own Xlib connection, counts
 * an image's distinct colours, and writes images as PNG. WindowCapture opens the display in its
 * constructor and closes it in its destructor. capture syncs with the server, checks that the
 * window is viewable and fits the screen, reads it with XGetImage, and turns each pixel into 8-bit
 * RGB through one ChannelDecoder per channel, each built from the visual's mask for that channel.
 */
#include "WindowCapture.h"

#include "AudioFiles.h"
#include "HostError.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unordered_set>

namespace orvalen::host
{
namespace
{
/** Scales one colour channel of a pixel, given its mask in the visual, to 8 bits. */
class ChannelDecoder
{
public:
    // shift ends at the mask's lowest set bit, and largest is the channel's full value; a mask of
    // 0xf800 gives shift 11 and largest 31. A zero mask leaves largest 0, which makes decode
    // return 0.
    explicit ChannelDecoder (unsigned long channelMask) : mask (channelMask)
    {
        while (mask != 0 && ((mask >> shift) & 1) == 0)
            ++shift;

        largest = mask >> shift;
    }

    juce::uint8 decode (unsigned long pixel) const noexcept
    {
        if (largest == 0)
            return 0;

        // Stretches the raw value to 0–255; with largest 31, a raw 16 gives 16 × 255 / 31 = 131.
        return static_cast<juce::uint8> (((pixel & mask) >> shift) * 255 / largest);
    }

private:
    unsigned long mask;
    unsigned int shift = 0;
    unsigned long largest = 0;
};

struct XImageDeleter
{
    // Lets unique_ptr free the XImage on every exit, including a throw.
    void operator() (XImage* image) const noexcept   { XDestroyImage (image); }
};
} // namespace

struct WindowCapture::Connection
{
    Display* display = nullptr;
};

WindowCapture::WindowCapture()
    : connection (std::make_unique<Connection>())
{
    // A null name makes Xlib use the DISPLAY environment variable.
    connection->display = XOpenDisplay (nullptr);

    if (connection->display == nullptr)
        throw HostError ("no X server at DISPLAY='" + juce::SystemStats::getEnvironmentVariable ("DISPLAY", {})
                         + "'; run the editor under xvfb-run -a");
}

WindowCapture::~WindowCapture()
{
    XCloseDisplay (connection->display);
}

juce::Image WindowCapture::capture (unsigned long window) const
{
    auto* display = connection->display;
    // Waits until the server has handled every pending request, so the attributes reflect the
    // window's current state.
    XSync (display, False);

    XWindowAttributes attributes {};

    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        throw HostError ("the editor's window is not on the screen");

    int left = 0, top = 0;
    Window unusedChild {};
    // The window's origin in root-window coordinates, used to check that it fits on the screen.
    XTranslateCoordinates (display, window, attributes.root, 0, 0, &left, &top, &unusedChild);

    const juce::Rectangle<int> area { left, top, attributes.width, attributes.height };
    const juce::Rectangle<int> screen { 0, 0, attributes.screen->width, attributes.screen->height };

    // XGetImage fails for a window that is not wholly on the screen.
    if (! screen.contains (area))
        throw HostError ("the editor's window (" + juce::String (area.getWidth()) + "x" + juce::String (area.getHeight())
                         + ") does not fit on the X screen (" + juce::String (screen.getWidth()) + "x" + juce::String (screen.getHeight())
                         + "); give the server a larger screen, e.g. xvfb-run -s '-screen 0 3840x2160x24'");

    const std::unique_ptr<XImage, XImageDeleter> pixels (XGetImage (display, window, 0, 0,
                                                                     static_cast<unsigned int> (area.getWidth()),
                                                                     static_cast<unsigned int> (area.getHeight()),
                                                                     AllPlanes, ZPixmap));
    if (pixels == nullptr)
        throw HostError ("cannot read the pixels of the editor's window");

    const ChannelDecoder red (attributes.visual->red_mask), green (attributes.visual->green_mask), blue (attributes.visual->blue_mask);
    juce::Image picture (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    // writeOnly is enough, since every pixel is set in the loop below.
    const juce::Image::BitmapData bitmap (picture, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // XGetPixel copes with any depth and byte order, at the cost of one call per pixel.
            const auto pixel = XGetPixel (pixels.get(), x, y);
            bitmap.setPixelColour (x, y, juce::Colour (red.decode (pixel), green.decode (pixel), blue.decode (pixel)));
        }
    }

    return picture;
}

int countColours (const juce::Image& image)
{
    // Distinct ARGB values; every pixel is counted, so the work grows with the image's area.
    std::unordered_set<juce::uint32> colours;
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            colours.insert (bitmap.getPixelColour (x, y).getARGB());

    return static_cast<int> (colours.size());
}

void writePngFile (const juce::File& file, const juce::Image& image)
{
    // The lambda returns true only when the PNG was encoded and the flushed stream reports no
    // error.
    writeFileAtomically (file, [&image] (std::unique_ptr<juce::FileOutputStream> stream)
    {
        juce::PNGImageFormat png;

        if (! png.writeImageToStream (image, *stream))
            return false;

        stream->flush();
        return stream->getStatus().wasOk();
    });
}
} // namespace orvalen::host
