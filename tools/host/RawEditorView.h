#pragma once

#include "RawPlugin.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace orvalen::host
{
/** A plug-in's editor view made through the raw VST3 interfaces and embedded in a
    plain top-level X window, the way a Linux host that does not use JUCE embeds it.

    The host's frame hands the view a run loop that watches the plug-in's file
    descriptors in JUCE's message loop on this thread, so the plug-in runs its
    messages here while the view is attached. When the view asks for a size, the
    window takes it and the view is told with onSize, as hosts confirm a request.
    Run the message loop for the view to paint and to follow the mouse.
*/
class RawEditorView
{
public:
    /** Creates the controller's editor view and attaches it to a new window of the
        size the view asks for. Throws HostError.
    */
    explicit RawEditorView (RawPlugin& plugin);

    /** Detaches the view before its window goes. */
    ~RawEditorView();

    juce::Point<int> getSize() const;
    unsigned long getNativeWindow() const;

    /** Gives the view a size the way a host that ignores the view's constraints does
        when the user drags its window: the window is resized and onSize called with
        that size, without asking checkSizeConstraint first.
    */
    void forceSize (juce::Point<int> size);

    /** Presses the left mouse button at from, moves to to in small steps and releases
        it there, through the X server's XTEST extension, as a user's hand would.
        Points are in the window's coordinates.
    */
    void dragMouse (juce::Point<int> from, juce::Point<int> to);

private:
    class RunLoop;
    class Frame;
    class Window;

    std::unique_ptr<Window> window;
    std::unique_ptr<RunLoop> runLoop;
    std::unique_ptr<Frame> frame;
    Steinberg::IPtr<Steinberg::IPlugView> view;
    bool attached = false;

    JUCE_DECLARE_NON_COPYABLE (RawEditorView)
};
} // namespace orvalen::host
