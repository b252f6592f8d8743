#include "tools/picgen/backdrop_pictures.h"

#include <algorithm>
#include <cmath>

#include "engine/sys/rand15.h"
#include "tools/picgen/aircraft_silhouette.h"
#include "tools/picgen/landscape_layers.h"

namespace picgen {

namespace {

void paintSunDisc(Canvas& canvas, Point centre, float radiusPx, Rgba colour) {
    canvas.paint([&](float x, float y) {
        // A slightly soft limb, as through a little haze.
        return withAlpha(colour, coverage(circleDistance({x, y}, centre, radiusPx) / 1.6f));
    });
}

// Stars thinning out toward the bright sky near the horizon.
void paintStars(Canvas& canvas, std::uint32_t seed, int count, float horizonY) {
    sys::Rand15 random(seed);
    const Rgba starlight = rgb(0xE8EEFF);
    for (int i = 0; i < count; ++i) {
        const float x = random.unit() * static_cast<float>(canvas.width());
        const float y = std::pow(random.unit(), 1.5f) * horizonY * 0.7f;
        const float brightness = 0.25f + 0.75f * random.unit() * random.unit();
        const float sigma = 0.45f + 0.5f * brightness;
        const float visible = 1.0f - smoothstep(0.2f, 0.62f, y / horizonY);
        for (int py = static_cast<int>(y) - 3; py <= static_cast<int>(y) + 3; ++py) {
            for (int px = static_cast<int>(x) - 3; px <= static_cast<int>(x) + 3; ++px) {
                const float dx = static_cast<float>(px) + 0.5f - x;
                const float dy = static_cast<float>(py) + 0.5f - y;
                const float amount = brightness * visible * std::exp(-(dx * dx + dy * dy) / (2.0f * sigma * sigma));
                if (px < 0 || py < 0 || px >= canvas.width() || py >= canvas.height()) continue;
                Rgba& p = canvas.at(px, py);
                p = lifted(p, starlight, amount);
            }
        }
    }
}

}  // namespace

Canvas drawMenuBackground() {
    constexpr int kW = 1024;
    constexpr int kH = 768;
    constexpr float kHorizon = kH * 0.66f;
    Canvas c(kW, kH);
    paintSky(c, {{0.0f, rgb(0x1D4A86)}, {0.45f, rgb(0x4A84C0)}, {0.8f, rgb(0x9BC2E0)}, {1.0f, rgb(0xDDE9EF)}},
             kHorizon);
    const Point sun{kW * 0.73f, kH * 0.23f};
    addGlow(c, {sun, rgb(0xFFE9C4), kW * 0.30f, 0.20f, 1.0f});
    addGlow(c, {sun, rgb(0xFFF3D9), kW * 0.06f, 0.45f, 1.0f});
    paintSunDisc(c, sun, 19.0f, rgb(0xFFFCF0));
    paintClouds(c, {11u, 230.0f, 48.0f, 0.55f, 0.08f, 0.82f, rgb(0xAFC1D4), rgb(0xFFFFFF), 0.92f, false}, kHorizon);
    addGlow(c, {{kW * 0.5f, kHorizon}, rgb(0xE4EEF2), kW * 0.5f, 0.12f, 6.0f});

    const HillLayer far{21u, kHorizon - 30.0f, 52.0f, 210.0f, rgb(0x7A91A8), rgb(0x8EA3B6), 120.0f, rgb(0xB3C6D4),
                        0.25f, 0.02f, rgb(0xFFF3D9), 0.06f, 1.0f};
    const HillLayer middle{33u, kHorizon + 12.0f, 62.0f, 190.0f, rgb(0x5B8058), rgb(0x44674A), 150.0f, rgb(0xA9BFCF),
                           0.30f, 0.10f, rgb(0xFFF3D9), 0.08f, 1.0f};
    const HillLayer near{47u, kHorizon + 125.0f, 75.0f, 320.0f, rgb(0x5E8C3C), rgb(0x2D5121), 170.0f, rgb(0xA9BFCF),
                         0.0f, 0.16f, rgb(0xFFF3D9), 0.10f, 1.0f};
    paintHills(c, far);
    paintHills(c, middle);
    paintTrees(c, middle, {51u, 9.0f, 5.0f, 0.45f, rgb(0x3F6440), false});
    paintHills(c, near);
    paintTrees(c, near, {63u, 16.0f, 9.0f, 0.22f, rgb(0x26441C), false});
    applyVignette(c, 0.22f);
    return c;
}

Canvas drawMessageBackdrop() {
    constexpr int kW = 512;
    constexpr int kH = 384;
    constexpr float kHorizon = kH * 0.72f;
    Canvas c(kW, kH);
    paintSky(c, {{0.0f, rgb(0x121C2D)}, {0.6f, rgb(0x23354B)}, {1.0f, rgb(0x4B6079)}}, kHorizon);
    addGlow(c, {{kW * 0.55f, kHorizon}, rgb(0x7D90A8), kW * 0.45f, 0.22f, 3.0f});
    paintClouds(c, {71u, 170.0f, 30.0f, 0.58f, 0.15f, 0.85f, rgb(0x22324A), rgb(0x51667F), 0.45f, true}, kHorizon);
    paintHills(c, {83u, kHorizon + 4.0f, 26.0f, 140.0f, rgb(0x24344A), rgb(0x1E2C3E), 80.0f, rgb(0x4B6079), 0.2f, 0.0f,
                   rgb(0x000000), 0.0f, 3.0f});
    paintHills(c, {97u, kHorizon + 48.0f, 30.0f, 180.0f, rgb(0x172232), rgb(0x101824), 90.0f, rgb(0x4B6079), 0.0f,
                   0.0f, rgb(0x000000), 0.0f, 4.0f});
    applyVignette(c, 0.35f);
    return c;
}

Canvas drawLoginBackdrop() {
    constexpr int kW = 1024;
    constexpr int kH = 768;
    constexpr float kHorizon = kH * 0.70f;
    Canvas c(kW, kH);
    paintSky(c, {{0.0f, rgb(0x0A0D25)}, {0.35f, rgb(0x1E1B47)}, {0.62f, rgb(0x583465)}, {0.82f, rgb(0xB0545B)},
                 {0.93f, rgb(0xE7824A)}, {1.0f, rgb(0xFDB25E)}},
             kHorizon);
    paintStars(c, 101u, 320, kHorizon);
    addGlow(c, {{kW * 0.64f, kHorizon + 10.0f}, rgb(0xFF9E50), kW * 0.22f, 0.42f, 2.6f});
    paintClouds(c, {113u, 300.0f, 20.0f, 0.57f, 0.38f, 0.9f, rgb(0x3A2852), rgb(0xF59A70), 0.75f, true}, kHorizon);

    const AircraftPose aircraft{{kW * 0.28f, kH * 0.26f}, 44.0f, 0.62f, rgb(0x07060D)};
    paintSmoke(c, aircraft, {470.0f, 70.0f, 3.0f, 34.0f, 0.45f, rgb(0xF7C7B0), rgb(0x6A4E77)});
    paintAircraft(c, aircraft);

    const HillLayer far{127u, kHorizon - 20.0f, 64.0f, 170.0f, rgb(0x45294A), rgb(0x3A2443), 90.0f, rgb(0xB0585F),
                        0.22f, 0.0f, rgb(0xFFA060), 0.16f, 1.0f};
    const HillLayer middle{131u, kHorizon + 26.0f, 55.0f, 200.0f, rgb(0x2A1A36), rgb(0x21152C), 120.0f,
                           rgb(0x7A3F55), 0.10f, 0.0f, rgb(0xFF9050), 0.06f, 1.0f};
    const HillLayer near{137u, kHorizon + 135.0f, 85.0f, 300.0f, rgb(0x0E0B17), rgb(0x07060C), 200.0f, rgb(0x000000),
                         0.0f, 0.0f, rgb(0x000000), 0.0f, 1.0f};
    paintHills(c, far);
    paintHills(c, middle);
    paintTrees(c, middle, {141u, 7.0f, 4.0f, 0.35f, rgb(0x1D1229), true});
    paintHills(c, near);
    paintTrees(c, near, {149u, 13.0f, 10.0f, 0.45f, rgb(0x0E0B17), true});
    applyVignette(c, 0.25f);
    return c;
}

}  // namespace picgen
