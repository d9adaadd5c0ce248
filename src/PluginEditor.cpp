/*
 * Builds the plug-in's window. A device picture is fitted to the window's shape with bars around
 * it, three sliders are attached to the processor's parameters, and a screen shows the cascade's
 * phase curve, the newest output samples and a frequency readout. resized computes deviceArea
 * first, and every layout, paint and cache step then places things as fractions of that device. A
 * 50 ms timer copies a snapshot from the processor's scope ring, updates the readout text and
 * repaints the screen. paint layers bars, body, screen and readout, and it reuses device-sized
 * cached images of the body and the screen's background only on displays with one pixel per point.
 */
#include "PluginEditor.h"

#include "DispersionMapping.h"
#include "OrvalenAssets.h"

#include <cmath>
#include <complex>
#include <tuple>

namespace
{
// The default and both limits keep nearly one shape: 420/318, 340/257 and 940/712 all round to
// 1.32, so the limits agree with the fixed aspect ratio.
constexpr int kDefaultWidth = 420;
constexpr int kDefaultHeight = 318;
constexpr int kMinWidth = 340;
constexpr int kMinHeight = 257;
constexpr int kMaxWidth = 940;
constexpr int kMaxHeight = 712;
constexpr double kAspectRatio = (double) kDefaultWidth / (double) kDefaultHeight;
// Fifty milliseconds gives twenty scope and readout refreshes a second.
constexpr int kRefreshMilliseconds = 50;

/** Where the device is drawn in a window: the largest rectangle of the device's shape
    that fits, kept within the size limits and centred, so that it is never stretched
    and, unless the window is smaller than the smallest device, never cut off. A window
    of the device's shape to within the pixel its sizes are rounded to is all device.
*/
juce::Rectangle<int> deviceAreaIn (juce::Rectangle<int> window)
{
    // The device width is the smaller of the window's width and the width its height allows. An
    // 800 x 400 window gives min(800, 528.3), so the device is 528 x 400 with 136 px bars on each
    // side. A 300 x 200 window still gets the 340 x 257 minimum, which overflows it.
    const auto fittingWidth = juce::jmin ((double) window.getWidth(), (double) window.getHeight() * kAspectRatio);
    const auto width = juce::jlimit (kMinWidth, kMaxWidth, juce::roundToInt (fittingWidth));
    const auto height = juce::roundToInt ((double) width / kAspectRatio);

    // The one-pixel tolerance stops rounding from leaving a hairline bar: a 420 x 319 window is
    // returned whole.
    if (std::abs (width - window.getWidth()) <= 1 && std::abs (height - window.getHeight()) <= 1)
        return window;

    return window.withSizeKeepingCentre (width, height);
}

/** Where things sit, as fractions of the device's width (x, w) and height (y, h). */
namespace Layout
{
    // Measured from the device's top-left corner; at the default 420 x 318 the screen is 55, 61,
    // 329 x 135.
    constexpr float screenX = 0.132f, screenY = 0.193f, screenW = 0.783f, screenH = 0.424f;
    constexpr int readoutFraction = 6;        // the readout takes a sixth of the screen...
    constexpr int readoutMinHeight = 16;      // ...but never less than this
    // Each knob is a square this fraction of the device's width, centred on its x and y; the
    // frequency slider is placed by its top-left corner and size.
    constexpr float knobSize = 0.2044f;       // of the width, for both sides
    constexpr float amountX = 0.181f, amountY = 0.848f;
    constexpr float pinchX = 0.876f, pinchY = 0.838f;
    constexpr float frequencyX = 0.292f, frequencyY = 0.787f, frequencyW = 0.447f, frequencyH = 0.104f;
}

namespace Colours
{
    const juce::Colour windowFill { 0xff1a1c20 };
    const juce::Colour body { 0xff232529 };
    const juce::Colour bodyOutline { 0xff2e3136 };
    const juce::Colour bezel { 0xff15211e };
    const juce::Colour glass { 0xffb9d6c6 };
    const juce::Colour glassLines { 0x599cbcac };
    const juce::Colour wash { 0x47b9d6c6 };
    const juce::Colour grid { 0x29426d63 };
    const juce::Colour scanLines { 0x1a1f4b45 };
    const juce::Colour area { 0xff35d5ee };
    const juce::Colour curveGlow { 0x520f5f68 };
    const juce::Colour curve { 0xff1acfea };
    const juce::Colour marker { 0x381e3a34 };
    const juce::Colour markerDot { 0xcceffff9 };
    const juce::Colour traceGlow { 0x52ffffff };
    const juce::Colour trace { 0xc7effff9 };
    const juce::Colour silence { 0x38effff9 };
    const juce::Colour frame { 0x33173d37 };
    const juce::Colour readout { 0xeb1e3a34 };
}

// A scope whose peak is at or below this shows a flat silence line instead of a trace.
constexpr float kSilencePeak = 0.0005f;
constexpr int kCurvePoints = 220;

juce::Font readoutFont (float height)
{
   #if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, juce::Font::bold));
   #else
    return juce::Font (height, juce::Font::bold);
   #endif
}

juce::String frequencyReadout (float value)
{
    // Uses the single-precision mapping the controls read: 0 shows 20.0 Hz, 0.5 shows 632.5 Hz and
    // 1 shows 20.00 kHz.
    const auto hz = orvalen::mapping::centreFrequencyHz (value);
    return hz < 1000.0f ? juce::String (hz, 1) + " Hz"
                        : juce::String (hz / 1000.0f, 2) + " kHz";
}

juce::PathStrokeType stroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// Drawn only when there is no body picture; its insets are fixed pixels, so the body's margins do
// not scale with the window.
void drawFallbackBody (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Rectangle<float> screen)
{
    g.setColour (Colours::windowFill);
    g.fillRect (bounds);

    g.setColour (Colours::body);
    g.fillRoundedRectangle (bounds.reduced (10.0f), 24.0f);

    g.setColour (Colours::bodyOutline);
    g.drawRoundedRectangle (bounds.reduced (14.0f), 20.0f, 3.0f);

    g.setColour (Colours::bezel);
    g.fillRoundedRectangle (screen.expanded (10.0f), 10.0f);

    g.setColour (Colours::glass);
    g.fillRoundedRectangle (screen, 6.0f);

    g.setColour (Colours::glassLines);

    for (auto x = screen.getX(); x < screen.getRight(); x += 4.0f)
        g.drawVerticalLine ((int) x, screen.getY(), screen.getBottom());
}

void drawGrid (juce::Graphics& g, juce::Rectangle<float> plot)
{
    g.setColour (Colours::grid);

    // Five vertical lines split the plot into sixths and three horizontal lines into quarters;
    // scan lines follow every 3 px from one pixel below the top.
    for (int k = 1; k <= 5; ++k)
        g.drawVerticalLine (juce::roundToInt (plot.getX() + plot.getWidth() * (float) k / 6.0f), plot.getY(), plot.getBottom());

    for (int k = 1; k <= 3; ++k)
        g.drawHorizontalLine (juce::roundToInt (plot.getY() + plot.getHeight() * (float) k / 4.0f), plot.getX(), plot.getRight());

    g.setColour (Colours::scanLines);

    for (auto v = plot.getY() + 1.0f; v < plot.getBottom(); v += 3.0f)
        g.drawHorizontalLine (juce::roundToInt (v), plot.getX(), plot.getRight());
}

/** The phase response of the selected cascade, from 20 Hz at the left to 20 kHz at the
    right: zero phase on the top line, a lag of 32 full turns on the base line.
*/
struct PhaseCurve
{
    juce::Path curve, area;
    float markerY = 0.0f;
};

PhaseCurve phaseCurve (juce::Rectangle<float> plot, float amount, float frequency, float pinch, double sampleRate)
{
    namespace mapping = orvalen::mapping;

    // A rate of zero or below would divide by zero in omega, so 48 kHz is used in its place.
    const auto rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    // The centre goes through the same clamp below half the rate as the audio's sections.
    const auto centre = mapping::playableCentreFrequency (mapping::centreFrequencyHzPrecise ((double) frequency), rate);
    const auto [outer, middle] = mapping::allpassCoefficients (centre, mapping::qualityPrecise ((double) pinch), rate);
    // Every section shares one set of coefficients, so the cascade's phase is one section's phase
    // times the section count.
    const auto sections = mapping::sectionCount (amount);

    const auto top = plot.getY() + 0.1f * plot.getHeight();
    const auto base = plot.getBottom() - 0.22f * plot.getHeight();

    PhaseCurve result;
    auto previousPhase = 0.0;

    for (int i = 0; i < kCurvePoints; ++i)
    {
        const auto t = (float) i / (float) (kCurvePoints - 1);
        // Point t sits at the frequency the slider gives at value t, so the axis is logarithmic
        // from 20 Hz to 20 kHz and lines up with the slider.
        const auto omega = mapping::kTwoPi * mapping::centreFrequencyHzPrecise ((double) t) / rate;
        const auto z1 = std::polar (1.0, -omega);
        const auto z2 = z1 * z1;
        // One section's H(z) at z = e^(jω), with z1 = e^(-jω) and z2 = e^(-2jω); its magnitude is
        // one, so only the angle is used.
        const auto response = (outer + middle * z1 + z2) / (1.0 + middle * z1 + outer * z2);

        // One section's phase falls from 0 towards -2 pi across the band: unwrap it so it never rises.
        auto phase = std::atan2 (response.imag(), response.real());

        // The 1e-9 margin lets a phase equal to the previous one stand; after both loops each
        // point lies within one turn at or below its neighbour.
        while (phase > previousPhase + 1e-9)
            phase -= mapping::kTwoPi;

        while (phase <= previousPhase - mapping::kTwoPi)
            phase += mapping::kTwoPi;

        previousPhase = phase;

        // Depth is the cascade's lag as a fraction of 32 turns. With 16 sections and one section
        // near its full 2π lag, depth is 16 x 2π / (32 x 2π) = 0.5, halfway down; 32 sections
        // reach the base line.
        const auto depth = juce::jlimit (0.0, 1.0, phase * -(double) sections / (32.0 * mapping::kTwoPi));
        const auto x = plot.getX() + plot.getWidth() * t;
        const auto y = top + (base - top) * (float) depth;

        if (i == 0)
        {
            result.curve.startNewSubPath (x, y);
            // The area starts on the base line under the first point, follows the curve, and is
            // closed back down at the plot's right edge.
            result.area.startNewSubPath (x, base);
            result.area.lineTo (x, y);
        }
        else
        {
            result.curve.lineTo (x, y);
            result.area.lineTo (x, y);
        }

        // The first point gives a default height; after that, the point within half a step
        // (0.5/219) of the slider's value sets the dot under the marker line.
        if (i == 0 || std::abs (t - frequency) < 0.5f / (float) (kCurvePoints - 1))
            result.markerY = y;
    }

    result.area.lineTo (plot.getRight(), base);
    result.area.closeSubPath();
    return result;
}

void drawPhaseCurve (juce::Graphics& g, juce::Rectangle<float> plot, float amount, float frequency, float pinch, double sampleRate)
{
    const auto shape = phaseCurve (plot, amount, frequency, pinch, sampleRate);

    // The fill's alpha grows with amount from 0.10 to 0.24, and the curve's alpha from 0.76 to
    // 0.94.
    g.setColour (Colours::area.withAlpha (0.10f + 0.14f * amount));
    g.fillPath (shape.area);

    // A 4 px translucent stroke under the 1.6 px one gives the curve its glow.
    g.setColour (Colours::curveGlow);
    g.strokePath (shape.curve, stroke (4.0f));

    g.setColour (Colours::curve.withAlpha (0.76f + 0.18f * amount));
    g.strokePath (shape.curve, stroke (1.6f));

    const auto markerX = plot.getX() + plot.getWidth() * juce::jlimit (0.0f, 1.0f, frequency);
    g.setColour (Colours::marker);
    g.drawVerticalLine (juce::roundToInt (markerX), plot.getY(), plot.getBottom());

    g.setColour (Colours::markerDot);
    g.fillEllipse (markerX - 2.2f, shape.markerY - 2.2f, 4.4f, 4.4f);
}

/** Pictures prepared at the window's size are only as sharp as the display when it
    has one pixel per point; denser displays get everything drawn directly.
*/
bool drawsOnePixelPerPoint (juce::Graphics& g)
{
    // Only at this scale do the cached device-sized images match the display pixel for pixel.
    return juce::approximatelyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
}

/** The newest output, oldest at the left, scaled to its loudest sample. */
template <size_t Size>
void drawTrace (juce::Graphics& g, juce::Rectangle<float> plot, const std::array<float, Size>& samples)
{
    auto peak = 0.0f;

    // A NaN never compares greater, so it cannot become the peak.
    for (const auto v : samples)
        if (std::abs (v) > peak)
            peak = std::abs (v);

    const auto zeroLine = plot.getY() + 0.58f * plot.getHeight();

    if (! (peak > kSilencePeak))
    {
        g.setColour (Colours::silence);
        g.drawHorizontalLine (juce::roundToInt (zeroLine), plot.getX(), plot.getRight());
        return;
    }

    // Gain is capped at 0.46 of the plot height per unit, so only a peak above about 0.74 is
    // scaled to reach 0.34 of the height. A peak of 0.1 spans 0.046 of the height; with a peak of
    // 2 the gain is 0.17 of the height and the peak still reaches 0.34.
    const auto gain = juce::jmin (0.46f * plot.getHeight(), 0.34f * plot.getHeight() / peak);
    juce::Path trace;

    for (size_t k = 0; k < Size; ++k)
    {
        // A non-finite sample would put NaN coordinates into the path: it is drawn as silence.
        const auto value = std::isfinite (samples[k]) ? samples[k] : 0.0f;
        // Sample 0 sits at the left edge and the last sample at the right edge; Size must be above
        // one.
        const auto x = plot.getX() + plot.getWidth() * (float) k / (float) (Size - 1);
        const auto y = zeroLine - value * gain;

        if (k == 0)
            trace.startNewSubPath (x, y);
        else
            trace.lineTo (x, y);
    }

    g.setColour (Colours::traceGlow);
    g.strokePath (trace, stroke (2.6f));

    g.setColour (Colours::trace);
    g.strokePath (trace, stroke (1.05f));
}
} // namespace

//==============================================================================
TessaryAudioProcessorEditor::TessaryAudioProcessorEditor (TessaryAudioProcessor& p)
    : AudioProcessorEditor (&p), processorRef (p)
{
    using juce::ImageCache;
    // Pictures are decoded from embedded PNG data through ImageCache; a picture that fails to
    // decode stays invalid, and the look-and-feel and paintBody then draw their fallbacks.
    bodyImage = ImageCache::getFromMemory (orvalen_assets::kBodyPng, sizeof (orvalen_assets::kBodyPng));
    lookAndFeel.knobImage = ImageCache::getFromMemory (orvalen_assets::kKnobPng, sizeof (orvalen_assets::kKnobPng));
    lookAndFeel.trackImage = ImageCache::getFromMemory (orvalen_assets::kTrackPng, sizeof (orvalen_assets::kTrackPng));
    lookAndFeel.thumbImage = ImageCache::getFromMemory (orvalen_assets::kThumbPng, sizeof (orvalen_assets::kThumbPng));

    setLookAndFeel (&lookAndFeel);
    setResizable (true, true);
    // The aspect ratio and limits are set before setSize, which runs resized and computes
    // deviceArea.
    getConstrainer()->setFixedAspectRatio (kAspectRatio);
    setResizeLimits (kMinWidth, kMinHeight, kMaxWidth, kMaxHeight);
    setSize (kDefaultWidth, kDefaultHeight);

    const std::pair<juce::Slider*, juce::Slider::SliderStyle> sliders[] = {
        { &amountSlider, juce::Slider::RotaryVerticalDrag },
        { &frequencySlider, juce::Slider::LinearHorizontal },
        { &pinchSlider, juce::Slider::RotaryVerticalDrag },
    };

    for (const auto& [slider, style] : sliders)
    {
        slider->setSliderStyle (style);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider->setRange (0.0, 1.0, 0.0);
        addAndMakeVisible (*slider);
    }

    namespace ids = orvalen::ParameterIds;
    // The attachments come after the sliders are set up and keep each slider and its parameter in
    // step in both directions.
    amountAttachment = std::make_unique<SliderAttachment> (processorRef.parameters, ids::amount, amountSlider);
    frequencyAttachment = std::make_unique<SliderAttachment> (processorRef.parameters, ids::frequency, frequencySlider);
    pinchAttachment = std::make_unique<SliderAttachment> (processorRef.parameters, ids::pinch, pinchSlider);

    // The timer starts last, once everything timerCallback reads has been set up.
    startTimer (kRefreshMilliseconds);
}

TessaryAudioProcessorEditor::~TessaryAudioProcessorEditor()
{
    // The timer stops first so that no callback runs during teardown. The look-and-feel is then
    // detached, so nothing points at the lookAndFeel member when it is destroyed.
    stopTimer();
    setLookAndFeel (nullptr);
}

//==============================================================================
int TessaryAudioProcessorEditor::proportionOfDeviceWidth (float proportion) const
{
    return juce::roundToInt (proportion * (float) deviceArea.getWidth());
}

int TessaryAudioProcessorEditor::proportionOfDeviceHeight (float proportion) const
{
    return juce::roundToInt (proportion * (float) deviceArea.getHeight());
}

juce::Rectangle<int> TessaryAudioProcessorEditor::screenBounds() const
{
    // Converts the screen's device fractions to editor coordinates by adding where the device sits
    // in the window.
    return juce::Rectangle<int> (proportionOfDeviceWidth (Layout::screenX), proportionOfDeviceHeight (Layout::screenY),
                                 proportionOfDeviceWidth (Layout::screenW), proportionOfDeviceHeight (Layout::screenH))
         + deviceArea.getPosition();
}

/** JUCE's LV2 UI sizes the editor through its constrainer, which keeps the 420:318
    shape whatever window the host gives: the editor would then be cut off by the
    window or leave part of it empty. In an LV2 UI the editor takes the whole window
    instead, and the device is letterboxed inside it as for any other host.
*/
void TessaryAudioProcessorEditor::parentSizeChanged()
{
    if (auto* parent = getParentComponent(); parent != nullptr && processor.wrapperType == juce::AudioProcessor::wrapperType_LV2)
        setBounds (parent->getLocalBounds());
}

void TessaryAudioProcessorEditor::resized()
{
    // This must come first: screenBounds, the proportion helpers and the slider bounds all read
    // deviceArea.
    deviceArea = deviceAreaIn (getLocalBounds());

    if (bodyImage.isValid())
    {
        // The body is drawn once per resize at the device's pixel size, so paint can copy it
        // without scaling.
        bodyAtDeviceSize = juce::Image (juce::Image::ARGB, deviceArea.getWidth(), deviceArea.getHeight(), true);
        juce::Graphics g (bodyAtDeviceSize);
        drawBodyPicture (g, bodyAtDeviceSize.getBounds());
    }

    auto screen = screenBounds();
    // The readout takes a sixth of the screen but at least 16 px, and never more than the whole
    // screen. At the default size that is 135 / 6 = 22 px, leaving 113 px for the scope.
    const auto readoutHeight = juce::jmin (juce::jmax (Layout::readoutMinHeight, screen.getHeight() / Layout::readoutFraction),
                                           screen.getHeight());
    readoutArea = screen.removeFromBottom (readoutHeight);
    scopeArea = screen;

    const auto knob = proportionOfDeviceWidth (Layout::knobSize);
    const auto half = knob / 2;
    const auto inDevice = [this] (int x, int y, int width, int height)
    {
        return juce::Rectangle<int> (x, y, width, height) + deviceArea.getPosition();
    };

    // Knob bounds are squares centred on their layout point: at 420 x 318 a knob is 86 px, and
    // amount's centre at (76, 270) gives bounds 33, 227, 86 x 86.
    amountSlider.setBounds (inDevice (proportionOfDeviceWidth (Layout::amountX) - half,
                                      proportionOfDeviceHeight (Layout::amountY) - half, knob, knob));
    pinchSlider.setBounds (inDevice (proportionOfDeviceWidth (Layout::pinchX) - half,
                                     proportionOfDeviceHeight (Layout::pinchY) - half, knob, knob));
    frequencySlider.setBounds (inDevice (proportionOfDeviceWidth (Layout::frequencyX), proportionOfDeviceHeight (Layout::frequencyY),
                                         proportionOfDeviceWidth (Layout::frequencyW), proportionOfDeviceHeight (Layout::frequencyH)));
}

void TessaryAudioProcessorEditor::timerCallback()
{
    constexpr int ringSize = TessaryAudioProcessor::kScopeSize;
    // The write index is read once with acquire ordering, and the copy ends at the entry just
    // before it.
    const auto newest = processorRef.scopeWriteIndex.load (std::memory_order_acquire);
    // Adding ringSize keeps the subtraction from going negative before the modulo. With an index
    // of 10, a snapshot of 256 and a ring of 1024, the copy runs from 778 round to 9.
    const auto oldest = (newest + ringSize - kSnapshotSize) % ringSize;

    for (int i = 0; i < kSnapshotSize; ++i)
        scopeSnapshot[(size_t) i] = processorRef.scopeBuffer[(size_t) ((oldest + i) % ringSize)].load (std::memory_order_relaxed);

    const auto text = frequencyReadout ((float) frequencySlider.getValue());

    // The readout repaints only when its text changes; the scope area, widened by two pixels,
    // repaints on every tick.
    if (text != frequencyText)
    {
        frequencyText = text;
        repaint (readoutArea);
    }

    repaint (scopeArea.expanded (2));
}

//==============================================================================
void TessaryAudioProcessorEditor::paint (juce::Graphics& g)
{
    paintBars (g);
    paintBody (g);
    paintScreen (g);
    paintReadout (g);
}

void TessaryAudioProcessorEditor::paintBars (juce::Graphics& g) const
{
    // The bars are the window minus the device area, and are empty when the device fills the
    // window.
    juce::RectangleList<int> bars (getLocalBounds());
    bars.subtract (deviceArea);

    g.setColour (Colours::windowFill);
    g.fillRectList (bars);
}

void TessaryAudioProcessorEditor::paintBody (juce::Graphics& g) const
{
    if (! bodyImage.isValid())
    {
        drawFallbackBody (g, deviceArea.toFloat(), screenBounds().toFloat());
        return;
    }

    // The cached body is used only at one pixel per point and only when it was built for the
    // current device size; otherwise the picture is scaled straight into the device area.
    if (drawsOnePixelPerPoint (g) && bodyAtDeviceSize.getBounds() == deviceArea.withZeroOrigin())
        g.drawImageAt (bodyAtDeviceSize, deviceArea.getX(), deviceArea.getY());
    else
        drawBodyPicture (g, deviceArea);
}

void TessaryAudioProcessorEditor::drawBodyPicture (juce::Graphics& g, juce::Rectangle<int> area) const
{
    // Between bars, the picture's transparent edges lie on the bars' colour, so that
    // no seam shows where the host's background would come through.
    if (deviceArea != getLocalBounds())
    {
        g.setColour (Colours::windowFill);
        g.fillRect (area);
    }

    g.drawImage (bodyImage, area.toFloat());
}

void TessaryAudioProcessorEditor::paintScreen (juce::Graphics& g)
{
    // Margins are 0.6% of each side of the device but at least 2 px.
    const auto marginX = juce::jmax (0.006f * (float) deviceArea.getWidth(), 2.0f);
    const auto marginY = juce::jmax (0.006f * (float) deviceArea.getHeight(), 2.0f);
    const auto area = scopeArea.toFloat();
    const juce::Rectangle<float> plot (area.getX() + marginX, area.getY() + marginY,
                                       juce::jmax (area.getWidth() - 2.0f * marginX, 0.0f),
                                       juce::jmax (area.getHeight() - 2.0f * marginY, 0.0f));

    // A screen this small draws nothing, not even the frame.
    if (scopeArea.getWidth() < 1 || scopeArea.getHeight() < 1 || plot.getWidth() <= 12.0f || plot.getHeight() <= 8.0f)
        return;

    const juce::Rectangle<int> clip (juce::roundToInt (plot.getX()), juce::roundToInt (plot.getY()),
                                     juce::roundToInt (plot.getWidth()), juce::roundToInt (plot.getHeight()));
    // The saved state restores the clip when this method returns, so the readout is not clipped to
    // the plot.
    const juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (clip);

    if (drawsOnePixelPerPoint (g))
    {
        // The background depends on the three slider values, the sample rate and the device area,
        // and any change to them rebuilds it.
        const ScreenBackgroundKey key { amountSlider.getValue(), frequencySlider.getValue(), pinchSlider.getValue(),
                                        processorRef.getSampleRate(), deviceArea };

        if (! screenBackground.isValid() || ! (key == screenBackgroundKey))
        {
            screenBackground = juce::Image (juce::Image::ARGB, deviceArea.getWidth(), deviceArea.getHeight(), true);
            juce::Graphics background (screenBackground);
            // The image covers the device, so shifting the origin by the device's position puts
            // the plot, given in editor coordinates, in the right place in the image. The clip
            // matches the one used on screen.
            background.setOrigin (-deviceArea.getPosition());
            background.reduceClipRegion (clip);
            paintScreenBackground (background, plot);
            screenBackgroundKey = key;
        }

        g.setOpacity (1.0f);   // pictures take the context's opacity, which the body left translucent
        g.drawImageAt (screenBackground, deviceArea.getX(), deviceArea.getY());
    }
    else
    {
        paintScreenBackground (g, plot);
    }

    // The trace is drawn on every paint over the cached background, and the frame goes on top.
    drawTrace (g, plot, scopeSnapshot);

    g.setColour (Colours::frame);
    g.drawRoundedRectangle (plot.reduced (0.7f), 5.0f, 1.0f);
}

void TessaryAudioProcessorEditor::paintScreenBackground (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    g.setColour (Colours::wash);
    g.fillRoundedRectangle (plot, 5.0f);

    drawGrid (g, plot);
    // Reads the sliders rather than the parameters, so the curve shows the same values the cache
    // key compares.
    drawPhaseCurve (g, plot, (float) amountSlider.getValue(), (float) frequencySlider.getValue(),
                    (float) pinchSlider.getValue(), processorRef.getSampleRate());
}

bool TessaryAudioProcessorEditor::ScreenBackgroundKey::operator== (const ScreenBackgroundKey& other) const
{
    // Compares exactly, so even the smallest slider movement counts as a change.
    return std::tie (amount, frequency, pinch, sampleRate, device)
        == std::tie (other.amount, other.frequency, other.pinch, other.sampleRate, other.device);
}

void TessaryAudioProcessorEditor::paintReadout (juce::Graphics& g) const
{
    g.setColour (Colours::readout);
    // The font is 72% of the readout's height; a text too long for the area ends in an ellipsis.
    g.setFont (readoutFont ((float) readoutArea.getHeight() * 0.72f));
    g.drawText (frequencyText, readoutArea.toFloat(), juce::Justification::centred, true);
}
