/*
 * Builds primitives as indexed triangle lists centred on the origin, except the wing section,
 * whose leading edge lies at x = 0. The make functions clamp their counts, append vertices, then
 * join them by index through the shared triangle and quad helpers, which settle the winding from
 * an outward direction, so callers need not order corners themselves. Vertices are repeated
 * wherever a normal or texture coordinate has to differ at the same position. Indices are 16 bits
 * wide, which limits a primitive to 65536 vertices.
 */
#include "tools/meshgen/primitives.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace meshgen {
namespace {

using d3dx::Vector2;
using d3dx::Vector3;

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

int clampSegments(int n) { return std::clamp(n, kMinSegments, kMaxSegments); }

// Normals may come in at any length above zero, as those of the cone and the wing do; they are
// normalised here. The returned index is what the triangle helpers take.
std::uint16_t addVertex(Primitive& p, Vector3 position, Vector3 normal, Vector2 uv) {
    p.vertices.push_back({position, d3dx::vec3Normalize(normal), uv});
    return static_cast<std::uint16_t>(p.vertices.size() - 1);
}

// Makes the triangle's winding agree with the outward direction: clockwise seen from
// the side `outward` points to, which is what the cross product below gives.
void addTriangle(Primitive& p, std::uint16_t a, std::uint16_t b, std::uint16_t c, Vector3 outward) {
    // Swapping b and c turns the cross product round, so one sign test is enough. On a unit box's
    // +x face the edges (0,0,1) and (0,-1,1) give (1,0,0), which agrees with the outward
    // direction, and the order stays.
    const Vector3 pa = p.vertices[a].position;
    const Vector3 n = d3dx::vec3Cross(p.vertices[b].position - pa, p.vertices[c].position - pa);
    if (d3dx::vec3Dot(n, outward) < 0.0f) std::swap(b, c);
    p.indices.insert(p.indices.end(), {a, b, c});
}

// a b
// d c  as a quad facing `outward`.
void addQuad(Primitive& p, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d, Vector3 outward) {
    // Both halves share the diagonal from a to c, so the corners must be passed in order around
    // the quad.
    addTriangle(p, a, b, c, outward);
    addTriangle(p, a, c, d, outward);
}

// The sum is not normalised, because addTriangle uses only the sign of its dot product. The
// vertices must already carry outward normals.
Vector3 faceOutward(const Primitive& p, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    return p.vertices[a].normal + p.vertices[b].normal + p.vertices[c].normal;
}

void addQuadByNormals(Primitive& p, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    addQuad(p, a, b, c, d, faceOutward(p, a, b, c));
}

// A disc of `segments` rim points at height y, facing +y or -y.
void addCap(Primitive& p, float radius, float y, int segments, float facing) {
    const Vector3 normal{0.0f, facing, 0.0f};
    // The cap has vertices of its own, segments + 1 of them: sharing the side's rim would give the
    // flat disc the side's radial normals.
    const std::uint16_t centre = addVertex(p, {0.0f, y, 0.0f}, normal, {0.5f, 0.5f});
    std::vector<std::uint16_t> rim;
    for (int i = 0; i < segments; ++i) {
        const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
        const float x = std::cos(a);
        const float z = std::sin(a);
        rim.push_back(addVertex(p, {radius * x, y, radius * z}, normal, {0.5f + 0.5f * x, 0.5f - 0.5f * z}));
    }
    for (int i = 0; i < segments; ++i) {
        // The modulo closes the disc: with 16 segments the last triangle joins rim 15 to rim 0. No
        // doubled rim point is needed, as the texture is laid flat over the disc.
        addTriangle(p, centre, rim[static_cast<std::size_t>(i)], rim[static_cast<std::size_t>((i + 1) % segments)], normal);
    }
}

// Half-thickness of a symmetric four-digit aerofoil at x (fraction of the chord).
float aerofoilHalfThickness(float x, float thickness) {
    // x must not be negative because of the root. The result is 0 at x = 0, and at x = 1 the
    // coefficients cancel, so the trailing edge closes. Thickness 0.12 gives about 0.06 at x =
    // 0.3, near the thickest point.
    return 5.0f * thickness *
           (0.2969f * std::sqrt(x) - 0.1260f * x - 0.3516f * x * x + 0.2843f * x * x * x - 0.1036f * x * x * x * x);
}

}  // namespace

Primitive makeBox(float sizeX, float sizeY, float sizeZ) {
    Primitive p;
    // Six faces with four corners each make 24 vertices; corners are not shared between faces, so
    // that each face keeps its flat normal.
    const Vector3 half{sizeX * 0.5f, sizeY * 0.5f, sizeZ * 0.5f};
    // Each face: its normal and two in-plane axes.
    const Vector3 faces[6][3] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                                 {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                                 {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
    for (const auto& face : faces) {
        const Vector3 n = face[0];
        std::uint16_t corner[4];
        const float su[4] = {-1, 1, 1, -1};
        const float sv[4] = {1, 1, -1, -1};
        for (int c = 0; c < 4; ++c) {
            // A corner of the cube from -1 to 1, scaled to the half sizes next. For size 2,1,4 the
            // first corner of the +x face is (1,1,-1), which becomes (1,0.5,-2) with texture
            // coordinate (0,0).
            const Vector3 local = n + face[1] * su[c] + face[2] * sv[c];
            const Vector3 pos{local.x * half.x, local.y * half.y, local.z * half.z};
            corner[c] = addVertex(p, pos, n, {(su[c] + 1.0f) * 0.5f, (1.0f - sv[c]) * 0.5f});
        }
        addQuad(p, corner[0], corner[1], corner[2], corner[3], n);
    }
    return p;
}

Primitive makeCylinder(float radius, float height, int segments) {
    segments = clampSegments(segments);
    Primitive p;
    const float h = height * 0.5f;
    // Runs one column past the last segment: the seam is stored twice, with t = 0 and t = 1, or
    // the last quad would squeeze the whole texture backwards into itself.
    for (int i = 0; i <= segments; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segments);
        const Vector3 dir{std::cos(kTwoPi * t), 0.0f, std::sin(kTwoPi * t)};
        addVertex(p, {radius * dir.x, h, radius * dir.z}, dir, {t, 0.0f});
        addVertex(p, {radius * dir.x, -h, radius * dir.z}, dir, {t, 1.0f});
    }
    for (int i = 0; i < segments; ++i) {
        // Columns were added as top, then bottom, so column i starts at 2 * i and its neighbour
        // two further on. The caps come afterwards, which keeps these indices counting from 0.
        const auto top = static_cast<std::uint16_t>(2 * i);
        addQuadByNormals(p, top, static_cast<std::uint16_t>(top + 2), static_cast<std::uint16_t>(top + 3),
                         static_cast<std::uint16_t>(top + 1));
    }
    addCap(p, radius, h, segments, 1.0f);
    addCap(p, radius, -h, segments, -1.0f);
    return p;
}

Primitive makeCone(float radius, float height, int segments) {
    segments = clampSegments(segments);
    Primitive p;
    const float h = height * 0.5f;
    // The side's normal leans up by the slope's angle.
    const float slope = height > 0.0f ? radius / height : 0.0f;
    // Triangles share no vertices here: the apex needs a separate normal for each segment, taken
    // from the middle angle tm.
    for (int i = 0; i < segments; ++i) {
        const float t0 = static_cast<float>(i) / static_cast<float>(segments);
        const float t1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        const float tm = 0.5f * (t0 + t1);
        const Vector3 d0{std::cos(kTwoPi * t0), 0.0f, std::sin(kTwoPi * t0)};
        const Vector3 d1{std::cos(kTwoPi * t1), 0.0f, std::sin(kTwoPi * t1)};
        const Vector3 dm{std::cos(kTwoPi * tm), 0.0f, std::sin(kTwoPi * tm)};
        // With radius 0.5 and height 1 the slope is 0.5: the normal (1,0.5) in the radial plane is
        // square to the side's line (0.5,-1), since 0.5 - 0.5 = 0.
        const std::uint16_t apex = addVertex(p, {0.0f, h, 0.0f}, {dm.x, slope, dm.z}, {tm, 0.0f});
        const std::uint16_t a = addVertex(p, {radius * d0.x, -h, radius * d0.z}, {d0.x, slope, d0.z}, {t0, 1.0f});
        const std::uint16_t b = addVertex(p, {radius * d1.x, -h, radius * d1.z}, {d1.x, slope, d1.z}, {t1, 1.0f});
        addTriangle(p, apex, a, b, faceOutward(p, apex, a, b));
    }
    addCap(p, radius, -h, segments, -1.0f);
    return p;
}

Primitive makeSphere(float radius, int rings, int segments) {
    // Two rings are the least that give a surface: with one, both of its rows would be poles and
    // the tests below would drop all triangles.
    rings = std::clamp(rings, 2, kMaxSegments);
    segments = clampSegments(segments);
    Primitive p;
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float polar = std::numbers::pi_v<float> * v;
        // The seam column is doubled as on the cylinder, and a pole is repeated for each column
        // with its own u. 8 rings and 16 segments give 9 * 17 = 153 vertices.
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const Vector3 dir{std::sin(polar) * std::cos(kTwoPi * u), std::cos(polar), std::sin(polar) * std::sin(kTwoPi * u)};
            addVertex(p, dir * radius, dir, {u, v});
        }
    }
    const int stride = segments + 1;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // Corners a and b lie on the upper row, d and c below them. In the first ring a and b
            // are both the pole, in the last ring c and d are.
            const auto a = static_cast<std::uint16_t>(r * stride + s);
            const auto b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(a + stride + 1);
            const auto d = static_cast<std::uint16_t>(a + stride);
            // The rows at the poles collapse to a point: keep only the triangle with area.
            if (r > 0) addTriangle(p, a, b, c, faceOutward(p, a, b, c));
            if (r < rings - 1) addTriangle(p, a, c, d, faceOutward(p, a, c, d));
        }
    }
    return p;
}

Primitive makeWingSection(float chord, float span, float thickness, int segments) {
    segments = clampSegments(segments);
    Primitive p;
    const float zHalf = span * 0.5f;
    // Profile points from the trailing edge over the top to the leading edge and back
    // under the bottom, spaced more closely at the leading edge.
    std::vector<Vector2> profile;
    std::vector<Vector2> normals;
    for (int side = 0; side < 2; ++side) {
        // The top gives segments + 1 points and the bottom one fewer: 12 segments make 25. The
        // trailing edge stays in twice, as first and last point, so the outline needs no
        // wrap-around.
        for (int i = 0; i <= segments; ++i) {
            const float s = static_cast<float>(side == 0 ? segments - i : i) / static_cast<float>(segments);
            if (side == 1 && i == 0) continue;  // the leading edge is shared
            // Even steps of s become small steps of x at both ends of the chord: with 12 segments
            // the first step is about 0.017, the one after the middle about 0.129.
            const float x = 0.5f * (1.0f - std::cos(std::numbers::pi_v<float> * s));
            const float sign = side == 0 ? 1.0f : -1.0f;
            const float y = sign * aerofoilHalfThickness(x, thickness);
            const float dx = 1e-3f;
            // The clamps keep the samples on the chord; a negative x would make the root in the
            // thickness formula undefined.
            const float slope = (aerofoilHalfThickness(std::min(x + dx, 1.0f), thickness) -
                                 aerofoilHalfThickness(std::max(x - dx, 0.0f), thickness)) / (2.0f * dx);
            // Chord scales both coordinates, so the slope found on the unit profile still holds,
            // and thickness is a fraction of the chord: chord 2 with 0.12 is about 0.24 thick.
            profile.push_back({x * chord, y * chord});
            // Both surfaces lean back where they thin toward the trailing edge.
            normals.push_back(x <= 0.0f ? Vector2{-1.0f, 0.0f} : Vector2{-slope, sign});
        }
    }
    const auto count = static_cast<int>(profile.size());
    // Each profile point is added at -zHalf and then at zHalf, so point i owns vertices 2 * i and
    // 2 * i + 1, which the skin quads below count on.
    for (int i = 0; i < count; ++i) {
        const Vector3 n{normals[static_cast<std::size_t>(i)].x, normals[static_cast<std::size_t>(i)].y, 0.0f};
        const float u = static_cast<float>(i) / static_cast<float>(count - 1);
        addVertex(p, {profile[static_cast<std::size_t>(i)].x, profile[static_cast<std::size_t>(i)].y, -zHalf}, n, {u, 0.0f});
        addVertex(p, {profile[static_cast<std::size_t>(i)].x, profile[static_cast<std::size_t>(i)].y, zHalf}, n, {u, 1.0f});
    }
    for (int i = 0; i + 1 < count; ++i) {
        const auto a = static_cast<std::uint16_t>(2 * i);
        addQuadByNormals(p, a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 3),
                         static_cast<std::uint16_t>(a + 2));
    }
    // Tips: a fan over the profile, which is convex.
    for (const float z : {-zHalf, zHalf}) {
        const Vector3 n{0.0f, 0.0f, z < 0.0f ? -1.0f : 1.0f};
        // The tips repeat the outline with flat normals along z. The fan starts at the vertex
        // count reached so far, because the skin and perhaps the other tip come before it.
        const auto first = static_cast<std::uint16_t>(p.vertices.size());
        for (int i = 0; i < count; ++i) {
            const Vector2 q = profile[static_cast<std::size_t>(i)];
            addVertex(p, {q.x, q.y, z}, n, {q.x / chord, 0.5f - q.y / chord});
        }
        for (int i = 1; i + 1 < count; ++i) {
            addTriangle(p, first, static_cast<std::uint16_t>(first + i), static_cast<std::uint16_t>(first + i + 1), n);
        }
    }
    return p;
}

Primitive makeGrid(float sizeX, float sizeZ, int cellsX, int cellsZ) {
    // 255 cells are the most that 16-bit indices can carry in both directions: 256 * 256 = 65536
    // vertices, the last one at index 65535.
    cellsX = std::clamp(cellsX, 1, 255);
    cellsZ = std::clamp(cellsZ, 1, 255);
    Primitive p;
    const Vector3 up{0.0f, 1.0f, 0.0f};
    for (int j = 0; j <= cellsZ; ++j) {
        for (int i = 0; i <= cellsX; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(cellsX);
            const float v = static_cast<float>(j) / static_cast<float>(cellsZ);
            // Row 0 lies at the +z edge with v = 0, and z falls as v grows.
            addVertex(p, {(u - 0.5f) * sizeX, 0.0f, (0.5f - v) * sizeZ}, up, {u, v});
        }
    }
    const int stride = cellsX + 1;
    for (int j = 0; j < cellsZ; ++j) {
        for (int i = 0; i < cellsX; ++i) {
            // With 10 by 10 cells the stride is 11, so the cell at i = 2, j = 3 has a = 35 and the
            // corners 36, 47 and 46.
            const auto a = static_cast<std::uint16_t>(j * stride + i);
            addQuad(p, a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + stride + 1),
                    static_cast<std::uint16_t>(a + stride), up);
        }
    }
    return p;
}

}  // namespace meshgen
