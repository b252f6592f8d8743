/*
 * Checks which triangles count as shadowed by a column, first one at a time and then through an
 * indexed mesh. The table cases start from one ground triangle and one column and mostly change a
 * single input, so that a wrong answer points to one rule. The mesh tests use the same triangle
 * and column to check the scan over a mesh and the fetching of corners when the indices or the
 * triangle count run past the arrays.
 */
#include "world/shadows/shadow_column.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using d3dx::Plane;
using d3dx::Vector3;
using world::ShadowColumn;

// A ground triangle at y = 0 whose front (clockwise, seen from above) faces up.
const Vector3 kA{0, 0, 0}, kB{0, 0, 1}, kC{1, 0, 0};

// A column straight down from above: the light up the y axis, the centre above the
// triangle, and side planes boxing x and z into -2..2 (outward normals).
ShadowColumn columnAbove(Vector3 point = {0.3f, 5, 0.3f}) {
    ShadowColumn column;
    column.direction = {0, 10, 0};
    column.point = point;
    // The first plane caps the column at y = 8. A side plane such as {1, 0, 0, -2} evaluates to x
    // - 2, positive outside and zero on the border.
    column.planes = {Plane{0, 1, 0, -8}, Plane{1, 0, 0, -2}, Plane{-1, 0, 0, -2}, Plane{0, 0, 1, -2},
                     Plane{0, 0, -1, -2}};
    column.clipToPlanes = true;
    return column;
}

struct TriangleTestCase {
    const char* name;
    // Googletest finds this overload by argument lookup and prints the case name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const TriangleTestCase& c, std::ostream* os) { *os << c.name; }
    Vector3 p0, p1, p2;
    ShadowColumn column;
    bool passes;
};

// Moves only the centre; the planes stay where columnAbove put them.
ShadowColumn withPoint(Vector3 q) { return columnAbove(q); }
ShadowColumn withDirection(Vector3 d) {
    ShadowColumn c = columnAbove();
    c.direction = d;
    return c;
}
ShadowColumn unclipped() {
    ShadowColumn c = columnAbove();
    c.clipToPlanes = false;
    return c;
}

class ShadowTriangleTest : public ::testing::TestWithParam<TriangleTestCase> {};

TEST_P(ShadowTriangleTest, PassesOrIsRejected) {
    const auto& c = GetParam();
    EXPECT_EQ(world::shadowTrianglePasses(c.p0, c.p1, c.p2, c.column), c.passes);
}

const Vector3 kShift{10, 0, 0};  // moves a triangle past the +x side plane

// Zero is treated differently by each rule. A light along x has a zero dot product with the upward
// normal and still passes, while a centre at height 0 on the face plane is rejected. A corner at x
// = 2 gives 2 - 2 = 0 and counts as inside, so its triangle passes although it reaches x = 9. In
// the top plane case the centre is raised to 12 to stay above the face at y = 9, leaving 9 - 8 = 1
// as the reason to reject.
INSTANTIATE_TEST_SUITE_P(
    Triangles, ShadowTriangleTest,
    ::testing::Values(
        TriangleTestCase{"facing_the_light", kA, kB, kC, columnAbove(), true},
        TriangleTestCase{"facing_away", kA, kC, kB, columnAbove(), false},
        TriangleTestCase{"edge_on_to_the_light", kA, kB, kC, withDirection({1, 0, 0}), true},
        TriangleTestCase{"centre_below_the_face", kA, kB, kC, withPoint({0.3f, -5, 0.3f}), false},
        TriangleTestCase{"centre_on_the_face_plane", kA, kB, kC, withPoint({7, 0, 7}), false},
        TriangleTestCase{"centre_above_beside_the_face", kA, kB, kC, withPoint({1.9f, 0.01f, -1.9f}), true},
        TriangleTestCase{"outside_a_side_plane", kA + kShift, kB + kShift, kC + kShift, columnAbove(), false},
        TriangleTestCase{"outside_but_not_clipped", kA + kShift, kB + kShift, kC + kShift, unclipped(), true},
        TriangleTestCase{"one_corner_inside", Vector3{1.5f, 0, 0}, Vector3{1.5f, 0, 1}, Vector3{9, 0, 0},
                         columnAbove(), true},
        TriangleTestCase{"corner_exactly_on_a_plane", Vector3{2, 0, 0}, Vector3{2, 0, 1}, Vector3{9, 0, 0},
                         columnAbove(), true},
        TriangleTestCase{"above_the_top_plane", Vector3{0, 9, 0}, Vector3{0, 9, 1}, Vector3{1, 9, 0},
                         withPoint({0.3f, 12, 0.3f}), false}),
    [](const auto& info) { return std::string(info.param.name); });

struct Vertex32 {
    Vector3 position;
    float rest[5] = {};
};
// 12 bytes of position plus five floats; padding would break the 32-byte layout handed over as raw
// bytes.
static_assert(sizeof(Vertex32) == 32);

struct Receiver {
    std::vector<Vertex32> vertices;
    std::vector<std::uint16_t> indices;
    // The triangle count is given separately from the indices, so a test can claim fewer or more
    // triangles than the array holds.
    world::ShadowReceiverMesh mesh(std::uint32_t triangles) const {
        return {std::as_bytes(std::span(vertices)), indices, triangles};
    }
};

// Vertex 0..2: the facing triangle; 3..5: the same shifted outside the column.
Receiver groundPieces() {
    Receiver r;
    for (Vector3 shift : {Vector3{}, kShift}) {
        for (Vector3 p : {kA, kB, kC}) r.vertices.push_back({p + shift});
    }
    return r;
}

TEST(ShadowColumnTest, AnyTriangleShadowedFindsAPassingTriangleAnywhere) {
    Receiver r = groundPieces();
    r.indices = {3, 4, 5, 0, 2, 1, 0, 1, 2};  // outside, facing away, then the good one
    EXPECT_TRUE(world::anyTriangleShadowed(r.mesh(3), columnAbove()));
    // The count bounds the scan: with 2 it stops before the passing third triangle.
    EXPECT_FALSE(world::anyTriangleShadowed(r.mesh(2), columnAbove()));
    EXPECT_FALSE(world::anyTriangleShadowed(r.mesh(0), columnAbove()));
}

TEST(ShadowColumnTest, TrianglesPastTheArraysNeverPass) {
    Receiver r = groundPieces();
    // Six vertices make 5 the last valid index, so 6 is the first bad one. The second triangle has
    // only two of its three indices, and a count of 40 reaches far beyond the array.
    r.indices = {0, 1, 6, 0, 1};  // an index past the vertices, then a triangle cut short
    EXPECT_FALSE(world::anyTriangleShadowed(r.mesh(2), columnAbove()));
    EXPECT_FALSE(world::anyTriangleShadowed(r.mesh(40), columnAbove()));
    Vector3 corners[3];
    EXPECT_FALSE(world::shadowTriangleAt(r.mesh(2), 0, corners));
    EXPECT_FALSE(world::shadowTriangleAt(r.mesh(2), 1, corners));
    // Reversed indices show that corners come back in index order. This triangle lies outside the
    // column, yet the fetch succeeds because it checks bounds and takes no column.
    r.indices = {5, 4, 3};
    ASSERT_TRUE(world::shadowTriangleAt(r.mesh(1), 0, corners));
    EXPECT_EQ(corners[0], kC + kShift);
    EXPECT_EQ(corners[2], kA + kShift);
}

}  // namespace
