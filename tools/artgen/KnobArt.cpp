#include "ArtShapes.h"
#include "Canvas.h"
#include "Palette.h"
#include "Pictures.h"

namespace
{
    using namespace ArtShapes;

    constexpr int knobSize = 280;
    const juce::Point<float> centre { knobSize * 0.5f, knobSize * 0.5f };

    // Radii from the rim inwards: knurled grip, a groove, a turned chamfer, then the cap.
    constexpr float outerRadius = 138.0f;
    constexpr float gripInnerRadius = 112.0f;
    constexpr float chamferRadius = 109.0f;
    constexpr float capRadius = 100.0f;

    constexpr int ridgeCount = 96;
    constexpr float pointerDistance = 74.0f;
    constexpr float pointerRadius = 5.0f;

    constexpr juce::int64 turningSeed = 0x2c71;
    constexpr juce::int64 gripGrainSeed = 0x3e19;

    struct Polar
    {
        float radius, angle;
    };

    Polar polarAround (float x, float y)
    {
        const auto dx = x - centre.x, dy = y - centre.y;
        return { std::hypot (dx, dy), std::atan2 (dy, dx) };
    }

    juce::FillType radialFalloff (juce::Colour inner, juce::Colour outer, float innerRadius, float radius)
    {
        juce::ColourGradient gradient (inner, centre, outer, centre.translated (radius, 0.0f), true);
        gradient.addColour (innerRadius / radius, inner);
        return gradient;
    }

    Mask ringMask (const Canvas& canvas, float outer, float inner)
    {
        return canvas.maskOf (disc (centre, outer)).cutAway (canvas.maskOf (disc (centre, inner)));
    }

    /** Knurled ridges: a lit crest and a shaded flank per tooth, the same all the way round. */
    float knurlBrightness (float x, float y)
    {
        const auto polar = polarAround (x, y);
        const auto phase = polar.angle * (float) ridgeCount;
        const auto crest = std::pow (juce::jmax (0.0f, std::cos (phase)), 4.0f);
        return 0.16f * crest - 0.07f * std::sin (phase) - 0.05f;
    }

    void paintGrip (Canvas& canvas)
    {
        canvas.fill (disc (centre, outerRadius), Palette::charcoal);
        canvas.shade (ringMask (canvas, outerRadius, gripInnerRadius), knurlBrightness);

        // The skirt curves away from view towards its outer edge.
        canvas.fill (disc (centre, outerRadius), radialFalloff (Palette::shadow.withAlpha (0.0f), Palette::shadow.withAlpha (0.40f),
                                                                 gripInnerRadius + 4.0f, outerRadius));
        canvas.addGrain (canvas.maskOf (disc (centre, outerRadius)), 0.012f, gripGrainSeed);

        // A dark outer edge with a hairline of light just inside it keeps the knob distinct on the dark deck.
        canvas.fill (ringMask (canvas, outerRadius, outerRadius - 1.2f), Palette::shadow.withAlpha (0.5f));
        canvas.fill (ringMask (canvas, outerRadius - 1.2f, outerRadius - 2.4f), Palette::highlight.withAlpha (0.10f));
    }

    void paintChamfer (Canvas& canvas)
    {
        const auto groove = disc (centre, gripInnerRadius);
        const auto chamfer = disc (centre, chamferRadius);
        const auto bounds = chamfer.getBounds();

        canvas.fill (groove, Palette::recess);
        canvas.fill (chamfer, verticalGradient (Palette::edgeLight, Palette::charcoalDeep, bounds));
        canvas.fill (canvas.innerShade (chamfer, {}, 1.5f), Palette::highlight.withAlpha (0.10f));
    }

    /** Lathe marks: a random brightness per fine ring, plus the cross-shaped sheen turned metal shows. */
    std::function<float (float, float)> turnedFinish()
    {
        constexpr int ringsPerPixel = 3;
        constexpr auto ringCount = (int) capRadius * ringsPerPixel + 1;

        juce::Random random (turningSeed);
        auto rings = std::make_shared<std::vector<float>> ((size_t) ringCount);

        for (auto& ring : *rings)
            ring = random.nextFloat() * 2.0f - 1.0f;

        return [rings] (float x, float y)
        {
            const auto polar = polarAround (x, y);
            const auto ring = juce::jlimit (0, ringCount - 1, (int) (polar.radius * (float) ringsPerPixel));
            return 0.03f * (*rings)[(size_t) ring] + 0.07f * std::cos (2.0f * polar.angle + 0.6f);
        };
    }

    void paintCap (Canvas& canvas)
    {
        const auto cap = disc (centre, capRadius);

        canvas.fill (canvas.halo (cap, {}, 3.0f), Palette::shadow.withAlpha (0.6f));
        canvas.fill (cap, radialFalloff (Palette::charcoalLit, Palette::charcoalDeep, 0.0f, capRadius));
        canvas.shade (canvas.maskOf (cap), turnedFinish());
        canvas.fill (canvas.innerShade (cap, {}, 1.2f), Palette::highlight.withAlpha (0.08f));
    }

    /** The pointer: a lit dot set into a small dark well on the cap. Its hottest, bluest point is
        its centre, so the pointer reads true at any size.
    */
    void paintPointer (Canvas& canvas)
    {
        const auto position = centre.translated (0.0f, -pointerDistance);
        const auto well = disc (position, pointerRadius + 2.5f);
        const auto dot = disc (position, pointerRadius);

        canvas.fill (well, Palette::recess);
        canvas.fill (canvas.halo (dot, {}, 18.0f).amplify (2.0f), Palette::accentDeep.withAlpha (0.45f));
        canvas.fill (canvas.halo (dot, {}, 6.0f).amplify (1.3f), Palette::accent.withAlpha (0.75f));
        canvas.fill (dot, juce::ColourGradient (Palette::accentHot, position, Palette::accent, position.translated (pointerRadius, 0.0f), true));
    }
}

juce::Image paintKnob()
{
    Canvas canvas (knobSize, knobSize);

    paintGrip (canvas);
    paintChamfer (canvas);
    paintCap (canvas);
    paintPointer (canvas);

    return canvas.render();
}
