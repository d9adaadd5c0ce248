/*
 * Embeds a VST3 plug-in's editor view in a top-level X window that has its own display connection.
 * The constructor gets the view from the controller and checks that it can be embedded in X11 and
 * reports a size. It then opens a Window of that size, gives the view a Frame and attaches the
 * view to the window's handle; the destructor undoes these steps in reverse. The Frame hands the
 * view the RunLoop, which puts the plug-in's file descriptors into JUCE's Linux event loop. When
 * the view asks for a new size, Frame::resizeView resizes the window and then confirms with
 * onSize.
 */
#include "RawEditorView.h"

#include "HostError.h"
#include "MouseDrag.h"

#include <juce_events/juce_events.h>

#include <map>

// After the SDK's headers: Xlib defines macros (None, Bool, Status) that clash with them.
#include <X11/Xlib.h>

namespace orvalen::host
{
namespace
{
using namespace Steinberg;

} // namespace

//==============================================================================
/** Watches the file descriptors the plug-in registers in JUCE's message loop, and
    tells the plug-in when one is ready. JUCE's views register no timers with the
    host; they run their timers from their own messages.
*/
class RawEditorView::RunLoop final : public Linux::IRunLoop
{
public:
    RunLoop() = default;

    // Every descriptor still watched is unregistered here, because the JUCE callbacks capture this
    // and would otherwise call into a destroyed object.
    ~RunLoop()
    {
        for (const auto& entry : handlers)
            juce::LinuxEventLoop::unregisterFdCallback (entry.first);
    }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;

        // Only the first registration of a descriptor adds a JUCE callback. A later registration
        // of the same fd only replaces the map entry, and the callback looks up the handler when
        // it fires, so it reaches the newest one.
        if (handlers.count (fd) == 0)
        {
            juce::LinuxEventLoop::registerFdCallback (fd, [this] (int ready)
            {
                if (const auto found = handlers.find (ready); found != handlers.end())
                    found->second->onFDIsSet (ready);
            });
        }

        handlers[fd] = handler;
        return kResultTrue;
    }

    // One handler may watch several descriptors, so the whole map is walked. erase returns the
    // following element, which keeps the iterator valid after a removal.
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        for (auto entry = handlers.begin(); entry != handlers.end();)
        {
            if (entry->second != handler)
            {
                ++entry;
                continue;
            }

            juce::LinuxEventLoop::unregisterFdCallback (entry->first);
            entry = handlers.erase (entry);
        }

        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler*, Linux::TimerInterval) override   { return kNotImplemented; }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler*) override                       { return kNotImplemented; }

    // Owned by the RawEditorView, which outlives the view's use of it.
    uint32 PLUGIN_API addRef() override    { return 1; }
    uint32 PLUGIN_API release() override   { return 1; }

    // No interface is answered, not even FUnknown; the view gets this object from
    // Frame::queryInterface instead.
    tresult PLUGIN_API queryInterface (const TUID, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }

private:
    // At most one handler per descriptor, keyed by the descriptor.
    std::map<Linux::FileDescriptor, Linux::IEventHandler*> handlers;

    JUCE_DECLARE_NON_COPYABLE (RunLoop)
};

//==============================================================================
/** A top-level X window, over a connection of its own, at the screen's corner so
    that the whole of it can be captured.
*/
class RawEditorView::Window
{
public:
    // The connection belongs to this Window alone and is closed in the destructor after the window
    // is destroyed. The window sits at 0,0 on the root window, is black and has no border.
    explicit Window (juce::Point<int> size)
        : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            throw HostError ("no X server at DISPLAY='" + juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}) + "'");

        const auto screen = DefaultScreen (display);
        handle = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0,
                                      static_cast<unsigned int> (size.x), static_cast<unsigned int> (size.y),
                                      0, BlackPixel (display, screen), BlackPixel (display, screen));
        XMapWindow (display, handle);
        // Waits until the server has created and mapped the window, so the handle passed to the
        // view names a window that already exists.
        XSync (display, False);
    }

    ~Window()
    {
        XDestroyWindow (display, handle);
        XCloseDisplay (display);
    }

    unsigned long getHandle() const noexcept   { return handle; }

    // The server is asked each time instead of keeping a copy, so the result includes any resize
    // made by resizeView or forceSize.
    juce::Point<int> getSize() const
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes (display, handle, &attributes);
        return { attributes.width, attributes.height };
    }

    void resize (juce::Point<int> size)
    {
        XResizeWindow (display, handle, static_cast<unsigned int> (size.x), static_cast<unsigned int> (size.y));
        // The sync means the resize is done on the server before the caller goes on to tell the
        // view with onSize.
        XSync (display, False);
    }

private:
    Display* display = nullptr;
    ::Window handle {};

    JUCE_DECLARE_NON_COPYABLE (Window)
};

//==============================================================================
/** What the view sees of the host: its run loop, and a window that takes the size
    the view asks for.
*/
class RawEditorView::Frame final : public IPlugFrame
{
public:
    // Holds references only; RawEditorView owns the window and the run loop and keeps them alive
    // longer than the frame.
    Frame (Window& windowToResize, RunLoop& loop) : window (windowToResize), runLoop (loop) {}

    // The window is resized first and the same rectangle is then confirmed to the view. What
    // onSize answers becomes this call's result.
    tresult PLUGIN_API resizeView (IPlugView* requester, ViewRect* size) override
    {
        if (requester == nullptr || size == nullptr)
            return kInvalidArgument;

        window.resize ({ size->getWidth(), size->getHeight() });
        return requester->onSize (size);
    }

    // The frame is a member of RawEditorView, so reference counting is a no-op and no addRef is
    // done on pointers handed out.
    uint32 PLUGIN_API addRef() override    { return 1; }
    uint32 PLUGIN_API release() override   { return 1; }

    tresult PLUGIN_API queryInterface (const TUID queried, void** object) override
    {
        // An IRunLoop query gets the separate RunLoop object; IPlugFrame and FUnknown queries get
        // the frame itself.
        if (FUnknownPrivate::iidEqual (queried, Linux::IRunLoop::iid.toTUID()))
        {
            *object = &runLoop;
            return kResultOk;
        }

        if (FUnknownPrivate::iidEqual (queried, IPlugFrame::iid.toTUID()) || FUnknownPrivate::iidEqual (queried, FUnknown::iid.toTUID()))
        {
            *object = this;
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }

private:
    Window& window;
    RunLoop& runLoop;

    JUCE_DECLARE_NON_COPYABLE (Frame)
};

//==============================================================================
RawEditorView::RawEditorView (RawPlugin& plugin)
    : runLoop (std::make_unique<RunLoop>())
{
    // owned adopts the reference that createView returns without adding another.
    view = owned (plugin.getController().createView (Vst::ViewType::kEditor));

    if (view == nullptr)
        throw HostError ("the plug-in's controller creates no editor view");

    // Each check throws before a window exists, so a refused view leaves only the view and run
    // loop for the members' destructors.
    if (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
        throw HostError ("the plug-in's view cannot be embedded in an X window");

    ViewRect ownSize {};

    if (view->getSize (&ownSize) != kResultTrue)
        throw HostError ("the plug-in's view tells no size");

    // The window takes the size the view reports; for example, a ViewRect 400 wide and 300 high
    // gives a 400 by 300 window.
    window = std::make_unique<Window> (juce::Point<int> { ownSize.getWidth(), ownSize.getHeight() });
    frame = std::make_unique<Frame> (*window, *runLoop);
    // The frame is set before attaching, so resize requests made during attached already reach the
    // window.
    view->setFrame (frame.get());

    // For the X11 embed platform type, the parent argument carries the X window id, hence the cast
    // of the handle to a pointer.
    if (view->attached (reinterpret_cast<void*> (window->getHandle()), kPlatformTypeX11EmbedWindowID) != kResultTrue)
        throw HostError ("the plug-in's view refuses to be attached to an X window");

    // Set only after attaching succeeds, so the destructor calls removed only on a view the
    // plug-in accepted.
    attached = true;
}

RawEditorView::~RawEditorView()
{
    if (attached)
        view->removed();

    view->setFrame (nullptr);
    // Our reference to the view is dropped here, before the members are destroyed in reverse
    // declaration order (frame, run loop, window). The view is therefore released while all three
    // still exist.
    view = nullptr;
}

juce::Point<int> RawEditorView::getSize() const
{
    return window->getSize();
}

unsigned long RawEditorView::getNativeWindow() const
{
    return window->getHandle();
}

// The rectangle starts at the origin; whatever onSize answers is ignored.
void RawEditorView::forceSize (juce::Point<int> size)
{
    window->resize (size);
    ViewRect rect { 0, 0, size.x, size.y };
    view->onSize (&rect);
}

void RawEditorView::dragMouse (juce::Point<int> from, juce::Point<int> to)
{
    dragMouseInWindow (window->getHandle(), from, to);
}
} // namespace orvalen::host
