#pragma once

namespace orvalen::host
{
/** Makes Xlib safe for this process before anything else touches it.

    XInitThreads comes first: JUCE's windows and the hosted plug-in's are used from
    more than one thread, and neither JUCE (outside a JUCE application) nor the
    plug-in calls it. Then a handler that counts X protocol errors and reports the
    first of each kind on stderr replaces Xlib's default one, which ends the process on the first error
    (a bare Xvfb answers some requests with BadAtom). Losing the connection to the
    server stays fatal.
*/
void initialiseXlib();

/** The X protocol errors reported since initialiseXlib. */
int getXErrorCount() noexcept;
} // namespace orvalen::host
