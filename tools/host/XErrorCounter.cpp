#include "XErrorCounter.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>

namespace orvalen::host
{
namespace
{
std::atomic<int> errorCount { 0 };

/** True the first time an error of this kind for this request arrives. Under a bare
    Xvfb the same harmless error can come dozens of times a second.
*/
bool isFirstOfItsKind (const XErrorEvent& event)
{
    static std::mutex lock;
    static std::set<std::pair<int, int>> seen;

    const std::lock_guard<std::mutex> guard (lock);
    return seen.insert ({ event.error_code, event.request_code }).second;
}

int countError (Display* display, XErrorEvent* event)
{
    ++errorCount;

    if (! isFirstOfItsKind (*event))
        return 0;

    char description[256] {};
    XGetErrorText (display, event->error_code, description, sizeof (description));
    std::fprintf (stderr, "X error: %s (request %d.%d, resource 0x%lx); more of this kind are only counted\n",
                  description, event->request_code, event->minor_code, event->resourceid);
    return 0;
}

int reportLostConnection (Display*)
{
    // Xlib ends the process once this returns.
    std::fprintf (stderr, "fatal X error: the connection to the X server was lost\n");
    return 0;
}
} // namespace

void initialiseXlib()
{
    XInitThreads();
    XSetErrorHandler (countError);
    XSetIOErrorHandler (reportLostConnection);
}

int getXErrorCount() noexcept
{
    return errorCount.load();
}
} // namespace orvalen::host
