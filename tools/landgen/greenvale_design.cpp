// Greenvale: a green river valley in rolling hills, a lake at its lower end, a farm
// airstrip on the flat south of the valley, forests on the slopes and old windmills on
// the western ridge. Calm, hazy, a sky of summer clouds.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/sys/rand15.h"
#include "tools/landgen/landscape_design.h"
#include "tools/landgen/periodic_noise.h"
#include "tools/landgen/relief.h"
#include "tools/landgen/scatter.h"

namespace landgen {
namespace {

constexpr float kFieldHeightM = 24.0f;
constexpr Point2 kFieldCentre{0.0f, -350.0f};
constexpr float kFieldHeading = std::numbers::pi_v<float> / 2.0f;  // the strip runs along x
// The relief, sand band, forest limit and water plane are derived from this level. At 8 m the lake
// bed lies at 2 m, the valley ends at 10 m and trees start at 12 m.
constexpr float kLakeLevelM = 8.0f;
constexpr Point2 kLakeCentre{260.0f, 380.0f};
constexpr float kLakeRadiusX = 230.0f;
constexpr float kLakeRadiusZ = 160.0f;
// The windmills' sails turn about their hub, the origin of their meshes.
constexpr float kMillHubHeightM = 13.0f;

// The ground's height as a stack of blends, each laid over the result of the one before. The
// surface functions see it through GroundPoint, so moving a feature here also moves its colours
// and covers.
struct Relief {
    PeriodicNoise rolling{0x6A11u, 4};
    PeriodicNoise rim{0x6A12u, 3};

    // Distance is measured in lake radii, so the circle test becomes an ellipse. The weight is 1
    // up to 0.55 radii, 126.5 m along x, and reaches 0 at 1.15.
    [[nodiscard]] float lakeWeight(Point2 p) const {
        const float dx = (p.x - kLakeCentre.x) / kLakeRadiusX;
        const float dz = (p.z - kLakeCentre.z) / kLakeRadiusZ;
        return 1.0f - smoothstep(0.55f, 1.15f, std::sqrt(dx * dx + dz * dz));
    }

    // Along the valley's course: how close to its floor (0..1) and the floor's height there.
    static constexpr std::array<Point2, 4> kCourse{Point2{-780, 780}, Point2{-340, 430}, Point2{20, 300}, kLakeCentre};
    // One height for each point of kCourse, matched by index, so the two arrays must be changed
    // together. The last floor is 2 m above the water.
    static constexpr std::array<float, 4> kFloorM{46.0f, 30.0f, 16.0f, kLakeLevelM + 2.0f};

    // Full weight within 60 m of the course and none from 200 m on. A point 130 m away is halfway
    // through the smoothstep and gets 0.5.
    [[nodiscard]] static float valleyWeight(Point2 p) {
        float nearest = 1e9f;
        for (std::size_t i = 0; i + 1 < kCourse.size(); ++i) nearest = std::min(nearest, distanceToSegment(p, kCourse[i], kCourse[i + 1]));
        return 1.0f - smoothstep(60.0f, 200.0f, nearest);
    }

    // Takes the floor from the nearest segment of the course, which keeps it in step with
    // valleyWeight. It gives a height far from the valley too; the weight is what limits its
    // effect.
    [[nodiscard]] static float valleyFloor(Point2 p) {
        float nearest = 1e9f;
        float floor = kFloorM[0];
        for (std::size_t i = 0; i + 1 < kCourse.size(); ++i) {
            const Point2 a = kCourse[i];
            const Point2 b = kCourse[i + 1];
            const float d = distanceToSegment(p, a, b);
            // On a tie the earlier segment stays. At a shared bend both give the same floor, since
            // one ends at t = 1 where the next starts at t = 0.
            if (d >= nearest) continue;
            nearest = d;
            const float dx = b.x - a.x;
            const float dz = b.z - a.z;
            // Projects the point onto the segment and clamps it to the ends. At (-560, 605), the
            // middle of the first segment, t is 0.5 and the floor 38 m. Two equal neighbouring
            // course points would divide by zero here.
            const float t = std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / (dx * dx + dz * dz), 0.0f, 1.0f);
            floor = lerp(kFloorM[i], kFloorM[i + 1], t);
        }
        return floor;
    }

    [[nodiscard]] float height(float x, float z) const {
        const Point2 p{x, z};
        const float u = (x + kTerrainHalfSizeM) / (2.0f * kTerrainHalfSizeM);
        const float v = (z + kTerrainHalfSizeM) / (2.0f * kTerrainHalfSizeM);
        // A noise value of 0.5 leaves the base at 30 m; the hills are added on top, so they keep
        // the rolling detail.
        float h = 30.0f + 50.0f * (rolling.fractal(u, v, 6) - 0.5f);
        h += hill(p, {-560, -120}, 230, 120) + hill(p, {620, -520}, 250, 150) + hill(p, {-320, 640}, 180, 100) +
             hill(p, {720, 200}, 210, 130) + hill(p, {60, 760}, 240, 110) + hill(p, {-700, -650}, 200, 90);
        // The river valley down from the north-west: its floor falls from 46 m to just
        // above the lake's level where it meets the lake.
        h = lerp(h, valleyFloor(p), valleyWeight(p));
        // Must follow the valley blend: the course ends at the lake's centre with a floor of 10 m,
        // and this pulls it down to the bed at 2 m.
        h = lerp(h, kLakeLevelM - 6.0f, lakeWeight(p));
        // Comes after the noise, hills, valley and lake, so that where its weight is 1 the
        // airstrip lies level at 24 m whatever was there before.
        h = lerp(h, kFieldHeightM, padWeight(p, kFieldCentre, 300, 110, kFieldHeading, 90));
        // Hills all round, the same at opposite edges so the terrain joins its repeats.
        const float edge = std::min(kTerrainHalfSizeM - std::abs(x), kTerrainHalfSizeM - std::abs(z));
        // At the edge itself the rim has full weight, so nothing of the hills or valley is left to
        // differ between opposite sides. Past the edge, where the slope's differences also sample,
        // `edge` is negative and the weight stays 1.
        const float rimHeight = 150.0f + 90.0f * (rim.fractal(u, v, 4) - 0.5f);
        return lerp(h, rimHeight, 1.0f - smoothstep(0.0f, 240.0f, edge));
    }
};

// 1 on the lake's beaches and below, 0 away from the lake.
float lakeShore(const GroundPoint& g) {
    // Needs both nearness and low ground. Distance alone would put sand on high banks, and height
    // alone would put it in any low hollow.
    const float dx = (g.x - kLakeCentre.x) / kLakeRadiusX;
    const float dz = (g.z - kLakeCentre.z) / kLakeRadiusZ;
    const float nearLake = 1.0f - smoothstep(1.0f, 1.3f, std::sqrt(dx * dx + dz * dz));
    // Sand is full up to 9 m and gone at 12 m; at 10.5 m half is left.
    return nearLake * (1.0f - smoothstep(kLakeLevelM + 1.0f, kLakeLevelM + 4.0f, g.heightM));
}

// Farmland on the gentle ground: fields of 60 x 40 m, each its own crop colour.
float fieldShade(float x, float z, float& crop) {
    // Rounds down rather than toward zero, so the fields on either side of x = 0 get different
    // numbers, -1 and 0.
    const float fx = std::floor(x / 60.0f);
    const float fz = std::floor(z / 40.0f);
    // The fractional part of a scrambled sine serves as a repeatable random value from 0 up to 1,
    // the same for every point of one field.
    const float hash = std::fmod(std::abs(std::sin(fx * 12.9898f + fz * 78.233f) * 43758.5453f), 1.0f);
    crop = hash;
    // For negative x this measures from the other side of the field, which does no harm: the hedge
    // test takes the smaller of `ex` and 1 - `ex`. Its 0.04 makes a strip 2.4 m wide along x and
    // 1.6 m along z.
    const float ex = std::abs(std::fmod(x, 60.0f)) / 60.0f;
    const float ez = std::abs(std::fmod(z, 40.0f)) / 40.0f;
    // A darker hedge line along each field's edge.
    return std::min({ex, 1.0f - ex, ez, 1.0f - ez}) < 0.04f ? 0.6f : 1.0f;
}

// Some of the gentle low ground is farmed, in patches; the rest stays meadow.
float farmland(const GroundPoint& g) {
    // The factors are multiplied, so one zero is enough to rule farming out. Slope 0.02, about 11
    // degrees, is still fully farmed; 0.06, about 20 degrees, is not farmed at all.
    static const PeriodicNoise patches(0x6A16u, 6);
    const float u = (g.x + kTerrainHalfSizeM) / (2.0f * kTerrainHalfSizeM);
    const float v = (g.z + kTerrainHalfSizeM) / (2.0f * kTerrainHalfSizeM);
    return (1.0f - smoothstep(0.02f, 0.06f, g.slope)) * (1.0f - smoothstep(35.0f, 60.0f, g.heightM)) *
           smoothstep(0.5f, 0.62f, patches.fractal(u, v, 2)) * (1.0f - lakeShore(g));
}

// Paints from the bottom up: meadow, crops, rock, sand, then lake bed. A later mix hides the
// earlier ones, so the order decides what wins where they overlap.
picgen::Rgba baseColour(const GroundPoint& g) {
    static const PeriodicNoise tint(0x6A14u, 8);
    const float u = (g.x + kTerrainHalfSizeM) / (2.0f * kTerrainHalfSizeM);
    const float v = (g.z + kTerrainHalfSizeM) / (2.0f * kTerrainHalfSizeM);
    const float n = tint.fractal(u, v, 4);
    picgen::Rgba c = picgen::mix(picgen::rgb(0x3E6B2A), picgen::rgb(0x6E8A3A), n);
    float crop = 0.0f;
    // Also fills in `crop`, so it has to run before the crop colour is chosen.
    const float hedge = fieldShade(g.x, g.z, crop);
    // Below 0.4 the value is stretched to 0..1 to blend two greens: 0.2 gives an even mix. The
    // rest falls into two plain colours, split at 0.75.
    const picgen::Rgba cropColour = crop < 0.4f ? picgen::mix(picgen::rgb(0x5E8A30), picgen::rgb(0x86A040), crop / 0.4f)
                                                : crop < 0.75f ? picgen::rgb(0xC8B45A) : picgen::rgb(0x8A6A44);
    c = picgen::mix(c, picgen::scaled(cropColour, hedge), farmland(g) * 0.85f);
    c = picgen::mix(c, picgen::rgb(0x7D7A6E), smoothstep(0.15f, 0.35f, g.slope));
    c = picgen::mix(c, picgen::rgb(0xC9B88A), lakeShore(g));
    return picgen::mix(c, picgen::rgb(0x2C4A5A), 1.0f - smoothstep(kLakeLevelM - 3.0f, kLakeLevelM, g.heightM));
}

// The result is in the order of the design's layers: grass, rock, sand. Swapping entries in one
// place alone would paint the wrong texture.
std::array<float, kSplatLayerCount> cover(const GroundPoint& g) {
    static const PeriodicNoise patches(0x6A13u, 16);
    const float u = (g.x + kTerrainHalfSizeM) / (2.0f * kTerrainHalfSizeM);
    const float v = (g.z + kTerrainHalfSizeM) / (2.0f * kTerrainHalfSizeM);
    const float sand = lakeShore(g);
    // Steepness can give full rock, height at most 0.8; the larger one counts.
    const float rock = std::max(smoothstep(0.12f, 0.3f, g.slope), smoothstep(150.0f, 210.0f, g.heightM) * 0.8f);
    // Grass takes what sand and rock leave. Farmland thins it by up to 70 percent so that the crop
    // colours of the base show through.
    const float grass = std::clamp(1.0f - std::max(sand, rock), 0.0f, 1.0f) * (0.75f + 0.25f * patches.fractal(u, v, 3)) *
                        (1.0f - 0.7f * farmland(g));
    return {grass, rock, sand};
}

void placeFarm(LandscapeDesign& d) {
    auto add = [&d](RecordKind kind, const char* model, d3dx::Vector3 at, float heading) {
        Placement p;
        p.kind = kind;
        p.model = model;
        p.position = at;
        p.headingRad = heading;
        d.placements.push_back(p);
    };
    // Hangar and tower beside the strip, the farm to the east of it.
    add(RecordKind::Standard, "hangar.x", {-120, 0, -445}, 0.0f);
    add(RecordKind::Standard, "hangar.x", {-40, 0, -445}, 0.0f);
    add(RecordKind::Standard, "tower.x", {60, 0, -440}, 0.0f);
    add(RecordKind::Standard, "house.x", {380, 0, -420}, 0.4f);
    add(RecordKind::Standard, "barn.x", {430, 0, -360}, 0.4f);
    add(RecordKind::Standard, "house.x", {-420, 0, 180}, 2.1f);
    // The strip and the helicopter pads.
    Placement strip;
    strip.kind = RecordKind::Decal;
    strip.model = "runway.x";
    strip.position = {kFieldCentre.x, 0.04f, kFieldCentre.z};
    strip.headingRad = kFieldHeading;
    d.placements.push_back(strip);
    for (float x : {-180.0f, -140.0f, -100.0f}) {  // under the helicopters' starts
        // Copies the strip to keep its record kind, then replaces the model, position and heading.
        // The pads' x and z match the first three starts of list 1 in placeStarts and must move
        // with them.
        Placement pad = strip;
        pad.model = "helipad.x";
        pad.position = {x, 0.05f, -405.0f};
        pad.headingRad = 0.0f;
        d.placements.push_back(pad);
    }
    // Smoke from the farmhouse chimney and mist over the lake shore.
    Placement smoke;
    smoke.kind = RecordKind::Emitter;
    smoke.model = "chimney.x";
    // Set by hand from the house at (380, -420), so moving or turning that house means moving this
    // too.
    smoke.position = {383, 7.5f, -421};
    smoke.particleTexture = "smoke.qxi";
    d.placements.push_back(smoke);
    Placement mist = smoke;
    // meshNames skips this name, so no mesh is written for the mist.
    mist.model = "NULL";
    mist.position = {120, 1, 330};
    mist.particleTexture = "mist.qxi";
    d.placements.push_back(mist);
}

void placeMills(LandscapeDesign& d) {
    for (const d3dx::Vector3 at : {d3dx::Vector3{-600, 0, -60}, d3dx::Vector3{-530, 0, -180}, d3dx::Vector3{-470, 0, -60}}) {
        Placement mill;
        mill.kind = RecordKind::Windmill;
        mill.model = "mill.x";
        mill.position = at;
        // The mesh's origin is the hub, so the record stands 13 m above the ground to bring the
        // tower's foot down to it.
        mill.position.y = kMillHubHeightM;
        mill.headingRad = 0.6f;
        mill.rotorSpeed = 1.2f;
        d.placements.push_back(mill);
    }
}

void placeForests(LandscapeDesign& d) {
    ScatterRules rules;
    rules.seed = 0x6A15u;
    rules.count = 90;
    rules.minHeightM = kLakeLevelM + 4.0f;
    rules.maxHeightM = 170.0f;
    rules.maxSlope = 0.2f;
    // Clearings for the airstrip, lake, mills and farm. The farthest mill is about 92 m from its
    // circle's centre, within the 120 m.
    rules.keepOut = {{kFieldCentre, 380.0f}, {kLakeCentre, 270.0f}, {{-530, -120}, 120.0f}, {{400, -390}, 90.0f}};
    // These circles lie around five of the six hills of Relief::height; the sixth carries the
    // mills.
    rules.clusters = {{{-300, 620}, 260.0f}, {{640, -460}, 260.0f}, {{700, 240}, 220.0f}, {{60, 720}, 260.0f},
                      {{-650, -600}, 220.0f}};
    for (const Point2 p : scatter(d, rules)) {
        Placement tree;
        tree.kind = RecordKind::Tree;
        // Kind and size come from the position, so the same scatter gives the same forest. At (10,
        // 5) the sum is 75, odd, hence a pine, and the scale is 0.8 + 0.4 * 0.25 = 0.9.
        tree.model = (static_cast<int>(p.x * 7.0f + p.z) & 1) ? "pine.x" : "oak.x";
        tree.position = {p.x, 0, p.z};
        tree.alphaTest = true;
        tree.scale = 0.8f + 0.4f * std::fmod(std::abs(p.x * 0.37f + p.z * 0.11f), 1.0f);
        d.placements.push_back(tree);
    }
}

void placePickups(LandscapeDesign& d) {
    // The returned reference is good only until the next placement is added, since the vector may
    // move its elements. Use it at once, as the calls below do.
    auto pickup = [&d](int type, d3dx::Vector3 at, int difficulty) -> Placement& {
        // Indexed by pickup type, so each name must keep its slot, and a type above 7 would read
        // past the end.
        static constexpr const char* kModels[8] = {"", "fuel.x", "ammo.x", "repair.x", "", "checkpoint.x", "", "medal.x"};
        Placement p;
        p.kind = RecordKind::Pickup;
        p.model = kModels[type];
        p.pickupType = type;
        p.position = at;
        p.difficulty = difficulty;
        d.placements.push_back(p);
        return d.placements.back();
    };
    pickup(1, {-80, 2.5f, -400}, 1);
    pickup(1, {520, 3, 150}, 3);
    pickup(2, {150, 2.5f, -300}, 2);
    pickup(2, {-300, 30, 500}, 5);
    pickup(3, {-200, 2.5f, -300}, 2);
    // The checkpoints and medals lie among the hills: computer pilots fly in from outside.
    pickup(5, {260, 25, 380}, 4).checkpointTarget = {-250, 90, -350};
    // Works on the last placement, so it must directly follow its pickup. For (260, 380) the route
    // starts 150 m farther out, at about (345, 504).
    addApproachRoute(d.placements.back(), 150.0f, 40.0f);
    pickup(5, {-650, 60, 700}, 6).checkpointTarget = {600, 120, -200};
    addApproachRoute(d.placements.back(), 150.0f, 40.0f);
    pickup(7, {620, 8, -520}, 7).medal = 3;
    addApproachRoute(d.placements.back(), 150.0f, 40.0f);
    pickup(7, {-560, 8, -120}, 8).medal = 5;
    addApproachRoute(d.placements.back(), 150.0f, 40.0f);
    for (const d3dx::Vector3 at : {d3dx::Vector3{-10, 0.4f, -300}, d3dx::Vector3{190, 0.4f, -300}, d3dx::Vector3{300, 0.4f, 90}}) {
        Placement missile;
        missile.kind = RecordKind::Missile;
        missile.model = "missile.x";
        missile.position = at;
        missile.difficulty = 4;
        d.placements.push_back(missile);
    }
}

void placeStarts(LandscapeDesign& d) {
    for (int i = 0; i < 6; ++i) {
        const float along = -210.0f + 45.0f * static_cast<float>(i);
        // Six starts 45 m apart along the strip, facing along it and staggered 12 m to either side
        // of its centre line.
        d.startLists[0].push_back({{along, 0, kFieldCentre.z + (i % 2 ? 12.0f : -12.0f)}, {1, 0, 0}, true});
        // Two rows of three: the first on the helicopter pads, the second 25 m nearer the strip.
        d.startLists[1].push_back({{-180.0f + 40.0f * static_cast<float>(i % 3), 0, -405.0f + 25.0f * static_cast<float>(i / 3)}, {0, 0, 1}, true});
        // These begin in the air, hence the false flag.
        d.startLists[2].push_back({{-480.0f + 25.0f * static_cast<float>(i), 80, 40.0f + 15.0f * static_cast<float>(i)}, {0.3f, 0, 1}, false});
        d.startLists[3].push_back({{250.0f + 10.0f * static_cast<float>(i), 0, -330.0f}, {-1, 0, 0}, true});
    }
}

}  // namespace

// The relief must be set before placeForests, whose height and slope limits depend on it.
LandscapeDesign greenvaleDesign() {
    LandscapeDesign d;
    d.name = "Greenvale";
    d.seed = 0x6A10u;
    // Held by a shared pointer so that it outlives this function and copies of the design use the
    // same relief.
    auto relief = std::make_shared<Relief>();
    d.heightAt = [relief](float x, float z) { return relief->height(x, z); };
    d.layers = {SplatLayerDesign{"grass", LayerPattern::Grass, picgen::rgb(0x7FA548), picgen::rgb(0x3C6222)},
                SplatLayerDesign{"rock", LayerPattern::Rock, picgen::rgb(0x9A968C), picgen::rgb(0x55524B)},
                SplatLayerDesign{"sand", LayerPattern::Sand, picgen::rgb(0xDCCB9C), picgen::rgb(0xA8956A)}};
    d.layerCover = cover;
    d.baseColour = baseColour;

    d.ambientColour = 0xFF6E7682u;
    d.lightPosition = {4000, 9000, -3000};
    d.lightDiffuse = {1.0f, 0.96f, 0.88f};
    d.lightSpecular = {0.5f, 0.5f, 0.45f};
    d.fogColour = 0xFFB8C8D8u;
    d.fogStartM = 1800;
    d.fogEndM = 5500;
    d.backgroundColour = 0xFF9FB8D0u;
    d.sky = {SkyKind::Box, picgen::rgb(0x3F6FB5), picgen::rgb(0xBFD3E6), picgen::rgb(0x5E7A4A),
             picgen::rgb(0xFFFFFF), picgen::rgb(0xA9B4C4), 0.45f, picgen::rgb(0xFFF4D8)};
    // The rectangle is 520 x 380 m, 30 m past the lake's radii on each side.
    d.water = {WaterKind::Reflective, kLakeLevelM, kLakeCentre.x, kLakeCentre.z, 2.0f * kLakeRadiusX + 60.0f,
               2.0f * kLakeRadiusZ + 60.0f, picgen::rgb(0x5C8C8A), picgen::rgb(0x1E4660)};
    d.thermals = {{{0, 0, -350}, 35, {20, 576, -320}, 70},
                  {{620, 0, -520}, 30, {640, 550, -500}, 60},
                  {{-320, 0, 640}, 30, {-300, 560, 660}, 65}};
    placeStarts(d);
    placeFarm(d);
    placeMills(d);
    placeForests(d);
    placePickups(d);

    // Both bird entries share one file, which writeSounds writes once, so entries with the same
    // file name must have the same sound kind. Spheres use the radius, boxes the size.
    d.sounds = {
        {AmbientSound::Birds, "birds.wav", 1, {-300, 60, 620}, 180, {}, 4000, 9000},
        {AmbientSound::Birds, "birds.wav", 1, {640, 140, -460}, 180, {}, 5000, 11000},
        {AmbientSound::Stream, "stream.wav", 2, {-150, 20, 360}, 0, {380, 30, 120}, 0, 0},
        {AmbientSound::Wind, "wind.wav", 2, {-530, 140, -120}, 0, {300, 80, 300}, 0, 0},
    };
    d.previewEye = {-520, 210, -900};
    d.previewTarget = {150, 30, 200};
    return d;
}

}  // namespace landgen
