/*
 * Checks single collision shapes: how a box or sphere is built from model bounds, then mirrored,
 * scaled and transformed, and what it says about containment. The box tests rest on one fixed
 * numbering of corners and faces, with plane normals pointing outward, and each operation has to
 * keep it. Values derived from the corners, such as centre, radius, planes and edges, are compared
 * after every kind of change to show that they follow. World copies are written once and stay as
 * they are until invalidated.
 */
#include "world/collision/collision_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

namespace world {
namespace {

using d3dx::Plane;
using d3dx::Vector3;

void expectNear(Vector3 a, Vector3 b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void expectPlane(const Plane& p, Plane expected) {
    EXPECT_NEAR(p.a, expected.a, 1e-5f);
    EXPECT_NEAR(p.b, expected.b, 1e-5f);
    EXPECT_NEAR(p.c, expected.c, 1e-5f);
    EXPECT_NEAR(p.d, expected.d, 1e-5f);
}

// Goes through initFromModel instead of setting the box directly, so the minimum thickness for
// thin meshes applies to boxes made here.
GenericShape boxFromBounds(Vector3 lo, Vector3 hi) {
    GenericShape box;
    box.initFromModel(MeshBounds::fromBox(lo, hi));
    return box;
}

TEST(GenericShapeTest, BoxFromBoundsHasOutwardPlanesInFaceOrder) {
    const GenericShape box = boxFromBounds({-1, -1, -1}, {1, 1, 1});
    expectNear(box.centre(), {0, 0, 0});
    EXPECT_NEAR(box.radius(), std::sqrt(3.0f), 1e-5f);
    // Face order is -z, +z, +y, +x, -y, -x. With outward normals a point is inside while a*x + b*y
    // + c*z + d is at most 0; for the +x face, x = 1 gives 1 - 1 = 0.
    const Plane expected[6] = {{0, 0, -1, -1}, {0, 0, 1, -1}, {0, 1, 0, -1},
                               {1, 0, 0, -1},  {0, -1, 0, -1}, {-1, 0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        expectPlane(box.planes()[static_cast<std::size_t>(f)], expected[f]);
        EXPECT_TRUE(box.planeEnabled(f));
    }
    // A point exactly on a face counts as inside, while 0.001 beyond it is already outside.
    EXPECT_TRUE(box.containsPoint({1, 0, 0}));
    EXPECT_FALSE(box.containsPoint({1.001f, 0, 0}));
    EXPECT_TRUE(box.hasVolume());
}

// Extents below 0.02 are widened to 0.02 about their middle. The flat y extent becomes 2.99 to
// 3.01, and z, 0.015 thick, becomes -0.0025 to 0.0175.
TEST(GenericShapeTest, ThinMeshGetsTheSmallestExtentAboutItsMiddle) {
    const GenericShape box = boxFromBounds({-4, 3, 0}, {4, 3, 0.015f});
    // The extremes start far out of range so that the first corner replaces them, and the result
    // does not depend on corner numbering.
    float minY = 1e9f, maxY = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (Vector3 c : box.corners()) {
        minY = std::fmin(minY, c.y);
        maxY = std::fmax(maxY, c.y);
        minZ = std::fmin(minZ, c.z);
        maxZ = std::fmax(maxZ, c.z);
    }
    EXPECT_NEAR(minY, 2.99f, 1e-6f);
    EXPECT_NEAR(maxY, 3.01f, 1e-6f);
    EXPECT_NEAR(minZ, 0.0075f - 0.01f, 1e-6f);
    EXPECT_NEAR(maxZ, 0.0075f + 0.01f, 1e-6f);
}

struct MirrorCase {
    const char* name;
    // A pointer to a member of the base class, so one case can be run on both a box and a sphere.
    void (CollisionShape::*mirror)();
    // Factor per axis, -1 on the mirrored one, used to work out the expected positions.
    Vector3 flip;
};

void PrintTo(const MirrorCase& c, std::ostream* os) { *os << c.name; }

class MirrorTest : public ::testing::TestWithParam<MirrorCase> {};

// Mirroring must give the box of the mirrored bounds with the same corner numbering, or
// the face planes would point inward.
TEST_P(MirrorTest, GivesTheBoxOfTheMirroredBounds) {
    // Off the origin and uneven, so a mirror that did nothing or took the wrong axis would show.
    const Vector3 lo{1, 2, 3};
    const Vector3 hi{2, 5, 4};
    GenericShape box = boxFromBounds(lo, hi);
    (box.*GetParam().mirror)();
    const Vector3 f = GetParam().flip;
    const Vector3 a{lo.x * f.x, lo.y * f.y, lo.z * f.z};
    const Vector3 b{hi.x * f.x, hi.y * f.y, hi.z * f.z};
    // Flipping swaps the order of the bounds: x from 1 to 2 becomes -1 and -2, so minimum and
    // maximum must be taken again.
    const GenericShape expected = boxFromBounds(d3dx::vec3Minimize(a, b), d3dx::vec3Maximize(a, b));
    for (std::size_t i = 0; i < 8; ++i) expectNear(box.corners()[i], expected.corners()[i]);
    for (std::size_t i = 0; i < 6; ++i) expectPlane(box.planes()[i], expected.planes()[i]);
    EXPECT_TRUE(box.containsPoint(expected.centre()));

    SphereShape sphere({1, 2, 3}, 1);
    (sphere.*GetParam().mirror)();
    expectNear(sphere.centre(), {f.x, 2 * f.y, 3 * f.z});
}

INSTANTIATE_TEST_SUITE_P(Axes, MirrorTest,
                         ::testing::Values(MirrorCase{"x", &CollisionShape::mirrorX, {-1, 1, 1}},
                                           MirrorCase{"y", &CollisionShape::mirrorY, {1, -1, 1}},
                                           MirrorCase{"z", &CollisionShape::mirrorZ, {1, 1, -1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The set of corner positions is unchanged by the mirror, so planes that differ afterwards would
// mean the corners were not renumbered correctly.
TEST(GenericShapeTest, SymmetricBoxMirrorsOntoItself) {
    GenericShape box = boxFromBounds({-1, -1, -1}, {1, 1, 1});
    const auto before = box.planes();
    box.mirrorX();
    for (std::size_t i = 0; i < 6; ++i) expectPlane(box.planes()[i], before[i]);
}

TEST(GenericShapeTest, TransformToWritesWorldFormOnceUntilInvalidated) {
    const GenericShape local = boxFromBounds({-1, -1, -1}, {1, 1, 1});
    GenericShape world;
    // The world shape starts as a copy of the local one, and transformTo then writes the moved
    // form into it.
    local.copyTo(world);
    const d3dx::Matrix m = d3dx::matrixRotationY(std::numbers::pi_v<float> / 2) * d3dx::matrixTranslation(10, 0, 0);
    local.transformTo(world, m);
    EXPECT_TRUE(world.isTransformed());
    expectNear(world.centre(), {10, 0, 0});
    // Face 3 (+x) turns to -z under a quarter yaw.
    expectPlane(world.planes()[3], {0, 0, -1, -1});
    EXPECT_TRUE(world.containsPoint({10.9f, 0.9f, 0.9f}));
    EXPECT_FALSE(world.containsPoint({0, 0, 0}));
    // Edges follow the moved corners lazily.
    expectNear(world.edges()[0].start, world.corners()[0]);

    // This call must do nothing, since the world form is already written; had it run, the centre
    // would be back at the origin.
    local.transformTo(world, d3dx::matrixIdentity());
    expectNear(world.centre(), {10, 0, 0});
    world.invalidate();
    local.transformTo(world, d3dx::matrixIdentity());
    expectNear(world.centre(), {0, 0, 0});
}

TEST(GenericShapeTest, ScaleAndTransformInPlaceRebuildDerivedValues) {
    GenericShape box = boxFromBounds({-1, -1, -1}, {1, 1, 1});
    box.scale({2, 1, 3});
    // The half extents are now 2, 1 and 3, so the +z face is at 3; after the move by 5 the +y face
    // is at 5 + 1 = 6.
    EXPECT_NEAR(box.radius(), std::sqrt(4.0f + 1.0f + 9.0f), 1e-5f);
    expectPlane(box.planes()[1], {0, 0, 1, -3});
    box.transformInPlace(d3dx::matrixTranslation(0, 5, 0));
    expectNear(box.centre(), {0, 5, 0});
    expectPlane(box.planes()[2], {0, 1, 0, -6});
}

// Three ways to lose volume: no height, all corners in one point, and corners whose numbering
// turns the faces inward. The last one still encloses space, so hasVolume has to consider
// orientation as well as size.
TEST(GenericShapeTest, FlatOrInsideOutCornersHaveNoVolume) {
    GenericShape box = boxFromBounds({-1, -1, -1}, {1, 1, 1});
    auto corners = box.corners();
    for (Vector3& c : corners) c.y = 0;
    box.setCorners(corners);
    EXPECT_FALSE(box.hasVolume());

    std::array<Vector3, 8> same{};
    box.setCorners(same);
    EXPECT_FALSE(box.hasVolume());

    GenericShape inverted = boxFromBounds({-1, -1, -1}, {1, 1, 1});
    auto swapped = inverted.corners();
    for (Vector3& c : swapped) c.x = -c.x;  // negated without reordering: planes face inward
    inverted.setCorners(swapped);
    EXPECT_FALSE(inverted.hasVolume());
}

TEST(SphereShapeTest, FromModelScaleAndContainment) {
    SphereShape tiny;
    // The model radius 0.001 is raised to the minimum of 0.01, while the centre is taken over
    // unchanged.
    tiny.initFromModel({{0, 0, 0}, {0, 0, 0}, {1, 2, 3}, 0.001f});
    EXPECT_FLOAT_EQ(tiny.radius(), 0.01f);
    expectNear(tiny.centre(), {1, 2, 3});

    SphereShape s({1, 1, 1}, 2);
    // A sphere cannot stretch unevenly, so the radius takes the largest factor, 2 * 3 = 6, while
    // the centre scales per axis. The top is then at y = 3 + 6 = 9, which still counts as inside.
    s.scale({1, 3, 2});
    EXPECT_FLOAT_EQ(s.radius(), 6.0f);
    expectNear(s.centre(), {1, 3, 2});
    EXPECT_TRUE(s.containsPoint({1, 9, 2}));
    EXPECT_FALSE(s.containsPoint({1, 9.01f, 2}));

    SphereShape world;
    s.transformTo(world, d3dx::matrixTranslation(0, -3, 0));
    expectNear(world.centre(), {1, 0, 2});
    EXPECT_FLOAT_EQ(world.radius(), 6.0f);
}

}  // namespace
}  // namespace world
