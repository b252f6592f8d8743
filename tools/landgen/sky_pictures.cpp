/*
 * Paints the sky, effect and water textures pixel by pixel and saves them under fixed names. For
 * the sky, each pixel of a dome or box face is turned into a view direction, and one shader gives
 * the colour for it, so both kinds of sky share the same look. The other pictures are computed
 * straight from pixel coordinates and noise. Noise seeds are the design's seed plus a different
 * offset for each use, which keeps patterns repeatable yet unrelated. Writing stops at the first
 * picture that fails, and those already saved stay on disk.
 */
#include "tools/landgen/sky_pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "tools/landgen/periodic_noise.h"
#include "tools/landgen/picture_files.h"
#include "tools/landgen/relief.h"

namespace landgen {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kDomeSize = 512;
constexpr int kBoxFaceSize = 256;
constexpr int kSunSize = 128;
constexpr int kCloudSize = 512;
constexpr int kParticleSize = 64;
constexpr int kWaterSize = 256;

float lerpf(float a, float b, float t) { return a + (b - a) * t; }

// The direction a sky box face shows at texture coordinates (u, v), from the corners
// the face is built with.
d3dx::Vector3 boxFaceDirection(const std::string& face, float u, float v) {
    // The top row of a side face (v = 0) looks up and the bottom row down. Directions are left
    // unnormalised, since SkyShader::at does that; the middle of pos_z gives (0, 0, 1).
    const float h = lerpf(1.0f, -1.0f, v);
    if (face == "pos_z") return {lerpf(-1, 1, u), h, 1};
    if (face == "neg_z") return {lerpf(1, -1, u), h, -1};
    if (face == "neg_x") return {-1, h, lerpf(-1, 1, u)};
    if (face == "pos_x") return {1, h, lerpf(1, -1, u)};
    if (face == "pos_y") return {lerpf(1, -1, v), 1, lerpf(-1, 1, u)};
    return {lerpf(-1, 1, v), -1, lerpf(-1, 1, u)};  // neg_y
}

// Paints a round, uneven puff whose alpha fades to 0 at the edge. A higher softness thins it
// faster: a body of 0.5 becomes 0.35 at 1.5 but 0.18 at 2.5.
picgen::Canvas paintPuff(std::uint32_t seed, picgen::Rgba colour, float softness) {
    const PeriodicNoise noise(seed, 4);
    picgen::Canvas c(kParticleSize, kParticleSize);
    c.shade([&](float px, float py) {
        const float u = px / kParticleSize;
        const float v = py / kParticleSize;
        const float d = 2.0f * std::hypot(u - 0.5f, v - 0.5f);
        // The distance passes 1 in the corners; cutting at 0 keeps pow() from a negative base,
        // which would give NaN.
        const float body = std::max(0.0f, 1.0f - d) * (0.6f + 0.4f * noise.fractal(u, v, 3));
        // The noise is read with its axes swapped, so light and dark patches do not simply follow
        // the alpha.
        return picgen::withAlpha(picgen::scaled(colour, 0.85f + 0.3f * noise.at(v, u)), std::pow(body, softness));
    });
    return c;
}

picgen::Canvas paintSparkle() {
    picgen::Canvas c(kParticleSize, kParticleSize);
    c.shade([](float px, float py) {
        const float x = px / kParticleSize - 0.5f;
        const float y = py / kParticleSize - 0.5f;
        const float d = std::hypot(x, y);
        const float core = std::exp(-d * d * 120.0f);
        // Each ray is thin across (60) and long along its axis (6). With the core they add up to
        // 2.4 in the centre, hence the clamp below.
        const float rays = std::exp(-std::abs(x) * 60.0f) * std::exp(-std::abs(y) * 6.0f) +
                           std::exp(-std::abs(y) * 60.0f) * std::exp(-std::abs(x) * 6.0f);
        return picgen::Rgba{1.0f, 0.95f, 0.7f, std::clamp(core + 0.7f * rays, 0.0f, 1.0f)};
    });
    return c;
}

}  // namespace

SkyShader::SkyShader(const LandscapeDesign& design)
    : sky(design.sky), sun(d3dx::vec3Normalize(design.lightPosition)), hills(design.seed + 31, 8) {}

picgen::Rgba SkyShader::at(d3dx::Vector3 dir, bool withGround) const {
    dir = d3dx::vec3Normalize(dir);
    // Rounding can leave a unit vector's y slightly above 1, where asin() gives NaN.
    const float elevation = std::asin(std::clamp(dir.y, -1.0f, 1.0f));
    const float azimuth = std::atan2(dir.z, dir.x);
    // The power below 1 leaves the horizon colour quickly: halfway up, at 45 degrees, the mix is
    // already 0.66. Directions below the horizon count as elevation 0.
    picgen::Rgba colour = picgen::mix(sky.horizon, sky.zenith, std::pow(std::max(elevation, 0.0f) / (kPi / 2), 0.6f));
    const float toSun = std::max(d3dx::vec3Dot(dir, sun), 0.0f);
    // A tight glow plus a broad one: together 0.6 at the sun, and about 0.10 and 0.12 at 20
    // degrees from it.
    colour = picgen::lifted(colour, sky.sunColour, 0.45f * std::pow(toSun, 24.0f) + 0.15f * std::pow(toSun, 4.0f));
    if (!withGround) return colour;
    // A full turn of azimuth maps onto 0..1 once, so noise that repeats over that range closes
    // without a seam behind the viewer.
    const float ridge = 0.02f + 0.05f * hills.fractal(azimuth / (2 * kPi) + 0.5f, 0.5f, 4);
    if (elevation < ridge) {
        const picgen::Rgba far = picgen::mix(sky.ground, sky.horizon, 0.55f);
        // Starts from the hills' colour at the horizon, so no edge shows there, and reaches the
        // plain ground colour 0.25 rad (about 14 degrees) below it.
        colour = elevation < 0.0f ? picgen::mix(far, sky.ground, std::min(-elevation * 4.0f, 1.0f)) : far;
    }
    return colour;
}

bool writeSkyPictures(const LandscapeDesign& design, const std::filesystem::path& folder, std::string& error) {
    const SkyShader shader(design);
    if (design.sky.kind == SkyKind::Dome) {
        // Apex at the centre, the horizon on the circle of radius 0.5.
        picgen::Canvas dome(kDomeSize, kDomeSize);
        dome.shade([&](float px, float py) {
            const float dx = 0.5f - px / kDomeSize;
            const float dz = 0.5f - py / kDomeSize;
            // Corners lie up to 0.71 from the centre; holding them at 0.5 gives them the horizon
            // colour instead of a direction below it.
            const float f = std::min(std::hypot(dx, dz), 0.5f);
            // Elevation falls evenly with the distance: 90 degrees at f = 0, 45 at 0.25 and 0 at
            // 0.5.
            const float elevation = (1.0f - 2.0f * f) * kPi / 2;
            const float phi = std::atan2(dz, dx);
            return shader.at({std::cos(elevation) * std::cos(phi), std::sin(elevation), std::cos(elevation) * std::sin(phi)},
                             false);
        });
        if (!writePicture(folder / "dome.qxi", dome, error)) return false;
    } else {
        // These names serve both as file names and as the keys boxFaceDirection compares; a name
        // it does not know would be painted as neg_y.
        for (const char* face : {"pos_x", "neg_x", "pos_y", "neg_y", "pos_z", "neg_z"}) {
            picgen::Canvas c(kBoxFaceSize, kBoxFaceSize);
            c.shade([&](float px, float py) {
                return shader.at(boxFaceDirection(face, px / kBoxFaceSize, py / kBoxFaceSize), true);
            });
            if (!writePicture(folder / (std::string(face) + ".bmp"), c, error)) return false;
        }
    }
    picgen::Canvas sun(kSunSize, kSunSize);
    const picgen::Rgba sunColour = design.sky.sunColour;
    sun.shade([&](float px, float py) {
        const float x = px / kSunSize - 0.5f;
        const float y = py / kSunSize - 0.5f;
        const float d = 2.0f * std::hypot(x, y);
        const float angle = std::atan2(y, x);
        // The absolute cosine of six times the angle peaks every 30 degrees, which makes twelve
        // rays; the eighth power narrows them.
        const float rays = 0.25f * std::pow(std::abs(std::cos(6.0f * angle)), 8.0f) * std::max(0.0f, 1.0f - d);
        const float glow = std::exp(-d * d * 18.0f) + 0.35f * std::exp(-d * d * 3.0f) + rays;
        // The glow exceeds 1 near the centre, so it is limited before it scales both colour and
        // alpha.
        return picgen::withAlpha(picgen::scaled(sunColour, std::min(glow, 1.0f)), std::clamp(glow, 0.0f, 1.0f));
    });
    if (!writePicture(folder / "sun.qxi", sun, error)) return false;

    const PeriodicNoise cloudNoise(design.seed + 41, 6);
    picgen::Canvas clouds(kCloudSize, kCloudSize);
    // More cover lowers the noise level at which cloud begins: 0.62 for a cover of 0, 0.37 for 1.
    const float threshold = 0.62f - 0.25f * design.sky.cloudCover;
    clouds.shade([&](float px, float py) {
        const float u = px / kCloudSize;
        const float v = py / kCloudSize;
        const float n = cloudNoise.fractal(u, v, 6);
        const float density = smoothstep(threshold, threshold + 0.18f, n);
        // Sampled about five pixels away from the density, so the bright parts sit off-centre and
        // the clouds look lit from one side.
        const float lit = smoothstep(threshold, threshold + 0.35f, cloudNoise.fractal(u + 0.01f, v + 0.01f, 4));
        // Even the thickest cloud stays at 0.9 alpha and lets a little sky through.
        return picgen::withAlpha(picgen::mix(design.sky.cloudShade, design.sky.cloudLit, lit), density * 0.9f);
    });
    return writePicture(folder / kCloudTextureName, clouds, error);
}

bool writeParticlePictures(const LandscapeDesign& design, const std::filesystem::path& folder, std::string& error) {
    const std::uint32_t s = design.seed;
    // The && chain skips the remaining pictures after a failure, so error keeps the reason of the
    // one that failed.
    return writePicture(folder / "smoke.qxi", paintPuff(s + 51, picgen::rgb(0x8A8A8C), 1.5f), error) &&
           writePicture(folder / "mist.qxi", paintPuff(s + 52, picgen::rgb(0xE6EEF2), 2.5f), error) &&
           writePicture(folder / "steam.qxi", paintPuff(s + 53, picgen::rgb(0xF4F0EE), 1.8f), error) &&
           writePicture(folder / "dust.qxi", paintPuff(s + 54, picgen::rgb(0xB07A50), 2.0f), error) &&
           writePicture(folder / "bulletSmoke.qxi", paintPuff(s + 55, picgen::rgb(0xB0ACA8), 1.6f), error) &&
           writePicture(folder / "missileSmoke.qxi", paintPuff(s + 56, picgen::rgb(0xD8D4D0), 1.4f), error) &&
           writePicture(folder / "watersplash.qxi", paintPuff(s + 57, picgen::rgb(0xDDEEFF), 2.2f), error) &&
           writePicture(folder / "sparkle.qxi", paintSparkle(), error);
}

// Saves both textures whichever kind of water the design uses.
bool writeWaterPictures(const LandscapeDesign& design, const std::filesystem::path& folder, std::string& error) {
    const PeriodicNoise ripples(design.seed + 61, 16);
    const WaterDesign& w = design.water;
    picgen::Canvas stream(kWaterSize, kWaterSize);
    stream.shade([&](float px, float py) {
        const float n = ripples.fractal(px / kWaterSize, py / kWaterSize, 4);
        // Shallow-coloured spots are also the more opaque ones: alpha runs from 0.75 at n = 0 to
        // 0.95 at n = 1.
        return picgen::withAlpha(picgen::mix(w.deep, w.shallow, n), 0.75f + 0.2f * n);
    });
    picgen::Canvas brine(kWaterSize, kWaterSize);
    brine.shade([&](float px, float py) {
        // Swapped axes give the brine a different pattern from the same noise. It sets no alpha of
        // its own, as its .bmp file keeps none.
        const float n = ripples.fractal(py / kWaterSize, px / kWaterSize, 3);
        return picgen::mix(w.deep, w.shallow, 0.3f + 0.7f * n);
    });
    return writePicture(folder / kStreamTextureName, stream, error) && writePicture(folder / kBrineTextureName, brine, error);
}

}  // namespace landgen
