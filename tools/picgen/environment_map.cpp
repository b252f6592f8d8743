#include "tools/picgen/environment_map.h"

#include <algorithm>
#include <cmath>

#include "platform/d3dx/image_encode.h"
#include "tools/assets/asset_file.h"
#include "tools/picgen/shapes.h"

namespace picgen {

namespace {

const Rgba kZenith = rgb(0x6F9FD8);
const Rgba kHorizonSky = rgb(0xE4EEF6);
const Rgba kHorizonGround = rgb(0x8C8270);
const Rgba kNadir = rgb(0x3A342C);
const Rgba kLight = rgb(0xFFFFFF);

// Height of the direction a pixel stands for: +1 straight up, -1 straight down. The
// picture's rows run from the top (normals pointing up) to the bottom.
float elevationAt(float py) {
    const float half = static_cast<float>(kEnvironmentMapSide) * 0.5f;
    return std::clamp((half - py) / half, -1.0f, 1.0f);
}

Rgba skyOrGround(float elevation) {
    if (elevation >= 0.0f) return mix(kHorizonSky, kZenith, std::sqrt(elevation));
    return mix(kHorizonGround, kNadir, std::sqrt(-elevation));
}

}  // namespace

Canvas drawEnvironmentMap() {
    Canvas c(kEnvironmentMapSide, kEnvironmentMapSide);
    const float side = static_cast<float>(kEnvironmentMapSide);
    // The studio light up and to the left of the viewer, and a dimmer one opposite.
    const Point key{side * 0.32f, side * 0.24f};
    const Point fill{side * 0.74f, side * 0.36f};
    c.shade([&](float px, float py) {
        Rgba colour = skyOrGround(elevationAt(py));
        const float keyGlow = std::exp(-std::pow(circleDistance({px, py}, key, 0.0f) / (side * 0.1f), 2.0f));
        const float fillGlow = std::exp(-std::pow(circleDistance({px, py}, fill, 0.0f) / (side * 0.08f), 2.0f));
        colour = mix(colour, kLight, 0.9f * keyGlow);
        colour = mix(colour, kLight, 0.35f * fillGlow);
        // A sharp horizon line reads as the edge of the world on a polished skin.
        const float horizon = 1.0f - smoothstep(0.0f, 2.5f, std::abs(py - side * 0.5f));
        colour = mix(colour, scaled(kHorizonGround, 0.7f), 0.5f * horizon);
        colour.a = 1.0f;
        return colour;
    });
    return c;
}

std::vector<std::uint8_t> encodeEnvironmentMap() { return d3dx::encodeBmp(drawEnvironmentMap().toArgb(), 24); }

bool writeEnvironmentMap(const std::filesystem::path& folder) {
    const std::vector<std::uint8_t> bytes = encodeEnvironmentMap();
    return !bytes.empty() && assets::writeFileAtomically(folder / kEnvironmentMapName, bytes);
}

}  // namespace picgen
