#pragma once
// The pictures of a landscape's sky and effects: the sky dome's "dome.qxi" or the sky
// box's six faces, the sun's glare "sun.qxi", the cloud layer's "clouds.qxi", the water
// textures and the particle textures of its emitters, pickups, missiles and bullets.

#include <filesystem>
#include <string>

#include "tools/landgen/landscape_design.h"
#include "tools/landgen/periodic_noise.h"

namespace landgen {

inline constexpr const char* kCloudTextureName = "clouds.qxi";
inline constexpr const char* kStreamTextureName = "stream.qxi";
inline constexpr const char* kBrineTextureName = "brine.bmp";

// The sky seen in a direction: the ramp from the horizon to the zenith and a glow around
// the sun; with the ground, also distant hills and the ground below the horizon.
class SkyShader {
public:
    explicit SkyShader(const LandscapeDesign& design);
    [[nodiscard]] picgen::Rgba at(d3dx::Vector3 direction, bool withGround) const;

private:
    SkyDesign sky;
    d3dx::Vector3 sun;
    PeriodicNoise hills;
};

[[nodiscard]] bool writeSkyPictures(const LandscapeDesign& design, const std::filesystem::path& folder, std::string& error);
// smoke, mist, steam and dust puffs for the emitters; sparkle.qxi, missileSmoke.qxi,
// bulletSmoke.qxi and watersplash.qxi for pickups, missiles, bullets and splashes.
[[nodiscard]] bool writeParticlePictures(const LandscapeDesign& design, const std::filesystem::path& folder,
                                         std::string& error);
// The water surface textures: "stream.qxi" (reflective water) and "brine.bmp" (the
// plain water sheet).
[[nodiscard]] bool writeWaterPictures(const LandscapeDesign& design, const std::filesystem::path& folder,
                                      std::string& error);

}  // namespace landgen
