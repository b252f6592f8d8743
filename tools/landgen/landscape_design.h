#pragma once
// What makes one landscape: its relief and surfaces, its light, fog and sky, its water,
// its thermals and start points, the objects placed on it and its sounds. The generator
// turns a design into the landscape folder; every placement stands on the relief of the
// same design, so the folder's parts always agree.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/d3dx/math.h"
#include "tools/picgen/canvas.h"

namespace landgen {

// The terrain spans -kTerrainHalfSizeM .. kTerrainHalfSizeM in x and z, as
// kTilesPerSide x kTilesPerSide tiles of kTileCells x kTileCells cells each.
inline constexpr float kTerrainHalfSizeM = 1024.0f;
inline constexpr int kTilesPerSide = 8;
inline constexpr int kTileCells = 32;
inline constexpr int kSplatLayerCount = 3;

// How a splat layer's repeating texture is painted.
enum class LayerPattern { Sand, Rock, Grass, Moss };

struct SplatLayerDesign {
    std::string name;  // also its file names: "<name>.jpg", "<name>map.jpg"
    LayerPattern pattern = LayerPattern::Sand;
    picgen::Rgba light;
    picgen::Rgba dark;
};

// The ground at a point, as the surface functions see it.
struct GroundPoint {
    float x = 0.0f;
    float z = 0.0f;
    float heightM = 0.0f;
    // 0 flat .. 1 vertical: 1 - the normal's y.
    float slope = 0.0f;
};

enum class SkyKind { Dome, Box };

struct SkyDesign {
    SkyKind kind = SkyKind::Dome;
    picgen::Rgba zenith;
    picgen::Rgba horizon;
    picgen::Rgba ground;  // below the horizon, seen on a sky box's lower faces
    picgen::Rgba cloudLit;
    picgen::Rgba cloudShade;
    float cloudCover = 0.5f;  // 0 clear .. 1 overcast
    picgen::Rgba sunColour;
};

enum class WaterKind { Reflective, Simple };

struct WaterDesign {
    WaterKind kind = WaterKind::Reflective;
    float levelM = 0.0f;
    // Centre and size of the rectangle in x and z.
    float centreX = 0.0f;
    float centreZ = 0.0f;
    float widthM = 100.0f;
    float depthM = 100.0f;
    picgen::Rgba shallow;
    picgen::Rgba deep;
};

struct StartPointDesign {
    d3dx::Vector3 position;
    d3dx::Vector3 direction;
    bool groundStart = true;
};

struct ThermalDesign {
    d3dx::Vector3 bottom;
    float bottomRadiusM = 30.0f;
    d3dx::Vector3 top;
    float topRadiusM = 60.0f;
};

// One object record. The position's y is the height above the ground at its x and z
// unless `absoluteHeight` is set.
enum class RecordKind { Standard, Tree, Windmill, Decal, Emitter, Pickup, Missile };

struct Placement {
    RecordKind kind = RecordKind::Standard;
    std::string model;  // a mesh of the object catalogue
    d3dx::Vector3 position;
    float headingRad = 0.0f;
    float scale = 1.0f;
    bool absoluteHeight = false;
    // Tree and decal and windmill records.
    bool alphaTest = false;
    int decalOffset = 4;
    float rotorSpeed = 3.0f;  // radians per second
    // Pickups: 1 fuel, 2 ammunition, 3 repair, 5 checkpoint, 7 medal.
    int pickupType = 1;
    int difficulty = 3;
    int medal = 0;
    d3dx::Vector3 checkpointTarget;
    // Pickups and missiles: the route a computer pilot flies to it, each point x, height
    // above the ground, z and the radius (m) within which it counts as reached.
    std::vector<std::array<float, 4>> route;
    // Emitters.
    std::string particleTexture;
};

// An ambient sound of the scene file's sound list.
enum class AmbientSound { Wind, Birds, Stream, Vent, Beacon };

struct SoundPlacement {
    AmbientSound sound = AmbientSound::Wind;
    std::string fileName;
    int volumeKind = 1;  // 1 sphere, 2 box
    d3dx::Vector3 position;
    float radiusM = 50.0f;
    d3dx::Vector3 boxSize;  // along x, y, z
    int minIntervalMs = 0;
    int maxIntervalMs = 0;
};

struct LandscapeDesign {
    std::string name;
    std::uint32_t seed = 1;
    // Metres above the datum at a point of the terrain.
    std::function<float(float x, float z)> heightAt;
    std::array<SplatLayerDesign, kSplatLayerCount> layers;
    // Each layer's cover (0..1) at a point, and the base colour under the layers.
    std::function<std::array<float, kSplatLayerCount>(const GroundPoint&)> layerCover;
    std::function<picgen::Rgba(const GroundPoint&)> baseColour;

    // Light, fog and colours of the scene file.
    std::uint32_t ambientColour = 0xFF777777u;
    d3dx::Vector3 lightPosition{5000.0f, 10000.0f, 5000.0f};
    d3dx::Vector3 lightDiffuse{1.0f, 1.0f, 1.0f};
    d3dx::Vector3 lightSpecular{0.6f, 0.6f, 0.6f};
    std::uint32_t fogColour = 0xFFCCCCEEu;
    float fogStartM = 1500.0f;
    float fogEndM = 5000.0f;
    std::uint32_t backgroundColour = 0xFF8899AAu;
    int shadowDarkness = 96;

    SkyDesign sky;
    WaterDesign water;
    std::vector<ThermalDesign> thermals;
    // By list: 0 aircraft of category 1, 1 category 3, 2 category 2, 3 the start-list flag.
    std::array<std::vector<StartPointDesign>, 4> startLists;
    std::vector<Placement> placements;
    std::vector<SoundPlacement> sounds;

    // Where the preview picture looks from and toward.
    d3dx::Vector3 previewEye;
    d3dx::Vector3 previewTarget;
};

[[nodiscard]] LandscapeDesign marsDesign();
[[nodiscard]] LandscapeDesign greenvaleDesign();

// A route of two points for a pickup: from `outM` farther out on the line from the
// landscape's centre, `aboveM` over the ground, within 20 m; then the pickup, within 3 m.
void addApproachRoute(Placement& pickup, float outM, float aboveM);

// Ground height and slope of the design at a point.
[[nodiscard]] GroundPoint groundPointAt(const LandscapeDesign& design, float x, float z);

}  // namespace landgen
