#include "Interruption.h"

#include <csignal>

namespace orvalen::host
{
namespace
{
volatile std::sig_atomic_t interruptionSeen = 0;

constexpr int caughtSignals[] { SIGINT, SIGTERM };

void noteInterruption (int)
{
    interruptionSeen = 1;
}
} // namespace

struct InterruptionCatcher::SavedHandlers
{
    struct sigaction previous[std::size (caughtSignals)];
};

InterruptionCatcher::InterruptionCatcher()
    : saved (std::make_unique<SavedHandlers>())
{
    interruptionSeen = 0;

    struct sigaction action {};
    action.sa_handler = noteInterruption;
    action.sa_flags = static_cast<int> (SA_RESETHAND);   // the next signal takes its default course
    sigemptyset (&action.sa_mask);

    // A signal ignored from the start stays ignored, as in a shell script's background job.
    for (size_t i = 0; i < std::size (caughtSignals); ++i)
        if (sigaction (caughtSignals[i], nullptr, &saved->previous[i]) == 0 && saved->previous[i].sa_handler != SIG_IGN)
            sigaction (caughtSignals[i], &action, nullptr);
}

InterruptionCatcher::~InterruptionCatcher()
{
    for (size_t i = 0; i < std::size (caughtSignals); ++i)
        sigaction (caughtSignals[i], &saved->previous[i], nullptr);
}

void InterruptionCatcher::throwIfInterrupted()
{
    if (interruptionSeen != 0)
        throw Interrupted();
}
} // namespace orvalen::host
