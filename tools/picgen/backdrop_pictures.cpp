/*
 * Composes four backdrops from shared painters for sky, glow, clouds, hills and trees, with the
 * numbers for each scene kept in its own function. Painting runs from back to front: sky first,
 * then lights and clouds, then ridges from far to near, and the vignette last over the whole
 * picture. Later layers cover earlier ones, so the order of calls is part of the picture. Heights
 * hang on the scene's horizon, measured in pixels from the top, and fixed seeds drive the random
 * parts.
 */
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
    // Each star takes four draws in a fixed order: x, y and two for brightness. An added or moved
    // draw would shift the stars that follow.
    sys::Rand15 random(seed);
    const Rgba starlight = rgb(0xE8EEFF);
    for (int i = 0; i < count; ++i) {
        const float x = random.unit() * static_cast<float>(canvas.width());
        // The power crowds stars toward the top: a draw of 0.5 gives 0.35, then times 0.7 about a
        // quarter of the way down to the horizon.
        const float y = std::pow(random.unit(), 1.5f) * horizonY * 0.7f;
        // The product of two draws makes bright stars rare: two draws of 0.5 give 0.44, in a range
        // of 0.25 to 1.
        const float brightness = 0.25f + 0.75f * random.unit() * random.unit();
        // Brighter stars are also larger, from about 0.58 to 0.95 pixels.
        const float sigma = 0.45f + 0.5f * brightness;
        // Full strength down to 0.2 of the horizon height, gone by 0.62, so the lowest stars
        // placed above do not show.
        const float visible = 1.0f - smoothstep(0.2f, 0.62f, y / horizonY);
        // Three pixels each way are enough: at the widest sigma, 0.95, the spot has fallen below
        // 0.01 there.
        for (int py = static_cast<int>(y) - 3; py <= static_cast<int>(y) + 3; ++py) {
            for (int px = static_cast<int>(x) - 3; px <= static_cast<int>(x) + 3; ++px) {
                const float dx = static_cast<float>(px) + 0.5f - x;
                const float dy = static_cast<float>(py) + 0.5f - y;
                const float amount = brightness * visible * std::exp(-(dx * dx + dy * dy) / (2.0f * sigma * sigma));
                // Stars near a border reach past it, so this test has to stand before the pixel is
                // fetched.
                if (px < 0 || py < 0 || px >= canvas.width() || py >= canvas.height()) continue;
                Rgba& p = canvas.at(px, py);
                p = lifted(p, starlight, amount);
            }
        }
    }
}

// A crescent: the lit disc with a second, offset disc taken out of it.
void paintCrescent(Canvas& canvas, Point centre, float radiusPx, Point shadowOffset, Rgba colour) {
    const Point shadow{centre.x + shadowOffset.x, centre.y + shadowOffset.y};
    canvas.paint([&](float x, float y) {
        const float lit = coverage(circleDistance({x, y}, centre, radiusPx) / 1.2f);
        // The covering disc is slightly smaller than the lit one. For a radius of 26 and an offset
        // of (-11, -6) it has radius 23.9 and lies 12.5 away, leaving a crescent about 14.6 pixels
        // thick at the lower right. The covered part is left unpainted, so the sky and stars
        // behind it show through.
        const float covered = coverage(circleDistance({x, y}, shadow, radiusPx * 0.92f) / 1.2f);
        return withAlpha(colour, lit * (1.0f - covered));
    });
}

}  // namespace

Canvas drawMenuBackground() {
    constexpr int kW = 1024;
    constexpr int kH = 768;
    // About 507 pixels down. The sky's colour stops run from 0 at the top to 1 at this line.
    constexpr float kHorizon = kH * 0.66f;
    Canvas c(kW, kH);
    paintSky(c, {{0.0f, rgb(0x1D4A86)}, {0.45f, rgb(0x4A84C0)}, {0.8f, rgb(0x9BC2E0)}, {1.0f, rgb(0xDDE9EF)}},
             kHorizon);
    const Point sun{kW * 0.73f, kH * 0.23f};
    // Two glows on one centre: a wide faint one of 307 pixels and a tight strong one of 61, so the
    // light falls off quickly near the disc and slowly beyond it.
    addGlow(c, {.centre = sun, .colour = rgb(0xFFE9C4), .radiusPx = kW * 0.30f, .strength = 0.20f});
    addGlow(c, {.centre = sun, .colour = rgb(0xFFF3D9), .radiusPx = kW * 0.06f, .strength = 0.45f});
    paintSunDisc(c, sun, 19.0f, rgb(0xFFFCF0));
    // Painted after the sun, so that clouds can drift across it.
    paintClouds(c,
                {.seed = 11u, .scaleXPx = 230.0f, .scaleYPx = 48.0f, .threshold = 0.55f, .top = 0.08f,
                 .bottom = 0.82f, .shade = rgb(0xAFC1D4), .lit = rgb(0xFFFFFF), .opacity = 0.92f},
                kHorizon);
    // Haze lying on the horizon.
    addGlow(c, {.centre = {kW * 0.5f, kHorizon}, .colour = rgb(0xE4EEF2), .radiusPx = kW * 0.5f, .strength = 0.12f,
                .flatten = 6.0f});

    const Rgba sunlight = rgb(0xFFF3D9);
    const Rgba haze = rgb(0xA9BFCF);
    // Ridges come nearer as their base moves down the picture: 477, 519 and 632 pixels for the
    // three layers. Their colours go from a hazy blue to a strong green on the way.
    const HillLayer far{.seed = 21u, .baseY = kHorizon - 30.0f, .amplitudePx = 52.0f, .wavelengthPx = 210.0f,
                        .ridgeColour = rgb(0x7A91A8), .footColour = rgb(0x8EA3B6), .footDepthPx = 120.0f,
                        .haze = rgb(0xB3C6D4), .hazeAmount = 0.25f, .texture = 0.02f, .rimLight = sunlight,
                        .rimAmount = 0.06f};
    const HillLayer middle{.seed = 33u, .baseY = kHorizon + 12.0f, .amplitudePx = 62.0f, .wavelengthPx = 190.0f,
                           .ridgeColour = rgb(0x5B8058), .footColour = rgb(0x44674A), .footDepthPx = 150.0f,
                           .haze = haze, .hazeAmount = 0.30f, .texture = 0.10f, .rimLight = sunlight,
                           .rimAmount = 0.08f};
    const HillLayer near{.seed = 47u, .baseY = kHorizon + 125.0f, .amplitudePx = 75.0f, .wavelengthPx = 320.0f,
                         .ridgeColour = rgb(0x5E8C3C), .footColour = rgb(0x2D5121), .footDepthPx = 170.0f,
                         .haze = haze, .texture = 0.16f, .rimLight = sunlight, .rimAmount = 0.10f};
    paintHills(c, far);
    paintHills(c, middle);
    // The trees are given the same layer as the hills just painted, so that they stand on its
    // ridge. They come before the next layer, which then hides the feet of the slope and any trees
    // behind it.
    paintTrees(c, middle, {.seed = 51u, .spacingPx = 9.0f, .sizePx = 5.0f, .density = 0.45f, .colour = rgb(0x3F6440)});
    paintHills(c, near);
    paintTrees(c, near, {.seed = 63u, .spacingPx = 16.0f, .sizePx = 9.0f, .density = 0.22f, .colour = rgb(0x26441C)});
    // Last, so that it darkens sky, hills and trees alike; a layer painted later would stand out
    // unshaded at the corners.
    applyVignette(c, 0.22f);
    return c;
}

// Half the size of the menu picture each way and darker, with few contrasts. Sizes in pixels are
// chosen for this canvas and do not follow if kW or kH change, while the horizon and the glow do.
Canvas drawMessageBackdrop() {
    constexpr int kW = 512;
    constexpr int kH = 384;
    constexpr float kHorizon = kH * 0.72f;
    Canvas c(kW, kH);
    paintSky(c, {{0.0f, rgb(0x121C2D)}, {0.6f, rgb(0x23354B)}, {1.0f, rgb(0x4B6079)}}, kHorizon);
    addGlow(c, {.centre = {kW * 0.55f, kHorizon}, .colour = rgb(0x7D90A8), .radiusPx = kW * 0.45f, .strength = 0.22f,
                .flatten = 3.0f});
    paintClouds(c,
                {.seed = 71u, .scaleXPx = 170.0f, .scaleYPx = 30.0f, .threshold = 0.58f, .top = 0.15f,
                 .bottom = 0.85f, .shade = rgb(0x22324A), .lit = rgb(0x51667F), .opacity = 0.45f,
                 .lightFromBelow = true},
                kHorizon);
    // Out of focus: soft ridges that do not compete with the message over them.
    const Rgba haze = rgb(0x4B6079);
    // The nearer ridge below is softer still, 4 pixels against 3, and neither carries trees, whose
    // fine detail would undo the blur.
    paintHills(c, {.seed = 83u, .baseY = kHorizon + 4.0f, .amplitudePx = 26.0f, .wavelengthPx = 140.0f,
                   .ridgeColour = rgb(0x24344A), .footColour = rgb(0x1E2C3E), .footDepthPx = 80.0f, .haze = haze,
                   .hazeAmount = 0.2f, .softnessPx = 3.0f});
    paintHills(c, {.seed = 97u, .baseY = kHorizon + 48.0f, .amplitudePx = 30.0f, .wavelengthPx = 180.0f,
                   .ridgeColour = rgb(0x172232), .footColour = rgb(0x101824), .footDepthPx = 90.0f, .haze = haze,
                   .softnessPx = 4.0f});
    applyVignette(c, 0.35f);
    return c;
}

Canvas drawLoginBackdrop() {
    constexpr int kW = 1024;
    constexpr int kH = 768;
    constexpr float kHorizon = kH * 0.70f;
    Canvas c(kW, kH);
    // The warm colours are squeezed into the last fifth: the stop at 0.82 lies at 441 pixels and
    // the horizon at 538.
    paintSky(c, {{0.0f, rgb(0x0A0D25)}, {0.35f, rgb(0x1E1B47)}, {0.62f, rgb(0x583465)}, {0.82f, rgb(0xB0545B)},
                 {0.93f, rgb(0xE7824A)}, {1.0f, rgb(0xFDB25E)}},
             kHorizon);
    // Before the glow and the clouds, so that both lie over the stars.
    paintStars(c, 101u, 320, kHorizon);
    // The sun has just set behind the hills, right of centre.
    addGlow(c, {.centre = {kW * 0.64f, kHorizon + 10.0f}, .colour = rgb(0xFF9E50), .radiusPx = kW * 0.22f,
                .strength = 0.42f, .flatten = 2.6f});
    paintClouds(c,
                {.seed = 113u, .scaleXPx = 300.0f, .scaleYPx = 20.0f, .threshold = 0.57f, .top = 0.38f,
                 .bottom = 0.9f, .shade = rgb(0x3A2852), .lit = rgb(0xF59A70), .opacity = 0.75f,
                 .lightFromBelow = true},
                kHorizon);

    // The heading of 0.62 is about 36 degrees clockwise, so the nose points up and to the right.
    // The smoke and the aircraft must use this same pose to join at the tail.
    const AircraftPose aircraft{
        .centre = {kW * 0.28f, kH * 0.26f}, .halfSpanPx = 44.0f, .headingRad = 0.62f, .colour = rgb(0x07060D)};
    // Before the aircraft, so that the dark tail covers the start of the trail. The trail runs
    // down to the left and ends at about x = -64, outside the picture; the hills painted later
    // cover whatever reaches below their ridges.
    paintSmoke(c, aircraft,
               {.lengthPx = 470.0f, .sway = 70.0f, .startWidthPx = 3.0f, .endWidthPx = 34.0f, .opacity = 0.45f,
                .lit = rgb(0xF7C7B0), .shade = rgb(0x6A4E77)});
    paintAircraft(c, aircraft);

    // The rim light weakens toward the viewer, from 0.16 here to 0.06 on the middle layer, as the
    // light comes from behind the farthest ridge.
    const HillLayer far{.seed = 127u, .baseY = kHorizon - 20.0f, .amplitudePx = 64.0f, .wavelengthPx = 170.0f,
                        .ridgeColour = rgb(0x45294A), .footColour = rgb(0x3A2443), .footDepthPx = 90.0f,
                        .haze = rgb(0xB0585F), .hazeAmount = 0.22f, .rimLight = rgb(0xFFA060), .rimAmount = 0.16f};
    const HillLayer middle{.seed = 131u, .baseY = kHorizon + 26.0f, .amplitudePx = 55.0f, .wavelengthPx = 200.0f,
                           .ridgeColour = rgb(0x2A1A36), .footColour = rgb(0x21152C), .footDepthPx = 120.0f,
                           .haze = rgb(0x7A3F55), .hazeAmount = 0.10f, .rimLight = rgb(0xFF9050),
                           .rimAmount = 0.06f};
    // Nearly black and with no haze or rim light set, so that it frames the bright sky as a
    // silhouette.
    const HillLayer near{.seed = 137u, .baseY = kHorizon + 135.0f, .amplitudePx = 85.0f, .wavelengthPx = 300.0f,
                         .ridgeColour = rgb(0x0E0B17), .footColour = rgb(0x07060C), .footDepthPx = 200.0f};
    paintHills(c, far);
    paintHills(c, middle);
    paintTrees(c, middle,
               {.seed = 141u, .spacingPx = 7.0f, .sizePx = 4.0f, .density = 0.35f, .colour = rgb(0x1D1229),
                .firs = true});
    paintHills(c, near);
    paintTrees(c, near,
               {.seed = 149u, .spacingPx = 13.0f, .sizePx = 10.0f, .density = 0.45f, .colour = rgb(0x0E0B17),
                .firs = true});
    applyVignette(c, 0.25f);
    return c;
}

Canvas drawCreditsBackdrop() {
    constexpr int kW = 1024;
    constexpr int kH = 768;
    // A low horizon, 660 of 768 pixels down, leaves most of the picture to the dark sky.
    constexpr float kHorizon = kH * 0.86f;
    Canvas c(kW, kH);
    paintSky(c, {{0.0f, rgb(0x03050E)}, {0.5f, rgb(0x0A1128)}, {0.85f, rgb(0x17264A)}, {1.0f, rgb(0x2E4470)}},
             kHorizon);
    paintStars(c, 157u, 420, kHorizon);
    const Point moon{kW * 0.84f, kH * 0.17f};
    addGlow(c, {.centre = moon, .colour = rgb(0xBFD0F0), .radiusPx = kW * 0.16f, .strength = 0.10f});
    // After the stars and the moon's glow, so that the lit crescent covers both.
    paintCrescent(c, moon, 26.0f, {-11.0f, -6.0f}, rgb(0xF2F1E4));
    // Faint clouds kept low, with their top at 0.55, which leaves the moon at 131 pixels clear of
    // them.
    paintClouds(c,
                {.seed = 163u, .scaleXPx = 260.0f, .scaleYPx = 18.0f, .threshold = 0.6f, .top = 0.55f,
                 .bottom = 0.95f, .shade = rgb(0x0C1428), .lit = rgb(0x3B4E74), .opacity = 0.35f,
                 .lightFromBelow = true},
                kHorizon);
    // Only this farther ridge gets haze and a moonlit rim; the one after it is almost black and
    // closes the picture at the bottom.
    paintHills(c, {.seed = 167u, .baseY = kHorizon - 6.0f, .amplitudePx = 34.0f, .wavelengthPx = 260.0f,
                   .ridgeColour = rgb(0x0D1426), .footColour = rgb(0x070B16), .footDepthPx = 100.0f,
                   .haze = rgb(0x2E4470), .hazeAmount = 0.18f, .rimLight = rgb(0x8FA6D0), .rimAmount = 0.05f});
    paintHills(c, {.seed = 173u, .baseY = kHorizon + 60.0f, .amplitudePx = 28.0f, .wavelengthPx = 340.0f,
                   .ridgeColour = rgb(0x05070D), .footColour = rgb(0x020307), .footDepthPx = 80.0f});
    applyVignette(c, 0.3f);
    return c;
}

}  // namespace picgen
