/*
 * Paints the slider's two pictures. The track is a sunken, round-ended channel with a dark slot
 * along it and a row of glowing ticks beneath. The thumb is a bevelled rounded block with a finger
 * dish and a lit line down its middle. Each picture gets its own Canvas sized to it; the helpers
 * lay their fills onto it in a fixed order, and render turns the result into the image.
 */
#include "ArtShapes.h"
#include "Canvas.h"
#include "Palette.h"
#include "Pictures.h"

namespace
{
    using namespace ArtShapes;

    constexpr int trackWidth = 940;
    constexpr int trackHeight = 105;
    // Sits inside the 940 by 105 track: x from 4 to 935 and y from 6 to 54, leaving the space
    // below for the ticks.
    const juce::Rectangle<float> channelArea { 4.0f, 6.0f, 931.0f, 48.0f };
    // Centred in the channel: the channel's middle is at y 6 + 48 / 2 = 30, and the slot spans
    // 28.5 to 31.5.
    const juce::Rectangle<float> slotArea { 32.0f, 28.5f, 875.0f, 3.0f };
    // The rim's thickness, shared by the channel and the thumb's face.
    constexpr float bevelWidth = 3.0f;

    struct Tick
    {
        // A mark spans x - 1 to x + 2. Brightness scales both its glow's alpha and its own colour.
        float x, top, bottom, brightness;
    };

    // The scale under the channel, brightest at the start of travel.
    constexpr Tick ticks[] { { 17.0f,  73.0f, 102.0f, 1.00f },
                             { 80.0f,  73.0f, 102.0f, 0.82f },
                             { 151.0f, 73.0f, 102.0f, 0.72f },
                             { 225.0f, 73.0f, 102.0f, 0.64f },
                             { 300.0f, 73.0f, 102.0f, 0.58f },
                             { 380.0f, 73.0f, 102.0f, 0.52f },
                             { 470.0f, 74.0f, 85.0f,  0.34f } };
    // Also sets the corner radius, 1.5, which rounds each mark's ends fully.
    constexpr float tickWidth = 3.0f;

    constexpr int thumbWidth = 140;
    constexpr int thumbHeight = 202;
    // Leaves a 2-pixel margin inside the 140 by 202 thumb.
    const juce::Rectangle<float> thumbArea { 2.0f, 2.0f, 136.0f, 198.0f };
    // Centred across the thumb: 68.5 + 3 / 2 = 70, half of 140.
    const juce::Rectangle<float> lightLineArea { 68.5f, 52.0f, 3.0f, 99.0f };
    // The face and dish take this radius less their inset: 14 - 3 = 11 and 14 - 9 = 5. Their
    // corners therefore stay concentric with the body's.
    constexpr float thumbRadius = 14.0f;
    constexpr float dishInset = 9.0f;

    constexpr juce::int64 channelGrainSeed = 0x5d2e;
    constexpr juce::int64 thumbGrainSeed = 0x48b7;

    void paintChannel (Canvas& canvas)
    {
        // A radius of half the height gives round ends. The inner box, 42 high after the 3-pixel
        // bevel, gets a radius of 21.
        const auto outer = roundedBox (channelArea, channelArea.getHeight() * 0.5f);
        const auto innerArea = channelArea.reduced (bevelWidth);
        const auto inner = roundedBox (innerArea, innerArea.getHeight() * 0.5f);
        const auto slot = roundedBox (slotArea, slotArea.getHeight() * 0.5f);

        // A sunken channel: its rim is shadowed at the top and catches light along the bottom.
        canvas.fill (outer, verticalGradient (Palette::recess, Palette::edgeLight, channelArea));
        canvas.fill (inner, verticalGradient (Palette::recess, Palette::charcoalDeep, innerArea));
        canvas.fill (canvas.innerShade (inner, { 0.0f, 4.0f }, 8.0f), Palette::shadow.withAlpha (0.7f));
        // Masked by the outer shape, so the grain stays within the channel.
        canvas.addGrain (canvas.maskOf (outer), 0.012f, channelGrainSeed);

        // A faint light just below the slot is painted first, then the slot's black on top of it.
        canvas.fill (canvas.halo (slot, { 0.0f, 1.0f }, 1.5f), Palette::highlight.withAlpha (0.06f));
        canvas.fill (slot, Palette::shadow);
    }

    void paintTicks (Canvas& canvas)
    {
        for (const auto& tick : ticks)
        {
            // For each mark the scale's glow is 0.6 times its brightness. The last mark's 0.34
            // gives about 0.2.
            const juce::Rectangle<float> area (tick.x - 1.0f, tick.top, tickWidth, tick.bottom - tick.top);
            const auto mark = roundedBox (area, tickWidth * 0.5f);

            canvas.fill (canvas.halo (mark, {}, 6.0f).amplify (1.5f), Palette::accentDeep.withAlpha (0.6f * tick.brightness));
            canvas.fill (mark, Palette::accent.withMultipliedBrightness (tick.brightness));
        }
    }

    void paintThumbBody (Canvas& canvas)
    {
        const auto body = roundedBox (thumbArea, thumbRadius);
        const auto faceArea = thumbArea.reduced (bevelWidth);
        const auto face = roundedBox (faceArea, thumbRadius - bevelWidth);
        const auto dishArea = thumbArea.reduced (dishInset);
        const auto dish = roundedBox (dishArea, thumbRadius - dishInset);

        // Light at the top and dark at the bottom around the 3-pixel rim make the body read as a
        // raised bevel.
        canvas.fill (body, verticalGradient (Palette::edgeLight, Palette::recess, thumbArea));
        canvas.fill (face, verticalGradient (Palette::charcoalLit, Palette::charcoalDeep, faceArea));

        // A shallow dish for the finger: darker where its upper wall shades it.
        canvas.fill (dish, verticalGradient (Palette::charcoalDeep, Palette::charcoal, dishArea));
        canvas.fill (canvas.innerShade (dish, { 0.0f, 3.0f }, 6.0f), Palette::shadow.withAlpha (0.45f));
        // The dish's own area is cut out of the halo, so only a thin light edge outside the dish's
        // lower rim remains.
        canvas.fill (canvas.halo (dish, { 0.0f, 1.0f }, 1.0f).cutAway (canvas.maskOf (dish)), Palette::highlight.withAlpha (0.10f));
        canvas.addGrain (canvas.maskOf (body), 0.025f, thumbGrainSeed);
    }

    void paintLightLine (Canvas& canvas)
    {
        // The line's recess is 3 pixels wider on every side: 9 wide with a radius of 4.5.
        const auto recessArea = lightLineArea.expanded (3.0f);
        const auto recess = roundedBox (recessArea, recessArea.getWidth() * 0.5f);
        const auto line = roundedBox (lightLineArea, lightLineArea.getWidth() * 0.5f);

        canvas.fill (recess, Palette::recess);
        // A wide, faint glow first, then a tighter, brighter one.
        canvas.fill (canvas.halo (line, {}, 14.0f).amplify (3.0f), Palette::accentDeep.withAlpha (0.45f));
        canvas.fill (canvas.halo (line, {}, 5.0f).amplify (1.5f), Palette::accent.withAlpha (0.9f));

        // The line runs across its 3-pixel width, from x 68.5 to 71.5. It is accent at both edges
        // and accentCore at the middle.
        juce::ColourGradient core (Palette::accent, lightLineArea.getX(), 0.0f, Palette::accent, lightLineArea.getRight(), 0.0f, false);
        core.addColour (0.5, Palette::accentCore);
        canvas.fill (line, core);
    }
}

juce::Image paintTrack()
{
    Canvas canvas (trackWidth, trackHeight);

    paintChannel (canvas);
    paintTicks (canvas);

    return canvas.render();
}

juce::Image paintThumb()
{
    Canvas canvas (thumbWidth, thumbHeight);

    paintThumbBody (canvas);
    paintLightLine (canvas);

    return canvas.render();
}
