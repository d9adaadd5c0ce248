/*
 * Implements the response command. It builds each setting of amount, frequency and pinch from the
 * presets, applies any --set values on top, and builds a CascadeResponse for each at the chosen
 * rate. Each curve is sampled at 800 log-spaced frequencies for phase and group delay. The CSV and
 * PNG files are built in memory and written all or none. The one-line summaries are printed only
 * afterwards, so nothing is printed when a write fails.
 */
#include "ResponseCommand.h"

#include "ArgumentParsing.h"
#include "CascadeResponse.h"
#include "HostError.h"
#include "Presets.h"
#include "ResponsePlot.h"

#include <juce_graphics/juce_graphics.h>

namespace orvalen::host
{
namespace
{
// Used when --rate is absent; the parsed rate must lie between lowestRate and highestRate.
constexpr auto defaultRate = "48000";
constexpr int lowestRate = 8000;
constexpr int highestRate = 1000000;
constexpr double lowestHz = 20.0;
constexpr double highestHz = 20000.0;
// For example, at 8000 Hz the top is min(20000, 3992) = 3992 Hz, while at 48000 Hz it stays 20000
// Hz.
constexpr double highestFractionOfRate = 0.499;   // the response is drawn below half the rate
constexpr int pointsPerCurve = 800;
constexpr double radiansToDegrees = 180.0 / 3.141592653589793;

// An index here matches what findParameter returns, which the switch in applySettings relies on.
const char* const parameterTitles[] { "Amount", "Frequency", "Pinch" };   // in presetParameterIds' order

/** The plug-in's parameters, named as its VST3 bundle names them. */
std::vector<ParameterName> parameterNames()
{
    std::vector<ParameterName> names;

    for (size_t i = 0; i < std::size (presetParameterIds); ++i)
        names.push_back ({ juceVst3IdFor (presetParameterIds[i]), parameterTitles[i] });

    return names;
}

/** The settings one curve is drawn for: a preset's values, then any --set on top. */
PresetValues applySettings (PresetValues values, const std::vector<ParameterSetting>& settings)
{
    for (const auto& setting : settings)
    {
        // Index 0 sets amount, 1 sets frequency, and any other index sets pinch. Settings are
        // applied in the order given, so a later --set for the same parameter wins.
        switch (findParameter (parameterNames(), setting.key))
        {
            case 0:  values.amount = setting.value; break;
            case 1:  values.frequency = setting.value; break;
            default: values.pinch = setting.value; break;
        }
    }

    return values;
}

std::vector<PresetValues> chooseSettings (const ParsedArguments& parsed)
{
    std::vector<ParameterSetting> settings;

    for (const auto& text : parsed.getValues ("--set"))
        settings.push_back (parseParameterSetting (text));

    std::vector<PresetValues> chosen;

    for (const auto& preset : parsed.getValues ("--preset"))
    {
        auto values = applySettings (resolvePreset (preset), settings);

        // The curve's name gets the --set texts exactly as typed, joined with commas.
        if (! settings.empty())
            values.name << " with " << parsed.getValues ("--set").joinIntoString (", ");

        chosen.push_back (values);
    }

    if (chosen.empty())
    {
        juce::StringArray given;

        // Collects distinct ids, so setting amount twice counts once. With fewer than three
        // distinct parameters, the command throws.
        for (const auto& setting : settings)
            given.addIfNotAlreadyThere (presetParameterIds[findParameter (parameterNames(), setting.key)]);

        if (given.size() != static_cast<int> (std::size (presetParameterIds)))
            throw HostError ("response needs --preset NAME|FILE, or --set for each of amount, frequency and pinch");

        // Starts from default values, which the three settings checked above then replace.
        auto values = applySettings ({}, settings);
        values.name = juce::String::formatted ("amount %.2f, frequency %.2f, pinch %.2f", values.amount, values.frequency, values.pinch);
        chosen.push_back (values);
    }

    return chosen;
}

ResponseCurve sampleCurve (const PresetValues& values, const CascadeResponse& cascade)
{
    ResponseCurve curve;
    curve.label = values.name;
    curve.centreHz = cascade.getCentreHz();

    const auto top = juce::jmin (highestHz, highestFractionOfRate * cascade.getSampleRate());

    for (int i = 0; i < pointsPerCurve; ++i)
    {
        // The spacing is geometric. Point 0 is 20 Hz and point 799 is the top; at 48000 Hz the
        // middle of the range lies near sqrt(20 × 20000) ≈ 632 Hz.
        const auto hz = lowestHz * std::pow (top / lowestHz, i / (pointsPerCurve - 1.0));
        curve.hz.push_back (hz);
        // Phase is converted from radians to degrees, and group delay is scaled by 1000 into the
        // milliseconds the CSV header names.
        curve.phaseDegrees.push_back (cascade.phaseAt (hz) * radiansToDegrees);
        curve.groupDelayMs.push_back (cascade.groupDelayAt (hz) * 1000.0);
    }

    return curve;
}

juce::String describe (const PresetValues& values, const CascadeResponse& cascade)
{
    return values.name + ": " + juce::String (cascade.getSections()) + " sections, centre "
           + juce::String (cascade.getCentreHz(), 1) + " Hz, Q " + juce::String (cascade.getQ(), 2)
           + ", group delay at centre " + juce::String (cascade.groupDelayAtCentre() * 1000.0, 2) + " ms";
}

juce::MemoryBlock csvOf (const std::vector<ResponseCurve>& curves)
{
    juce::MemoryOutputStream csv;
    csv << "setting,frequency_hz,phase_degrees,group_delay_ms\n";

    for (const auto& curve : curves)
        for (size_t i = 0; i < curve.hz.size(); ++i)
            csv << "\"" << curve.label << "\"," << juce::String (curve.hz[i], 3) << "," << juce::String (curve.phaseDegrees[i], 4)
                << "," << juce::String (curve.groupDelayMs[i], 6) << "\n";

    return csv.getMemoryBlock();
}

juce::MemoryBlock pngOf (const std::vector<ResponseCurve>& curves)
{
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (drawResponsePlot (curves), png);
    return png.getMemoryBlock();
}

/** Writes every file or none: a file written before a failing one is removed again. */
void writeAllOrNothing (const std::vector<std::pair<juce::File, juce::MemoryBlock>>& files)
{
    for (size_t i = 0; i < files.size(); ++i)
    {
        if (! files[i].first.replaceWithData (files[i].second.getData(), files[i].second.getSize()))
        {
            // Only the files written before the failing one are deleted; the failing file is left
            // as replaceWithData left it.
            for (size_t k = 0; k < i; ++k)
                files[k].first.deleteFile();

            throw HostError ("cannot write " + files[i].first.getFullPathName());
        }
    }
}
} // namespace

void runResponse (const juce::StringArray& arguments, const juce::String& synopsis, std::ostream& out, std::ostream&)
{
    const ParsedArguments parsed (arguments, synopsis,
                                  { { "--preset", true, true }, { "--set", true, true }, { "--rate" }, { "--csv" }, { "--png" } },
                                  0, 0);
    // Parsed and range-checked before any curve is computed, so a bad rate fails before any work
    // is done.
    const auto rate = parseInteger (parsed.getValue ("--rate", defaultRate), "--rate", lowestRate, highestRate);

    std::vector<ResponseCurve> curves;
    juce::StringArray summary;

    for (const auto& values : chooseSettings (parsed))
    {
        const CascadeResponse cascade (values.amount, values.frequency, values.pinch, rate);
        summary.add (describe (values, cascade));
        curves.push_back (sampleCurve (values, cascade));
    }

    std::vector<std::pair<juce::File, juce::MemoryBlock>> files;
    // Relative paths are resolved against the working directory, while absolute paths are used as
    // given.
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (parsed.has ("--csv"))
        files.emplace_back (cwd.getChildFile (parsed.getValue ("--csv")), csvOf (curves));

    if (parsed.has ("--png"))
        files.emplace_back (cwd.getChildFile (parsed.getValue ("--png")), pngOf (curves));

    // Written before the summary is printed, so output appears only when every requested file has
    // been written.
    writeAllOrNothing (files);
    out << summary.joinIntoString ("\n") << "\n";
}
} // namespace orvalen::host
