#pragma once

#include "AllpassStage.h"

namespace orvalen
{

/** Runs a stretch of samples through a chain of sections that all share one set of
    coefficients, for one or two channels at once.

    The result is bit for bit what AllpassStage::process gives sample by sample and
    section by section: each section does the same IEEE double operations in the
    same order and hands the next one a float. Only the order of the work differs:
    both channels share one SIMD register, and several sections run interleaved
    over the stretch, so the processor is never idle waiting on one section's
    feedback. The caller sets the floating-point mode (denormals flushed) once.
*/
struct CascadeKernel
{
    /** Longest stretch handled in one call. */
    static constexpr int kMaxSamples = 256;

    /** Runs numSamples (0..kMaxSamples) samples in place through sections 0..numSections-1.
        Sections are read for their coefficients from left[0]; right and rightSamples may
        be null for a mono stretch, in which case nothing of a right chain is touched.
    */
    static void run (AllpassStage* left, float* leftSamples,
                     AllpassStage* right, float* rightSamples,
                     int numSections, int numSamples) noexcept;
};

} // namespace orvalen
