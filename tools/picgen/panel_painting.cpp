/*
 * Turns boxes given in canvas fractions into pixel shapes and paints them with a callback that is
 * asked for a colour at each pixel position. A shape is a signed distance to its outline, made
 * into soft-edged opacity by coverage(). The evening panel creates the canvas; the other painters
 * draw on a canvas they are given and keep no state, so the order of calls alone decides what lies
 * on top. Words go through paintText, whose result is dropped: a missing font costs the labels,
 * not the picture.
 */
#include "tools/picgen/panel_painting.h"

#include <cmath>
#include <vector>

#include "tools/picgen/landscape_layers.h"
#include "tools/picgen/shapes.h"

namespace picgen {

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;

// Horizontal fractions scale by the width and vertical ones by the height, so equal fractions are
// not equal lengths: 0.1 is 102.4 pixels across but 76.8 down.
float px(const Canvas& c, float fraction) { return fraction * static_cast<float>(c.width()); }
float py(const Canvas& c, float fraction) { return fraction * static_cast<float>(c.height()); }

// The half size is added while still in fractions. The box {0.22, 0.2, 0.56, 0.47} has its centre
// at 0.5 and 0.435, which is pixel 512, 334.08 on a 1024 x 768 canvas.
Point centreOf(const Canvas& c, const ScreenBox& b) { return {px(c, b.x + b.width / 2), py(c, b.y + b.height / 2)}; }

}  // namespace

Rgba labelInk() { return rgb(0xF2F5FA); }
Rgba softLabelInk() { return rgb(0xB8C6D8); }

TextStyle labelStyle(int sizePx, Rgba colour, TextAlign align, bool bold) {
    return TextStyle{.sizePx = sizePx, .bold = bold, .colour = colour, .shadow = withAlpha(rgb(0x02050A), 0.85f),
                     .align = align};
}

// The fill's own alpha is multiplied by the coverage, so a translucent plate stays translucent
// inside and only its edge is softened further.
void paintPlate(Canvas& c, const ScreenBox& b, float radiusPx, Rgba fill) {
    const Point centre = centreOf(c, b);
    const float hx = px(c, b.width) / 2;
    const float hy = py(c, b.height) / 2;
    c.paint([&](float fx, float fy) {
        return withAlpha(fill, fill.a * coverage(roundedBoxDistance({fx, fy}, centre, hx, hy, radiusPx)));
    });
}

void paintPlateRim(Canvas& c, const ScreenBox& b, float radiusPx, Rgba colour) {
    const Point centre = centreOf(c, b);
    const float hx = px(c, b.width) / 2;
    const float hy = py(c, b.height) / 2;
    c.paint([&](float fx, float fy) {
        const float d = roundedBoxDistance({fx, fy}, centre, hx, hy, radiusPx);
        // Taking the absolute distance turns the filled box into a line along its outline, and 0.6
        // is half the line's width: about 1.2 pixels, half inside the box and half outside.
        return withAlpha(colour, colour.a * coverage(std::abs(d) - 0.6f));
    });
}

// Paints from back to front: sky, glow, clouds, the farther hills, then the nearer ones, whose
// base lies 100 pixels lower. All of them hang on the horizon at 0.74 of the height, so moving it
// shifts the landscape together.
Canvas paintEveningPanel(const ScreenBox& panel, std::string_view title, float titleY) {
    constexpr float kHorizon = kH * 0.74f;
    Canvas c(kW, kH);
    paintSky(c, {{0.0f, rgb(0x0B1424)}, {0.55f, rgb(0x1D3150)}, {0.85f, rgb(0x4D5F7E)}, {1.0f, rgb(0x9C8A86)}},
             kHorizon);
    addGlow(c, {.centre = {kW * 0.3f, kHorizon}, .colour = rgb(0xE0A070), .radiusPx = kW * 0.35f, .strength = 0.18f,
                .flatten = 3.0f});
    paintClouds(c,
                {.seed = 211u, .scaleXPx = 260.0f, .scaleYPx = 26.0f, .threshold = 0.58f, .top = 0.25f,
                 .bottom = 0.9f, .shade = rgb(0x1B2438), .lit = rgb(0x8A7F8E), .opacity = 0.5f,
                 .lightFromBelow = true},
                kHorizon);
    paintHills(c, {.seed = 223u, .baseY = kHorizon - 10.0f, .amplitudePx = 40.0f, .wavelengthPx = 220.0f,
                   .ridgeColour = rgb(0x27324A), .footColour = rgb(0x1C2538), .footDepthPx = 100.0f,
                   .haze = rgb(0x4D5F7E), .hazeAmount = 0.2f});
    paintHills(c, {.seed = 227u, .baseY = kHorizon + 90.0f, .amplitudePx = 50.0f, .wavelengthPx = 300.0f,
                   .ridgeColour = rgb(0x111827), .footColour = rgb(0x0A0F19), .footDepthPx = 150.0f});
    // The vignette comes before the glass, so it darkens the landscape but not the panel or the
    // title.
    applyVignette(c, 0.3f);
    paintPlate(c, panel, 18.0f, withAlpha(rgb(0x0A111D), 0.8f));
    // Needs the same box and radius as the plate, or the line would leave the plate's corners.
    paintPlateRim(c, panel, 18.0f, withAlpha(rgb(0x8FA8CC), 0.35f));
    (void)paintText(c, title, px(c, 0.5f), py(c, titleY), labelStyle(34, labelInk(), TextAlign::Centre, true));
    return c;
}

void paintButtonWord(Canvas& c, const ScreenBox& b, std::string_view word, int sizePx) {
    paintPlate(c, b, 10.0f, withAlpha(rgb(0x22324C), 0.9f));
    const Point centre = centreOf(c, b);
    (void)paintText(c, word, centre.x, centre.y, labelStyle(sizePx, labelInk(), TextAlign::Centre, true));
}

// The gap of 0.006 is about 6 pixels at 1024 wide. The text starts there and is centred on the
// box's height.
void paintBoxWord(Canvas& c, const ScreenBox& box, std::string_view word) {
    (void)paintText(c, word, px(c, box.x + box.width + 0.006f), py(c, box.y + box.height / 2),
                    labelStyle(15, labelInk(), TextAlign::Left));
}

void paintRowLabel(Canvas& c, float rightX, float centreY, std::string_view words) {
    (void)paintText(c, words, px(c, rightX), py(c, centreY), labelStyle(16, softLabelInk(), TextAlign::Right, true));
}

void paintArrow(Canvas& c, const ScreenBox& b, bool pointsRight) {
    const Point centre = centreOf(c, b);
    // The triangle has a fixed size in pixels and does not grow with the box: 12 high, and 6 + 4.2
    // = 10.2 from tip to base.
    const float s = 6.0f;
    const float cx = centre.x;
    const float cy = centre.y;
    const std::vector<Point> corners = pointsRight
                                           ? std::vector<Point>{{cx - s * 0.7f, cy - s}, {cx + s, cy}, {cx - s * 0.7f, cy + s}}
                                           : std::vector<Point>{{cx + s * 0.7f, cy - s}, {cx - s, cy}, {cx + s * 0.7f, cy + s}};
    paintPlate(c, b, 5.0f, withAlpha(rgb(0x22324C), 0.9f));
    const Rgba ink = labelInk();
    c.paint([&](float fx, float fy) { return withAlpha(ink, coverage(polygonDistance({fx, fy}, corners))); });
}

}  // namespace picgen
