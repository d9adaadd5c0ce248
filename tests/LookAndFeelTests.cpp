/*
 * Renders the look-and-feel's rotary and linear sliders into software ARGB images and checks
 * chosen pixels in two modes. In one mode the knob, track and thumb pictures are loaded into the
 * look-and-feel; in the other nothing is loaded, so its drawn fallback runs. Each test builds a
 * fresh OrvalenLookAndFeel, calls givePictures, then drawRotary or drawLinear. It then compares
 * pixels at positions worked out from the slider's size, using near from the pixel helpers.
 * findPointer locates the knob's pointer by colour so its angle and radius can be checked, and
 * keepImage saves each rendering for looking at after a failure.
 */
#include "OrvalenAssets.h"
#include "OrvalenLookAndFeel.h"
#include "PixelHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvalen::test;

namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;
constexpr float kStart = 1.2f * kPi;   // a slider's default rotary angles
// The arc kEnd - kStart is 1.6π, which is 288°. Measured clockwise from twelve o'clock, kStart is
// 216° and kEnd is 504°, the same direction as 144°. This is why the knob test expects 216°, 360°
// and 144° at positions 0, 0.5 and 1.
constexpr float kEnd = 2.8f * kPi;
// The colour every ring dot is expected to take: alpha 0.95 when lit and 0.28 when unlit.
const juce::Colour kAccent { 0xff35d5ee };

// With pictures false the images are left as the look-and-feel was constructed, so the drawn
// fallback is what gets tested; with true the embedded PNG arrays are decoded through ImageCache.
void givePictures (OrvalenLookAndFeel& lf, bool pictures)
{
    if (pictures)
    {
        lf.knobImage = juce::ImageCache::getFromMemory (orvalen_assets::kKnobPng, (int) sizeof (orvalen_assets::kKnobPng));
        lf.trackImage = juce::ImageCache::getFromMemory (orvalen_assets::kTrackPng, (int) sizeof (orvalen_assets::kTrackPng));
        lf.thumbImage = juce::ImageCache::getFromMemory (orvalen_assets::kThumbPng, (int) sizeof (orvalen_assets::kThumbPng));
    }
}

juce::Image drawRotary (OrvalenLookAndFeel& lf, int width, int height, float sliderPos)
{
    // The true argument clears the image to transparent, so any pixel still at alpha 0 afterwards
    // was never painted.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    juce::Slider slider;
    // The slider is drawn at the image's origin with its own size, so image coordinates equal
    // slider coordinates.
    lf.drawRotarySlider (g, 0, 0, width, height, sliderPos, kStart, kEnd, slider);
    return image;
}

/** A linear slider's bounds start kMargin in, so a thumb at either end is drawn whole. */
constexpr int kMargin = 30;

juce::Image drawLinear (OrvalenLookAndFeel& lf, int width, int height, float sliderPos)
{
    // The image is 2 × kMargin wider than the slider. With width 400 it is 460 pixels wide, with
    // the track running from x 30 to x 430.
    juce::Image image (juce::Image::ARGB, width + 2 * kMargin, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // Leaving a translucent colour in the context means that any part the look-and-feel draws
    // without setting its own colour would show up as this black.
    g.setColour (juce::Colours::black.withAlpha (0.3f));   // as a parent's drawing may leave it
    juce::Slider slider;
    // The minimum and maximum positions are 0 and width, but sliderPos is read in image
    // coordinates, which is why callers add kMargin to their positions.
    lf.drawLinearSlider (g, kMargin, 0, width, height, sliderPos, 0.0f, (float) width, juce::Slider::LinearVertical, slider);
    return image;
}

/** Where the knob's pointer is: the centre of the bluest (picture knob) or whitest (drawn
    knob) pixels inside the knob.
*/
juce::Point<float> findPointer (const juce::Image& image, juce::Point<float> centre, float knobSide, bool white)
{
    // Pixels farther than 0.45 × knobSide from the centre score zero, so the ring's dots and the
    // background never count. For a white pointer the score is the lowest channel times alpha,
    // which is high only when all three channels are. Otherwise the score is blue minus red times
    // alpha, which favours bluish pixels over grey.
    const auto score = [&] (int x, int y)
    {
        if (centre.getDistanceFrom ({ (float) x, (float) y }) > 0.45f * knobSide)
            return 0.0f;

        const auto c = image.getPixelAt (x, y);
        return white ? (float) juce::jmin (c.getRed(), c.getGreen(), c.getBlue()) * c.getFloatAlpha()
                     : ((float) c.getBlue() - (float) c.getRed()) * c.getFloatAlpha();
    };

    // The first pass finds the highest score. The second averages every pixel scoring at least 80%
    // of it, so the result is the centroid of the brightest spot rather than a single pixel.
    auto best = 0.0f;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            best = juce::jmax (best, score (x, y));

    juce::Point<float> sum;
    auto count = 0.0f;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (score (x, y) >= 0.8f * best)
                sum += { (float) x + 0.5f, (float) y + 0.5f }, count += 1.0f;

    return sum / count;
}

// atan2 receives dx and the negated dy because screen y grows downward. A point straight above
// gives 0, one to the right gives π/2, and one straight below gives π.
float angleOf (juce::Point<float> from, juce::Point<float> to)
{
    return std::atan2 (to.x - from.x, from.y - to.y);   // clockwise from twelve o'clock
}

// std::remainder wraps the difference into [-π, π] before abs. So 216° against -144°, which is the
// same direction, gives 0 rather than 360°.
float angleDifference (float a, float b)
{
    return std::abs (std::remainder (a - b, 2.0f * kPi));
}
} // namespace

TEST (LookAndFeel, RotaryRingLightsTheDotsUpToTheValue)
{
    struct Case
    {
        int width, height;
        float pos;
        int lastLit;
    };

    // lastLit is pos × 12, so 0.5 gives 6 and 0.25 gives 3. The 500×300 case checks that the ring
    // is centred and sized by the shorter side.
    const Case cases[] = { { 300, 300, 0.0f, 0 }, { 300, 300, 0.5f, 6 }, { 300, 300, 1.0f, 12 }, { 500, 300, 0.25f, 3 } };

    for (const bool pictures : { true, false })
    {
        for (const auto& c : cases)
        {
            OrvalenLookAndFeel lf;
            givePictures (lf, pictures);
            const auto image = drawRotary (lf, c.width, c.height, c.pos);
            const auto side = (float) juce::jmin (c.width, c.height);
            const juce::Point<float> centre ((float) c.width / 2.0f, (float) c.height / 2.0f);

            for (int i = 0; i < 13; ++i)
            {
                // Dot i lies i/12 of the way along the arc, so i = 6 falls at 2π, straight up.
                // getPointOnCircumference measures clockwise from twelve o'clock, like the
                // slider's angles.
                const auto angle = kStart + (float) i / 12.0f * (kEnd - kStart);
                const auto dot = centre.getPointOnCircumference (0.455f * side, angle);
                const auto colour = image.getPixelAt ((int) dot.x, (int) dot.y);
                const auto alpha = i <= c.lastLit ? 0.95f : 0.28f;

                EXPECT_TRUE (near (colour, kAccent.withAlpha (alpha), 4))
                    << c.width << "x" << c.height << " at " << c.pos << ", dot " << i << ": " << colour.toDisplayString (true);
            }
        }
    }
}

TEST (LookAndFeel, KnobTurnsItsPointerWithTheValue)
{
    struct Case
    {
        int width, height;
        float pos, degrees;
    };

    // The degrees are the expected pointer direction. The 400×240 case checks that the knob stays
    // centred in a wide box.
    const Case cases[] = { { 240, 240, 0.0f, 216.0f }, { 240, 240, 0.5f, 360.0f }, { 240, 240, 1.0f, 144.0f }, { 400, 240, 0.5f, 360.0f } };

    for (const bool pictures : { true, false })
    {
        for (const auto& c : cases)
        {
            OrvalenLookAndFeel lf;
            givePictures (lf, pictures);
            const auto image = drawRotary (lf, c.width, c.height, c.pos);
            // The knob is taken as 0.72 of the shorter side, which is 172.8 pixels for 240. That
            // puts findPointer's search circle at a radius of about 77.8.
            const auto knobSide = 0.72f * (float) juce::jmin (c.width, c.height);
            const juce::Point<float> centre ((float) c.width / 2.0f, (float) c.height / 2.0f);

            keepImage (image, juce::String ("knob-") + (pictures ? "picture-" : "drawn-") + juce::String (c.width) + "-" + juce::String (c.pos));
            // Picture knobs are searched for blue pixels and drawn knobs for white ones.
            const auto pointer = findPointer (image, centre, knobSide, ! pictures);
            // For a 172.8-pixel knob, the picture pointer is expected 45.7 pixels from the centre
            // and the drawn pointer 58.8 pixels.
            const auto expectedRadius = pictures ? 74.0f / 280.0f * knobSide : 0.34f * knobSide;

            // A tolerance of 0.06 radians is about 3.4°.
            EXPECT_LT (angleDifference (angleOf (centre, pointer), juce::degreesToRadians (c.degrees)), 0.06f)
                << (pictures ? "picture" : "drawn") << " knob at " << c.pos;
            EXPECT_NEAR (centre.getDistanceFrom (pointer), expectedRadius, 2.5f) << (pictures ? "picture" : "drawn");

            if (! pictures)
            {
                EXPECT_TRUE (near (image.getPixelAt ((int) pointer.x, (int) pointer.y), juce::Colours::white, 8));
            }
        }
    }
}

TEST (LookAndFeel, DrawnKnobIsADarkDiscWithARing)
{
    OrvalenLookAndFeel lf;
        givePictures (lf, false);
    // A 200×200 box gives a 144-pixel knob of radius 72 around (100, 100). y 30 is 70 above the
    // centre, just inside the knob's edge. y 23 is 77 above, between the knob and the dot ring at
    // radius 91.
    const auto image = drawRotary (lf, 200, 200, 0.0f);

    EXPECT_TRUE (near (image.getPixelAt (100, 100), juce::Colour (0xff17181b)));
    EXPECT_TRUE (near (image.getPixelAt (100, 100 - 70), juce::Colour (0xff2a2c31), 12)) << "ring just inside the edge";
    EXPECT_EQ (image.getPixelAt (100, 100 - 77).getAlpha(), 0) << "nothing between the knob and its dots";
}

TEST (LookAndFeel, LinearSliderDrawsTrackAndThumbAtTheirPlaces)
{
    constexpr int width = 400, height = 60;

    // Positions are in image coordinates, so kMargin plus 0, 200 and 400 put the thumb at the
    // track's start, middle and end.
    for (const float pos : { kMargin + 0.0f, kMargin + 200.0f, kMargin + 400.0f })
    {
        OrvalenLookAndFeel lf;
        givePictures (lf, true);
        const auto image = drawLinear (lf, width, height, pos);
        keepImage (image, "linear-picture-" + juce::String (pos));

        // The track picture spans the width at its own proportions, centred: 400 x 44.7.
        const auto trackHeight = (float) width * 105.0f / 940.0f;
        // trackTop is (60 − 44.7) / 2 ≈ 7.7. The bar is sampled 30/105 of the way down the track,
        // at about y 20.
        const auto trackTop = ((float) height - trackHeight) / 2.0f;
        const auto barY = (int) (trackTop + 30.0f / 105.0f * trackHeight);
        // The track is sampled on the half the thumb is not on, at least 100 pixels from the
        // thumb, so the thumb never covers the sample.
        const auto farFromThumb = pos < kMargin + 200.0f ? kMargin + 300 : kMargin + 100;

        // (int) trackTop − 2 is y 5, above the track's box.
        EXPECT_EQ (image.getPixelAt (farFromThumb, (int) trackTop - 2).getAlpha(), 0) << "above the track box";
        EXPECT_GT (image.getPixelAt (farFromThumb, barY).getAlpha(), 240) << "the bar";
        EXPECT_LT (image.getPixelAt (farFromThumb, barY).getBrightness(), 0.25f);

        // The thumb fills the height, its light on sliderPos, its body either side.
        const auto thumbWidth = (float) height * 140.0f / 202.0f;
        const auto light = image.getPixelAt ((int) pos, height / 2);
        EXPECT_GT (light.getBlue(), 150) << pos;
        // The light must be clearly blue: its blue channel is above 150 and more than 60 above
        // red.
        EXPECT_LT (light.getRed() + 60, light.getBlue()) << pos;

        for (const auto side : { -0.3f, 0.3f })
        {
            const auto body = image.getPixelAt ((int) (pos + side * thumbWidth), height / 2);
            EXPECT_EQ (body.getAlpha(), 255) << pos;
            EXPECT_LT (body.getBrightness(), 0.3f) << pos;
        }

        // y 1 checks that the thumb reaches the top edge.
        EXPECT_GT (image.getPixelAt ((int) (pos + 0.3f * thumbWidth), 1).getAlpha(), 0) << "full height";
    }
}

TEST (LookAndFeel, LinearSliderFallsBackToAPillAndALitThumb)
{
    constexpr int width = 400, height = 60;

    for (const float pos : { kMargin + 0.0f, kMargin + 200.0f, kMargin + 400.0f })
    {
        OrvalenLookAndFeel lf;
        givePictures (lf, false);
        const auto image = drawLinear (lf, width, height, pos);
        keepImage (image, "linear-drawn-" + juce::String (pos));
        const auto farFromThumb = pos < kMargin + 200.0f ? kMargin + 300 : kMargin + 100;

        // The pill: 0.28 of the height, centred.
        EXPECT_TRUE (near (image.getPixelAt (farFromThumb, 30), juce::Colour (0xff141518)));
        // A pill 0.28 × 60 = 16.8 pixels tall, centred on y 30, spans y 21.6 to 38.4. y 20 and y
        // 40 fall just outside it.
        EXPECT_EQ (image.getPixelAt (farFromThumb, 30 - 10).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (farFromThumb, 30 + 10).getAlpha(), 0);

        // The thumb: 0.72 of the height wide, dark, with a light bar on sliderPos.
        EXPECT_TRUE (near (image.getPixelAt ((int) pos, 30), juce::Colour (0xff35d5ee), 4)) << pos;
        // A thumb 0.72 × 60 = 43.2 pixels wide spans 21.6 either side of sliderPos. So pos − 15
        // and pos + 14 land on its body and pos + 24 lands past its edge. At pos 430 the thumb
        // still ends inside the 460-pixel image.
        EXPECT_TRUE (near (image.getPixelAt ((int) (pos - 15.0f), 30), juce::Colour (0xff1b1d21))) << pos;
        EXPECT_TRUE (near (image.getPixelAt ((int) (pos + 14.0f), 30), juce::Colour (0xff1b1d21))) << pos;
        EXPECT_TRUE (near (image.getPixelAt ((int) pos, 5), juce::Colour (0xff1b1d21))) << "above the light bar";
        EXPECT_EQ (image.getPixelAt ((int) (pos + 24.0f), 5).getAlpha(), 0) << "the thumb ends at 0.36 of the height from sliderPos";
    }
}
