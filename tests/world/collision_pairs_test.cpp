/*
 * Checks which contacts and overlap results spheres and boxes give as pairs. Small factories build
 * the shapes, and a table of named cases states the contact count plus the first contact's normal
 * and depth. One parameterised test runs each row in both calling orders, so contacts and overlaps
 * have to agree with each other and with the table. The plain tests after it cover what the table
 * cannot express: disabled planes, appending to a list in use, a full list and the position of the
 * contact point.
 */
#include "world/collision/collision_pairs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>

namespace world {
namespace {

using d3dx::Vector3;

std::unique_ptr<CollisionShape> sphere(Vector3 c, float r) { return std::make_unique<SphereShape>(c, r); }

std::unique_ptr<CollisionShape> box(Vector3 lo, Vector3 hi) {
    auto b = std::make_unique<GenericShape>();
    b->setBox(lo, hi);
    return b;
}

// A box given in its own frame, then turned and moved: a world-space shape as the model
// would produce it.
std::unique_ptr<CollisionShape> turnedBox(Vector3 lo, Vector3 hi, float yawRad, Vector3 at) {
    auto b = std::make_unique<GenericShape>();
    b->setBox(lo, hi);
    // The product applies its left factor first: the box turns about its own origin and is then
    // moved to `at`. Swapped, the yaw would swing the already moved box around the world origin.
    b->transformInPlace(d3dx::matrixRotationY(yawRad) * d3dx::matrixTranslation(at.x, at.y, at.z));
    return b;
}

// The corners stay as they are and just the six face planes are switched off, which separates what
// depends on the planes from what depends on the solid itself.
std::unique_ptr<CollisionShape> boxWithoutPlanes(Vector3 lo, Vector3 hi) {
    auto b = std::make_unique<GenericShape>();
    b->setBox(lo, hi);
    for (int f = 0; f < 6; ++f) b->setPlaneEnabled(f, false);
    return b;
}

// `face` is the plane index of GenericShape; index 2 is the +y face, the top of a floor box.
std::unique_ptr<CollisionShape> boxWithoutFace(Vector3 lo, Vector3 hi, int face) {
    auto b = std::make_unique<GenericShape>();
    b->setBox(lo, hi);
    b->setPlaneEnabled(face, false);
    return b;
}

const Vector3 kUnitLo{-1, -1, -1};
const Vector3 kUnitHi{1, 1, 1};
// Components of unit normals along diagonals: about 0.7071 on two axes for a box edge, about
// 0.5774 on three axes for a corner.
const float kHalfRoot = std::sqrt(0.5f);
const float kThirdRoot = 1.0f / std::sqrt(3.0f);

// The shapes are held as factories because gtest copies parameters and a unique_ptr cannot be
// copied. Each run therefore also starts with freshly built shapes. When `count` is 0 the normal
// and depth are not read.
struct PairCase {
    const char* name;
    std::function<std::unique_ptr<CollisionShape>()> a;
    std::function<std::unique_ptr<CollisionShape>()> b;
    int count;
    Vector3 firstNormal;  // from b toward a
    float firstDepth;
};

// gtest finds this overload through the argument's namespace and prints the case name in failures
// instead of the raw bytes.
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class ShapePairTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(ShapePairTest, ContactsAndOverlapAgree) {
    const PairCase& c = GetParam();
    const auto a = c.a();
    const auto b = c.b();
    CollisionContacts out;
    const bool added = a->contacts(*b, out);
    // Fatal on purpose: the checks below read entry 0 and loop up to the count, so a wrong count
    // would make them compare entries that were not filled.
    ASSERT_EQ(out.count, c.count);
    EXPECT_EQ(added, c.count > 0);
    EXPECT_EQ(a->overlaps(*b), c.count > 0);
    EXPECT_EQ(b->overlaps(*a), c.count > 0);
    if (c.count == 0) return;
    EXPECT_NEAR(out.normals[0].x, c.firstNormal.x, 1e-4f);
    EXPECT_NEAR(out.normals[0].y, c.firstNormal.y, 1e-4f);
    EXPECT_NEAR(out.normals[0].z, c.firstNormal.z, 1e-4f);
    EXPECT_NEAR(out.depths[0], c.firstDepth, 1e-4f);
    // The table describes the first contact alone; any further ones are held to the general rules
    // of unit normal and non-negative depth. Depth 0 is legal, as in spheres_touching.
    for (int k = 0; k < out.count; ++k) {
        EXPECT_NEAR(d3dx::vec3Length(out.normals[static_cast<std::size_t>(k)]), 1.0f, 1e-4f) << "contact " << k;
        EXPECT_GE(out.depths[static_cast<std::size_t>(k)], 0.0f) << "contact " << k;
    }

    // The pair asked the other way round gives the same contacts facing the other way.
    CollisionContacts back;
    b->contacts(*a, back);
    ASSERT_EQ(back.count, c.count);
    // For two shapes of one type just the count is compared. In spheres_coincident, for example,
    // the centres are equal, so there is no direction that swapping the shapes could reverse.
    if (a->type() != b->type()) {
        EXPECT_NEAR(back.normals[0].x, -c.firstNormal.x, 1e-4f);
        EXPECT_NEAR(back.normals[0].y, -c.firstNormal.y, 1e-4f);
        EXPECT_NEAR(back.normals[0].z, -c.firstNormal.z, 1e-4f);
    }
}

// Depths follow from the geometry. Spheres 1.5 apart with radii 1 and 1 overlap by 2 - 1.5 = 0.5.
// In sphere_box_corner the centre is 0.4 past the corner on each axis, a distance of sqrt(0.48) =
// 0.693, so the depth is 0.307; at 0.8 per axis the distance is 1.386 and nothing touches. In
// sphere_inside_box the centre is 0.5 short of the +x face, and adding the radius 0.2 gives 0.7.
// With the top face off, the corners at x = 1.5 leave through the +x face at 2, a depth of 0.5.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ShapePairTest,
    ::testing::Values(
        PairCase{"spheres_1_5_apart", [] { return sphere({1.5f, 0, 0}, 1); }, [] { return sphere({0, 0, 0}, 1); }, 1,
                 {1, 0, 0}, 0.5f},
        PairCase{"spheres_touching", [] { return sphere({0, 2, 0}, 1); }, [] { return sphere({0, 0, 0}, 1); }, 1,
                 {0, 1, 0}, 0.0f},
        PairCase{"spheres_apart", [] { return sphere({2.01f, 0, 0}, 1); }, [] { return sphere({0, 0, 0}, 1); }, 0,
                 {}, 0},
        PairCase{"spheres_coincident", [] { return sphere({3, 3, 3}, 1); }, [] { return sphere({3, 3, 3}, 0.5f); }, 1,
                 {0, 1, 0}, 1.5f},
        PairCase{"sphere_box_plus_x", [] { return sphere({1.5f, 0, 0}, 1); }, [] { return box(kUnitLo, kUnitHi); }, 1,
                 {1, 0, 0}, 0.5f},
        PairCase{"sphere_box_minus_x", [] { return sphere({-1.5f, 0.2f, 0}, 1); }, [] { return box(kUnitLo, kUnitHi); },
                 1, {-1, 0, 0}, 0.5f},
        PairCase{"sphere_box_plus_y", [] { return sphere({0, 1.5f, 0.3f}, 1); }, [] { return box(kUnitLo, kUnitHi); },
                 1, {0, 1, 0}, 0.5f},
        PairCase{"sphere_box_minus_y", [] { return sphere({0, -1.75f, 0}, 1); }, [] { return box(kUnitLo, kUnitHi); },
                 1, {0, -1, 0}, 0.25f},
        PairCase{"sphere_box_plus_z", [] { return sphere({0, 0, 1.5f}, 1); }, [] { return box(kUnitLo, kUnitHi); }, 1,
                 {0, 0, 1}, 0.5f},
        PairCase{"sphere_box_minus_z", [] { return sphere({0.5f, 0.5f, -1.9f}, 1); },
                 [] { return box(kUnitLo, kUnitHi); }, 1, {0, 0, -1}, 0.1f},
        PairCase{"sphere_box_edge", [] { return sphere({1.5f, 1.5f, 0}, 1); }, [] { return box(kUnitLo, kUnitHi); }, 1,
                 {kHalfRoot, kHalfRoot, 0}, 1.0f - kHalfRoot},
        PairCase{"sphere_box_corner", [] { return sphere({1.4f, 1.4f, 1.4f}, 1); },
                 [] { return box(kUnitLo, kUnitHi); }, 1, {kThirdRoot, kThirdRoot, kThirdRoot},
                 1.0f - std::sqrt(3 * 0.16f)},
        // Within reach of each face plane but farther than the radius from the corner.
        PairCase{"sphere_box_beside_corner", [] { return sphere({1.8f, 1.8f, 1.8f}, 1); },
                 [] { return box(kUnitLo, kUnitHi); }, 0, {}, 0},
        PairCase{"sphere_box_apart", [] { return sphere({2.1f, 0, 0}, 1); }, [] { return box(kUnitLo, kUnitHi); }, 0,
                 {}, 0},
        PairCase{"sphere_inside_box", [] { return sphere({0.5f, 0, 0}, 0.2f); }, [] { return box(kUnitLo, kUnitHi); },
                 1, {1, 0, 0}, 0.7f},
        PairCase{"sphere_turned_box_face",
                 [] { return sphere({0, 0, 1.4f}, 0.5f); },
                 [] { return turnedBox(kUnitLo, kUnitHi, std::numbers::pi_v<float> / 2, {0, 0, 0}); }, 1, {0, 0, 1},
                 0.1f},
        // Four bottom corners sunk into the floor, plus one for where the side edges cross it.
        PairCase{"box_resting_on_box", [] { return box({-1, 0, -1}, {1, 1, 1}); },
                 [] { return box({-2, -1, -2}, {2, 0.05f, 2}); }, 5, {0, 1, 0}, 0.05f},
        // A plus sign: no corner inside either box, only edge crossings.
        PairCase{"boxes_crossing", [] { return box({-2, -0.5f, -0.5f}, {2, 0.5f, 0.5f}); },
                 [] { return box({-0.5f, 0.3f, -2}, {0.5f, 1.3f, 2}); }, 1, {0, -1, 0}, 0.1f},
        PairCase{"box_small_inside_box", [] { return box({-0.1f, 0.5f, -0.1f}, {0.1f, 0.7f, 0.1f}); },
                 [] { return box(kUnitLo, kUnitHi); }, 8, {0, 1, 0}, 0.3f},
        // A box turned 45 degrees pokes a vertical edge 0.114 into the +x face.
        PairCase{"turned_box_edge_into_face",
                 [] { return turnedBox({-1, -0.5f, -1}, {1, 0.5f, 1}, std::numbers::pi_v<float> / 4, {2.3f, 0, 0}); },
                 [] { return box(kUnitLo, kUnitHi); }, 3, {1, 0, 0}, std::sqrt(2.0f) - 1.3f},
        PairCase{"turned_box_apart",
                 [] { return turnedBox({-1, -0.5f, -1}, {1, 0.5f, 1}, std::numbers::pi_v<float> / 4, {2.6f, 0, 0}); },
                 [] { return box(kUnitLo, kUnitHi); }, 0, {}, 0},
        PairCase{"boxes_apart", [] { return box({1.01f, -1, -1}, {3, 1, 1}); }, [] { return box(kUnitLo, kUnitHi); },
                 0, {}, 0},
        // With the floor's top face switched off, sunk corners are pushed out through the
        // nearest face that is on.
        PairCase{"box_on_box_top_face_off", [] { return box({1.5f, 0, -1}, {3.5f, 1, 1}); },
                 [] { return boxWithoutFace({-2, -1, -2}, {2, 0.05f, 2}, 2); }, 3, {1, 0, 0}, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// TEST uses the fixture's name as a suite name only, so there is no GetParam here. The inner box
// lies wholly inside the outer one: with no enabled face to push out through there are no
// contacts, yet overlaps must still report true because it does not depend on the plane switches.
TEST(ShapePairTest, BoxWithEveryPlaneOffGivesNoCornerContacts) {
    const auto inner = box({-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f});
    const auto outer = boxWithoutPlanes(kUnitLo, kUnitHi);
    CollisionContacts out;
    EXPECT_FALSE(inner->contacts(*outer, out));
    EXPECT_EQ(out.count, 0);
    EXPECT_TRUE(inner->overlaps(*outer));
}

TEST(ShapePairTest, ContactsAppendAfterExistingOnes) {
    const auto a = sphere({1.5f, 0, 0}, 1);
    const auto b = box(kUnitLo, kUnitHi);
    CollisionContacts out;
    // Pretends three contacts are already stored; the new one must land at index 3 and leave the
    // count at 4.
    out.count = 3;
    EXPECT_TRUE(b->contacts(*a, out));
    ASSERT_EQ(out.count, 4);
    // The box is the caller here, so the normal runs from the sphere toward the box, along -x.
    EXPECT_NEAR(out.normals[3].x, -1.0f, 1e-6f);
    // The point is on the sphere's near side, 1.5 - 1 = 0.5, and not on the box face at x = 1.
    EXPECT_NEAR(out.points[3].x, 0.5f, 1e-6f);
}

TEST(ShapePairTest, FullContactListTakesNoMore) {
    const auto a = sphere({1.5f, 0, 0}, 1);
    const auto b = sphere({0, 0, 0}, 1);
    CollisionContacts out;
    // These spheres do overlap, so a false result can come only from the list being full.
    out.count = kMaxContacts;
    EXPECT_FALSE(a->contacts(*b, out));
    EXPECT_EQ(out.count, kMaxContacts);
}

TEST(ShapePairTest, SphereContactPointLiesOnTheOtherSurface) {
    CollisionContacts out;
    ASSERT_TRUE(sphereSphereContact(SphereShape({1.5f, 0, 0}, 1), SphereShape({0, 0, 0}, 1), out));
    EXPECT_NEAR(out.points[0].x, 1.0f, 1e-6f);
    // A small sphere wholly inside a large one: the point stays at the small one's centre.
    ASSERT_TRUE(sphereSphereContact(SphereShape({0.5f, 0, 0}, 0.2f), SphereShape({0, 0, 0}, 3), out));
    // The count was not reset, so this second contact is at index 1. The large sphere's surface
    // along +x is at x = 3, far outside the small sphere, which spans 0.3 to 0.7.
    EXPECT_NEAR(out.points[1].x, 0.5f, 1e-6f);
}

}  // namespace
}  // namespace world
