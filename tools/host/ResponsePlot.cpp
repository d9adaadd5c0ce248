/*
 * Renders response curves into a fixed-size image with two panels on a shared logarithmic
 * frequency axis: group delay on top and phase below. drawResponsePlot takes the frequency span
 * from the first curve's first and last samples. valueRange sizes each panel's value range over
 * every curve. drawAxes draws the grids and labels, drawCurve draws each curve with its dashed
 * centre line, and drawLegend draws the legend last. Curve i takes palette colour i modulo the
 * palette size in both the panels and the legend, so from the seventh curve on, colours repeat.
 * The first curve and its hz vector must not be empty, and each values vector must be at least as
 * long as its curve's hz.
 */
#include "ResponsePlot.h"

#include <cmath>

namespace orvalen::host
{
namespace
{
// Pixel sizes of the whole image and of each panel.
constexpr int plotWidth = 1200;
constexpr int panelHeight = 340;
// The left margin leaves room for value labels, which are drawn in a box from 80 px to 8 px left
// of the panel.
constexpr int marginLeft = 90, marginRight = 30, marginTop = 50, marginBottom = 60, panelGap = 70;
// Also sizes the boxes of the frequency labels under each panel.
constexpr float fontHeight = 15.0f;

const juce::Colour background { 0xfff7f5f0 };
const juce::Colour ink { 0xff202020 };
const juce::Colour grid { 0xffd8d4cc };
const juce::Colour curveColours[] { juce::Colour (0xff1f5fa8), juce::Colour (0xffc2410c), juce::Colour (0xff15803d),
                                    juce::Colour (0xff7e22ce), juce::Colour (0xffa16207), juce::Colour (0xff0e7490) };

// drawAxes draws only the ticks that fall inside a panel's frequency span.
const double frequencyTicks[] { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };

juce::String frequencyLabel (double hz)
{
    // From 1000 Hz up, the value is divided by 1000 and given a "k" suffix.
    return hz >= 1000.0 ? juce::String (hz / 1000.0) + "k" : juce::String (hz);
}

/** A tick spacing of 1, 2 or 5 times a power of ten that gives about five ticks. */
double niceStep (double range)
{
    // The power of ten at or below a fifth of the range; for example, range 37 gives rough 7.4 and
    // power 1, and since 7.4 exceeds 1, 2 and 5, the step is 10. range must be positive, which
    // valueRange ensures.
    const auto rough = range / 5.0;
    const auto power = std::pow (10.0, std::floor (std::log10 (rough)));

    for (const auto factor : { 1.0, 2.0, 5.0 })
        if (rough <= factor * power)
            return factor * power;

    return 10.0 * power;
}

/** One panel: a value against the logarithmic frequency axis shared by both panels. */
struct Panel
{
    // area is in image pixels; lowHz and highHz map to its left and right edges, lowValue and
    // highValue to its bottom and top.
    juce::Rectangle<float> area;
    double lowHz, highHz, lowValue, highValue;

    float xOf (double hz) const
    {
        // Position on a log scale; with 20 to 20000 Hz, 632 Hz gives log(31.6)/log(1000) = 0.5,
        // the middle. hz and lowHz must be positive and highHz above lowHz.
        const auto proportion = std::log (hz / lowHz) / std::log (highHz / lowHz);
        return area.getX() + static_cast<float> (proportion) * area.getWidth();
    }

    float yOf (double value) const
    {
        const auto proportion = (value - lowValue) / (highValue - lowValue);
        // Subtracted from the bottom because image y grows downwards, so larger values sit higher.
        return area.getBottom() - static_cast<float> (proportion) * area.getHeight();
    }
};

void drawAxes (juce::Graphics& g, const Panel& panel, double step, const juce::String& valueLabel)
{
    g.setFont (fontHeight);

    for (const auto hz : frequencyTicks)
    {
        if (hz < panel.lowHz || hz > panel.highHz)
            continue;

        const auto x = panel.xOf (hz);
        g.setColour (grid);
        g.drawVerticalLine (juce::roundToInt (x), panel.area.getY(), panel.area.getBottom());
        g.setColour (ink);
        g.drawText (frequencyLabel (hz), juce::Rectangle<float> (x - 30.0f, panel.area.getBottom() + 4.0f, 60.0f, fontHeight + 4.0f),
                    juce::Justification::centred);
    }

    // Starts at the first multiple of step at or above lowValue. The tiny tolerance keeps the top
    // line, which valueRange rounds to a multiple, from being lost to drift from repeated
    // addition.
    for (auto value = std::ceil (panel.lowValue / step) * step; value <= panel.highValue + step * 1e-9; value += step)
    {
        const auto y = panel.yOf (value);
        g.setColour (grid);
        g.drawHorizontalLine (juce::roundToInt (y), panel.area.getX(), panel.area.getRight());
        g.setColour (ink);
        g.drawText (juce::String (value + 0.0, std::abs (step) < 1.0 ? 2 : 0),   // + 0.0: no "-0" label
                    juce::Rectangle<float> (panel.area.getX() - 80.0f, y - 10.0f, 72.0f, 20.0f), juce::Justification::centredRight);
    }

    g.setColour (ink);
    g.drawRect (panel.area, 1.0f);
    g.drawText ("frequency (Hz)", juce::Rectangle<float> (panel.area.getX(), panel.area.getBottom() + 22.0f, panel.area.getWidth(), 20.0f),
                juce::Justification::centred);
    g.drawText (valueLabel, juce::Rectangle<float> (panel.area.getX(), panel.area.getY() - 26.0f, panel.area.getWidth(), 20.0f),
                juce::Justification::centredLeft);
}

void drawCurve (juce::Graphics& g, const Panel& panel, const ResponseCurve& curve, const std::vector<double>& values,
                juce::Colour colour)
{
    juce::Path path;

    // One polyline through every sample, pairing hz[i] with values[i].
    for (size_t i = 0; i < curve.hz.size(); ++i)
    {
        const juce::Point<float> point { panel.xOf (curve.hz[i]), panel.yOf (values[i]) };

        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }

    // Clipping keeps a centre line outside the frequency span off the margins. restoreState gives
    // the next drawing the full clip again.
    g.saveState();
    g.reduceClipRegion (panel.area.toNearestInt());

    juce::Path dashed;
    const float dashes[] { 6.0f, 5.0f };
    const auto x = panel.xOf (curve.centreHz);
    juce::Path centreLine;
    centreLine.startNewSubPath (x, panel.area.getY());
    centreLine.lineTo (x, panel.area.getBottom());
    // Dashes of 6 px with 5 px gaps. The centre line is drawn before the curve so the curve lies
    // on top.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, centreLine, dashes, 2);
    g.setColour (colour.withAlpha (0.6f));
    g.fillPath (dashed);

    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (2.0f));
    g.restoreState();
}

/** A value range with a little room above and below, and its tick step. */
std::pair<juce::Range<double>, double> valueRange (const std::vector<ResponseCurve>& curves,
                                                   const std::vector<double> ResponseCurve::*values)
{
    // Starting from [0, 0] puts zero on every value axis.
    auto range = juce::Range<double>::withStartAndLength (0.0, 0.0);

    for (const auto& curve : curves)
        for (const auto value : curve.*values)
            range = range.getUnionWith (value);

    // Only when every value is zero, or there are no values, is the length zero; widening it to 1
    // gives niceStep a positive range.
    if (range.getLength() <= 0.0)
        range = range.withEnd (range.getStart() + 1.0);

    const auto step = niceStep (range.getLength());
    // Rounds the range outwards to multiples of the step; for values from -3.2 to 41, step 10
    // gives -10 to 50.
    return { { std::floor (range.getStart() / step) * step, std::ceil (range.getEnd() / step) * step }, step };
}

void drawLegend (juce::Graphics& g, const std::vector<ResponseCurve>& curves, juce::Rectangle<float> area)
{
    g.setFont (fontHeight);
    auto x = area.getRight();

    // Walks backwards so entries pack leftwards from the right edge and the legend ends flush
    // right. Each entry is a 20 px swatch, a 4 px gap and the label.
    for (size_t i = curves.size(); i-- > 0;)
    {
        const auto& label = curves[i].label;
        const auto width = g.getCurrentFont().getStringWidthFloat (label) + 34.0f;
        x -= width;
        // Same colour index as drawResponsePlot, so the legend matches the curves.
        g.setColour (curveColours[i % std::size (curveColours)]);
        g.fillRect (juce::Rectangle<float> (x, area.getCentreY() - 1.5f, 20.0f, 3.0f));
        g.setColour (ink);
        g.drawText (label, juce::Rectangle<float> (x + 24.0f, area.getY(), width - 24.0f, area.getHeight()),
                    juce::Justification::centredLeft);
    }
}
} // namespace

juce::Image drawResponsePlot (const std::vector<ResponseCurve>& curves)
{
    // 50 + 2 × 340 + 70 + 60 = 860 px tall.
    const auto height = marginTop + 2 * panelHeight + panelGap + marginBottom;
    juce::Image image (juce::Image::RGB, plotWidth, height, true);
    juce::Graphics g (image);
    g.fillAll (background);

    // Every curve is mapped onto the first curve's frequency span.
    const auto lowHz = curves.front().hz.front();
    const auto highHz = curves.front().hz.back();
    const auto [delayRange, delayStep] = valueRange (curves, &ResponseCurve::groupDelayMs);
    const auto [phaseRange, phaseStep] = valueRange (curves, &ResponseCurve::phaseDegrees);

    const auto width = static_cast<float> (plotWidth - marginLeft - marginRight);
    const Panel delayPanel { { (float) marginLeft, (float) marginTop, width, (float) panelHeight },
                             lowHz, highHz, delayRange.getStart(), delayRange.getEnd() };
    const Panel phasePanel { { (float) marginLeft, (float) (marginTop + panelHeight + panelGap), width, (float) panelHeight },
                             lowHz, highHz, phaseRange.getStart(), phaseRange.getEnd() };

    drawAxes (g, delayPanel, delayStep, "group delay (ms); dashed: centre frequency");
    drawAxes (g, phasePanel, phaseStep, "phase (degrees)");

    for (size_t i = 0; i < curves.size(); ++i)
    {
        const auto colour = curveColours[i % std::size (curveColours)];
        drawCurve (g, delayPanel, curves[i], curves[i].groupDelayMs, colour);
        drawCurve (g, phasePanel, curves[i], curves[i].phaseDegrees, colour);
    }

    // The legend sits in the top margin, 4 px from the top edge.
    drawLegend (g, curves, { (float) marginLeft, 4.0f, width, 20.0f });
    return image;
}
} // namespace orvalen::host
