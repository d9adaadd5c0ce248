#include "PixelHelpers.h"
#include "ProcessorHelpers.h"
#include "TessaryEditorTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvalen::test;
using juce::Rectangle;

namespace
{
struct OpenEditor
{
    explicit OpenEditor (int width = 420, int height = 318)
    {
        editor->setSize (width, height);
    }

    ~OpenEditor()
    {
        editor.reset();   // always before the processor, as hosts do
    }

    juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds()); }

    TessaryAudioProcessor processor;
    std::unique_ptr<TessaryAudioProcessorEditor> editor = std::make_unique<TessaryAudioProcessorEditor> (processor);
    TessaryEditorTestAccess access { *editor };
};

Rectangle<int> boundsOf (juce::Slider& slider) { return slider.getBounds(); }

/** Where everything sits in a window of the device's shape. */
struct Layout
{
    int width, height;
    Rectangle<int> scope, readout, amount, pinch, frequency;
};

const Layout layouts[] = {
    { 420, 318, { 55, 61, 329, 113 }, { 55, 174, 329, 22 }, { 33, 227, 86, 86 }, { 325, 223, 86, 86 }, { 123, 250, 188, 33 } },
    { 340, 257, { 45, 50, 266, 91 }, { 45, 141, 266, 18 }, { 28, 184, 69, 69 }, { 264, 181, 69, 69 }, { 99, 202, 152, 27 } },
    { 940, 712, { 124, 137, 736, 252 }, { 124, 389, 736, 50 }, { 74, 508, 192, 192 }, { 727, 501, 192, 192 }, { 274, 560, 420, 74 } },
};
} // namespace

//==============================================================================
TEST (EditorLayout, PlacesEverythingAtItsProportions)
{
    for (const auto& c : layouts)
    {
        OpenEditor e (c.width, c.height);
        EXPECT_EQ (e.access.scopeArea(), c.scope) << c.width;
        EXPECT_EQ (e.access.readoutArea(), c.readout) << c.width;
        EXPECT_EQ (boundsOf (e.access.amountSlider()), c.amount) << c.width;
        EXPECT_EQ (boundsOf (e.access.pinchSlider()), c.pinch) << c.width;
        EXPECT_EQ (boundsOf (e.access.frequencySlider()), c.frequency) << c.width;
    }
}

TEST (EditorLayout, OpensAt420x318AndKeepsItsShapeAcrossEverySize)
{
    TessaryAudioProcessor processor;
    TessaryAudioProcessorEditor editor (processor);
    TessaryEditorTestAccess access (editor);

    EXPECT_EQ (editor.getWidth(), 420);
    EXPECT_EQ (editor.getHeight(), 318);
    EXPECT_TRUE (editor.isResizable());

    for (int width = 340; width <= 940; width += 7)
    {
        editor.setBoundsConstrained ({ 0, 0, width, 2000 });
        const auto ratio = (double) editor.getWidth() / (double) editor.getHeight();
        EXPECT_NEAR (ratio, 420.0 / 318.0, 0.01) << width;

        EXPECT_EQ (boundsOf (access.amountSlider()).getWidth(), boundsOf (access.amountSlider()).getHeight());
        EXPECT_EQ (boundsOf (access.pinchSlider()).getWidth(), boundsOf (access.pinchSlider()).getHeight());
        EXPECT_GE (access.readoutArea().getHeight(), 16) << width;
        EXPECT_EQ (access.scopeArea().getBottom(), access.readoutArea().getY());
        EXPECT_TRUE (editor.getLocalBounds().contains (access.readoutArea())) << width;
    }

    const std::pair<Rectangle<int>, Rectangle<int>> clamps[] = {
        { { 0, 0, 3000, 3000 }, { 0, 0, 940, 712 } },
        { { 0, 0, 100, 80 }, { 0, 0, 340, 257 } },
    };

    for (const auto& [asked, given] : clamps)
    {
        editor.setBoundsConstrained (asked);
        EXPECT_NEAR (editor.getWidth(), given.getWidth(), 1) << asked.toString();
        EXPECT_NEAR (editor.getHeight(), given.getHeight(), 1) << asked.toString();
    }
}

//==============================================================================
TEST (EditorLetterbox, AWindowOfTheDevicesShapeIsAllDevice)
{
    OpenEditor e;

    for (int width = 340; width <= 940; width += 3)
    {
        e.editor->setBoundsConstrained ({ 0, 0, width, 2000 });
        EXPECT_EQ (e.access.deviceArea(), e.editor->getLocalBounds()) << e.editor->getLocalBounds().toString();
    }
}

TEST (EditorLetterbox, InAnLv2UiTheEditorTakesTheWholeWindow)
{
    // JUCE's LV2 UI sizes the editor through its constrainer, whatever the shape of
    // the window it sits in; other wrappers size the editor themselves.
    struct Case
    {
        juce::AudioProcessor::WrapperType wrapper;
        Rectangle<int> expected;
    };

    const Case cases[] { { juce::AudioProcessor::wrapperType_LV2, { 0, 0, 600, 318 } },
                         { juce::AudioProcessor::wrapperType_VST3, { 0, 0, 420, 318 } } };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        OpenEditor e;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        juce::Component window;
        window.setSize (420, 318);
        window.addAndMakeVisible (*e.editor);

        window.setSize (600, 318);   // the host gives the UI's window another shape

        EXPECT_EQ (e.editor->getBounds(), c.expected) << juce::AudioProcessor::getWrapperTypeDescription (c.wrapper);
        window.removeChildComponent (e.editor.get());
    }
}

namespace
{
/** The editor's picture without JUCE's resize grip, which sits in the window's corner
    over whatever is drawn there.
*/
juce::Image snapshotWithoutGrip (OpenEditor& e)
{
    e.editor->resizableCorner->setVisible (false);
    return e.snapshot();
}
} // namespace

TEST (EditorLetterbox, KeepsTheDeviceWholeInAWindowOfAnyShape)
{
    struct Case
    {
        int width, height;
        Rectangle<int> device;
        const Layout& layout;
    };

    const Case cases[] = {
        { 600, 318, { 90, 0, 420, 318 }, layouts[0] },         // wider: bars left and right
        { 420, 566, { 0, 124, 420, 318 }, layouts[0] },        // taller: bars above and below
        { 2000, 800, { 530, 44, 940, 712 }, layouts[2] },      // beyond the largest device
        { 200, 100, { -70, -78, 340, 257 }, layouts[1] },      // below the smallest: cut at the edges
    };

    const auto windowFill = juce::Colour (0xff1a1c20);
    constexpr int kEdgeShading = 12;   // of 255, per channel

    for (const auto& c : cases)
    {
        const auto name = juce::String (c.width) + "x" + juce::String (c.height);
        OpenEditor e (c.width, c.height);
        OpenEditor alone (c.layout.width, c.layout.height);
        ASSERT_EQ (e.access.deviceArea(), c.device) << name;

        // The layout of a window of the device's shape, moved to the device's place.
        const auto offset = c.device.getPosition();
        EXPECT_EQ (e.access.scopeArea(), c.layout.scope + offset) << name;
        EXPECT_EQ (e.access.readoutArea(), c.layout.readout + offset) << name;
        EXPECT_EQ (boundsOf (e.access.amountSlider()), c.layout.amount + offset) << name;
        EXPECT_EQ (boundsOf (e.access.pinchSlider()), c.layout.pinch + offset) << name;
        EXPECT_EQ (boundsOf (e.access.frequencySlider()), c.layout.frequency + offset) << name;

        // The controls answer the mouse where they are drawn (where the window shows them).
        e.editor->setVisible (true);

        for (auto* slider : { &e.access.amountSlider(), &e.access.pinchSlider(), &e.access.frequencySlider() })
        {
            const auto centre = slider->getBounds().getCentre();

            if (e.editor->getLocalBounds().contains (centre))
            {
                EXPECT_EQ (e.editor->getComponentAt (centre), slider) << name;
            }
        }

        // Inside the device, the picture of that window on the bars' colour (edges drawn at
        // other fractions of a pixel may shade a little differently); outside it, flat bars.
        const auto image = snapshotWithoutGrip (e);
        const auto reference = snapshotWithoutGrip (alone);
        keepImage (image, "editor-letterbox-" + name);
        int differentInside = 0, differentOutside = 0;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                if (c.device.contains (x, y))
                    differentInside += ! near (image.getPixelAt (x, y), windowFill.overlaidWith (reference.getPixelAt (x - offset.x, y - offset.y)),
                                               kEdgeShading);
                else
                    differentOutside += image.getPixelAt (x, y) != windowFill;
            }
        }

        EXPECT_EQ (differentInside, 0) << name;
        EXPECT_EQ (differentOutside, 0) << name;
    }
}

//==============================================================================
TEST (EditorRefresh, ReadoutShowsTheCentreFrequency)
{
    OpenEditor e;
    EXPECT_EQ (e.access.frequencyText(), "130.0 Hz") << "before the first tick";

    const std::pair<float, const char*> cases[] = { { 0.0f, "20.0 Hz" }, { 0.5f, "632.5 Hz" }, { 0.6f, "1.26 kHz" }, { 1.0f, "20.00 kHz" }, { 0.33f, "195.4 Hz" } };

    for (const auto& [value, text] : cases)
    {
        setParameter (e.processor, "frequency", value);
        e.access.tick();
        EXPECT_EQ (e.access.frequencyText(), text) << value;
    }
}

TEST (EditorRefresh, SnapshotHoldsThe256NewestEntriesOldestFirst)
{
    for (const int writeIndex : { 100, 0, 768, 1023 })
    {
        OpenEditor e;

        for (int k = 0; k < TessaryAudioProcessor::kScopeSize; ++k)
            e.processor.scopeBuffer[(size_t) k].store ((float) k);

        e.processor.scopeWriteIndex.store (writeIndex);
        e.access.tick();

        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (e.access.scopeSnapshot()[(size_t) i], (float) ((writeIndex + 768 + i) % 1024)) << writeIndex << ", " << i;
    }
}

//==============================================================================
namespace
{
/** A window whose body picture is missing, painted headless. */
struct FallbackEditor : OpenEditor
{
    FallbackEditor()
    {
        access.bodyImage() = {};
    }
};

/** The fallback glass has a line every 4 px from x 55; comparisons step over them. */
bool onGlassLine (int x)
{
    return x >= 55 && (x - 55) % 4 == 0;
}

/** A one-pixel line darker than the pixels beside it. Columns are compared with the
    nearest columns either side that carry no glass line; rows with the row above and
    two below, which no scan line (every third row from 64) touches.
*/
bool darkerThanNeighbours (const juce::Image& image, int x, int y, bool vertical)
{
    const auto here = brightness (image, x, y);
    const auto left = onGlassLine (x - 1) ? x - 2 : x - 1;
    const auto right = onGlassLine (x + 1) ? x + 2 : x + 1;
    const auto before = vertical ? brightness (image, left, y) : brightness (image, x, y - 1);
    const auto after = vertical ? brightness (image, right, y) : brightness (image, x, y + 2);
    return here < before - 1.0f && here < after - 1.0f;
}
} // namespace

TEST (EditorPainting, FallbackBodyDrawsTheDeviceAndItsGlass)
{
    FallbackEditor e;
    const auto image = e.snapshot();
    keepImage (image, "editor-fallback");

    EXPECT_TRUE (near (image.getPixelAt (3, 3), juce::Colour (0xff1a1c20)));
    EXPECT_TRUE (near (image.getPixelAt (30, 250), juce::Colour (0xff232529)));
    EXPECT_TRUE (near (image.getPixelAt (13, 150), juce::Colour (0xff2e3136), 6)) << "the outline at 14";
    EXPECT_TRUE (near (image.getPixelAt (49, 150), juce::Colour (0xff15211e))) << "the bezel, 10 around the screen";

    // The glass between its lines, and 83 lines across it (row 175 lies above the readout's text).
    EXPECT_TRUE (near (image.getPixelAt (56, 175), juce::Colour (0xffb9d6c6)));
    int lines = 0;

    for (int x = 50; x < 390; ++x)
        lines += ! near (image.getPixelAt (x, 175), juce::Colour (0xffb9d6c6)) && image.getPixelAt (x, 175).getGreen() > 150;

    EXPECT_EQ (lines, 83);
    EXPECT_FALSE (near (image.getPixelAt (55, 175), juce::Colour (0xffb9d6c6)));
    EXPECT_FALSE (near (image.getPixelAt (383, 175), juce::Colour (0xffb9d6c6)));
}

TEST (EditorPainting, GridMarkerTraceAndReadoutSitWhereTheyBelong)
{
    struct Case
    {
        const char* name;
        float amount, frequency;
        float snapshotValue;        // every sample of the snapshot
        bool skipScreen;
    };

    const Case cases[] = {
        { "silent", 0.5f, 0.33f, 0.0f, false },
        { "at the threshold", 0.5f, 0.33f, 0.0005f, false },
        { "loud", 0.5f, 0.33f, 0.5f, false },
        { "amount zero", 0.0f, 0.7f, 0.0f, false },
        { "screen skipped", 0.5f, 0.33f, 1.0f, true },
    };

    for (const auto& c : cases)
    {
        FallbackEditor e;
        setParameter (e.processor, "amount", c.amount);
        setParameter (e.processor, "frequency", c.frequency);
        e.access.scopeSnapshot().fill (c.snapshotValue);

        if (c.skipScreen)
            e.access.setScopeArea ({ 55, 61, 329, 0 });

        const auto image = e.snapshot();
        keepImage (image, juce::String ("editor-") + c.name);

        // The readout is always drawn: dark text in the middle of its strip.
        int textPixels = 0;

        for (int x = 150; x < 290; ++x)
            for (int y = 176; y < 194; ++y)
                textPixels += image.getPixelAt (x, y).getBrightness() < 0.5f;

        EXPECT_GT (textPixels, 40) << c.name;

        if (c.skipScreen)
        {
            EXPECT_TRUE (near (image.getPixelAt (200, 100), juce::Colour (0xffb9d6c6))) << "bare glass";
            EXPECT_FALSE (darkerThanNeighbours (image, 112, 160, true)) << "no grid";
            continue;
        }

        // Grid: five columns and three rows, darker than their surroundings (below the curve's area).
        for (const int x : { 112, 166, 220, 273, 327 })
            EXPECT_TRUE (darkerThanNeighbours (image, x, 160, true)) << c.name << ": grid column " << x;

        for (const int y : { 90, 118, 145 })
            EXPECT_TRUE (darkerThanNeighbours (image, 100, y, false)) << c.name << ": grid row " << y;

        // The frequency marker at round (px + pw f).
        const auto markerX = juce::roundToInt (57.52f + 323.96f * (float) juce::roundToInt (c.frequency * 100.0f) / 100.0f);
        EXPECT_TRUE (darkerThanNeighbours (image, markerX, 160, true)) << c.name << ": marker at " << markerX;

        // Silence draws one flat line at round (centre) = 126; sound draws the trace instead.
        const bool silent = c.snapshotValue <= 0.0005f;
        EXPECT_EQ (brightness (image, 300, 126) > brightness (image, 300, 125) + 3.0f, silent) << c.name;

        const auto gain = juce::jmin (0.46f * 109.0f, 0.34f * 109.0f / c.snapshotValue);
        const auto traceY = juce::roundToInt (126.22f - c.snapshotValue * gain);

        if (! silent)
        {
            EXPECT_GT (brightness (image, 300, traceY), brightness (image, 300, traceY + 6) + 30.0f) << c.name;
        }

        if (c.amount == 0.0f)
        {
            // With no sections the curve runs along the top line, 0.1 of the plot down.
            for (const int x : { 80, 200, 360 })
            {
                const auto pixel = image.getPixelAt (x, 74);
                EXPECT_GT ((int) pixel.getBlue(), (int) pixel.getRed() + 60) << "curve at " << x;
            }
        }
    }
}

TEST (EditorPainting, ANonFiniteSampleIsDrawnAsSilence)
{
    const auto render = [] (float first, float second)
    {
        FallbackEditor e;
        auto& snapshot = e.access.scopeSnapshot();

        for (size_t k = 0; k < snapshot.size(); ++k)
            snapshot[k] = 0.4f * std::sin ((float) k * 0.2f);

        snapshot[100] = first;
        snapshot[101] = second;
        return e.snapshot();
    };

    // The processor limits entries to +-1.5 but lets NaN through.
    const auto withBadSamples = render (std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN());
    const auto withZeros = render (0.0f, 0.0f);

    for (int y = 0; y < withZeros.getHeight(); ++y)
        for (int x = 0; x < withZeros.getWidth(); ++x)
            ASSERT_EQ (withBadSamples.getPixelAt (x, y), withZeros.getPixelAt (x, y)) << x << "," << y;
}

TEST (EditorPainting, ThePicturesAreDecodedOnceAndShared)
{
    OpenEditor first;
    OpenEditor second;

    EXPECT_TRUE (first.access.bodyImage().isValid());
    EXPECT_EQ (first.access.bodyImage().getPixelData(), second.access.bodyImage().getPixelData());
    EXPECT_EQ (first.access.lookAndFeel().knobImage.getPixelData(), second.access.lookAndFeel().knobImage.getPixelData());

    const auto image = first.snapshot();
    keepImage (image, "editor-default");
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0) << "the body picture's transparent corner";
}
