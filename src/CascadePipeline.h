// The cascade as a pipeline through the lanes of SIMD registers, written once for every
// instruction set. There is deliberately no include guard: CascadeKernel.cpp includes
// this file once per instruction set, inside that set's own namespace, after defining
// there
//   - Lanes: kWidth doubles with +, -, * and the lane moves used below,
//   - ORVALEN_LANES_TARGET: the attribute that compiles a function for the set,
//   - kRegistersInFlight: how many registers of sections work side by side,
// so that each set gets its own copy of this code, compiled for that set only.

/** The five coefficients, the same in every lane. */
struct Coefficients
{
    Lanes b0, b1, b2, a1, a2;
};

ORVALEN_LANES_TARGET inline Coefficients coefficientsOf (const AllpassStage& s) noexcept
{
    return { Lanes::all (s.b0), Lanes::all (s.b1), Lanes::all (s.b2), Lanes::all (s.a1), Lanes::all (s.a2) };
}

/** The section step of AllpassStage::process on every lane, operation for operation. */
ORVALEN_LANES_TARGET inline Lanes step (const Coefficients& c, Lanes x, Lanes& z1, Lanes& z2) noexcept
{
    const auto y = c.b0 * x + z1;
    z1 = c.b1 * x - c.a1 * y + z2;
    z2 = c.b2 * x - c.a2 * y;
    return y.roundedToFloat();
}

/** Sections first .. first + count - 1 of one or two chains, run over a stretch together.

    Lane l of register r holds section first + r * S + l / Channels of channel
    l % Channels, where S = kWidth / Channels sections share a register. Call p = r * S +
    l / Channels the section's position: at step t it handles frame t - p, whose input
    the section below it produced at step t - 1, so every lane has a frame to work on
    at once. While the pipeline fills and drains, a lane whose frame is outside the
    stretch keeps its state. Lanes above position count - 1 (in the last register of a
    short pass) run along and are discarded.
*/
template <int Channels, int Registers>
class Pipeline
{
public:
    static constexpr int kSectionsPerRegister = Lanes::kWidth / Channels;
    static constexpr auto kArraySize = static_cast<size_t> (Registers);

    ORVALEN_LANES_TARGET Pipeline (AllpassStage* const* chainsToRun, int firstSection, int numSections) noexcept
        : chains (chainsToRun), first (firstSection), count (numSections)
    {
        for (int r = 0; r < Registers; ++r)
        {
            double z1Values[Lanes::kWidth], z2Values[Lanes::kWidth], positionValues[Lanes::kWidth];

            for (int l = 0; l < Lanes::kWidth; ++l)
            {
                const int p = positionOf (r, l);
                const auto* section = p < count ? &chains[l % Channels][first + p] : nullptr;
                z1Values[l] = section != nullptr ? section->z1 : 0.0;
                z2Values[l] = section != nullptr ? section->z2 : 0.0;
                positionValues[l] = static_cast<double> (p);
            }

            z1[r] = Lanes::load (z1Values);
            z2[r] = Lanes::load (z2Values);
            position[r] = Lanes::load (positionValues);
            x[r] = Lanes::all (0.0);
        }
    }

    /** Runs numFrames interleaved frames in place; the buffer must hold count more
        (their values are fed to lanes that discard them).
    */
    ORVALEN_LANES_TARGET void run (const Coefficients& c, double* frames, int numFrames) noexcept
    {
        const int numSteps = numFrames + count - 1;
        const int lastPosition = count - 1;
        const int outputLane = (lastPosition - (Registers - 1) * kSectionsPerRegister) * Channels;

        x[0] = Lanes::shiftUp<Channels> (x[0], Lanes::frameInTopLanes<Channels> (frames));

        int t = 0;

        for (; t < std::min (lastPosition, numSteps); ++t)
            advance<true> (c, frames, numFrames, t, outputLane);

        for (; t < numFrames; ++t)
            advance<false> (c, frames, numFrames, t, outputLane);

        for (; t < numSteps; ++t)
            advance<true> (c, frames, numFrames, t, outputLane);
    }

    ORVALEN_LANES_TARGET void storeState() const noexcept
    {
        for (int r = 0; r < Registers; ++r)
        {
            double z1Values[Lanes::kWidth], z2Values[Lanes::kWidth];
            z1[r].store (z1Values);
            z2[r].store (z2Values);

            for (int l = 0; l < Lanes::kWidth; ++l)
            {
                const int p = positionOf (r, l);

                if (p < count)
                {
                    chains[l % Channels][first + p].z1 = z1Values[l];
                    chains[l % Channels][first + p].z2 = z2Values[l];
                }
            }
        }
    }

private:
    static constexpr int positionOf (int r, int lane) noexcept
    {
        return r * kSectionsPerRegister + lane / Channels;
    }

    /** Step t: every section one frame on, the results moved one section up, a new
        input frame in at the bottom and a finished one out at the top.
    */
    template <bool FillingOrDraining>
    ORVALEN_LANES_TARGET void advance (const Coefficients& c, double* frames, int numFrames, int t, int outputLane) noexcept
    {
        Lanes y[kArraySize];

        if constexpr (FillingOrDraining)
        {
            // Position p works while its frame t - p is inside the stretch.
            const auto newest = Lanes::all (static_cast<double> (t));
            const auto oldest = Lanes::all (static_cast<double> (t - numFrames + 1));

            for (int r = 0; r < Registers; ++r)
            {
                const auto working = Lanes::within (position[r], oldest, newest);
                auto newZ1 = z1[r], newZ2 = z2[r];
                y[r] = step (c, x[r], newZ1, newZ2);
                z1[r] = Lanes::select (working, newZ1, z1[r]);
                z2[r] = Lanes::select (working, newZ2, z2[r]);
            }
        }
        else
        {
            for (int r = 0; r < Registers; ++r)
                y[r] = step (c, x[r], z1[r], z2[r]);
        }

        x[0] = Lanes::shiftUp<Channels> (y[0], Lanes::frameInTopLanes<Channels> (frames + (t + 1) * Channels));

        for (int r = 1; r < Registers; ++r)
            x[r] = Lanes::shiftUp<Channels> (y[r], y[r - 1]);

        // The last section finished frame t - (count - 1), whose input was read long ago.
        if (const int finished = t - (count - 1); finished >= 0)
        {
            double top[Lanes::kWidth];
            y[Registers - 1].store (top);

            for (int channel = 0; channel < Channels; ++channel)
                frames[finished * Channels + channel] = top[outputLane + channel];
        }
    }

    AllpassStage* const* chains;
    int first, count;
    Lanes x[kArraySize], z1[kArraySize], z2[kArraySize], position[kArraySize];
};

/** One pass over the stretch with as few registers as its sections need. */
template <int Channels, int Registers>
ORVALEN_LANES_TARGET void runPass (const Coefficients& c, AllpassStage* const* chains, int first, int count,
                                   double* frames, int numFrames) noexcept
{
    constexpr int perRegister = Lanes::kWidth / Channels;

    if constexpr (Registers > 1)
    {
        if (count <= (Registers - 1) * perRegister)
        {
            runPass<Channels, Registers - 1> (c, chains, first, count, frames, numFrames);
            return;
        }
    }

    Pipeline<Channels, Registers> pipeline (chains, first, count);
    pipeline.run (c, frames, numFrames);
    pipeline.storeState();
}

template <int Channels>
ORVALEN_LANES_TARGET void runSections (const Coefficients& c, AllpassStage* const* chains, int numSections,
                                       double* frames, int numFrames) noexcept
{
    constexpr int perPass = kRegistersInFlight * Lanes::kWidth / Channels;

    for (int first = 0; first < numSections; first += perPass)
        runPass<Channels, kRegistersInFlight> (c, chains, first, std::min (perPass, numSections - first), frames, numFrames);
}

/** CascadeKernel::run on this instruction set. */
ORVALEN_LANES_TARGET void runCascade (AllpassStage* left, float* leftSamples,
                                      AllpassStage* right, float* rightSamples,
                                      int numSections, int numSamples) noexcept
{
    // The samples as doubles, frame by frame, with room for what a pass reads past the end.
    constexpr int kMaxSectionsInFlight = kRegistersInFlight * Lanes::kWidth;
    double frames[(CascadeKernel::kMaxSamples + kMaxSectionsInFlight) * 2];

    const auto c = coefficientsOf (left[0]);
    const bool stereo = right != nullptr && rightSamples != nullptr;
    const int channels = stereo ? 2 : 1;
    std::fill (frames + numSamples * channels, frames + (numSamples + kMaxSectionsInFlight) * channels, 0.0);

    if (stereo)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            frames[2 * i] = static_cast<double> (leftSamples[i]);
            frames[2 * i + 1] = static_cast<double> (rightSamples[i]);
        }

        AllpassStage* const chains[] { left, right };
        runSections<2> (c, chains, numSections, frames, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            leftSamples[i] = static_cast<float> (frames[2 * i]);
            rightSamples[i] = static_cast<float> (frames[2 * i + 1]);
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            frames[i] = static_cast<double> (leftSamples[i]);

        AllpassStage* const chains[] { left };
        runSections<1> (c, chains, numSections, frames, numSamples);

        for (int i = 0; i < numSamples; ++i)
            leftSamples[i] = static_cast<float> (frames[i]);
    }
}
