#pragma once
// Corner, edge and face numbering of a generic collision box. Corners as built from a
// box with minimum (x0, y0, z0) and maximum (x1, y1, z1):
//   0 (x1, y1, z0)   1 (x1, y0, z0)   2 (x0, y0, z0)   3 (x0, y1, z0)
//   4 (x1, y1, z1)   5 (x1, y0, z1)   6 (x0, y0, z1)   7 (x0, y1, z1)
// Faces 0..5 are minimum z, maximum z, maximum y, maximum x, minimum y, minimum x on such
// a box. The tables are constants, so the box tests need no set-up before their first use.

#include <array>

namespace world::box_tables {

// Three corners per face; the plane normal (p2 - p1) x (p3 - p1) points out of the box.
inline constexpr std::array<std::array<int, 3>, 6> kFaceCorners{{
    {0, 1, 2}, {7, 6, 5}, {0, 3, 7}, {0, 4, 5}, {2, 1, 5}, {7, 3, 2}}};

// The four faces that share an edge with each face.
inline constexpr std::array<std::array<int, 4>, 6> kAdjacentFaces{{
    {2, 3, 4, 5}, {2, 3, 4, 5}, {1, 3, 0, 5}, {2, 0, 4, 1}, {1, 3, 0, 5}, {2, 0, 4, 1}}};

// The four edges bordering each face.
inline constexpr std::array<std::array<int, 4>, 6> kFaceEdges{{
    {0, 1, 2, 3}, {4, 5, 6, 7}, {8, 3, 11, 7}, {8, 0, 9, 4}, {1, 10, 5, 9}, {2, 10, 6, 11}}};

// Start and end corner of each edge.
inline constexpr std::array<std::array<int, 2>, 12> kEdgeCorners{{
    {0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {4, 0}, {1, 5}, {2, 6}, {7, 3}}};

// Corner pairs exchanged when a box is mirrored in one axis, keeping the numbering (and so
// the outward planes) intact.
inline constexpr std::array<std::array<int, 2>, 4> kMirrorXPairs{{{0, 3}, {1, 2}, {4, 7}, {5, 6}}};
inline constexpr std::array<std::array<int, 2>, 4> kMirrorYPairs{{{0, 1}, {3, 2}, {4, 5}, {7, 6}}};
inline constexpr std::array<std::array<int, 2>, 4> kMirrorZPairs{{{0, 4}, {1, 5}, {2, 6}, {3, 7}}};

}  // namespace world::box_tables
