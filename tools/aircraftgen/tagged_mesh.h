#pragma once
// The working form of a part's mesh while the generator builds it: triangles in craft
// coordinates, each tagged with the surface it shows (painted skin, glass, metal, ...),
// and texture coordinates that are still island-local in metres. An island is one patch
// of the surface that is unwrapped as a piece; the atlas later places every island of an
// aircraft in its one texture. Front faces are clockwise seen from outside (the cross
// product of the first two edges points out), as the renderer culls them.

#include <cstdint>
#include <vector>

#include "platform/d3dx/math.h"

namespace aircraftgen {

// What a triangle shows; the skin painter colours each kind its own way.
enum class Surface : std::uint8_t {
    Skin,     // painted airframe
    Glass,    // canopy and windows
    Metal,    // spinner caps, exhausts, nozzles, hubs
    Rubber,   // tyres
    Dark,     // intakes and openings
    Blade,    // propeller and rotor blades
    Disc,     // the translucent disc drawn while a propeller or rotor spins
};

struct IslandVertex {
    d3dx::Vector3 position;
    d3dx::Vector3 normal;
    d3dx::Vector2 islandUv;  // metres inside its island
    int island = 0;
};

struct Island {
    d3dx::Vector2 sizeM;  // extent of the island's coordinates
};

struct TaggedMesh {
    std::vector<IslandVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
    std::vector<Surface> surfaces;       // one per triangle
    std::vector<Island> islands;

    [[nodiscard]] int addIsland(d3dx::Vector2 sizeM);
    [[nodiscard]] std::uint32_t addVertex(const IslandVertex& v);
    // A triangle wound to face `outward`; triangles without area are dropped.
    void addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, d3dx::Vector3 outward, Surface surface);
    // Another mesh's triangles and islands after these.
    void append(const TaggedMesh& other);
    [[nodiscard]] std::size_t triangleCount() const { return surfaces.size(); }
};

// The mesh mirrored in the craft's y-z plane (x negated), faces kept outward.
[[nodiscard]] TaggedMesh mirroredX(const TaggedMesh& mesh);

// A regular grid of points, rows by columns, joined into quads. `interior` holds one
// point per row that lies inside the solid, which decides which way each face looks out;
// with `wrap` the last column joins the first. Normals come from the grid's neighbours,
// so a grid is smooth across itself and creased where it meets another grid.
struct SurfaceGrid {
    int rows = 0;
    int columns = 0;
    bool wrap = false;
    // The last column repeats the first (a texture seam): normals are taken as if the
    // grid wrapped, so the seam does not show in the shading.
    bool closedSeam = false;
    std::vector<d3dx::Vector3> points;  // row-major
    std::vector<d3dx::Vector2> uvs;     // island metres, row-major
    std::vector<d3dx::Vector3> interior;
    [[nodiscard]] d3dx::Vector3& at(int r, int c) { return points[static_cast<std::size_t>(r * columns + c)]; }
    [[nodiscard]] const d3dx::Vector3& at(int r, int c) const { return points[static_cast<std::size_t>(r * columns + c)]; }
};
// Answers the vertices it made, row-major, for caps that close its ends.
std::vector<std::uint32_t> addGrid(TaggedMesh& mesh, const SurfaceGrid& grid, int island, Surface surface);

// A fan closing a ring of existing vertices around `centre`, facing `outward`. The centre
// takes the texture coordinate `centreUv` in the ring's island.
void addCap(TaggedMesh& mesh, const std::vector<std::uint32_t>& ring, d3dx::Vector3 centre, d3dx::Vector2 centreUv,
            d3dx::Vector3 outward, Surface surface);

}  // namespace aircraftgen
