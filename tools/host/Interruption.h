#pragma once

#include "HostError.h"

namespace orvalen::host
{
/** Thrown where a render notices Ctrl-C or SIGTERM. */
class Interrupted : public HostError
{
public:
    Interrupted() : HostError ("interrupted") {}
};

/** While it exists, Ctrl-C (SIGINT) and SIGTERM do not end the process at once: they
    are noted, and throwIfInterrupted() turns them into an Interrupted exception at a
    point where a render can still remove its temporary file. A second signal ends the
    process as usual; a signal the process was started ignoring stays ignored.
*/
class InterruptionCatcher
{
public:
    InterruptionCatcher();
    ~InterruptionCatcher();

    static void throwIfInterrupted();

private:
    struct SavedHandlers;
    std::unique_ptr<SavedHandlers> saved;
};
} // namespace orvalen::host
