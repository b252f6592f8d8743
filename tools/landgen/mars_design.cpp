// Mars: a red desert of dunes and craters under a butterscotch sky, with mesas to the
// south-west, a canyon cutting across the north with a brine pool in it, and a small
// colony with its landing field, habitat domes, wind turbines and a patch of green moss
// the settlers keep alive around their greenhouse plants.

#include <algorithm>
#include <cmath>
#include <memory>

#include "tools/landgen/landscape_design.h"
#include "tools/landgen/periodic_noise.h"
#include "tools/landgen/relief.h"
#include "tools/landgen/scatter.h"

namespace landgen {
namespace {

// The pad in Relief::height() blends the ground toward this height, and the dunes also swing about
// 40 m, so the field's edge needs no steep bank where no other landform is near.
constexpr float kFieldHeightM = 40.0f;
constexpr Point2 kFieldCentre{-150.0f, -250.0f};
// Radians from +z toward +x, about 20 degrees. The unit vector along the field is therefore {sin,
// 0, cos}, and the one to its right is {cos, 0, -sin}.
constexpr float kFieldHeading = 0.35f;
constexpr Point2 kColony{120.0f, -330.0f};
// The turbines' blades turn about their hub, the origin of their meshes.
constexpr float kTurbineHubHeightM = 30.0f;
constexpr float kBrineLevelM = -6.0f;
constexpr Point2 kBrineCentre{-330.0f, 150.0f};

// A point of the landing field, metres along its heading and to its right of its centre.
d3dx::Vector3 fieldPoint(float along, float right) {
    // With sin 0.343 and cos 0.939, fieldPoint(-60, -75) gives x = -150 - 20.6 - 70.4 = -241 and z
    // = -250 - 56.4 + 25.7 = -280.7. The y stays 0, so a caller that wants a height sets it
    // afterwards.
    const float s = std::sin(kFieldHeading);
    const float c = std::cos(kFieldHeading);
    return {kFieldCentre.x + along * s + right * c, 0.0f, kFieldCentre.z + along * c - right * s};
}

// Holds the two noise fields, so they are built once and not for each sampled point. The order of
// steps in height() matters: landforms are summed first, then the field is levelled, then the
// border takes over, and each later blend overrides what came before it.
struct Relief {
    PeriodicNoise dunes{0x3A21u, 5};
    PeriodicNoise rim{0x3A22u, 3};

    [[nodiscard]] float height(float x, float z) const {
        const Point2 p{x, z};
        // Maps -kTerrainHalfSizeM..+kTerrainHalfSizeM to 0..1, the coordinates in which the noise
        // is sampled.
        const float u = (x + kTerrainHalfSizeM) / (2.0f * kTerrainHalfSizeM);
        const float v = (z + kTerrainHalfSizeM) / (2.0f * kTerrainHalfSizeM);
        float h = 40.0f + 55.0f * (dunes.fractal(u, v, 7) - 0.5f);
        h += crater(p, {450, 450}, 220, 60, 35) + crater(p, {-640, 560}, 110, 30, 18) + crater(p, {650, -560}, 90, 25, 14);
        // The maximum is added, not the sum, so mesas that came to overlap would merge at the
        // taller one's height and not pile up.
        h += std::max({mesa(p, {-600, -520}, 150, 60, 120), mesa(p, {-280, -760}, 110, 50, 85), mesa(p, {-60, 720}, 90, 45, 70)});
        h += hill(p, {700, 100}, 200, 90) + hill(p, {300, -700}, 170, 70);
        // The canyon across the north, deepest where the brine gathers.
        h += std::min({trough(p, {-950, 60}, {-330, 150}, 110, 55), trough(p, {-330, 150}, {150, 120}, 110, 50),
                       trough(p, {150, 120}, {560, -140}, 100, 42)});
        // Levelling comes after all the landforms, so whatever they add under the field is blended
        // away toward 40 m. A landform added below this line would bend the runway.
        h = lerp(h, kFieldHeightM, padWeight(p, kFieldCentre, 320, 90, kFieldHeading, 110));
        // Distance to the nearest border of the square, 0 on the border itself.
        const float edge = std::min(kTerrainHalfSizeM - std::abs(x), kTerrainHalfSizeM - std::abs(z));
        const float rimHeight = 170.0f + 110.0f * (rim.fractal(u, v, 5) - 0.5f);
        // On the border the weight is 1 and only the rim's height counts; from 260 m inward it is
        // 0 and the landscape is untouched. At 130 m the two are mixed half and half.
        return lerp(h, rimHeight, 1.0f - smoothstep(0.0f, 260.0f, edge));
    }
};

std::array<float, kSplatLayerCount> cover(const GroundPoint& g) {
    static const PeriodicNoise patches(0x3A23u, 12);
    const float u = (g.x + kTerrainHalfSizeM) / (2.0f * kTerrainHalfSizeM);
    const float v = (g.z + kTerrainHalfSizeM) / (2.0f * kTerrainHalfSizeM);
    // Slope alone can make full rock, from 0.26 up; height alone reaches 0.7 at 180 m, so high
    // flat ground keeps some sand.
    const float rock = std::max(smoothstep(0.1f, 0.26f, g.slope), smoothstep(120.0f, 180.0f, g.heightM) * 0.7f);
    const float colony = 1.0f - smoothstep(120.0f, 300.0f, distance({g.x, g.z}, kColony));
    const float clumps = smoothstep(0.45f, 0.7f, patches.fractal(u * 4.0f, v * 4.0f, 3));
    // Moss needs three things at once: nearness to the colony (full within 120 m, none from 300
    // m), ground that is not rock, and a clump in the noise. The cap of 0.85 holds even where all
    // three are full.
    const float moss = std::clamp(colony * (1.0f - rock) * clumps, 0.0f, 0.85f);
    // Moss takes its share out of the sand. On flat, low ground with moss 0.85 and a noise value
    // of 0.5 this is 0.775 - 0.85, which the clamp lifts to 0. Swapping u and v samples the same
    // noise in another place than the clumps do.
    const float sand = std::clamp((1.0f - rock) * (0.55f + 0.45f * patches.fractal(v, u, 3)) - moss, 0.0f, 1.0f);
    return {sand, rock, moss};
}

// Each mix paints over the ones before it: dune tint, then steep slopes, then heights at half
// strength at most, and last the pale crust by the brine, which therefore shows on slopes too.
picgen::Rgba baseColour(const GroundPoint& g) {
    static const PeriodicNoise tint(0x3A24u, 8);
    const float u = (g.x + kTerrainHalfSizeM) / (2.0f * kTerrainHalfSizeM);
    const float v = (g.z + kTerrainHalfSizeM) / (2.0f * kTerrainHalfSizeM);
    picgen::Rgba c = picgen::mix(picgen::rgb(0x8E4A2A), picgen::rgb(0xB86E3E), tint.fractal(u, v, 5));
    c = picgen::mix(c, picgen::rgb(0x5E3424), smoothstep(0.12f, 0.3f, g.slope));
    c = picgen::mix(c, picgen::rgb(0xCB8A58), smoothstep(90.0f, 170.0f, g.heightM) * 0.5f);
    // Fully pale at -8 m and below, half at the brine's level of -6 m, gone at -4 m. The band
    // follows kBrineLevelM when that is changed.
    return picgen::mix(c, picgen::rgb(0xD8D2C4), 1.0f - smoothstep(kBrineLevelM - 2.0f, kBrineLevelM + 2.0f, g.heightM));
}

void placeColony(LandscapeDesign& d) {
    // Fills the fields a standing object needs; the others keep Placement's defaults.
    auto add = [&d](RecordKind kind, const char* model, d3dx::Vector3 at, float heading, float scale = 1.0f) {
        Placement p;
        p.kind = kind;
        p.model = model;
        p.position = at;
        p.headingRad = heading;
        p.scale = scale;
        d.placements.push_back(p);
    };
    add(RecordKind::Standard, "hangar.x", fieldPoint(-60, -75), kFieldHeading);
    add(RecordKind::Standard, "habitat.x", {130, 0, -320}, 0.0f);
    add(RecordKind::Standard, "habitat.x", {175, 0, -360}, 0.0f, 0.7f);
    add(RecordKind::Standard, "habitat.x", {95, 0, -380}, 0.0f, 0.8f);
    add(RecordKind::Standard, "mast.x", {210, 0, -300}, 0.0f);
    for (const d3dx::Vector3 at : {d3dx::Vector3{300, 0, 250}, d3dx::Vector3{-820, 0, -90}, d3dx::Vector3{520, 0, -320},
                                   d3dx::Vector3{-380, 0, -420}, d3dx::Vector3{60, 0, 520}}) {
        // Turn and size come from the position, so the boulders differ but are the same on every
        // run. For {300, 0, 250} the heading is 3 rad and the scale 1 + fmod(3.25, 1.5) = 1.25;
        // the scale stays from 1 to below 2.5.
        add(RecordKind::Standard, "boulder.x", at, at.x * 0.01f, 1.0f + std::fmod(std::abs(at.z) * 0.013f, 1.5f));
    }
    Placement strip;
    strip.kind = RecordKind::Decal;
    strip.model = "runway.x";
    strip.position = {kFieldCentre.x, 0.04f, kFieldCentre.z};
    strip.headingRad = kFieldHeading;
    d.placements.push_back(strip);
    // The pads copy the strip to keep its kind, and replace model, place and heading. At 60 m to
    // the right they lie clear of the runway, which is 30 m wide.
    for (const float along : {-170.0f, -110.0f}) {
        Placement pad = strip;
        pad.model = "helipad.x";
        pad.position = fieldPoint(along, 60);
        pad.position.y = 0.05f;
        pad.headingRad = 0.0f;
        d.placements.push_back(pad);
    }
    for (const d3dx::Vector3 at : {d3dx::Vector3{-60, 0, -120}, d3dx::Vector3{0, 0, -90}, d3dx::Vector3{60, 0, -110}}) {
        Placement turbine;
        turbine.kind = RecordKind::Windmill;
        turbine.model = "turbine.x";
        turbine.position = at;
        // The turbine's tower reaches 30 m down from its origin, so this constant and the mesh in
        // turbineBody() have to change together.
        turbine.position.y = kTurbineHubHeightM;
        turbine.headingRad = -0.4f;
        turbine.rotorSpeed = 2.5f;
        d.placements.push_back(turbine);
    }
    // Steam from a vent in the big crater, dust off the dunes to the east.
    Placement vent;
    vent.kind = RecordKind::Emitter;
    vent.model = "vent.x";
    vent.position = {450, 0, 450};
    vent.particleTexture = "steam.qxi";
    d.placements.push_back(vent);
    // A copy of the vent, so the dust stays an emitter. The object catalogue holds no mesh called
    // NULL and writeCatalogueMeshes() fails on unknown names, so this name must not be handed to
    // it.
    Placement dust = vent;
    dust.model = "NULL";
    dust.position = {620, 1, -150};
    dust.particleTexture = "dust.qxi";
    d.placements.push_back(dust);
}

void placeShrubs(LandscapeDesign& d) {
    ScatterRules rules;
    rules.seed = 0x3A25u;
    rules.count = 40;
    rules.maxSlope = 0.15f;
    rules.spacingM = 10.0f;
    // The 360 m about the field's centre reach past the runway's ends, which lie 280 m out.
    rules.keepOut = {{kFieldCentre, 360.0f}, {{130, -340}, 90.0f}};
    rules.clusters = {{kColony, 300.0f}, {{330, -200}, 160.0f}};
    for (const Point2 p : scatter(d, rules)) {
        Placement shrub;
        shrub.kind = RecordKind::Tree;
        shrub.model = "shrub.x";
        shrub.position = {p.x, 0, p.z};
        shrub.alphaTest = true;
        // From 0.7 to below 1.3, taken from the position: a shrub at x 10, z 20 has 2.9 + 3.4 =
        // 6.3, so 0.7 + 0.6 * 0.3 = 0.88.
        shrub.scale = 0.7f + 0.6f * std::fmod(std::abs(p.x * 0.29f + p.z * 0.17f), 1.0f);
        d.placements.push_back(shrub);
    }
}

void placePickups(LandscapeDesign& d) {
    // The reference points into d.placements and holds only until the next push_back, so callers
    // use it within the same statement. The type indexes kModels and must be 0 to 7; those used
    // here are 1, 2, 3, 5 and 7.
    auto pickup = [&d](int type, d3dx::Vector3 at, int difficulty) -> Placement& {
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
    pickup(1, {-20, 2.5f, -370}, 1);
    pickup(1, {-330, 8, 150}, 4);
    pickup(2, {-250, 2.5f, -180}, 2);
    pickup(2, {450, 20, 450}, 5);
    pickup(3, {60, 2.5f, -300}, 2);
    // The checkpoints and medals lie among the hills: computer pilots fly in from outside.
    pickup(5, {-330, 30, 150}, 4).checkpointTarget = {-150, 100, -250};
    // Works on the last placement, so it must directly follow the pickup it belongs to; anything
    // added in between would get the route instead.
    addApproachRoute(d.placements.back(), 150.0f, 40.0f);
    // This one and the two medals stand at the centres of landforms in Relief::height(): a mesa
    // here, then a mesa and a crater. Moving a landform means moving its pickup.
    pickup(5, {-600, 12, -520}, 6).checkpointTarget = {450, 160, 450};
    addApproachRoute(d.placements.back(), 150.0f, 40.0f);
    pickup(7, {-60, 8, 720}, 7).medal = 2;
    addApproachRoute(d.placements.back(), 150.0f, 40.0f);
    pickup(7, {650, 8, -560}, 8).medal = 6;
    addApproachRoute(d.placements.back(), 150.0f, 40.0f);
    for (const d3dx::Vector3 at : {d3dx::Vector3{-280, 0.4f, -300}, d3dx::Vector3{-40, 0.4f, -220}, d3dx::Vector3{700, 0.4f, 100}}) {
        Placement missile;
        missile.kind = RecordKind::Missile;
        missile.model = "missile.x";
        missile.position = at;
        missile.difficulty = 4;
        d.placements.push_back(missile);
    }
}

void placeStarts(LandscapeDesign& d) {
    const float s = std::sin(kFieldHeading);
    const float c = std::cos(kFieldHeading);
    for (int i = 0; i < 6; ++i) {
        // Along the field's length (its heading) and to either side of its centre line.
        const float along = -230.0f + 45.0f * static_cast<float>(i);
        // Even starts stand left and odd ones right, 1 m inside the edges of the 30 m wide runway.
        const float side = i % 2 ? 14.0f : -14.0f;
        // The same turn as in fieldPoint(); the direction {s, 0, c} looks along the field's
        // heading.
        d.startLists[0].push_back({{kFieldCentre.x + along * s + side * c, 0, kFieldCentre.z + along * c - side * s},
                                   {s, 0, c}, true});
        // A row 60 m right of the centre line, from -170 to -20 m along; the first and third
        // starts fall on the two helipads.
        d.startLists[1].push_back({fieldPoint(-170.0f + 30.0f * static_cast<float>(i), 60), {s, 0, c}, true});
        d.startLists[2].push_back({{-600.0f + 20.0f * static_cast<float>(i), 70, -420.0f + 12.0f * static_cast<float>(i)},
                                   {1, 0, 0.2f}, false});
        // From the far end, facing back along the field.
        d.startLists[3].push_back({fieldPoint(250.0f - 40.0f * static_cast<float>(i / 2), side), {-s, 0, -c}, true});
    }
}

}  // namespace

// Sets the height function before the place functions run, because placeShrubs() hands the whole
// design to scatter().
LandscapeDesign marsDesign() {
    LandscapeDesign d;
    d.name = "Mars";
    d.seed = 0x3A20u;
    auto relief = std::make_shared<Relief>();
    // The lambda shares ownership of the relief, so the noise outlives this function and copies of
    // the lambda use the same one.
    d.heightAt = [relief](float x, float z) { return relief->height(x, z); };
    d.layers = {SplatLayerDesign{"sand", LayerPattern::Sand, picgen::rgb(0xC9804C), picgen::rgb(0x8A4A28)},
                SplatLayerDesign{"rock", LayerPattern::Rock, picgen::rgb(0x8C5A44), picgen::rgb(0x3E2620)},
                SplatLayerDesign{"moss", LayerPattern::Moss, picgen::rgb(0x6E7638), picgen::rgb(0x3A3A1E)}};
    d.layerCover = cover;
    d.baseColour = baseColour;

    d.ambientColour = 0xFF6A5A50u;
    d.lightPosition = {-5000, 7000, -4000};
    d.lightDiffuse = {1.0f, 0.9f, 0.78f};
    d.lightSpecular = {0.4f, 0.35f, 0.3f};
    d.fogColour = 0xFFC8A080u;
    d.fogStartM = 1200;
    d.fogEndM = 4200;
    d.backgroundColour = 0xFFC89870u;
    d.shadowDarkness = 110;
    d.sky = {SkyKind::Dome, picgen::rgb(0x8E6A52), picgen::rgb(0xE0B890), picgen::rgb(0x8A5A3A),
             picgen::rgb(0xF2E8E0), picgen::rgb(0xC8A898), 0.2f, picgen::rgb(0xEEF2FF)};
    d.water = {WaterKind::Simple, kBrineLevelM, kBrineCentre.x, kBrineCentre.z, 260.0f, 140.0f,
               picgen::rgb(0x9CB4B0), picgen::rgb(0x4A6A70)};
    // The feet are the field's centre, the mesa at {-600, -520} and the hill at {700, 100}; each
    // upper point is shifted 20 m in x and in z, so the columns lean.
    d.thermals = {{{-150, 0, -250}, 40, {-130, 660, -230}, 80},
                  {{-600, 0, -520}, 35, {-580, 590, -500}, 70},
                  {{700, 0, 100}, 30, {720, 520, 120}, 60}};
    placeStarts(d);
    placeColony(d);
    placeShrubs(d);
    placePickups(d);

    // The vent sounds where its emitter stands and the beacon at the mast from placeColony(); move
    // them together.
    d.sounds = {
        {AmbientSound::Wind, "wind.wav", 2, {-330, 10, 140}, 0, {900, 80, 240}, 0, 0},
        {AmbientSound::Vent, "vent.wav", 1, {450, 0, 450}, 40, {}, 0, 0},
        {AmbientSound::Beacon, "beacon.wav", 1, {210, 20, -300}, 20, {}, 3000, 3000},
    };
    d.previewEye = {600, 160, -900};
    d.previewTarget = {-100, 40, -100};
    return d;
}

}  // namespace landgen
