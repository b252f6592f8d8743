/*
 * Checks how collision shapes sunk into the ground become contacts with a point, a normal and a
 * depth. A test builds a model from spheres or boxes, passes it with the shared contact list to a
 * ground grid, and compares what was appended with values worked out by hand. Two grounds serve:
 * an empty grid, which answers as the plane y = 0, and a tilted one made of two faces. The contact
 * list is not emptied between queries, so a test that asks twice resets the count itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "world/collision/collision_contacts.h"
#include "world/collision/collision_model.h"
#include "world/collision/collision_shape.h"
#include "world/grids/ground_grid.h"

namespace world {
namespace {

std::unique_ptr<GenericShape> box(d3dx::Vector3 minimum, d3dx::Vector3 maximum) {
    auto shape = std::make_unique<GenericShape>();
    shape->setBox(minimum, maximum);
    return shape;
}

// Ground y = 0.5 x + 0.5 z over [-20, 20] in x and z, as two faces.
std::unique_ptr<GroundGrid> slopedGround() {
    const auto h = [](float x, float z) { return 0.5f * x + 0.5f * z; };
    // The corner heights are -20, 0, 20 and 0. As the height is linear in x and z, both faces lie
    // in one plane, and it makes no difference which of them a point falls on.
    const std::vector<d3dx::Vector3> p{
        {-20, h(-20, -20), -20}, {20, h(20, -20), -20}, {20, h(20, 20), 20}, {-20, h(-20, 20), 20}};
    auto grid = GroundGrid::groundGridCreate(2, -20, 20, -20, 20);
    EXPECT_EQ(grid->addGroundMesh(p, std::vector<std::uint16_t>{0, 2, 1, 0, 3, 2}), S_OK);
    return grid;
}

class GroundContactsTest : public ::testing::Test {
protected:
    // Each call replaces the previous model, so a returned reference is good only until the next
    // call. The bounds stay the same 2 m cube whatever shapes are added.
    CollisionModel& modelWith(std::vector<std::unique_ptr<CollisionShape>> shapes) {
        model = std::make_unique<CollisionModel>(MeshBounds::fromBox({-1, -1, -1}, {1, 1, 1}));
        for (auto& s : shapes) {
            EXPECT_TRUE(model->addShape(std::move(s)));
        }
        // With the identity transform the shapes' own coordinates are world coordinates, so
        // expected contact points can be written down directly.
        model->setTransform(d3dx::matrixIdentity());
        return *model;
    }
    CollisionModel& sphereAt(d3dx::Vector3 centre, float radius) {
        std::vector<std::unique_ptr<CollisionShape>> shapes;
        shapes.push_back(std::make_unique<SphereShape>(centre, radius));
        return modelWith(std::move(shapes));
    }

    // It has no faces and no extent, so each query falls through to the flat plane at height 0.
    std::unique_ptr<GroundGrid> flat = GroundGrid::groundGridCreate(0, 0, 0, 0, 0);
    std::unique_ptr<CollisionModel> model;
    CollisionContacts contacts;
};

// The sphere's lowest point is 0.5 - 1 = -0.5. That point, and not its projection onto the ground,
// is reported, and the depth is its distance below the plane.
TEST_F(GroundContactsTest, SphereReachingBelowTheGroundGivesOneContact) {
    EXPECT_TRUE(flat->groundContacts(contacts, sphereAt({3, 0.5f, -4}, 1)));
    ASSERT_EQ(contacts.count, 1);
    EXPECT_EQ(contacts.points[0], (d3dx::Vector3{3, -0.5f, -4}));
    EXPECT_EQ(contacts.normals[0], (d3dx::Vector3{0, 1, 0}));
    EXPECT_FLOAT_EQ(contacts.depths[0], 0.5f);

    // Contacts are appended after the current count, so the list is reset before the second query.
    // A depth of exactly zero gives no contact.
    contacts.count = 0;
    EXPECT_FALSE(flat->groundContacts(contacts, sphereAt({3, 1.0f, -4}, 1)));  // just resting
    EXPECT_EQ(contacts.count, 0);
}

TEST_F(GroundContactsTest, SphereOnASlopeIsPushedAlongTheSlopeNormal) {
    const auto ground = slopedGround();
    // Centre 0.5 vertically above the ground at (2, 2): 0.5 / |(-0.5, 1, -0.5)| along the normal.
    EXPECT_TRUE(ground->groundContacts(contacts, sphereAt({2, 2.5f, 2}, 1)));
    ASSERT_EQ(contacts.count, 1);
    // The centre is 0.5 / 1.2247 = 0.408 from the plane, which leaves a depth of 0.592. The
    // contact point lies one radius from the centre against the normal, at y = 2.5 - 0.816 =
    // 1.684.
    const float length = std::sqrt(1.5f);
    const d3dx::Vector3 normal{-0.5f / length, 1 / length, -0.5f / length};
    EXPECT_NEAR(contacts.normals[0].x, normal.x, 1e-5f);
    EXPECT_NEAR(contacts.normals[0].y, normal.y, 1e-5f);
    EXPECT_NEAR(contacts.depths[0], 1.0f - 0.5f / length, 1e-5f);
    EXPECT_NEAR(contacts.points[0].y, 2.5f - normal.y, 1e-5f);
}

TEST_F(GroundContactsTest, BoxGivesOneContactPerCornerBelowTheGround) {
    const auto ground = slopedGround();
    std::vector<std::unique_ptr<CollisionShape>> shapes;
    // Bottom corners at y 0.5 over ground heights 0, 1, 1 and 2: three lie below.
    shapes.push_back(box({0, 0.5f, 0}, {2, 3, 2}));
    EXPECT_TRUE(ground->groundContacts(contacts, modelWith(std::move(shapes))));
    // A corner's depth is measured straight down, unlike a sphere's: the corner over height 2
    // gives 2 - 0.5 = 1.5, not its shorter distance along the normal. The reported points are the
    // corners themselves.
    ASSERT_EQ(contacts.count, 3);
    std::vector<float> depths(contacts.depths.begin(), contacts.depths.begin() + 3);
    // Sorting keeps the test independent of the order in which corners are visited.
    std::sort(depths.begin(), depths.end());
    EXPECT_NEAR(depths[0], 0.5f, 1e-5f);
    EXPECT_NEAR(depths[1], 0.5f, 1e-5f);
    EXPECT_NEAR(depths[2], 1.5f, 1e-5f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(contacts.points[static_cast<std::size_t>(i)].y, 0.5f);
        EXPECT_NEAR(contacts.normals[static_cast<std::size_t>(i)].y, 1 / std::sqrt(1.5f), 1e-5f);
    }
}

TEST_F(GroundContactsTest, BumpRaisesTheGroundUnderCornersButNotTheBoxPreCheck) {
    // A bump of +0.5 everywhere. A 2 m cube has radius about 1.732; the centre test sees the
    // plane lowered by the bump, the corners see the ground raised by it.
    const std::vector<std::uint8_t> white(4, 255);
    const GroundBumpImage image{2, 2, white};
    // A white texel at scale 1 gives 1 - 0.5 = +0.5, as bumps are centred on zero.
    ASSERT_EQ(flat->setBumpImage(&image, 1.0f), S_OK);
    std::vector<std::unique_ptr<CollisionShape>> high;
    // Its bottom corners are 0.1 below the raised ground, yet the centre test rejects the box
    // before any corner is looked at.
    high.push_back(box({-1, 0.4f, -1}, {1, 2.4f, 1}));  // centre 1.4: 1.9 above the shifted plane
    EXPECT_FALSE(flat->groundContacts(contacts, modelWith(std::move(high))));
    EXPECT_EQ(contacts.count, 0);

    std::vector<std::unique_ptr<CollisionShape>> low;
    low.push_back(box({-1, 0.2f, -1}, {1, 2.2f, 1}));  // centre 1.2: 1.7, within the radius
    EXPECT_TRUE(flat->groundContacts(contacts, modelWith(std::move(low))));
    ASSERT_EQ(contacts.count, 4);
    // The raised ground at 0.5 minus the corner at 0.2 gives 0.3.
    EXPECT_FLOAT_EQ(contacts.depths[0], 0.3f);
}

TEST_F(GroundContactsTest, StopsTakingShapesOncePastEightContacts) {
    std::vector<std::unique_ptr<CollisionShape>> spheres;
    for (int i = 0; i < 10; ++i) {
        spheres.push_back(std::make_unique<SphereShape>(d3dx::Vector3{static_cast<float>(i), 0, 0}, 1.0f));
    }
    EXPECT_TRUE(flat->groundContacts(contacts, modelWith(std::move(spheres))));
    // The limit is tested before each shape: at eight contacts the ninth sphere is still taken,
    // and at nine the tenth is not.
    EXPECT_EQ(contacts.count, 9);

    std::vector<std::unique_ptr<CollisionShape>> boxes;
    for (int i = 0; i < 4; ++i) {
        boxes.push_back(box({static_cast<float>(i), -1, 0}, {static_cast<float>(i) + 1, 1, 1}));
    }
    contacts.count = 0;
    EXPECT_TRUE(flat->groundContacts(contacts, modelWith(std::move(boxes))));
    // Each box adds its four bottom corners, so the count runs 4, 8, 12 and the fourth box is
    // dropped.
    EXPECT_EQ(contacts.count, 12);  // the third box is still taken at eight, with all its corners
}

TEST_F(GroundContactsTest, WrappedGroundMeetsShapesOneWidthAway) {
    auto ground = slopedGround();
    ground->setRepeat(true);
    // x = 42 wraps to 2 on the 40-wide ground, where the ground lies at 0.5 x 2 + 0.5 x 2 = 2.
    EXPECT_TRUE(ground->groundContacts(contacts, sphereAt({42, 2.5f, 2}, 1)));
    ASSERT_EQ(contacts.count, 1);
    // The wrapped x serves only to find the ground. The point is built from the sphere's real
    // centre, so it lies near 42.408 and not 2.408.
    EXPECT_NEAR(contacts.points[0].x, 42 + 0.5f / std::sqrt(1.5f), 1e-4f);  // reported unwrapped
}

}  // namespace
}  // namespace world
