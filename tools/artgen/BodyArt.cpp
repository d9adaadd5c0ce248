/*
 * Paints the device body in layers: a stepped shell, a raised frame, a gasket holding a backlit
 * glass pane with grid and sheen, a groove and a brushed control panel. The shell comes from
 * roundedPolygon, which rounds each corner of a right-angled polygon with a cubic quarter arc, and
 * shellOutline insets that polygon for the chamfer face and edge hairline. Soft shadows,
 * highlights and glows are masks derived from the same paths, and fixed seeds make every run
 * identical.
 */
#include "ArtShapes.h"
#include "Canvas.h"
#include "Palette.h"
#include "Pictures.h"

namespace
{
    using namespace ArtShapes;

    constexpr int bodyWidth = 1051;
    constexpr int bodyHeight = 798;

    /** The shell's silhouette: a rounded slab whose top edge steps up into a tab at the left. */
    namespace Shell
    {
        // In picture pixels the slab spans x 8..1044 and y 40..790, and the tab rises from its top
        // edge to y = 8 between x = 25 and 576.
        constexpr float left = 8.0f, right = 1044.0f, top = 40.0f, bottom = 790.0f;
        constexpr float tabLeft = 25.0f, tabRight = 576.0f, tabTop = 8.0f;
        constexpr float cornerRadius = 30.0f, shoulderRadius = 10.0f, tabRadius = 14.0f, filletRadius = 6.0f;
        constexpr float chamferWidth = 5.0f;
    }

    const juce::Rectangle<float> frameArea  { 66.0f, 70.0f, 938.0f, 466.0f };
    const juce::Rectangle<float> glassArea  { 139.0f, 153.0f, 823.0f, 335.0f };   // right edge where the editor's screen ends
    const juce::Rectangle<float> grooveArea { 70.0f, 540.5f, 930.0f, 4.0f };
    const juce::Rectangle<float> panelArea  { 66.0f, 550.0f, 938.0f, 203.0f };

    constexpr float frameRadius = 22.0f;
    constexpr float gasketWidth = 12.0f;
    constexpr float glassRadius = 5.0f;
    constexpr float gridPitch = 22.0f;
    constexpr float panelRadius = 16.0f;

    constexpr juce::int64 shellGrainSeed = 0x0a1f;
    constexpr juce::int64 glassGrainSeed = 0x61a5;
    constexpr juce::int64 brushingSeed = 0x7b03;

    struct Corner
    {
        juce::Point<float> point;
        float radius;
    };

    /** Joins the corners of a right-angled polygon with quarter-circle arcs, convex or concave alike. */
    juce::Path roundedPolygon (const std::vector<Corner>& corners)
    {
        constexpr float kappa = 0.5523f; // control-point distance that makes a cubic a quarter circle

        juce::Path path;
        const auto count = corners.size();

        for (size_t i = 0; i < count; ++i)
        {
            const auto& previous = corners[(i + count - 1) % count].point;
            const auto& next = corners[(i + 1) % count].point;
            const auto& corner = corners[i];

            // The arc starts radius pixels back along the edge to the previous corner and ends
            // radius pixels along the edge to the next: corner (8, 40) with radius 10 and
            // neighbours (8, 790) and (25, 40) gives start (8, 50) and end (18, 40). Consecutive
            // corners must differ, since each edge length divides the radius.
            const auto start = corner.point + (previous - corner.point) * (corner.radius / corner.point.getDistanceFrom (previous));
            const auto end = corner.point + (next - corner.point) * (corner.radius / corner.point.getDistanceFrom (next));

            // Each pass draws the straight run from the previous arc's end to this arc's start;
            // closeSubPath draws the run into the first arc.
            if (i == 0)
                path.startNewSubPath (start);
            else
                path.lineTo (start);

            // Both control points lie kappa of the way from the arc's ends to the corner, so the
            // curve bends into it; the polygon's turn direction alone makes it convex or concave.
            path.cubicTo (start + (corner.point - start) * kappa, end + (corner.point - end) * kappa, end);
        }

        path.closeSubPath();
        return path;
    }

    /** The shell outline shrunk inwards by the given distance, for chamfers and edge lines. */
    juce::Path shellOutline (float inset)
    {
        using namespace Shell;

        // Insetting shrinks convex radii and grows concave ones by the same distance, keeping the
        // new edge parallel; convex radii stop at zero, leaving a sharp corner. With inset 5, the
        // 30 corners become 25 and the 6 fillets become 11.
        const auto convex = [inset] (float radius) { return juce::jmax (0.0f, radius - inset); };
        const auto concave = [inset] (float radius) { return radius + inset; };

        const auto l = left + inset, r = right - inset, t = top + inset, b = bottom - inset;
        const auto tabL = tabLeft + inset, tabR = tabRight - inset, tabT = tabTop + inset;

        // Corners run clockwise on screen from the slab's top-left shoulder, round the tab, then
        // through the slab's three remaining corners.
        return roundedPolygon ({ { { l, t }, convex (shoulderRadius) },
                                 { { tabL, t }, concave (filletRadius) },
                                 { { tabL, tabT }, convex (tabRadius) },
                                 { { tabR, tabT }, convex (tabRadius) },
                                 { { tabR, t }, concave (filletRadius) },
                                 { { r, t }, convex (cornerRadius) },
                                 { { r, b }, convex (cornerRadius) },
                                 { { l, b }, convex (cornerRadius) } });
    }

    void paintShell (Canvas& canvas)
    {
        // The face is 5 pixels smaller and filled over the outline, so only a 5-pixel band of the
        // first gradient remains as the chamfer.
        const auto outline = shellOutline (0.0f);
        const auto face = shellOutline (Shell::chamferWidth);
        const auto bounds = outline.getBounds();

        // The chamfer catches the light along the top and falls into shadow along the bottom.
        canvas.fill (outline, verticalGradient (Palette::edgeLight, Palette::recess, bounds));
        canvas.fill (face, verticalGradient (Palette::charcoalLit, Palette::charcoalDeep, bounds));

        canvas.fill (canvas.innerShade (face, { 0.0f, 1.5f }, 1.0f), Palette::highlight.withAlpha (0.10f));
        // Outline minus the outline inset by 1 pixel leaves a hairline along the outer edge,
        // darkened.
        canvas.fill (canvas.maskOf (outline).cutAway (canvas.maskOf (shellOutline (1.0f))), Palette::shadow.withAlpha (0.55f));
        canvas.addGrain (canvas.maskOf (outline), 0.010f, shellGrainSeed);
    }

    void paintRaisedFrame (Canvas& canvas)
    {
        const auto frame = roundedBox (frameArea, frameRadius);
        const auto frameFace = roundedBox (frameArea.reduced (3.0f), frameRadius - 3.0f);

        // Drop shadows, a wide one 8 pixels down and a tight one 2 down, painted first so the
        // frame covers their inner parts.
        canvas.fill (canvas.halo (frame, { 0.0f, 8.0f }, 18.0f), Palette::shadow.withAlpha (0.55f));
        canvas.fill (canvas.halo (frame, { 0.0f, 2.0f }, 4.0f), Palette::shadow.withAlpha (0.60f));

        canvas.fill (frame, verticalGradient (Palette::edgeLight, Palette::recess, frameArea));
        canvas.fill (frameFace, verticalGradient (Palette::charcoalLit.brighter (0.08f), Palette::charcoal, frameArea));
        canvas.fill (canvas.innerShade (frameFace, { 0.0f, 1.5f }, 1.0f), Palette::highlight.withAlpha (0.14f));
    }

    /** The dark gasket the glass sits in, sunk below the frame's face. */
    void paintScreenRecess (Canvas& canvas)
    {
        // Lip and gasket grow from the glass by 15 and 12 pixels, and their radii grow by the same
        // amounts so all corners stay concentric.
        const auto lipArea = glassArea.expanded (gasketWidth + 3.0f);
        const auto lip = roundedBox (lipArea, glassRadius + gasketWidth + 3.0f);
        const auto gasket = roundedBox (glassArea.expanded (gasketWidth), glassRadius + gasketWidth);

        // A recess is lit on its lower wall and shadowed under its upper one.
        canvas.fill (lip, verticalGradient (Palette::recess, Palette::edgeLight, lipArea));
        canvas.fill (gasket, Palette::recess);
        canvas.fill (canvas.innerShade (gasket, { 0.0f, 5.0f }, 8.0f), Palette::shadow.withAlpha (0.80f));
    }

    void paintGrid (juce::Graphics& g)
    {
        // From a whole-pixel centre, one vertical and one horizontal line cross mid-pane and the
        // rest step 22 pixels outwards until they leave the pane; the second loop of each pair
        // starts one pitch out so the centre line isn't drawn twice.
        const auto centre = glassArea.getCentre().toInt();
        g.setColour (Palette::glassGrid.withAlpha (0.11f));

        for (auto x = (float) centre.x; x > glassArea.getX(); x -= gridPitch)
            g.fillRect (juce::Rectangle<float> (x, glassArea.getY(), 1.0f, glassArea.getHeight()));

        for (auto x = (float) centre.x + gridPitch; x < glassArea.getRight(); x += gridPitch)
            g.fillRect (juce::Rectangle<float> (x, glassArea.getY(), 1.0f, glassArea.getHeight()));

        for (auto y = (float) centre.y; y > glassArea.getY(); y -= gridPitch)
            g.fillRect (juce::Rectangle<float> (glassArea.getX(), y, glassArea.getWidth(), 1.0f));

        for (auto y = (float) centre.y + gridPitch; y < glassArea.getBottom(); y += gridPitch)
            g.fillRect (juce::Rectangle<float> (glassArea.getX(), y, glassArea.getWidth(), 1.0f));
    }

    /** A broad, faint reflection across the upper left, as on a real pane. */
    void paintSheen (juce::Graphics& g)
    {
        juce::Path band;
        band.startNewSubPath (glassArea.getTopLeft());
        band.lineTo (glassArea.getX() + glassArea.getWidth() * 0.62f, glassArea.getY());
        band.lineTo (glassArea.getX() + glassArea.getWidth() * 0.30f, glassArea.getBottom());
        band.lineTo (glassArea.getBottomLeft());
        band.closeSubPath();

        g.setGradientFill (juce::ColourGradient (Palette::highlight.withAlpha (0.16f), glassArea.getTopLeft(),
                                                 Palette::highlight.withAlpha (0.0f), glassArea.getCentre(), false));
        g.fillPath (band);
    }

    void paintGlass (Canvas& canvas)
    {
        const auto glass = roundedBox (glassArea, glassRadius);
        const auto centre = glassArea.getCentre();

        // Backlight leaking onto the gasket around the pane.
        canvas.fill (canvas.halo (glass, {}, 10.0f), Palette::glass.withAlpha (0.16f));
        canvas.fill (glass, Palette::glass);

        // The radial gradient reaches 20 pixels above the pane's top; the stretch widens it by
        // width over height, about 2.46, around the centre, turning the glow into an ellipse of
        // the pane's shape.
        const juce::ColourGradient litCentre (Palette::glassLit.withAlpha (0.75f), centre,
                                              Palette::glassLit.withAlpha (0.0f), { centre.x, glassArea.getY() - 20.0f }, true);
        const auto stretch = juce::AffineTransform::scale (glassArea.getWidth() / glassArea.getHeight(), 1.0f, centre.x, centre.y);
        canvas.fill (glass, juce::FillType (litCentre).transformed (stretch));

        auto& g = canvas.graphics();
        // Saving and restoring the clip confines grid and sheen to the rounded pane without
        // limiting later fills.
        g.saveState();
        g.reduceClipRegion (glass);
        paintGrid (g);
        paintSheen (g);
        g.restoreState();

        // The glass minus a heavily blurred copy leaves coverage rising gradually towards the
        // edges, tinting them with the rim colour; the next fills add a shadow under the top edge
        // and a dark hairline.
        canvas.fill (canvas.innerShade (glass, {}, 70.0f), Palette::glassRim.withAlpha (0.80f));
        canvas.fill (canvas.innerShade (glass, { 0.0f, 6.0f }, 10.0f), Palette::shadow.withAlpha (0.30f));
        canvas.fill (canvas.innerShade (glass, {}, 1.5f), Palette::shadow.withAlpha (0.45f));
        canvas.addGrain (canvas.maskOf (glass), 0.006f, glassGrainSeed);
    }

    void paintGroove (Canvas& canvas)
    {
        const auto groove = roundedBox (grooveArea, grooveArea.getHeight() * 0.5f);

        canvas.fill (canvas.halo (groove, { 0.0f, 1.5f }, 1.5f), Palette::highlight.withAlpha (0.07f));
        canvas.fill (groove, Palette::recess);
        canvas.fill (canvas.innerShade (groove, { 0.0f, 1.5f }, 1.5f), Palette::shadow.withAlpha (0.7f));
    }

    /** Fine horizontal brushing: each row gets its own slowly wandering streak brightness. */
    std::function<float (float, float)> horizontalBrushing (float strength)
    {
        constexpr int segmentLength = 48;
        // 1051 / 48 is 21 in integer division, plus 2 gives 23 values per row: the segment is
        // clamped to 21 and interpolation reads one past it.
        constexpr int segments = bodyWidth / segmentLength + 2;

        juce::Random random (brushingSeed);
        // The returned function captures the shared_ptr, so the table outlives this call and all
        // copies share it.
        auto streaks = std::make_shared<std::vector<float>> ((size_t) (bodyHeight * segments));

        for (auto& s : *streaks)
            s = (random.nextFloat() * 2.0f - 1.0f) * strength;

        return [streaks] (float x, float y)
        {
            const auto row = juce::jlimit (0, bodyHeight - 1, (int) y);
            const auto position = x / (float) segmentLength;
            const auto segment = juce::jlimit (0, segments - 2, (int) position);
            const auto* line = streaks->data() + row * segments;
            // Interpolates between neighbouring segment values: x = 100 gives position 2.083,
            // blending 92% of segment 2 with 8% of segment 3, always within plus or minus
            // strength.
            return juce::jmap (position - (float) segment, line[segment], line[segment + 1]);
        };
    }

    /** The control deck: a shallow, brushed recess left empty for the knobs and slider. Its side and
        bottom edges stay faint because the knobs overhang them.
    */
    void paintPanel (Canvas& canvas)
    {
        const auto panel = roundedBox (panelArea, panelRadius);
        const auto deck = canvas.maskOf (panel);
        const auto top = panelArea.getY();

        canvas.fill (canvas.halo (panel, { 0.0f, 1.0f }, 1.5f), Palette::highlight.withAlpha (0.035f));
        canvas.fill (deck, Palette::shadow.withAlpha (0.16f));
        // At strength 0.012 a fully opaque channel moves by at most about 3 of its 255 levels.
        canvas.shade (deck, horizontalBrushing (0.012f));
        canvas.fill (panel, juce::ColourGradient::vertical (Palette::shadow.withAlpha (0.45f), top, Palette::shadow.withAlpha (0.0f), top + 18.0f));
    }
}

juce::Image paintBody()
{
    // Layers go back to front, each drawn over earlier ones, so reordering these calls changes
    // what stays visible.
    Canvas canvas (bodyWidth, bodyHeight);

    paintShell (canvas);
    paintRaisedFrame (canvas);
    paintScreenRecess (canvas);
    paintGlass (canvas);
    paintGroove (canvas);
    paintPanel (canvas);

    return canvas.render();
}
