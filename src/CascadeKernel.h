#pragma once

#include "AllpassStage.h"

#include <optional>

namespace orvalen
{

/** Runs a stretch of samples through a chain of sections that all share one set of
    coefficients, for one or two channels at once.

    The result is bit for bit what AllpassStage::process gives sample by sample and
    section by section: each section does the same IEEE double operations in the
    same order and hands the next one a float. Only the order of the work differs:
    the lanes of a SIMD register hold neighbouring sections (of both channels, for
    stereo), which work as a pipeline, each section one sample behind the one before
    it. The caller sets the floating-point mode (denormals flushed) once.

    A kernel runs on one instruction-set path, chosen when it is made; a path is only
    ever used on a processor (and operating system) that supports it.
*/
class CascadeKernel
{
public:
    enum class Path
    {
        plain,    // portable C++
        sse2,     // 2 doubles per register
        avx,      // 4 doubles per register
        avx512    // 8 doubles per register (AVX-512F)
    };

    static constexpr Path allPaths[] { Path::plain, Path::sse2, Path::avx, Path::avx512 };

    /** Longest stretch handled in one call. */
    static constexpr int kMaxSamples = 512;

    /** A kernel on pathForThisProcess(). */
    CascadeKernel() noexcept;

    /** A kernel on the given path; an unsupported one falls back to pathForThisProcess(). */
    explicit CascadeKernel (Path) noexcept;

    Path getPath() const noexcept   { return path; }

    /** Runs numSamples (0..kMaxSamples) samples in place through sections 0..numSections-1.
        Sections are read for their coefficients from left[0]; right and rightSamples may
        be null for a mono stretch, in which case nothing of a right chain is touched.
    */
    void run (AllpassStage* left, float* leftSamples,
              AllpassStage* right, float* rightSamples,
              int numSections, int numSamples) const noexcept;

    /** True if this build has the path and this processor can run it. */
    static bool isSupported (Path) noexcept;

    /** The fastest supported path. */
    static Path fastestSupported() noexcept;

    /** The path named by the environment variable ORVALEN_KERNEL if it is supported,
        otherwise fastestSupported(). The variable is read once, on the first call.
    */
    static Path pathForThisProcess() noexcept;

    static const char* nameOf (Path) noexcept;

    /** The path a name ("plain", "sse2", "avx", "avx512") stands for. */
    static std::optional<Path> pathNamed (const char* name) noexcept;

private:
    using Runner = void (*) (AllpassStage*, float*, AllpassStage*, float*, int, int) noexcept;

    Path path;
    Runner runner;
};

} // namespace orvalen
