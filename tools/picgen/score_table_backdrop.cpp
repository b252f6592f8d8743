/*
 * Builds the backdrop in layers on one canvas: landscape, glass panel, cup, then the button marks.
 * The layout constants are fractions that mirror the screen's rows and buttons, and they must
 * change together with that screen. Shapes are drawn as signed distances, where the smaller of two
 * distances joins two shapes into one, so their overlap gets no seam and no double opacity. Sizes
 * of the cup and the marks are plain pixels around a centre given in fractions.
 */
#include "tools/picgen/score_table_backdrop.h"

#include <algorithm>
#include <cmath>

#include "tools/picgen/landscape_layers.h"
#include "tools/picgen/shapes.h"

namespace picgen {

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;

// The screen's layout, in fractions of the picture.
constexpr float kRowTop = 0.27f;
// Fifteen rows of 0.03 from 0.27 end at 0.72, inside the glass, which runs from 0.24 to 0.755.
constexpr float kRowStep = 0.03f;
constexpr int kRows = 15;
// These centres are written as a corner plus half a size, so the first number can be compared with
// the button's own position.
constexpr float kArrowX = 0.745f + 0.011f;
constexpr float kUpArrowY = 0.27f + 0.015f;
constexpr float kDownArrowY = 0.702f + 0.015f;
// Already in pixels, unlike the arrow constants above: (0.811 + 0.071) * 1024 is about 903 and
// (0.71 + 0.0215) * 768 about 562.
constexpr Point kOwnButtonCentre{(0.811f + 0.071f) * kW, (0.71f + 0.0215f) * kH};
constexpr Point kBackButtonCentre{(0.049f + 0.071f) * kW, (0.71f + 0.0215f) * kH};

Point at(float xFrac, float yFrac) { return {xFrac * kW, yFrac * kH}; }

// Far things first, so nearer ones cover them. The trees get the same `near` layer as the hill
// they stand on; changing one without the other would part them from its ridge.
void paintLandscape(Canvas& c) {
    constexpr float kHorizon = kH * 0.62f;
    paintSky(c, {{0.0f, rgb(0x2A5C9A)}, {0.55f, rgb(0x5E94C8)}, {1.0f, rgb(0xC9DCEA)}}, kHorizon);
    addGlow(c, {.centre = at(0.15f, 0.18f), .colour = rgb(0xFFF1D6), .radiusPx = kW * 0.28f, .strength = 0.25f});
    paintClouds(c,
                {.seed = 211u, .scaleXPx = 260.0f, .scaleYPx = 40.0f, .threshold = 0.56f, .top = 0.06f,
                 .bottom = 0.8f, .shade = rgb(0xA7B9CC), .lit = rgb(0xFFFFFF), .opacity = 0.85f},
                kHorizon);
    const Rgba haze = rgb(0xB0C4D3);
    const HillLayer far{.seed = 223u, .baseY = kHorizon - 12.0f, .amplitudePx = 40.0f, .wavelengthPx = 230.0f,
                        .ridgeColour = rgb(0x7890A6), .footColour = rgb(0x8AA0B3), .footDepthPx = 120.0f,
                        .haze = haze, .hazeAmount = 0.25f};
    const HillLayer near{.seed = 227u, .baseY = kHorizon + 110.0f, .amplitudePx = 70.0f, .wavelengthPx = 300.0f,
                         .ridgeColour = rgb(0x5A8A3A), .footColour = rgb(0x2B4F20), .footDepthPx = 190.0f,
                         .haze = haze, .hazeAmount = 0.1f, .texture = 0.14f};
    paintHills(c, far);
    paintHills(c, near);
    paintTrees(c, near, {.seed = 229u, .spacingPx = 15.0f, .sizePx = 8.0f, .density = 0.3f, .colour = rgb(0x24421A)});
    applyVignette(c, 0.25f);
}

// Dark glass behind the rows with a faint rim, every other row a shade lighter so the eye
// follows a name to its score.
void paintTablePanel(Canvas& c) {
    const Point centre = at(0.5f, (0.24f + 0.755f) / 2.0f);
    const float hx = 0.29f * kW;
    const float hy = (0.755f - 0.24f) / 2.0f * kH;
    const Rgba glass = rgb(0x0C1624);
    const Rgba rim = rgb(0x9FB6D2);
    const Rgba stripe = rgb(0x28405E);
    c.paint([&](float x, float y) {
        const float d = roundedBoxDistance({x, y}, centre, hx, hy, 14.0f);
        const float inside = coverage(d);
        if (inside <= 0.0f) return Rgba{};
        // Gives the row as a fraction whose whole part is the index. At y = 250 it is (0.3255 -
        // 0.27) / 0.03 = 1.85, row 1, which is odd and so striped; row 0 stays plain. The 12 pixel
        // inset keeps stripes off the rim.
        const float row = (y / kH - kRowTop) / kRowStep;
        const bool striped = row >= 0.0f && row < kRows && static_cast<int>(row) % 2 == 1 && x > centre.x - hx + 12.0f &&
                             x < centre.x + hx - 12.0f;
        Rgba colour = striped ? mix(glass, stripe, 0.55f) : glass;
        // The rim is centred one pixel inside the outline, at d = -1. It is full within half a
        // pixel of that line and gone two pixels from it.
        const float onRim = 1.0f - smoothstep(0.5f, 2.0f, std::abs(d + 1.0f));
        colour = mix(colour, rim, onRim);
        // Glass is 0.82 opaque and the rim rises to 1, so the landscape shows faintly through the
        // table but not through its border.
        return withAlpha(colour, inside * (0.82f + 0.18f * onRim));
    });
}

// A two-handled cup on a stepped foot, above the table.
void paintCup(Canvas& c) {
    const Point top = at(0.5f, 0.105f);
    const Rgba gold = rgb(0xE8B93A);
    const Rgba shine = rgb(0xFFF0B0);
    const std::vector<Point> bowl{{top.x - 34.0f, top.y - 30.0f}, {top.x + 34.0f, top.y - 30.0f},
                                  {top.x + 26.0f, top.y + 6.0f},  {top.x + 8.0f, top.y + 20.0f},
                                  {top.x - 8.0f, top.y + 20.0f},  {top.x - 26.0f, top.y + 6.0f}};
    c.paint([&](float x, float y) {
        const Point p{x, y};
        // Bowl, stem and foot are joined before any colour is chosen, so the whole cup takes one
        // shading.
        float d = polygonDistance(p, bowl);
        d = std::min(d, roundedBoxDistance(p, {top.x, top.y + 30.0f}, 5.0f, 10.0f, 2.0f));
        d = std::min(d, roundedBoxDistance(p, {top.x, top.y + 43.0f}, 22.0f, 5.0f, 3.0f));
        for (const float side : {-1.0f, 1.0f}) {
            const float ring = std::abs(circleDistance(p, {top.x + side * 36.0f, top.y - 14.0f}, 12.0f)) - 3.5f;
            // The ring counts only beyond 34 pixels from the axis, the half width of the bowl's
            // top, so a handle does not run across the bowl. Multiplying by `side` lets one test
            // serve left and right.
            if ((x - top.x) * side > 34.0f) d = std::min(d, ring);
        }
        // The edges run from right to left, so the shine grows toward the left, up to a share of
        // 0.6.
        const float lit = smoothstep(top.x + 20.0f, top.x - 24.0f, x);
        return withAlpha(mix(gold, shine, 0.6f * lit), coverage(d));
    });
}

void paintMark(Canvas& c, const std::vector<Point>& corners, Rgba colour) {
    c.paint([&](float x, float y) { return withAlpha(colour, coverage(polygonDistance({x, y}, corners))); });
}

// Triangles pointing up and down where the arrow buttons page, joined by a thin rail.
void paintArrows(Canvas& c, Rgba colour) {
    const Point up = at(kArrowX, kUpArrowY);
    const Point down = at(kArrowX, kDownArrowY);
    constexpr float kHalf = 8.0f;
    paintMark(c, {{up.x, up.y - kHalf}, {up.x + kHalf, up.y + kHalf * 0.7f}, {up.x - kHalf, up.y + kHalf * 0.7f}},
              colour);
    paintMark(c,
              {{down.x, down.y + kHalf}, {down.x - kHalf, down.y - kHalf * 0.7f}, {down.x + kHalf, down.y - kHalf * 0.7f}},
              colour);
    // The rail stops 20 pixels short of each triangle's centre, leaving a gap beyond the 5.6
    // pixels to its base, and has half the marks' opacity.
    c.paint([&](float x, float y) {
        const float d = segmentDistance({x, y}, {up.x, up.y + 20.0f}, {down.x, down.y - 20.0f}, 1.2f);
        return withAlpha(colour, 0.5f * coverage(d));
    });
}

// A sight ring with a dot: "find me".
void paintOwnPlaceMark(Canvas& c, Rgba colour) {
    const Point m = kOwnButtonCentre;
    c.paint([&](float x, float y) {
        const Point p{x, y};
        // A ring of radius 11 and half width 2 covers 9 to 13 pixels from the centre. The four
        // strokes run from 8 to 17, crossing it but staying clear of the dot, which ends at 3.5.
        float d = std::abs(circleDistance(p, m, 11.0f)) - 2.0f;
        d = std::min(d, circleDistance(p, m, 3.5f));
        for (const Point dir : {Point{1.0f, 0.0f}, Point{-1.0f, 0.0f}, Point{0.0f, 1.0f}, Point{0.0f, -1.0f}}) {
            const Point a{m.x + dir.x * 8.0f, m.y + dir.y * 8.0f};
            const Point b{m.x + dir.x * 17.0f, m.y + dir.y * 17.0f};
            d = std::min(d, segmentDistance(p, a, b, 1.6f));
        }
        return withAlpha(colour, coverage(d));
    });
}

// An arrow pointing left: back.
void paintBackMark(Canvas& c, Rgba colour) {
    const Point m = kBackButtonCentre;
    c.paint([&](float x, float y) {
        const Point p{x, y};
        // The three strokes share the end at m.x - 16, which makes the tip. The joined distance
        // gives the overlap there a single opacity.
        float d = segmentDistance(p, {m.x - 16.0f, m.y}, {m.x + 18.0f, m.y}, 2.4f);
        d = std::min(d, segmentDistance(p, {m.x - 16.0f, m.y}, {m.x - 5.0f, m.y - 10.0f}, 2.4f));
        d = std::min(d, segmentDistance(p, {m.x - 16.0f, m.y}, {m.x - 5.0f, m.y + 10.0f}, 2.4f));
        return withAlpha(colour, coverage(d));
    });
}

}  // namespace

Canvas drawScoreTableBackdrop() {
    Canvas c(kW, kH);
    paintLandscape(c);
    // The panel must precede the arrow marks, which stand at 0.756 of the width, within the glass
    // that ends at 0.79; painted later it would dim them. The other two marks lie outside it.
    paintTablePanel(c);
    paintCup(c);
    const Rgba mark = rgb(0xF4F7FB);
    paintArrows(c, mark);
    paintOwnPlaceMark(c, mark);
    paintBackMark(c, mark);
    return c;
}

}  // namespace picgen
