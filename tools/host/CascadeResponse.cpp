#include "CascadeResponse.h"

#include "DispersionMapping.h"

namespace orvalen::host
{
namespace
{
constexpr std::complex<double> j { 0.0, 1.0 };
}

CascadeResponse::CascadeResponse (double amount, double frequency, double pinch, double rate)
    : sampleRate (rate)
{
    // The engine maps single-precision parameter values, as here.
    sections = mapping::sectionCount (static_cast<float> (amount));
    centreHz = mapping::playableCentreFrequency (static_cast<double> (mapping::centreFrequencyHz (static_cast<float> (frequency))),
                                                 sampleRate);
    q = static_cast<double> (mapping::quality (static_cast<float> (pinch)));

    const auto coefficients = mapping::allpassCoefficients (centreHz, q, sampleRate);
    outer = coefficients.outer;
    middle = coefficients.middle;
}

std::complex<double> CascadeResponse::denominatorAt (double hz) const noexcept
{
    const auto delay = std::exp (-j * (mapping::kTwoPi * hz / sampleRate));
    return 1.0 + middle * delay + outer * delay * delay;
}

// A section is H(z) = z^-2 A(1/z) / A(z), so on the unit circle its phase is
// -2w - 2 arg A(e^jw). A's zeros lie inside the unit circle, so arg A stays
// within (-pi, pi) and needs no unwrapping.
double CascadeResponse::phaseAt (double hz) const noexcept
{
    const auto omega = mapping::kTwoPi * hz / sampleRate;
    return sections * (-2.0 * omega - 2.0 * std::arg (denominatorAt (hz)));
}

// The group delay -d(phase)/dw of a section is 2 - 2 Re (B / A) samples, with
// B = sum k a_k e^-jwk the derivative's weights.
double CascadeResponse::groupDelayAt (double hz) const noexcept
{
    const auto delay = std::exp (-j * (mapping::kTwoPi * hz / sampleRate));
    const auto weighted = middle * delay + 2.0 * outer * delay * delay;
    const auto samplesPerSection = 2.0 - 2.0 * (weighted / denominatorAt (hz)).real();
    return sections * samplesPerSection / sampleRate;
}
} // namespace orvalen::host
