#pragma once
// A photo landscape: a flying field whose surroundings are six panel pictures shown around
// the viewer as a 360-degree backdrop. Its folder holds the short photo scene file with
// its integrity file, the flat ground mesh "ground.x", the panels in both panel sets
// ("L1.bmp" .. "L6.bmp" and the smaller "1.bmp" .. "6.bmp"), the ground's "bumpmap.bmp"
// and the four effect sounds. The panels are painted from the same design as the field,
// so the backdrop's horizon, light and colours agree with the scene file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/d3dx/math.h"
#include "tools/landgen/landscape_design.h"
#include "tools/picgen/canvas.h"

namespace landgen {

struct PhotoLandscapeDesign {
    std::string name;
    std::uint32_t seed = 1;
    // The scene file's size: the field's half-width, the ground square's too.
    float sizeM = 800.0f;

    std::uint32_t ambientColour = 0xFF808080u;
    d3dx::Vector3 lightPosition{5000.0f, 10000.0f, 5000.0f};
    d3dx::Vector3 lightDiffuse{1.0f, 1.0f, 1.0f};
    d3dx::Vector3 lightSpecular{0.6f, 0.6f, 0.6f};
    std::uint32_t fogColour = 0xFFCCCCEEu;
    float fogStartM = 1500.0f;
    float fogEndM = 5000.0f;
    std::uint32_t backgroundColour = 0xFF8899AAu;

    // The backdrop: the share of the pictures' height above the horizon, the vertical
    // field of view the view is shown with, and the pictures' vertical coverage.
    float horizonFraction = 0.66f;
    float fieldOfViewDeg = 54.0f;
    float verticalExtentDeg = 100.0f;
    // The height of the eye the pictures are painted from, metres above the field.
    float eyeHeightM = 1.7f;

    SkyDesign sky;
    picgen::Rgba farHills;
    picgen::Rgba treeLine;
    picgen::Rgba grassLight;
    picgen::Rgba grassDark;
    // The mown strip along z that the aircraft take off from, and its half-width.
    picgen::Rgba strip;
    float stripHalfWidthM = 12.0f;
};

[[nodiscard]] PhotoLandscapeDesign larkfieldDesign();
// The photo designs the generator writes, in name order.
[[nodiscard]] std::vector<PhotoLandscapeDesign> allPhotoDesigns();

// The photo scene file: the size, the light, the fog, the background colour and the
// backdrop's horizon fraction, field of view and vertical extent, each value after a keyword.
[[nodiscard]] std::string photoSceneFileText(const PhotoLandscapeDesign& design);

// Into `photoFolder`/<name>; false with the reason on the first failure.
[[nodiscard]] bool writePhotoLandscape(const PhotoLandscapeDesign& design, const std::filesystem::path& photoFolder,
                                       std::string& error);

}  // namespace landgen
