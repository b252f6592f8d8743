/*
 * Paints a sunlit landscape from back to front and then lays two sheets of dark glass over it,
 * where the screen puts its pictures and buttons. Everything is drawn on one canvas, so the order
 * of calls is the depth order. Heights of the hills hang on the horizon, while the glass is placed
 * by fractions of the whole picture. No other state is shared between the steps.
 */
#include "tools/picgen/select_backdrop.h"

#include "tools/picgen/landscape_layers.h"
#include "tools/picgen/shapes.h"

namespace picgen {

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;

// Holds four edges as fractions, not a corner and a size. Right must exceed left and bottom exceed
// top, or the half sizes worked out from them turn negative.
struct Panel {
    float left;
    float top;
    float right;
    float bottom;
};

// Smoked glass with a thin light rim, so the pictures laid over it stand apart from the
// busy landscape behind.
void paintGlassPanel(Canvas& canvas, const Panel& fraction, float radiusPx) {
    // The distance function wants a centre and half sizes in pixels. Edges 0.33 and 0.67 become
    // 337.9 and 686.1, so the centre is 512 and hx about 174.
    const float left = fraction.left * kW;
    const float top = fraction.top * kH;
    const float right = fraction.right * kW;
    const float bottom = fraction.bottom * kH;
    const Point centre{(left + right) / 2.0f, (top + bottom) / 2.0f};
    const float hx = (right - left) / 2.0f;
    const float hy = (bottom - top) / 2.0f;
    const Rgba glass = withAlpha(rgb(0x0B1320), 0.62f);
    const Rgba rim = withAlpha(rgb(0xC8D8EA), 0.55f);
    canvas.paint([&](float x, float y) {
        const float d = roundedBoxDistance({x, y}, centre, hx, hy, radiusPx);
        // Coverage softens the glass edge; the sheen is 0.12 at the top, 0.06 halfway down and 0
        // at the bottom.
        const float inside = coverage(d);
        // Slightly lighter toward the top edge, as glass catching the sky.
        const float sheen = 0.12f * (1.0f - smoothstep(top, bottom, y));
        Rgba colour = lifted(glass, rgb(0x9FB4CC), sheen);
        // Alpha is set again after the lightening, so the opacity depends on the glass and the
        // edge alone, whatever the sheen did to the colour.
        colour = withAlpha(colour, glass.a * inside);
        const float edge = coverage(d + 1.5f) - coverage(d - 1.5f);
        return edge > 0.0f && d > -2.0f ? mix(colour, rim, edge) : colour;
    });
}

}  // namespace

Canvas drawSelectBackdrop() {
    // At 0.58 of 768 the horizon is about 445. The three hill bases follow from it: 10 pixels
    // above, 60 below and 190 below, each nearer layer lower in the picture.
    constexpr float kHorizon = kH * 0.58f;
    Canvas c(kW, kH);
    paintSky(c, {{0.0f, rgb(0x2F5E96)}, {0.5f, rgb(0x6C9CCB)}, {0.85f, rgb(0xB7D0E4)}, {1.0f, rgb(0xEAE4D6)}},
             kHorizon);
    const Point sun{kW * 0.18f, kH * 0.2f};
    addGlow(c, {.centre = sun, .colour = rgb(0xFFE2B8), .radiusPx = kW * 0.28f, .strength = 0.22f});
    paintClouds(c,
                {.seed = 181u, .scaleXPx = 260.0f, .scaleYPx = 40.0f, .threshold = 0.57f, .top = 0.06f,
                 .bottom = 0.75f, .shade = rgb(0xA3B6CB), .lit = rgb(0xFFFBF2), .opacity = 0.85f},
                kHorizon);
    const Rgba sunlight = rgb(0xFFE9C8);
    const Rgba haze = rgb(0xB4C7D6);
    const HillLayer far{.seed = 191u, .baseY = kHorizon - 10.0f, .amplitudePx = 70.0f, .wavelengthPx = 240.0f,
                        .ridgeColour = rgb(0x7C8FA6), .footColour = rgb(0x8DA0B3), .footDepthPx = 110.0f,
                        .haze = haze, .hazeAmount = 0.3f, .texture = 0.03f, .rimLight = sunlight,
                        .rimAmount = 0.08f};
    const HillLayer middle{.seed = 193u, .baseY = kHorizon + 60.0f, .amplitudePx = 50.0f, .wavelengthPx = 200.0f,
                           .ridgeColour = rgb(0x6B8A4E), .footColour = rgb(0x4B6A3A), .footDepthPx = 140.0f,
                           .haze = haze, .hazeAmount = 0.22f, .texture = 0.12f, .rimLight = sunlight,
                           .rimAmount = 0.08f};
    const HillLayer near{.seed = 197u, .baseY = kHorizon + 190.0f, .amplitudePx = 60.0f, .wavelengthPx = 340.0f,
                         .ridgeColour = rgb(0x55803A), .footColour = rgb(0x2A4A20), .footDepthPx = 160.0f,
                         .haze = haze, .texture = 0.16f, .rimLight = sunlight, .rimAmount = 0.1f};
    paintHills(c, far);
    paintHills(c, middle);
    // The middle trees go on before the near hill, so that hill can cover any that reach down
    // behind it.
    paintTrees(c, middle, {.seed = 199u, .spacingPx = 10.0f, .sizePx = 5.0f, .density = 0.4f, .colour = rgb(0x3A5C36)});
    paintHills(c, near);
    paintTrees(c, near, {.seed = 211u, .spacingPx = 15.0f, .sizePx = 9.0f, .density = 0.3f, .colour = rgb(0x22401A)});
    // Applied before the glass, so the darkened corners do not reach the panels. The upper panel
    // ends at 0.695 and the lower one starts at 0.70, leaving a strip of about 4 pixels between
    // them.
    applyVignette(c, 0.3f);
    // The preview and the name line below it.
    paintGlassPanel(c, {0.33f, 0.23f, 0.67f, 0.695f}, 10.0f);
    // The thumbnails, the page arrows and the two standard buttons at either end.
    paintGlassPanel(c, {0.03f, 0.70f, 0.97f, 0.80f}, 12.0f);
    return c;
}

}  // namespace picgen
