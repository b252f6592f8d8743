/*
 * Turns a landscape design into the text of its scene file. Each object becomes one line of text
 * in a list, and the header, which opens with the length of that list, is written only once the
 * list is complete. Heights in the design are mostly offsets above the relief and are made
 * absolute here by asking the design for the ground height. Header lines go through a small text
 * builder, object lines through the world's own record writer.
 */
#include "tools/landgen/scene_writer.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/landgen/object_catalogue.h"
#include "tools/landgen/sky_pictures.h"
#include "tools/landgen/terrain_tiles.h"
#include "world/objects/object_record.h"

namespace landgen {
namespace {

using world::RecordWriter;

constexpr const char* kSep = "  \t";
constexpr const char* kShortSep = " \t";
// The broadphase grid reaches a little beyond the terrain; the cull tree's box takes in
// the terrain's eight copies around it too, for when the terrain is repeated.
constexpr float kMarginM = 76.0f;
// Three terrain half sizes reach across the neighbouring copy on each side: a half size of 1000
// would give 3076 with the margin.
constexpr float kBoxHalfSizeM = 3.0f * kTerrainHalfSizeM + kMarginM;
// With the height below, the box spans -60 to 1140 m.
constexpr float kBoxBottomM = -60.0f;
constexpr float kBoxHeightM = 1200.0f;
constexpr int kGridCells = 100;
constexpr float kSkyDomeRadiusM = 8000.0f;
constexpr float kSkyDomeHeightM = 2600.0f;
constexpr float kSkyBoxHalfEdgeM = 5000.0f;
constexpr float kSunDistanceM = 7000.0f;
constexpr float kCloudRadiusM = 7000.0f;

// Collects the header as lines of a keyword and its values. The overloads of format() decide how
// each value is spelled; colours are passed through hex() first and arrive as strings.
class Text {
public:
    // The fold appends the values from left to right, each after one space, so
    // line("GRID_COLUMNS", 100) gives "GRID_COLUMNS 100" and a newline.
    template <typename... Values>
    void line(const char* keyword, Values... values) {
        out += keyword;
        ((out += " ", out += format(values)), ...);
        out += "\n";
    }
    void raw(const std::string& text) { out += text; }
    [[nodiscard]] const std::string& text() const { return out; }

    static std::string format(float v) {
        char buffer[32];
        // Nine significant digits are enough to read back the very same float; 0.1f comes out as
        // 0.100000001.
        std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
        return buffer;
    }
    // Narrowed to float first, so a double is spelled just as the float of the same value would
    // be.
    static std::string format(double v) { return format(static_cast<float>(v)); }
    static std::string format(int v) { return std::to_string(v); }
    static std::string format(std::size_t v) { return std::to_string(v); }
    static std::string format(const char* v) { return v; }
    static std::string format(const std::string& v) { return v; }
    static std::string hex(std::uint32_t v) {
        char buffer[16];
        // Padded with zeros to eight digits, so a colour with zero alpha keeps its width: 0xFF00
        // gives 0000FF00.
        std::snprintf(buffer, sizeof buffer, "%08X", v);
        return buffer;
    }

private:
    std::string out;
};

float groundAt(const LandscapeDesign& d, float x, float z) { return d.heightAt(x, z); }

// Reads p.y as a height above the relief: 3 over ground at 12 gives 15. Passing an already
// absolute height would add the ground twice.
d3dx::Vector3 onGround(const LandscapeDesign& d, d3dx::Vector3 p) { return {p.x, groundAt(d, p.x, p.z) + p.y, p.z}; }

// "WAYPOINTS", the count, then " | x y z radius" for each route point, on the ground.
void writeRoute(RecordWriter& out, const LandscapeDesign& d, const Placement& p) {
    // An empty route still writes the keyword and a count of 0.
    out.put("WAYPOINTS");
    out.putValue(static_cast<std::int32_t>(p.route.size()));
    for (const std::array<float, 4>& point : p.route) {
        out.put(" |");
        // Route heights are always above the ground, even for a placement whose own height is
        // absolute.
        out.putValue(onGround(d, {point[0], point[1], point[2]}));
        out.putValue(point[3]);
    }
    out.put(kShortSep);
}

// Fills in what the records here have in common and leaves the other fields at their defaults.
// Callers set flags on the result before writing it. The heading is the first rotation component,
// and one scale serves all three axes.
world::BaseRecord baseRecord(const std::string& model, d3dx::Vector3 position, float headingRad, float scale) {
    world::BaseRecord r;
    r.modelName = model;
    r.position = position;
    r.rotation = {headingRad, 0.0f, 0.0f};
    r.scale = {scale, scale, scale};
    return r;
}

void writeHeader(Text& t, const LandscapeDesign& d, std::size_t records) {
    // The grid covers one terrain plus the margin on each side. For a half size of 1000 it starts
    // at -1076 and is 2152 wide, which makes 100 cells of 21.52 m.
    const float low = -kTerrainHalfSizeM - kMarginM;
    const float size = 2.0f * (kTerrainHalfSizeM + kMarginM);
    t.line("OBJECTS", records);
    t.line("BOX_ORIGIN_X", -kBoxHalfSizeM);
    t.line("BOX_ORIGIN_Y", kBoxBottomM);
    t.line("BOX_ORIGIN_Z", -kBoxHalfSizeM);
    t.line("BOX_SIZE_X", 2.0f * kBoxHalfSizeM);
    t.line("BOX_SIZE_Y", kBoxHeightM);
    t.line("BOX_SIZE_Z", 2.0f * kBoxHalfSizeM);
    t.line("GRID_ORIGIN_X", low);
    t.line("GRID_ORIGIN_Z", low);
    t.line("GRID_SIZE_X", size);
    t.line("GRID_SIZE_Z", size);
    t.line("GRID_COLUMNS", kGridCells);
    t.line("GRID_ROWS", kGridCells);
    t.line("NEAR_DISTANCE", 0.5f);
    t.line("FAR_DISTANCE", 10000.0f);
    t.line("VIEW_DISTANCE", 3500.0f);
    for (const auto& list : d.startLists) {
        // Each list gives its own count first, so an empty list still leaves a line with 0 and the
        // order of the lists is kept.
        t.line("START_POINTS", list.size());
        for (const StartPointDesign& s : list) {
            const d3dx::Vector3 p = onGround(d, s.position);
            t.line("  START", p.x, p.y, p.z, s.direction.x, s.direction.y, s.direction.z, s.groundStart ? 1 : 0);
        }
    }
    t.line("THERMALS", d.thermals.size());
    for (const ThermalDesign& th : d.thermals) {
        // Both ends are raised by the ground under the bottom, not each by its own, so a leaning
        // thermal keeps its designed height over uneven relief.
        const float base = groundAt(d, th.bottom.x, th.bottom.z);
        t.line("  THERMAL", th.bottom.x, base + th.bottom.y, th.bottom.z, th.bottomRadiusM, th.top.x, base + th.top.y,
               th.top.z, th.topRadiusM);
    }
    t.line("AMBIENT", Text::hex(d.ambientColour));
    t.line("LIGHT_POSITION", d.lightPosition.x, d.lightPosition.y, d.lightPosition.z);
    t.line("LIGHT_DIFFUSE", d.lightDiffuse.x, d.lightDiffuse.y, d.lightDiffuse.z);
    t.line("LIGHT_SPECULAR", d.lightSpecular.x, d.lightSpecular.y, d.lightSpecular.z);
    t.line("SHADOW_MAP_SIZE", kTerrainShadowMapSize);
    t.line("SHADOW_DARKNESS", d.shadowDarkness);
    t.line("SHADOW_BLUR_BIAS", 0);
    t.line("FOG_COLOUR", Text::hex(d.fogColour));
    t.line("FOG_START", d.fogStartM);
    t.line("FOG_END", d.fogEndM);
    t.line("BACKGROUND", Text::hex(d.backgroundColour));
    t.line("SECOND_COLOUR", Text::hex(d.backgroundColour));
    t.line("SPLAT_LAYERS", kSplatLayerCount);
    for (const SplatLayerDesign& layer : d.layers) t.line("  LAYER", layer.name);
    t.line("LAYER_DISTANCE", kSplatLayerDistanceM);
    t.line("DETAIL_MARGIN", kSplatDetailMarginM);
    t.line("LAYER_REPEAT", kSplatLayerRepeat);
    t.line("DETAIL_REPEAT", kSplatDetailRepeat);
    t.line("DETAIL_FADE_LEVEL", kSplatDetailFadeLevel);
    t.line("SOUNDS", d.sounds.size());
    for (const SoundPlacement& s : d.sounds) {
        // The indented file name takes the keyword's place in the line. The temporary string
        // behind c_str() lives until the call ends, which is long enough because line() copies it.
        const d3dx::Vector3 p = onGround(d, s.position);
        // The box's extents go along x, z, then y.
        t.line(("  " + s.fileName).c_str(), "KIND", s.volumeKind, "POS", p.x, p.y, p.z, "RADIUS", s.radiusM, "SIZE",
               s.boxSize.x, s.boxSize.z, s.boxSize.y, "INTERVAL", s.minIntervalMs, s.maxIntervalMs);
    }
}

// Adds the tiles row by row, columns innermost. No tile gets an offset from its row or column;
// only the file name tells them apart.
void terrainRecords(std::vector<std::string>& records) {
    for (int row = 0; row < kTilesPerSide; ++row) {
        for (int column = 0; column < kTilesPerSide; ++column) {
            RecordWriter w;
            world::writeBaseRecord(w, "TER_SPLAT", baseRecord(tileFileName(row, column), {}, 0.0f, 1.0f));
            records.push_back(w.text());
        }
    }
}

// Adds three records in a fixed order: the dome or box, the sun, then the clouds.
void skyRecords(const LandscapeDesign& d, std::vector<std::string>& records) {
    RecordWriter sky;
    if (d.sky.kind == SkyKind::Dome) {
        sky.put(std::string("TYPE SKY_DOME") + kSep);
        sky.group("SIZE", kSkyDomeRadiusM, kSkyDomeHeightM);
        sky.group("RES", 12, 33);
        sky.group("TEX", 1.0f, 0.0f);
    } else {
        sky.put(std::string("TYPE SKY_BOX") + kSep);
        sky.group("SIZE", kSkyBoxHalfEdgeM);
    }
    records.push_back(sky.text());

    // Only the direction of the light counts, so the visible sun stands where the light comes
    // from: a light at (0, 300, 400) puts it at (0, 4200, 5600). SkyShader normalises the same
    // position for its painted glow, so a change here needs one there.
    const d3dx::Vector3 sunAt = d3dx::vec3Normalize(d.lightPosition) * kSunDistanceM;
    RecordWriter sun;
    sun.put(std::string("TYPE SUN") + kSep);
    sun.group("SIZE", 500.0f, 2200.0f);
    sun.group("POS", sunAt);
    sun.group("SPD", 0.012f);
    sun.group("COL1", d3dx::Vector3{d.sky.sunColour.r, d.sky.sunColour.g, d.sky.sunColour.b});
    // The second colour is darker and warmer, as blue is cut the most: a white sun gives (0.5,
    // 0.45, 0.35).
    sun.group("COL2", d3dx::Vector3{d.sky.sunColour.r * 0.5f, d.sky.sunColour.g * 0.45f, d.sky.sunColour.b * 0.35f});
    records.push_back(sun.text());

    RecordWriter clouds;
    // The name comes from the constant that writeSkyPictures saves the picture under, so record
    // and file cannot drift apart.
    clouds.put(std::string("TYPE CLOUDS") + kSep + kCloudTextureName + kSep);
    clouds.group("SIZE", kCloudRadiusM);
    clouds.group("RES", 25);
    clouds.group("POS", 700.0f, 1400.0f);
    clouds.group("TEX", 4.0f, 0.0f, 0.0f);
    clouds.group("VEL", 4.0f, 2.0f);
    clouds.group("FOG", 2500.0f, 6500.0f);
    records.push_back(clouds.text());
}

// Adds one water record at the design's level, which is used as it stands and not measured from
// the ground. Any kind other than Reflective becomes a plain sheet made from a model.
void waterRecord(const LandscapeDesign& d, std::vector<std::string>& records) {
    const WaterDesign& w = d.water;
    RecordWriter out;
    if (w.kind == WaterKind::Reflective) {
        out.put(std::string("TYPE WATER_REF") + kSep);
        out.group("DIM", w.widthM, w.depthM);
        out.group("POS", d3dx::Vector3{w.centreX, w.levelM, w.centreZ});
        out.group("RES", 33, 33);
        out.group("BUMP", 16, 16, 4.0f, 4.0f);
        out.group("TEX", 12.0f, 12.0f);
        out.group("VEL", d3dx::Vector3{0.6f, 0.0f, 0.4f});
        out.group("STY", 0);
        out.put("REFL");
        out.putValue(0.55f);
        out.put(kShortSep);
        out.put("REFR");
        out.putValue(0.03f);
        out.put(kShortSep);
        out.put("TRA");
        out.putValue(0.75f);
        out.put(kShortSep);
        out.put("SPD");
        out.putValue(0.05f);
        out.put(kShortSep);
    } else {
        world::BaseRecord r = baseRecord("brine.x", {w.centreX, w.levelM, w.centreZ}, 0.0f, 1.0f);
        // Both flags must be set before writeBaseRecord, which writes the record out.
        r.alphaBlend = true;
        r.terFlag = false;
        world::writeBaseRecord(out, "WATER", r);
        out.group("VEL", d3dx::Vector3{0.3f, 0.0f, 0.2f});
        out.put("WAV");
        out.putValue(0.3f);
        out.putValue(0.05f);
        out.put(kShortSep);
    }
    records.push_back(out.text());
}

std::string placementRecord(const LandscapeDesign& d, const Placement& p) {
    const d3dx::Vector3 at = p.absoluteHeight ? p.position : onGround(d, p.position);
    // Built for every kind, but the emitter branch does not write it, so an emitter's heading and
    // scale have no effect on its line.
    world::BaseRecord r = baseRecord(p.model, at, p.headingRad, p.scale);
    RecordWriter out;
    switch (p.kind) {
        case RecordKind::Standard:
            world::writeBaseRecord(out, "STANDARD", r);
            break;
        case RecordKind::Tree:
            // Trees are drawn from both sides whatever the placement says; only the alpha test is
            // its choice.
            r.alphaTest = p.alphaTest;
            r.twoSided = true;
            world::writeBaseRecord(out, "TREE", r);
            break;
        case RecordKind::Windmill:
            world::writeBaseRecord(out, "WINDMILL", r);
            out.put("ROT");
            // The vector is fixed along z; only the speed comes from the placement.
            out.putValue(d3dx::Vector3{0.0f, 0.0f, 1.0f});
            out.put(" ");
            out.putValue(p.rotorSpeed);
            out.put(kSep);
            break;
        case RecordKind::Decal:
            // Blending hangs on this exact model name, so a renamed or added decal model is
            // written without it.
            r.alphaBlend = p.model == "helipad.x";
            world::writeBaseRecord(out, "DECAL", r);
            out.group("OFF", p.decalOffset);
            break;
        case RecordKind::Emitter:
            // An emitter has no base record: the model and particle texture names follow the type
            // directly, and the position gets a group of its own.
            out.put(std::string("TYPE PART_EMIT") + kSep + p.model + kSep + p.particleTexture + kSep);
            out.group("GRAV", d3dx::Vector3{0.0f, 0.8f, 0.0f});
            out.group("POS", at);
            out.group("DIR", d3dx::Vector3{0.0f, 1.0f, 0.0f});
            out.group("ANG", 0.0f, 15.0f);
            out.group("SPIN", 0.0f, 90.0f);
            out.group("VEL", 1.0f, 2.0f);
            out.group("AGE", 3.0f, 5.0f, 0.6f);
            out.group("SCA", 0.8f, 1.2f, 3.0f, 5.0f);
            out.group("FREQ", 0.15f);
            out.group("SLOW", 0.01f);
            out.group("WIND", 1);
            break;
        case RecordKind::Pickup:
            world::writeBaseRecord(out, "PICKUP", r);
            out.group("TYP", p.pickupType);
            // Only type 5 writes a target, and its height too is taken above the ground.
            if (p.pickupType == 5) out.group("POS", onGround(d, p.checkpointTarget));
            out.put("DIFF");
            out.putValue(p.difficulty);
            out.put(kShortSep);
            writeRoute(out, d, p);
            // Only type 7 carries a medal, which has to come after the route.
            if (p.pickupType == 7) {
                out.put("MEDAL");
                out.putValue(p.medal);
                out.put("\t");
            }
            break;
        case RecordKind::Missile:
            world::writeBaseRecord(out, "MISSILE", r);
            out.put("DIFF");
            out.putValue(p.difficulty);
            out.put(kShortSep);
            writeRoute(out, d, p);
            break;
    }
    return out.text();
}

}  // namespace

// Returns the whole text and, when counts is given, reports how many records and sounds it holds.
// With 8 tiles a side and 10 placements there would be 64 + 3 + 1 + 10 = 78 records.
std::string sceneFileText(const LandscapeDesign& design, SceneFileCounts* counts) {
    std::vector<std::string> records;
    terrainRecords(records);
    skyRecords(design, records);
    waterRecord(design, records);
    for (const Placement& p : design.placements) records.push_back(placementRecord(design, p));

    Text t;
    writeHeader(t, design, records.size());
    // This remark stands between header and records and is not part of the record count.
    t.raw("// " + design.name + ": the terrain tiles, the sky, the water, then what stands on the ground.\n");
    // Each list entry must stay on a single line, or the count in the header would no longer
    // match.
    for (const std::string& r : records) t.raw(r + "\n");
    if (counts) *counts = {records.size(), design.sounds.size()};
    return t.text();
}

}  // namespace landgen
