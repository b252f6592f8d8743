/*
 * Generates an elliptical dome as rings of vertices under an apex, turns it into a textured mesh
 * and draws it directly or mirrored. A record is read into locals and checked by the same shape
 * test that guards the mesh build, and the fields change after it passes. The build drops the old
 * mesh, generates the arrays, has the normals computed and hands the result to the base class for
 * drawing. The texture scale and offset are not baked into the vertices; they go to the device as
 * a matrix at each draw.
 */
#include "world/sky/sky_dome.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/base/log.h"
#include "world/objects/record_groups.h"
#include "world/scene/scene_services.h"

namespace world {
namespace {

constexpr const char* kTag = "sky";

// Vertex 0 is the apex; vertex j of ring i, both counted from 1, sits at 1 + (i - 1) * segments +
// (j - 1).
struct DomeArrays {
    std::vector<d3dx::MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

// The apex, then ring after ring down to the rim at height 0. Texture coordinates fall
// from the centre of the picture toward a circle of radius 0.5 at the rim; they are
// worked out in double so that huge domes give finite values.
DomeArrays domeArrays(double radius, double height, int rings, int segments) {
    DomeArrays out;
    out.vertices.reserve(static_cast<std::size_t>(rings) * static_cast<std::size_t>(segments) + 1);
    // A placeholder for every vertex; makeDomeMesh has the normals computed once the mesh exists.
    const d3dx::Vector3 up{0.0f, 1.0f, 0.0f};
    out.vertices.push_back({{0.0f, static_cast<float>(height), 0.0f}, up, {0.5f, 0.5f}});
    // Approximates half the perimeter of the ellipse with these half axes. Below, f is 0.5 less
    // the straight distance to the rim point at the same angle, divided by this. With radius
    // 10000, height 3000 and 4 rings, ring 1 gets about 0.21 and the rim exactly 0.5.
    const double arc = std::numbers::pi * std::sqrt((radius * radius + height * height) / 2.0);
    for (int i = 1; i <= rings; ++i) {
        // Angle down from the apex in equal steps: 4 rings give 22.5, 45, 67.5 and 90 degrees.
        const double a = i * (std::numbers::pi / 2.0) / rings;
        // The rim exactly at height 0 with the full radius.
        const double r = i == rings ? radius : radius * std::sin(a);
        const double y = i == rings ? 0.0 : height * std::cos(a);
        const double f = 0.5 - std::sqrt((radius - r) * (radius - r) + y * y) / arc;
        for (int j = 1; j <= segments; ++j) {
            // Dividing by segments - 1 makes the last vertex repeat the first one a turn later:
            // with 41 segments the step is 9 degrees, and j = 41 lands on 369, the same place as
            // 9. At least two segments are needed, or the divisor is zero.
            const double phi = j * (2.0 * std::numbers::pi) / (segments - 1);
            const double c = std::cos(phi);
            const double s = std::sin(phi);
            out.vertices.push_back({{static_cast<float>(r * c), static_cast<float>(y), static_cast<float>(r * s)},
                                    up,
                                    {static_cast<float>(0.5 - f * c), static_cast<float>(0.5 - f * s)}});
        }
    }
    const auto m = static_cast<std::uint32_t>(segments);
    auto push = [&out](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        // The narrowing loses nothing as long as domeShapeError has accepted the ring and segment
        // counts.
        out.indices.push_back(static_cast<std::uint16_t>(a));
        out.indices.push_back(static_cast<std::uint16_t>(b));
        out.indices.push_back(static_cast<std::uint16_t>(c));
    };
    // A fan from the apex to the first ring, with segments - 1 triangles because the ring's last
    // vertex already closes it.
    for (std::uint32_t k = 0; k + 1 < m; ++k) {
        push(0, k + 1, k + 2);
    }
    // Two triangles for each cell between neighbouring rings, wound like the fan. With 41 segments
    // the first cell gives (1, 42, 2) and (2, 42, 43). A single ring skips this loop and leaves
    // the fan alone.
    for (std::uint32_t ring = 0; ring + 1 < static_cast<std::uint32_t>(rings); ++ring) {
        for (std::uint32_t k = 0; k + 1 < m; ++k) {
            const std::uint32_t a = ring * m + 1 + k;
            push(a, a + m, a + 1);
            push(a + 1, a + m, a + 1 + m);
        }
    }
    return out;
}

void stage0(DrawLayer& layer, gfx::StageState state, std::uint32_t value) {
    (void)layer.device().setTextureStageState(0, state, value);
}

}  // namespace

d3dx::Matrix domeTextureMatrix(float scale, float offset) {
    // Two-element coordinates are padded to (u, v, 1, 0) before the transform, so the
    // shift sits in the third row.
    d3dx::Matrix m = d3dx::matrixIdentity();
    m.m[0][0] = scale;
    m.m[1][1] = scale;
    // The offset is added after scaling and is not scaled itself: scale 2 and offset 0.25 take 0.5
    // to 1.25.
    m.m[2][0] = offset;
    m.m[2][1] = offset;
    return m;
}

const char* domeShapeError(float radius, float height, std::int32_t rings, std::int32_t segments) {
    // The negated comparisons here and for the height also catch NaN. A height of zero passes and
    // gives a flat disc.
    if (!(radius > 0.0f)) return "a dome radius that is not positive";
    if (!(height >= 0.0f)) return "a negative dome height";
    if (rings < 1) return "fewer than one ring";
    if (segments < 2) return "fewer than two segments";
    // Widened before multiplying, since two large 32-bit counts would overflow. The 1 is the apex:
    // 4 rings of 41 make 165 vertices.
    const std::int64_t vertices = static_cast<std::int64_t>(rings) * segments + 1;
    if (vertices > static_cast<std::int64_t>(d3dx::kMaxMeshVertices)) return "more vertices than 16-bit indices reach";
    return nullptr;
}

SkyDome::SkyDome(SkyGraphics graphics) : SkyObject(ObjectType::SkyDome, graphics) {}

SkyDome::~SkyDome() = default;

Status SkyDome::buildDomeMesh(const sys::ContentFolder& folder) {
    // The base must let go of its pointer before the mesh behind it is destroyed.
    setModel(nullptr);
    domeMesh.reset();
    const Status s = makeDomeMesh(folder);
    placeAtOrigin(domeRadius);
    return s;
}

Status SkyDome::makeDomeMesh(const sys::ContentFolder& folder) {
    if (domeShapeError(domeRadius, domeHeight, domeRings, domeSegments)) {
        return E_INVALIDARG;
    }
    const DomeArrays arrays = domeArrays(domeRadius, domeHeight, domeRings, domeSegments);
    // Held locally until the normals are done, so an early return leaves domeMesh empty and no
    // model set.
    std::unique_ptr<mesh::Mesh> built;
    Status s = buildSkyMesh(built, graphics, arrays.vertices, arrays.indices, kDomeTexture, folder);
    if (failed(s)) return s;
    s = d3dx::computeNormals(built->meshInterface());
    if (failed(s)) return s;
    domeMesh = std::move(built);
    setModel(domeMesh.get());
    return S_OK;
}

Status SkyDome::readObjectRecord(sys::TokenReader& in, SceneServices& sceneServices, std::string& error) {
    float radius = domeRadius, height = domeHeight, texScale = domeTexScale, texOffset = domeTexOffset;
    std::int32_t rings = domeRings, segments = domeSegments;
    // The counts are checked together with the size below, so any integer reads here.
    constexpr std::int32_t kAny = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kAnyMax = std::numeric_limits<std::int32_t>::max();
    RecordGroupReader g(in, error, "SKY_DOME");
    const bool read = g.keyword("SIZE") && g.number(radius) && g.number(height) &&                  //
                      g.keyword("RES") && g.integer(rings, kAny, kAnyMax) && g.integer(segments, kAny, kAnyMax) &&
                      g.keyword("TEX") && g.number(texScale) && g.number(texOffset);
    if (!read) {
        return E_FAIL;
    }
    if (const char* why = domeShapeError(radius, height, rings, segments)) {
        // domeShapeError returns a phrase that completes this sentence, as in "asks for fewer than
        // one ring"; new reasons need the same form.
        error = std::string("SKY_DOME record asks for ") + why;
        return E_FAIL;
    }
    domeRadius = radius;
    domeHeight = height;
    domeRings = rings;
    domeSegments = segments;
    domeTexScale = texScale;
    domeTexOffset = texOffset;
    const Status s = buildDomeMesh(sceneServices.currentFolder());
    // A failed build is logged and the record still counts as read, so the fields keep the new
    // values without a mesh to draw.
    if (failed(s)) {
        qxlog::write(qxlog::Level::Warning, kTag, "the sky dome mesh was not built (%s); the dome is left out",
                     statusText(s));
    }
    return S_OK;
}

void SkyDome::writeObjectRecord(RecordWriter& out) const {
    if (!writesRecord) {
        return;
    }
    writeTypeGroup(out);
    out.group("SIZE", domeRadius, domeHeight);
    // This group alone ends with one space and a tab, as stored scene files have it.
    writeGroup(out, "RES", kShortSeparator, domeRings, domeSegments);
    out.group("TEX", domeTexScale, domeTexOffset);
}

void SkyDome::drawDome(DrawLayer& layer, const d3dx::Matrix& world, bool depthWritesOff) {
    if (!mesh) {
        return;
    }
    stage0(layer, gfx::StageState::TextureTransformFlags, gfx::ttff::Count2);
    // Scaled and shifted coordinates can leave the 0 to 1 range; mirroring makes the picture meet
    // itself at each repeat without a jump.
    skyAddressing(layer, gfx::address::Mirror);
    (void)layer.device().setTransform(gfx::textureTransform(0), domeTextureMatrix(domeTexScale, domeTexOffset));
    skyStatesOn(layer, depthWritesOff);
    (void)layer.states().setWorld(world);
    (void)layer.states().drawMeshWithMaterials(*mesh);
    skyStatesOff(layer, depthWritesOff);
    // Stage 0 is shared with later draws, which would otherwise have their texture coordinates
    // transformed too.
    stage0(layer, gfx::StageState::TextureTransformFlags, gfx::ttff::Disable);
    (void)layer.device().setTransform(gfx::textureTransform(0), d3dx::matrixIdentity());
    skyAddressing(layer, gfx::address::Wrap);
}

void SkyDome::drawGeometry(DrawLayer& layer) { drawDome(layer, worldMatrix, true); }

void SkyDome::drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) {
    drawDome(layer, worldMatrix * d3dx::matrixReflect(mirrorPlane), false);
}

}  // namespace world
