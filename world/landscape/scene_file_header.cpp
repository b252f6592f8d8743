/*
 * Reads the numeric groups of a scene file's header for the Scene. All but the thermal reader
 * gather a group in locals, stop at the first value that fails, and copy the group out only when
 * the whole of it is good. The && and || chains run left to right, so their order is the order of
 * the values in the file. The value reader sets the error text; the functions here only pass false
 * upward.
 */
#include "world/landscape/scene_file_header.h"

#include "world/landscape/landscape_loader.h"

namespace world {
namespace {

// Strict on each axis: a box of 100 x 0 x 100 is refused.
bool positive(const d3dx::Vector3& v) { return v.x > 0.0f && v.y > 0.0f && v.z > 0.0f; }

// Each entry is one skipped word, six numbers and an integer. The list fills up in a local and is
// handed over only when all `count` entries have been read.
bool readStartList(SceneValueReader& in, StartPointList& list, const char* what) {
    std::int32_t count = 0;
    if (!in.keyedCount(count, what)) return false;
    StartPointList read;
    for (std::int32_t i = 0; i < count; ++i) {
        StartPoint point;
        std::int32_t ground = 0;
        if (!in.keyword(what) || !in.vector(point.position, what) || !in.vector(point.direction, what) ||
            !in.integer(ground, what)) {
            return false;
        }
        // Any value but 0 means a ground start, so 1 and -1 are the same.
        point.groundStart = ground != 0;
        // Entries beyond the limit are still read, or the next list would start in the middle of
        // this one; with a count two above kMaxStartPoints the last two are dropped.
        if (read.count < kMaxStartPoints) {
            read.points[static_cast<std::size_t>(read.count)] = point;
            ++read.count;
        }
    }
    list = read;
    return true;
}

}  // namespace

bool readSceneBounds(SceneValueReader& in, Scene& scene) {
    d3dx::Vector3 boxOrigin{};
    d3dx::Vector3 boxSize{};
    // The y member of both 2-D grid vectors holds the file's z value.
    d3dx::Vector2 gridOrigin{};
    d3dx::Vector2 gridSize{};
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    float nearClip = 0.0f;
    float farClip = 0.0f;
    float viewDistance = 0.0f;
    const bool read =
        in.keyedNumber(boxOrigin.x, "box origin x") && in.keyedNumber(boxOrigin.y, "box origin y") &&
        in.keyedNumber(boxOrigin.z, "box origin z") && in.keyedNumber(boxSize.x, "box size x") &&
        in.keyedNumber(boxSize.y, "box size y") && in.keyedNumber(boxSize.z, "box size z") &&
        in.keyedNumber(gridOrigin.x, "grid origin x") && in.keyedNumber(gridOrigin.y, "grid origin z") &&
        in.keyedNumber(gridSize.x, "grid size x") && in.keyedNumber(gridSize.y, "grid size z") &&
        in.keyedInteger(columns, "grid columns") && in.keyedInteger(rows, "grid rows") &&
        in.keyedNumber(nearClip, "near distance") && in.keyedNumber(farClip, "far distance") &&
        in.keyedNumber(viewDistance, "view distance");
    // `read` comes first, so no limit is tested on values left at their zeros, and the first
    // broken limit gives the message. The near and far comparisons are strict: near 1 with far 1
    // fails. The view distance has no limit here.
    const bool valid = read && in.check(positive(boxSize), "box size", "must be above 0 on every axis") &&
                       in.check(gridSize.x > 0.0f && gridSize.y > 0.0f, "grid size", "must be above 0 in x and z") &&
                       in.check(columns >= 1 && columns <= kMaxGridCells, "grid columns", "must lie within 1..1024") &&
                       in.check(rows >= 1 && rows <= kMaxGridCells, "grid rows", "must lie within 1..1024") &&
                       in.check(nearClip > 0.0f && nearClip < farClip, "near and far distances",
                                "must satisfy 0 < near < far");
    if (!valid) return false;
    scene.boxOrigin = boxOrigin;
    scene.boxSize = boxSize;
    scene.gridOrigin = gridOrigin;
    scene.gridSize = gridSize;
    scene.gridColumns = columns;
    scene.gridRows = rows;
    scene.nearClip = nearClip;
    scene.farClip = farClip;
    scene.viewDistance = viewDistance;
    return true;
}

bool readStartLists(SceneValueReader& in, Scene& scene) {
    static constexpr const char* kNames[kStartLists] = {"start list 0", "start list 1", "start list 2",
                                                         "start list 3"};
    // All lists must be read before any replaces the Scene's, so a failure in the last one leaves
    // the Scene's lists as they were.
    std::array<StartPointList, kStartLists> lists{};
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (!readStartList(in, lists[i], kNames[i])) return false;
    }
    scene.startLists = lists;
    return true;
}

// Columns go into the Scene as they are read, so a failure in the third leaves the first two
// there; loadLandscapeText then discards the whole Scene. A count of 0 is valid and adds nothing.
bool readThermals(SceneValueReader& in, Scene& scene) {
    std::int32_t count = 0;
    if (!in.keyedCount(count, "thermal count")) return false;
    for (std::int32_t i = 0; i < count; ++i) {
        ThermalColumn column;
        if (!in.keyword("thermal column") || !in.vector(column.bottomCentre, "thermal column") ||
            !in.number(column.bottomRadius, "thermal column") || !in.vector(column.topCentre, "thermal column") ||
            !in.number(column.topRadius, "thermal column")) {
            return false;
        }
        scene.addThermal(column);
    }
    return true;
}

bool readTerrainShadowValues(SceneValueReader& in, Scene& scene) {
    std::int32_t size = 0;
    std::int32_t darkness = 0;
    std::int32_t bias = 0;
    // Only the size is limited, with both ends allowed: 32 and 2048 pass, 31 and 2049 fail.
    // Darkness and bias are stored as read.
    const bool valid = in.keyedInteger(size, "terrain shadow map size") &&
                       in.keyedInteger(darkness, "terrain shadow darkness") &&
                       in.keyedInteger(bias, "terrain shadow blur bias") &&
                       in.check(size >= kMinTerrainShadowMapSize && size <= kMaxTerrainShadowMapSize,
                                "terrain shadow map size", "must lie within 32..2048");
    if (!valid) return false;
    scene.shadowMapSize = size;
    scene.shadowDarkness = darkness;
    scene.shadowBias = bias;
    return true;
}

bool readBackgroundColours(SceneValueReader& in, Scene& scene) {
    std::uint32_t background = 0;
    std::uint32_t unused = 0;
    // The second colour has to be readable although it is dropped, because the splat section
    // starts after it.
    if (!in.keyedColour(background, "background colour") || !in.keyedColour(unused, "second colour")) return false;
    scene.backgroundColour = background;
    return true;
}

bool readSplatValues(SceneValueReader& in, SplatValues& out) {
    // A successful read replaces all five defaults; after a failure `out` keeps what the caller
    // had in it.
    SplatValues v;
    if (!in.keyedNumber(v.layerDistance, "splat layer distance") ||
        !in.keyedNumber(v.detailMargin, "splat detail margin") ||
        !in.keyedNumber(v.layerRepeat, "splat layer repeat") ||
        !in.keyedNumber(v.detailRepeat, "splat detail repeat") ||
        !in.keyedInteger(v.detailFadeLevel, "splat detail fade level")) {
        return false;
    }
    out = v;
    return true;
}

}  // namespace world
