#include "CascadeKernel.h"

#include <algorithm>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define ORVALEN_SSE2 1
#else
 #define ORVALEN_SSE2 0
#endif

namespace orvalen
{
namespace
{

#if ORVALEN_SSE2
/** A left and a right sample (or state word) side by side in one register. */
struct Lanes
{
    __m128d v;

    static Lanes of (double left, double right) noexcept   { return { _mm_set_pd (right, left) }; }
    static Lanes both (double value) noexcept              { return { _mm_set1_pd (value) }; }

    double left() const noexcept    { return _mm_cvtsd_f64 (v); }
    double right() const noexcept   { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    /** The value rounded to float and widened again, as a section hands it on. */
    Lanes roundedToFloat() const noexcept   { return { _mm_cvtps_pd (_mm_cvtpd_ps (v)) }; }
};

inline Lanes operator+ (Lanes a, Lanes b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
inline Lanes operator- (Lanes a, Lanes b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
inline Lanes operator* (Lanes a, Lanes b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
#else
struct Lanes
{
    double l, r;

    static Lanes of (double left, double right) noexcept   { return { left, right }; }
    static Lanes both (double value) noexcept              { return { value, value }; }

    double left() const noexcept    { return l; }
    double right() const noexcept   { return r; }

    Lanes roundedToFloat() const noexcept
    {
        return { static_cast<double> (static_cast<float> (l)), static_cast<double> (static_cast<float> (r)) };
    }
};

inline Lanes operator+ (Lanes a, Lanes b) noexcept { return { a.l + b.l, a.r + b.r }; }
inline Lanes operator- (Lanes a, Lanes b) noexcept { return { a.l - b.l, a.r - b.r }; }
inline Lanes operator* (Lanes a, Lanes b) noexcept { return { a.l * b.l, a.r * b.r }; }
#endif

struct Coefficients
{
    Lanes b0, b1, b2, a1, a2;

    explicit Coefficients (const AllpassStage& s) noexcept
        : b0 (Lanes::both (s.b0)), b1 (Lanes::both (s.b1)), b2 (Lanes::both (s.b2)),
          a1 (Lanes::both (s.a1)), a2 (Lanes::both (s.a2)) {}
};

struct State
{
    Lanes z1, z2;
};

/** The section step of AllpassStage::process, on both lanes, operation for operation. */
inline void step (const Coefficients& c, State& s, Lanes& sample) noexcept
{
    const auto x = sample;
    const auto y = c.b0 * x + s.z1;
    s.z1 = c.b1 * x - c.a1 * y + s.z2;
    s.z2 = c.b2 * x - c.a2 * y;
    sample = y.roundedToFloat();
}

/** The sections of one or two chains, with state read into lanes and written back. */
struct Chains
{
    AllpassStage* left;
    AllpassStage* right;   // null for mono: the right lane then runs on zeros and is dropped

    State load (int i) const noexcept
    {
        if (right == nullptr)
            return { Lanes::of (left[i].z1, 0.0), Lanes::of (left[i].z2, 0.0) };

        return { Lanes::of (left[i].z1, right[i].z1), Lanes::of (left[i].z2, right[i].z2) };
    }

    void store (int i, const State& s) const noexcept
    {
        left[i].z1 = s.z1.left();
        left[i].z2 = s.z2.left();

        if (right != nullptr)
        {
            right[i].z1 = s.z1.right();
            right[i].z2 = s.z2.right();
        }
    }
};

/** Sections run in groups whose members work on neighbouring samples: at step t,
    member k handles sample t - k, which member k - 1 finished at step t - 1.
*/
template <int GroupSize>
void runGroup (const Coefficients& c, const Chains& chains, int first, Lanes* samples, int numSamples) noexcept
{
    State s[static_cast<size_t> (GroupSize)];

    for (int k = 0; k < GroupSize; ++k)
        s[k] = chains.load (first + k);

    const auto stepIfInside = [&] (int t)
    {
        for (int k = 0; k < GroupSize; ++k)
            if (t - k >= 0 && t - k < numSamples)
                step (c, s[k], samples[t - k]);
    };

    const int steadyStart = GroupSize - 1;
    int t = 0;

    for (; t < std::min (steadyStart, numSamples); ++t)
        stepIfInside (t);

    for (; t < numSamples; ++t)
        for (int k = 0; k < GroupSize; ++k)
            step (c, s[k], samples[t - k]);

    for (; t < numSamples + GroupSize - 1; ++t)
        stepIfInside (t);

    for (int k = 0; k < GroupSize; ++k)
        chains.store (first + k, s[k]);
}

constexpr int kGroupSize = 4;

void runSections (const Coefficients& c, const Chains& chains, Lanes* samples, int numSections, int numSamples) noexcept
{
    int first = 0;

    for (; first + kGroupSize <= numSections; first += kGroupSize)
        runGroup<kGroupSize> (c, chains, first, samples, numSamples);

    switch (numSections - first)
    {
        case 3:  runGroup<3> (c, chains, first, samples, numSamples); break;
        case 2:  runGroup<2> (c, chains, first, samples, numSamples); break;
        case 1:  runGroup<1> (c, chains, first, samples, numSamples); break;
        default: break;
    }
}

} // namespace

void CascadeKernel::run (AllpassStage* left, float* leftSamples,
                         AllpassStage* right, float* rightSamples,
                         int numSections, int numSamples) noexcept
{
    jassert (numSamples <= kMaxSamples);

    if (numSections <= 0 || numSamples <= 0)
        return;

    const bool stereo = right != nullptr && rightSamples != nullptr;
    const Chains chains { left, stereo ? right : nullptr };
    Lanes samples[kMaxSamples];

    for (int i = 0; i < numSamples; ++i)
        samples[i] = Lanes::of (static_cast<double> (leftSamples[i]),
                                stereo ? static_cast<double> (rightSamples[i]) : 0.0);

    runSections (Coefficients (left[0]), chains, samples, numSections, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        leftSamples[i] = static_cast<float> (samples[i].left());

        if (stereo)
            rightSamples[i] = static_cast<float> (samples[i].right());
    }
}

} // namespace orvalen
