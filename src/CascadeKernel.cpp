#include "CascadeKernel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define ORVALEN_SSE2_PATH 1
#else
 #define ORVALEN_SSE2_PATH 0
#endif

// The wider paths are compiled with per-function target attributes, so the binary
// still runs on any x86-64 processor: their code is only reached where the
// processor supports it.
#if ORVALEN_SSE2_PATH && defined (__GNUC__) && (defined (__x86_64__) || defined (__i386__))
 #include <immintrin.h>
 #define ORVALEN_WIDE_PATHS 1
#else
 #define ORVALEN_WIDE_PATHS 0
#endif

namespace orvalen
{
namespace
{

//==============================================================================
namespace plain
{
#define ORVALEN_LANES_TARGET

/** Two doubles in portable C++. */
struct Lanes
{
    static constexpr int kWidth = 2;

    struct Mask
    {
        bool on[kWidth];
    };

    double v[kWidth];

    static Lanes all (double value) noexcept           { return { { value, value } }; }
    static Lanes load (const double* values) noexcept  { return { { values[0], values[1] } }; }
    void store (double* values) const noexcept         { std::copy (v, v + kWidth, values); }

    /** The value rounded to float and widened again, as a section hands it on. */
    Lanes roundedToFloat() const noexcept
    {
        return { { roundedToFloat (v[0]), roundedToFloat (v[1]) } };
    }

    static double roundedToFloat (double value) noexcept
    {
        auto rounded = static_cast<float> (value);

        // GCC 12's vectorizer folds a vectorized narrowing to float followed by a
        // widening to double into nothing at -O2 and above, which skips the rounding.
        // An empty asm that may change the float keeps both conversions.
       #if defined (__GNUC__) && ! defined (__clang__)
        #if defined (__x86_64__) || defined (__i386__)
         asm ("" : "+x" (rounded));
        #elif defined (__aarch64__)
         asm ("" : "+w" (rounded));
        #else
         asm ("" : "+m" (rounded));
        #endif
       #endif

        return static_cast<double> (rounded);
    }

    /** A frame of Channels samples in the top lanes (the lanes below get copies). */
    template <int Channels>
    static Lanes frameInTopLanes (const double* frame) noexcept
    {
        return { { frame[0], frame[1 % Channels] } };
    }

    /** The lanes moved up by Channels, the top ones of `below` coming in at the bottom. */
    template <int Channels>
    static Lanes shiftUp (Lanes lanes, Lanes below) noexcept
    {
        Lanes result;

        for (int l = 0; l < kWidth; ++l)
            result.v[l] = l < Channels ? below.v[kWidth - Channels + l] : lanes.v[l - Channels];

        return result;
    }

    static Mask within (Lanes value, Lanes low, Lanes high) noexcept
    {
        return { { value.v[0] >= low.v[0] && value.v[0] <= high.v[0], value.v[1] >= low.v[1] && value.v[1] <= high.v[1] } };
    }

    static Lanes select (Mask mask, Lanes ifOn, Lanes ifOff) noexcept
    {
        return { { mask.on[0] ? ifOn.v[0] : ifOff.v[0], mask.on[1] ? ifOn.v[1] : ifOff.v[1] } };
    }
};

inline Lanes operator+ (Lanes a, Lanes b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1] } }; }
inline Lanes operator- (Lanes a, Lanes b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1] } }; }
inline Lanes operator* (Lanes a, Lanes b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1] } }; }

constexpr int kRegistersInFlight = 4;

#include "CascadePipeline.h"
#undef ORVALEN_LANES_TARGET
} // namespace plain

//==============================================================================
#if ORVALEN_SSE2_PATH
namespace sse2
{
#define ORVALEN_LANES_TARGET

struct Lanes
{
    static constexpr int kWidth = 2;
    using Mask = __m128d;

    __m128d v;

    static Lanes all (double value) noexcept           { return { _mm_set1_pd (value) }; }
    static Lanes load (const double* values) noexcept  { return { _mm_loadu_pd (values) }; }
    void store (double* values) const noexcept         { _mm_storeu_pd (values, v); }
    Lanes roundedToFloat() const noexcept              { return { _mm_cvtps_pd (_mm_cvtpd_ps (v)) }; }

    template <int Channels>
    static Lanes frameInTopLanes (const double* frame) noexcept
    {
        if constexpr (Channels == 1)
            return { _mm_load1_pd (frame) };
        else
            return { _mm_loadu_pd (frame) };
    }

    template <int Channels>
    static Lanes shiftUp ([[maybe_unused]] Lanes lanes, Lanes below) noexcept
    {
        if constexpr (Channels == 1)
            return { _mm_shuffle_pd (below.v, lanes.v, 1) };   // below's top, lanes' bottom
        else
            return below;
    }

    static Mask within (Lanes value, Lanes low, Lanes high) noexcept
    {
        return _mm_and_pd (_mm_cmpge_pd (value.v, low.v), _mm_cmple_pd (value.v, high.v));
    }

    static Lanes select (Mask mask, Lanes ifOn, Lanes ifOff) noexcept
    {
        return { _mm_or_pd (_mm_and_pd (mask, ifOn.v), _mm_andnot_pd (mask, ifOff.v)) };
    }
};

inline Lanes operator+ (Lanes a, Lanes b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
inline Lanes operator- (Lanes a, Lanes b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
inline Lanes operator* (Lanes a, Lanes b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }

constexpr int kRegistersInFlight = 4;

#include "CascadePipeline.h"
#undef ORVALEN_LANES_TARGET
} // namespace sse2
#endif

//==============================================================================
#if ORVALEN_WIDE_PATHS
namespace avx
{
#define ORVALEN_LANES_TARGET __attribute__ ((target ("avx")))

struct Lanes
{
    static constexpr int kWidth = 4;
    using Mask = __m256d;

    __m256d v;

    ORVALEN_LANES_TARGET static Lanes all (double value) noexcept           { return { _mm256_set1_pd (value) }; }
    ORVALEN_LANES_TARGET static Lanes load (const double* values) noexcept  { return { _mm256_loadu_pd (values) }; }
    ORVALEN_LANES_TARGET void store (double* values) const noexcept         { _mm256_storeu_pd (values, v); }
    ORVALEN_LANES_TARGET Lanes roundedToFloat() const noexcept              { return { _mm256_cvtps_pd (_mm256_cvtpd_ps (v)) }; }

    template <int Channels>
    ORVALEN_LANES_TARGET static Lanes frameInTopLanes (const double* frame) noexcept
    {
        if constexpr (Channels == 1)
            return { _mm256_broadcast_sd (frame) };
        else
            return { _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (frame)) };
    }

    template <int Channels>
    ORVALEN_LANES_TARGET static Lanes shiftUp (Lanes lanes, Lanes below) noexcept
    {
        // below's upper half, then lanes' lower half
        const auto byTwo = _mm256_permute2f128_pd (below.v, lanes.v, 0x21);

        if constexpr (Channels == 1)
            return { _mm256_shuffle_pd (byTwo, lanes.v, 0x5) };   // below's top, lanes 0..2
        else
            return { byTwo };
    }

    ORVALEN_LANES_TARGET static Mask within (Lanes value, Lanes low, Lanes high) noexcept
    {
        return _mm256_and_pd (_mm256_cmp_pd (value.v, low.v, _CMP_GE_OQ), _mm256_cmp_pd (value.v, high.v, _CMP_LE_OQ));
    }

    /** Three bitwise operations: measured much faster here than one variable blend. */
    ORVALEN_LANES_TARGET static Lanes select (Mask mask, Lanes ifOn, Lanes ifOff) noexcept
    {
        return { _mm256_or_pd (_mm256_and_pd (mask, ifOn.v), _mm256_andnot_pd (mask, ifOff.v)) };
    }
};

ORVALEN_LANES_TARGET inline Lanes operator+ (Lanes a, Lanes b) noexcept { return { _mm256_add_pd (a.v, b.v) }; }
ORVALEN_LANES_TARGET inline Lanes operator- (Lanes a, Lanes b) noexcept { return { _mm256_sub_pd (a.v, b.v) }; }
ORVALEN_LANES_TARGET inline Lanes operator* (Lanes a, Lanes b) noexcept { return { _mm256_mul_pd (a.v, b.v) }; }

constexpr int kRegistersInFlight = 4;

#include "CascadePipeline.h"
#undef ORVALEN_LANES_TARGET
} // namespace avx

//==============================================================================
namespace avx512
{
// Without the alignment check of the undefined-behaviour sanitizer: GCC 12, building
// with it and the address sanitizer together, miscompiles this path's pipeline (the
// lanes stop moving up as the pipeline drains) without reporting anything.
#define ORVALEN_LANES_TARGET __attribute__ ((target ("avx512f"), no_sanitize ("alignment")))

struct Lanes
{
    static constexpr int kWidth = 8;
    using Mask = __mmask8;

    // Masked forms with every lane on: the unmasked intrinsics start from an undefined
    // register, which GCC reports as uninitialized in sanitized builds.
    static constexpr __mmask8 kAllLanes = 0xff;
    static constexpr __mmask16 kAllFloats = 0xffff;

    __m512d v;

    ORVALEN_LANES_TARGET static Lanes all (double value) noexcept           { return { _mm512_set1_pd (value) }; }
    ORVALEN_LANES_TARGET static Lanes load (const double* values) noexcept  { return { _mm512_loadu_pd (values) }; }
    ORVALEN_LANES_TARGET void store (double* values) const noexcept         { _mm512_storeu_pd (values, v); }
    ORVALEN_LANES_TARGET Lanes roundedToFloat() const noexcept
    {
        return { _mm512_maskz_cvtps_pd (kAllLanes, _mm512_maskz_cvtpd_ps (kAllLanes, v)) };
    }

    template <int Channels>
    ORVALEN_LANES_TARGET static Lanes frameInTopLanes (const double* frame) noexcept
    {
        if constexpr (Channels == 1)
            return { _mm512_set1_pd (*frame) };
        else
            return { _mm512_castps_pd (_mm512_maskz_broadcast_f32x4 (kAllFloats, _mm_castpd_ps (_mm_loadu_pd (frame)))) };
    }

    template <int Channels>
    ORVALEN_LANES_TARGET static Lanes shiftUp (Lanes lanes, Lanes below) noexcept
    {
        return { _mm512_castsi512_pd (_mm512_maskz_alignr_epi64 (kAllLanes, _mm512_castpd_si512 (lanes.v),
                                                                 _mm512_castpd_si512 (below.v), kWidth - Channels)) };
    }

    ORVALEN_LANES_TARGET static Mask within (Lanes value, Lanes low, Lanes high) noexcept
    {
        return _mm512_cmp_pd_mask (value.v, low.v, _CMP_GE_OQ) & _mm512_cmp_pd_mask (value.v, high.v, _CMP_LE_OQ);
    }

    ORVALEN_LANES_TARGET static Lanes select (Mask mask, Lanes ifOn, Lanes ifOff) noexcept
    {
        return { _mm512_mask_blend_pd (mask, ifOff.v, ifOn.v) };
    }
};

ORVALEN_LANES_TARGET inline Lanes operator+ (Lanes a, Lanes b) noexcept { return { _mm512_add_pd (a.v, b.v) }; }
ORVALEN_LANES_TARGET inline Lanes operator- (Lanes a, Lanes b) noexcept { return { _mm512_sub_pd (a.v, b.v) }; }
ORVALEN_LANES_TARGET inline Lanes operator* (Lanes a, Lanes b) noexcept { return { _mm512_mul_pd (a.v, b.v) }; }

constexpr int kRegistersInFlight = 4;

#include "CascadePipeline.h"
#undef ORVALEN_LANES_TARGET
} // namespace avx512
#endif

//==============================================================================
using Path = CascadeKernel::Path;

/** The fastest first. AVX-512 leads: on a processor with both, whole renders took less
    time than with AVX, so any clock reduction it brings costs less than it gains.
*/
constexpr Path kPreference[] { Path::avx512, Path::avx, Path::sse2, Path::plain };

constexpr const char* kEnvironmentVariable = "ORVALEN_KERNEL";

using Runner = void (*) (AllpassStage*, float*, AllpassStage*, float*, int, int) noexcept;

/** The path's code, or null if this build has none. */
Runner codeFor (Path path) noexcept
{
    if (path == Path::plain)
        return plain::runCascade;

   #if ORVALEN_SSE2_PATH
    if (path == Path::sse2)
        return sse2::runCascade;
   #endif

   #if ORVALEN_WIDE_PATHS
    if (path == Path::avx)
        return avx::runCascade;

    if (path == Path::avx512)
        return avx512::runCascade;
   #endif

    return nullptr;
}

bool processorRuns (Path path) noexcept
{
   #if ORVALEN_WIDE_PATHS
    // Checks both the processor and that the operating system saves the wider registers.
    __builtin_cpu_init();

    if (path == Path::avx)
        return __builtin_cpu_supports ("avx");

    if (path == Path::avx512)
        return __builtin_cpu_supports ("avx512f");
   #endif

    return path == Path::plain || path == Path::sse2;
}

} // namespace

//==============================================================================
CascadeKernel::CascadeKernel() noexcept
    : CascadeKernel (pathForThisProcess())
{
}

CascadeKernel::CascadeKernel (Path pathToUse) noexcept
    : path (isSupported (pathToUse) ? pathToUse : pathForThisProcess()),
      runner (codeFor (path))
{
}

void CascadeKernel::run (AllpassStage* left, float* leftSamples,
                         AllpassStage* right, float* rightSamples,
                         int numSections, int numSamples) const noexcept
{
    jassert (numSamples <= kMaxSamples);

    if (numSections > 0 && numSamples > 0)
        runner (left, leftSamples, right, rightSamples, numSections, numSamples);
}

bool CascadeKernel::isSupported (Path pathToCheck) noexcept
{
    return codeFor (pathToCheck) != nullptr && processorRuns (pathToCheck);
}

CascadeKernel::Path CascadeKernel::fastestSupported() noexcept
{
    return *std::find_if (std::begin (kPreference), std::end (kPreference), isSupported);
}

CascadeKernel::Path CascadeKernel::pathForThisProcess() noexcept
{
    static const Path chosen = []
    {
        const auto named = pathNamed (std::getenv (kEnvironmentVariable));
        return named.has_value() && isSupported (*named) ? *named : fastestSupported();
    }();

    return chosen;
}

const char* CascadeKernel::nameOf (Path pathToName) noexcept
{
    switch (pathToName)
    {
        case Path::plain:   return "plain";
        case Path::sse2:    return "sse2";
        case Path::avx:     return "avx";
        case Path::avx512:  return "avx512";
    }

    return "";
}

std::optional<CascadeKernel::Path> CascadeKernel::pathNamed (const char* name) noexcept
{
    if (name != nullptr)
        for (const auto candidate : allPaths)
            if (std::strcmp (name, nameOf (candidate)) == 0)
                return candidate;

    return std::nullopt;
}

} // namespace orvalen
