/*
 * Builds triangle meshes whose vertices carry a texture island and whose triangles carry a surface
 * kind. addGrid turns rows of points into a skin and returns its vertex numbers, from which a
 * caller can pick a ring for addCap to close. Both send their triangles through addTriangle, which
 * settles the winding and drops empty ones. Throughout, surfaces holds one entry for every three
 * indices.
 */
#include "tools/aircraftgen/tagged_mesh.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace aircraftgen {
namespace {

using d3dx::Vector3;

// Below this a triangle has no area worth drawing (square metres, doubled).
constexpr float kMinDoubleAreaM2 = 1e-10f;

// Tries n, then the fallback, then straight up, so a vertex gets a usable direction even where the
// geometry has none.
Vector3 safeNormal(Vector3 n, Vector3 fallback) {
    if (d3dx::vec3Length(n) > 1e-9f) return d3dx::vec3NormalizeExact(n);
    if (d3dx::vec3Length(fallback) > 1e-9f) return d3dx::vec3NormalizeExact(fallback);
    return {0.0f, 1.0f, 0.0f};
}

}  // namespace

int TaggedMesh::addIsland(d3dx::Vector2 sizeM) {
    islands.push_back({sizeM});
    return static_cast<int>(islands.size()) - 1;
}

std::uint32_t TaggedMesh::addVertex(const IslandVertex& v) {
    vertices.push_back(v);
    return static_cast<std::uint32_t>(vertices.size() - 1);
}

// The three vertices must already be in the mesh. Corner order does not matter: b and c are
// swapped when the cross product points against outward. A triangle without area adds neither
// indices nor a surface, so callers cannot count on one triangle per call.
void TaggedMesh::addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, Vector3 outward, Surface surface) {
    const Vector3 pa = vertices[a].position;
    const Vector3 n = d3dx::vec3Cross(vertices[b].position - pa, vertices[c].position - pa);
    if (d3dx::vec3Length(n) < kMinDoubleAreaM2) return;
    if (d3dx::vec3Dot(n, outward) < 0.0f) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
    surfaces.push_back(surface);
}

void TaggedMesh::append(const TaggedMesh& other) {
    // Both offsets are taken before anything is added. With 10 vertices and 2 islands present, an
    // incoming index 3 becomes 13 and island 1 becomes 3.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    const int islandBase = static_cast<int>(islands.size());
    for (IslandVertex v : other.vertices) {
        v.island += islandBase;
        vertices.push_back(v);
    }
    for (const std::uint32_t i : other.indices) indices.push_back(base + i);
    surfaces.insert(surfaces.end(), other.surfaces.begin(), other.surfaces.end());
    islands.insert(islands.end(), other.islands.begin(), other.islands.end());
}

// Texture coordinates and island numbers stay as they were, so the mirrored copy has the same
// layout as its source.
TaggedMesh mirroredX(const TaggedMesh& mesh) {
    TaggedMesh out = mesh;
    for (IslandVertex& v : out.vertices) {
        v.position.x = -v.position.x;
        v.normal.x = -v.normal.x;
    }
    // Mirroring turns every winding over.
    for (std::size_t i = 0; i + 2 < out.indices.size(); i += 3) std::swap(out.indices[i + 1], out.indices[i + 2]);
    return out;
}

// Needs one uv per point, one interior point per row and at least two rows. The ids come back row
// by row, so point (r, c) is at r * columns + c.
std::vector<std::uint32_t> addGrid(TaggedMesh& mesh, const SurfaceGrid& grid, int island, Surface surface) {
    const int rows = grid.rows;
    const int cols = grid.columns;
    auto point = [&](int r, int c) -> Vector3 {
        if (grid.wrap) c = (c % cols + cols) % cols;
        // With a closed seam the last column repeats the first in place but keeps vertices of its
        // own. Of 9 columns, -1 maps to 7 and 9 to 1, so columns 0 and 8 both take their slope
        // from 7 and 1 and the shading shows no crease.
        if (grid.closedSeam && cols > 2) c = (c % (cols - 1) + (cols - 1)) % (cols - 1);
        r = std::clamp(r, 0, rows - 1);
        c = std::clamp(c, 0, cols - 1);
        return grid.at(r, c);
    };
    std::vector<std::uint32_t> ids(static_cast<std::size_t>(rows * cols));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const Vector3 p = grid.at(r, c);
            const Vector3 alongRow = point(r, c + 1) - point(r, c - 1);
            Vector3 alongColumn = point(r + 1, c) - point(r - 1, c);
            // A row that shrinks to a point (a nose, a tip) has no width of its own:
            // take the direction from the row next to it.
            Vector3 n = d3dx::vec3Cross(alongColumn, alongRow);
            if (d3dx::vec3Length(n) < 1e-9f) {
                const int nr = r == 0 ? 1 : r - 1;
                n = d3dx::vec3Cross(alongColumn, point(nr, c + 1) - point(nr, c - 1));
            }
            // The interior point tells which way is out, so the normals come out right whichever
            // way the rows and columns run.
            const Vector3 out = p - grid.interior[static_cast<std::size_t>(r)];
            n = safeNormal(n, out);
            if (d3dx::vec3Dot(n, out) < 0.0f) n = -n;
            ids[static_cast<std::size_t>(r * cols + c)] =
                mesh.addVertex({p, n, grid.uvs[static_cast<std::size_t>(r * cols + c)], island});
        }
    }
    // A wrapped grid gets one more strip, joining the last column to the first.
    const int lastColumn = grid.wrap ? cols : cols - 1;
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c < lastColumn; ++c) {
            const int c1 = (c + 1) % cols;
            const std::uint32_t a = ids[static_cast<std::size_t>(r * cols + c)];
            const std::uint32_t b = ids[static_cast<std::size_t>(r * cols + c1)];
            const std::uint32_t d = ids[static_cast<std::size_t>((r + 1) * cols + c)];
            const std::uint32_t e = ids[static_cast<std::size_t>((r + 1) * cols + c1)];
            const Vector3 outward = mesh.vertices[a].normal + mesh.vertices[b].normal + mesh.vertices[d].normal +
                                    mesh.vertices[e].normal;
            // Where a row has shrunk to a point, one of the two triangles has no area and
            // addTriangle discards it.
            mesh.addTriangle(a, b, e, outward, surface);
            mesh.addTriangle(a, e, d, outward, surface);
        }
    }
    return ids;
}

// Closes a ring with a fan around a new centre vertex, on the island of the ring's first vertex.
// Fewer than three vertices add nothing.
void addCap(TaggedMesh& mesh, const std::vector<std::uint32_t>& ring, Vector3 centre, d3dx::Vector2 centreUv,
            Vector3 outward, Surface surface) {
    if (ring.size() < 3) return;
    const int island = mesh.vertices[ring.front()].island;
    const Vector3 n = safeNormal(outward, {0.0f, 1.0f, 0.0f});
    const std::uint32_t hub = mesh.addVertex({centre, n, centreUv, island});
    // The rim gets vertices of its own: the cap is creased against the surface it closes.
    std::vector<std::uint32_t> rim;
    rim.reserve(ring.size());
    for (const std::uint32_t r : ring) {
        IslandVertex v = mesh.vertices[r];
        v.normal = n;
        rim.push_back(mesh.addVertex(v));
    }
    for (std::size_t i = 0; i < rim.size(); ++i) {
        // The modulo joins the last rim vertex to the first. If the ring already ends where it
        // began, that triangle is empty and is dropped.
        mesh.addTriangle(hub, rim[i], rim[(i + 1) % rim.size()], n, surface);
    }
}

}  // namespace aircraftgen
