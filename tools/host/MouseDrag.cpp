/*
 * Drags with the left mouse button across a window by sending fake X input through the XTEST
 * extension on a separate connection to the server. dragMouseInWindow moves to the start point,
 * presses the button, moves in twelve equal steps and releases it. After every event, FakeMouse
 * flushes and runs JUCE's message loop for 25 ms, so the window can react before the next event.
 */
#include "MouseDrag.h"

#include "HostError.h"

#include <juce_events/juce_events.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace orvalen::host
{
namespace
{
constexpr int dragSteps = 12;
constexpr int mouseStepMilliseconds = 25;
constexpr unsigned int leftButton = 1;

/** A connection of our own to the X server, which fakes the mouse over a window. */
class FakeMouse
{
public:
    explicit FakeMouse (::Window windowToUse) : display (XOpenDisplay (nullptr)), window (windowToUse)
    {
        int unused = 0;

        if (display == nullptr)
            throw HostError ("no X server at DISPLAY='" + juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}) + "'");

        if (XTestQueryExtension (display, &unused, &unused, &unused, &unused) != True)
        {
            // A constructor that throws gets no destructor call, so the display is closed here.
            XCloseDisplay (display);
            throw HostError ("the X server has no XTEST extension to move the mouse with");
        }
    }

    ~FakeMouse()
    {
        XCloseDisplay (display);
    }

    void moveTo (juce::Point<int> position)
    {
        int x = 0, y = 0;
        ::Window unusedChild {};
        // XTest motion takes screen coordinates, so window-relative points are translated to
        // root-window coordinates first.
        XTranslateCoordinates (display, window, DefaultRootWindow (display), position.x, position.y, &x, &y, &unusedChild);
        XTestFakeMotionEvent (display, DefaultScreen (display), x, y, CurrentTime);
        XFlush (display);
        step();
    }

    void setButtonDown (bool down)
    {
        XTestFakeButtonEvent (display, leftButton, down ? True : False, CurrentTime);
        XFlush (display);
        step();
    }

private:
    static void step()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (mouseStepMilliseconds);
    }

    Display* display;
    ::Window window;

    JUCE_DECLARE_NON_COPYABLE (FakeMouse)
};
} // namespace

void dragMouseInWindow (unsigned long window, juce::Point<int> from, juce::Point<int> to)
{
    FakeMouse mouse (static_cast<::Window> (window));
    mouse.moveTo (from);
    mouse.setButtonDown (true);

    // Integer steps: from (10, 20) to (130, 20), step 1 gives (20, 20), and step 12 lands exactly
    // on (130, 20).
    for (int step = 1; step <= dragSteps; ++step)
        mouse.moveTo (from + (to - from) * step / dragSteps);

    mouse.setButtonDown (false);
}
} // namespace orvalen::host
