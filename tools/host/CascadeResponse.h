#pragma once

#include <complex>

namespace orvalen::host
{
/** The plug-in's cascade of identical all-pass sections at some settings, set up
    through the engine's own mapping (DispersionMapping.h), and its exact response.
*/
class CascadeResponse
{
public:
    /** amount, frequency and pinch are the plug-in's 0..1 values. */
    CascadeResponse (double amount, double frequency, double pinch, double sampleRate);

    int getSections() const noexcept            { return sections; }
    double getCentreHz() const noexcept         { return centreHz; }   // as played, below half the rate
    double getQ() const noexcept                { return q; }
    double getSampleRate() const noexcept       { return sampleRate; }

    /** The unwrapped phase at hz in radians: 0 at 0 Hz, falling by 2 pi per section up to half the rate. */
    double phaseAt (double hz) const noexcept;

    /** The group delay at hz, in seconds. */
    double groupDelayAt (double hz) const noexcept;

    double groupDelayAtCentre() const noexcept  { return groupDelayAt (centreHz); }

private:
    /** A section's denominator A(e^jw) = 1 + middle e^-jw + outer e^-2jw at hz. */
    std::complex<double> denominatorAt (double hz) const noexcept;

    double sampleRate;
    int sections;
    double centreHz, q;
    double outer, middle;
};
} // namespace orvalen::host
