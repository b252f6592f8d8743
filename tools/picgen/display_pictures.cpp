#include "tools/picgen/display_pictures.h"

#include <array>
#include <cmath>
#include <vector>

#include "tools/picgen/landscape_layers.h"
#include "tools/picgen/picture_text.h"
#include "tools/picgen/shapes.h"

namespace picgen {

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;

// Fractions of the screen to pixels of the picture, as the widgets are placed.
float px(float fraction) { return fraction * static_cast<float>(kW); }
float py(float fraction) { return fraction * static_cast<float>(kH); }

const Rgba kInk = rgb(0xF2F5FA);
const Rgba kSoftInk = rgb(0xB8C6D8);
const Rgba kShadow = withAlpha(rgb(0x02050A), 0.85f);

TextStyle style(int sizePx, Rgba colour, TextAlign align, bool bold = false) {
    return TextStyle{.sizePx = sizePx, .bold = bold, .colour = colour, .shadow = kShadow, .align = align};
}

// A box given by its top-left corner and size in screen fractions.
void paintBox(Canvas& c, float x, float y, float w, float h, float radiusPx, Rgba fill) {
    const Point centre{px(x + w / 2), py(y + h / 2)};
    c.paint([&](float fx, float fy) {
        return withAlpha(fill, fill.a * coverage(roundedBoxDistance({fx, fy}, centre, px(w) / 2, py(h) / 2, radiusPx)));
    });
}

void paintRim(Canvas& c, float x, float y, float w, float h, float radiusPx, Rgba colour) {
    const Point centre{px(x + w / 2), py(y + h / 2)};
    c.paint([&](float fx, float fy) {
        const float d = roundedBoxDistance({fx, fy}, centre, px(w) / 2, py(h) / 2, radiusPx);
        return withAlpha(colour, colour.a * coverage(std::abs(d) - 0.6f));
    });
}

// A calm evening under a dark glass panel that holds every control.
Canvas paintBackdrop() {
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
    applyVignette(c, 0.3f);
    paintBox(c, 0.08f, 0.125f, 0.84f, 0.68f, 18.0f, withAlpha(rgb(0x0A111D), 0.8f));
    paintRim(c, 0.08f, 0.125f, 0.84f, 0.68f, 18.0f, withAlpha(rgb(0x8FA8CC), 0.35f));
    (void)paintText(c, "Graphics", px(0.5f), py(0.17f), style(34, kInk, TextAlign::Centre, true));
    return c;
}

// The open page's tab is lit and joined to the panel; the other is a plain plate that
// the screen draws its tab button over.
void paintTabs(Canvas& c, int openTab) {
    constexpr std::array<float, 2> kTabX{0.275f, 0.525f};
    constexpr std::array<const char*, 2> kTabWords{"Display", "Performance"};
    for (int i = 0; i < 2; ++i) {
        const float x = kTabX[static_cast<std::size_t>(i)];
        const bool open = i == openTab;
        paintBox(c, x, 0.223f, 0.2f, 0.04f, 8.0f, open ? withAlpha(rgb(0x3C6AA8), 0.9f) : withAlpha(rgb(0x1A2436), 0.9f));
        paintRim(c, x, 0.223f, 0.2f, 0.04f, 8.0f, withAlpha(rgb(0xA8C4EA), open ? 0.7f : 0.3f));
        (void)paintText(c, kTabWords[static_cast<std::size_t>(i)], px(x + 0.1f), py(0.243f),
                        style(17, open ? kInk : kSoftInk, TextAlign::Centre, true));
    }
}

void paintButtonWord(Canvas& c, float x, float y, float w, float h, const char* word) {
    paintBox(c, x, y, w, h, 10.0f, withAlpha(rgb(0x22324C), 0.9f));
    (void)paintText(c, word, px(x + w / 2), py(y + h / 2), style(19, kInk, TextAlign::Centre, true));
}

// A word to the right of a check box standing at x, y (0.015 x 0.02).
void paintBoxWord(Canvas& c, float boxX, float boxY, const char* word) {
    (void)paintText(c, word, px(boxX + 0.021f), py(boxY + 0.01f), style(15, kInk, TextAlign::Left));
}

void paintRowLabel(Canvas& c, float rightX, float centreY, const char* words) {
    (void)paintText(c, words, px(rightX), py(centreY), style(16, kSoftInk, TextAlign::Right, true));
}

void paintArrow(Canvas& c, float x, float y, bool pointsRight) {
    const float cx = px(x + 0.0125f);
    const float cy = py(y + 0.0165f);
    const float s = 6.0f;
    const std::vector<Point> corners = pointsRight
                                           ? std::vector<Point>{{cx - s * 0.7f, cy - s}, {cx + s, cy}, {cx - s * 0.7f, cy + s}}
                                           : std::vector<Point>{{cx + s * 0.7f, cy - s}, {cx - s, cy}, {cx + s * 0.7f, cy + s}};
    paintBox(c, x, y, 0.025f, 0.033f, 5.0f, withAlpha(rgb(0x22324C), 0.9f));
    c.paint([&](float fx, float fy) { return withAlpha(kInk, coverage(polygonDistance({fx, fy}, corners))); });
}

}  // namespace

Canvas drawResolutionScreen() {
    Canvas c = paintBackdrop();
    paintTabs(c, 0);
    // Member 1 (on) of each pair stands left of member 0 (off).
    paintRowLabel(c, 0.425f, 0.339f, "Display");
    paintBoxWord(c, 0.439f, 0.329f, "Windowed");
    paintBoxWord(c, 0.533f, 0.329f, "Full screen");
    paintRowLabel(c, 0.425f, 0.3806f, "Immediate mode");
    paintBoxWord(c, 0.439f, 0.3706f, "On");
    paintBoxWord(c, 0.533f, 0.3706f, "Off");

    (void)paintText(c, "Full-screen mode", px(0.5f), py(0.44f), style(16, kSoftInk, TextAlign::Centre));
    constexpr std::array<float, 3> kModeY{0.47f, 0.544f, 0.618f};
    constexpr std::array<const char*, 3> kModeWords{"Resolution", "Colour depth", "Refresh rate"};
    for (std::size_t i = 0; i < kModeY.size(); ++i) {
        const float y = kModeY[i];
        paintRowLabel(c, 0.355f, y + 0.0165f, kModeWords[i]);
        paintArrow(c, 0.366f, y, false);
        paintArrow(c, 0.611f, y, true);
        // The recess the screen writes the chosen value into.
        paintBox(c, 0.404f, y, 0.195f, 0.033f, 6.0f, withAlpha(rgb(0x03070D), 0.75f));
        paintRim(c, 0.404f, y, 0.195f, 0.033f, 6.0f, withAlpha(rgb(0x8FA8CC), 0.25f));
    }
    paintButtonWord(c, 0.321f, 0.711f, 0.108f, 0.048f, "Back");
    paintButtonWord(c, 0.546f, 0.711f, 0.158f, 0.048f, "Apply");
    return c;
}

Canvas drawPerformanceScreen() {
    Canvas c = paintBackdrop();
    paintTabs(c, 1);
    struct Row {
        const char* label;
        float y;
        std::vector<const char*> choices;
    };
    const std::array<Row, 9> rows{{
        {"Environment mapping", 0.31f, {"Off", "Low", "High"}},
        {"Reflections", 0.35168f, {"Off", "Low", "Medium", "High", "Highest"}},
        {"Wavy reflections", 0.39336f, {"Off", "On"}},
        {"Terrain detail", 0.43504f, {"Low", "High"}},
        {"Terrain bump mapping", 0.47672f, {"Off", "On"}},
        {"Shadow detail", 0.5184f, {"Low", "High"}},
        {"Particle effects", 0.56008f, {"Off", "On"}},
        {"Terrain extent", 0.60176f, {"Near", "Far"}},
        {"Object visibility", 0.64344f, {"Near", "Medium", "Far"}},
    }};
    constexpr std::array<float, 5> kBoxX{0.3385f, 0.4325f, 0.5575f, 0.683f, 0.808f};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // Every other row on a faint stripe, so a row's boxes read as one line.
        if (i % 2 == 0) paintBox(c, 0.1f, row.y - 0.01f, 0.8f, 0.04f, 6.0f, withAlpha(rgb(0x9FB6D8), 0.07f));
        paintRowLabel(c, 0.326f, row.y + 0.01f, row.label);
        for (std::size_t k = 0; k < row.choices.size(); ++k) paintBoxWord(c, kBoxX[k], row.y, row.choices[k]);
    }
    paintButtonWord(c, 0.323f, 0.718f, 0.108f, 0.048f, "Back");
    paintButtonWord(c, 0.573f, 0.718f, 0.108f, 0.048f, "OK");
    return c;
}

}  // namespace picgen
