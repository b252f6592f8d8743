/*
 * Checks how scene objects are sorted into a binary tree of boxes and how whole branches are then
 * accepted or skipped when culling. The fixture owns the objects and hands the builder an array of
 * pointers to them; the tests look at the split rules and the resulting nodes, or cull the tree
 * and read the flags left on the objects. Objects that count their own cull calls show whether a
 * decision was made for a whole leaf or object by object. The view and the water reflection keep
 * separate flags and counters.
 */
#include "world/culling/cull_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "world/culling/cull_tree_frustum.h"
#include "world/objects/scene_object.h"
#include "tests/world/scene_object_rig.h"

namespace world {
namespace {

// Counts its own culls so a test can tell a leaf marked whole from one tested object by object.
class CountingObject : public SceneObject {
public:
    // Counts first and then runs the real cull, so the visibility flags are still set as usual.
    void frustumCull(const CullFrustum& frustum) override {
        ++viewCulls;
        SceneObject::frustumCull(frustum);
    }
    void reflectionCull(const CullFrustum& frustum, const d3dx::Matrix& mirror, const d3dx::Plane& plane) override {
        ++reflectionCulls;
        SceneObject::reflectionCull(frustum, mirror, plane);
    }
    int viewCulls = 0;
    int reflectionCulls = 0;
};

// The frustum of an axis-aligned box: every plane's normal points inside.
CullFrustum boxFrustum(float x0, float x1, float y0, float y1, float z0, float z1) {
    // Inside means a*x + b*y + c*z + d is at least 0. For x0 = -100 the first plane is x + 100,
    // which is 0 on the border and grows inward. This is the opposite sign from the outward planes
    // of collision boxes.
    return CullFrustum({d3dx::Plane{1, 0, 0, -x0}, d3dx::Plane{-1, 0, 0, x1}, d3dx::Plane{0, -1, 0, y1},
                        d3dx::Plane{0, 1, 0, -y0}, d3dx::Plane{0, 0, 1, -z0}, d3dx::Plane{0, 0, -1, z1}});
}

class CullTreeTest : public ::testing::Test {
protected:
    CountingObject& addSphere(d3dx::Vector3 centre, float radius) {
        CountingObject& o = storage.emplace_back();
        // Only objects with a mesh can be seen.
        o.mesh = &drawn;
        o.boundCentre = centre;
        o.boundRadius = radius;
        // The squared radius is stored separately and has to match the radius set above.
        o.boundRadiusSq = radius * radius;
        pointers.push_back(&o);
        return o;
    }
    // `count` small spheres spread along x inside [0, span).
    void addRow(int count, float span) {
        // Centres sit in the middle of equal slots: 40 objects over 400 give x = 5, 15, ... 395.
        for (int i = 0; i < count; ++i) {
            addSphere({(static_cast<float>(i) + 0.5f) * span / static_cast<float>(count), 5, 5}, 0.1f);
        }
    }
    std::unique_ptr<CullTreeNode> build(float sx, float sy, float sz) {
        return cullTreeBuild(nullptr, 0, 0, 0, sx, sy, sz, pointers);
    }

    // Declared before `drawn`, which refers to a mesh obtained from this shelf; members are
    // initialised in order of declaration.
    testrig::MeshShelf shelf;
    mesh::Mesh& drawn = shelf.box({-1, -1, -1}, {1, 1, 1});
    // A deque, because growing it at the end leaves existing elements in place. In a vector, the
    // entries of `pointers` and the references returned by addSphere would dangle after a
    // reallocation.
    std::deque<CountingObject> storage;
    std::vector<SceneObject*> pointers;
};

TEST_F(CullTreeTest, NodeSphereAndBoxFollowTheBuildBox) {
    // Origin (1, 2, 3) and size (6, 4, 8) give bounds stored as min and max per axis. The sphere
    // reaches the box corners: half extents 3, 2 and 4 give sqrt(9 + 4 + 16) = sqrt(29).
    const auto root = cullTreeBuild(nullptr, 1, 2, 3, 6, 4, 8, pointers);
    EXPECT_EQ(root->box, (std::array<float, 6>{1, 7, 2, 6, 3, 11}));
    EXPECT_EQ(root->sphereCentre, (d3dx::Vector3{4, 4, 7}));
    EXPECT_FLOAT_EQ(root->sphereRadius, std::sqrt(4.0f + 25.0f));
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_TRUE(root->isLeaf());
}

struct SplitCase {
    const char* name;
    int objects;
    float sizeX, sizeY, sizeZ;
    bool splits;
};

class CullTreeSplitTest : public CullTreeTest, public ::testing::WithParamInterface<SplitCase> {};

// Both conditions must hold: at least 20 objects, and an extent strictly above 30. So 19 objects
// stay together even in a box of 4000, and 100 objects do in a box of exactly 30.
TEST_P(CullTreeSplitTest, SplitsAtTwentyObjectsWhenAnExtentExceedsThirty) {
    const SplitCase& c = GetParam();
    addRow(c.objects, c.sizeX);
    const auto root = build(c.sizeX, c.sizeY, c.sizeZ);
    EXPECT_EQ(!root->isLeaf(), c.splits);
    if (root->isLeaf()) {
        EXPECT_EQ(root->objectCount, c.objects);
    } else {
        // A split node keeps no objects itself; they are listed in its children.
        EXPECT_EQ(root->objectCount, 0);
        EXPECT_TRUE(root->objects.empty());
        EXPECT_EQ(root->childA->parent, root.get());
        EXPECT_EQ(root->childB->parent, root.get());
    }
}

// gtest accepts only letters, digits and underscores in these names, and they must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(
    Rules, CullTreeSplitTest,
    ::testing::Values(SplitCase{"nineteen_in_a_huge_box", 19, 4000, 4000, 4000, false},
                      SplitCase{"twenty_with_extent_31", 20, 31, 10, 10, true},
                      SplitCase{"twenty_with_extent_exactly_30", 20, 30, 30, 30, false},
                      SplitCase{"hundred_in_a_small_box", 100, 30, 30, 30, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct AxisCase {
    const char* name;
    float sizeX, sizeY, sizeZ;
    int axis;  // 0 x, 1 y, 2 z
};

class CullTreeAxisTest : public CullTreeTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(CullTreeAxisTest, SplitsAlongTheLongestExtent) {
    const AxisCase& c = GetParam();
    // Twenty is the smallest number that allows a split. Spreading the objects along the diagonal
    // puts ten in each half, whichever axis is chosen.
    for (int i = 0; i < 20; ++i) {
        const float t = (static_cast<float>(i) + 0.5f) / 20.0f;
        addSphere({t * c.sizeX, t * c.sizeY, t * c.sizeZ}, 0.1f);
    }
    const auto root = build(c.sizeX, c.sizeY, c.sizeZ);
    ASSERT_FALSE(root->isLeaf());
    const auto axis = static_cast<std::size_t>(c.axis);
    const float size[] = {c.sizeX, c.sizeY, c.sizeZ};
    // An axis has its minimum at index axis * 2 and its maximum right after. For y with size 100,
    // childA ends at box[3] = 50, where childB begins.
    EXPECT_FLOAT_EQ(root->childA->box[axis * 2 + 1], size[axis] / 2);
    EXPECT_FLOAT_EQ(root->childB->box[axis * 2], size[axis] / 2);
    EXPECT_FLOAT_EQ(root->childB->box[axis * 2 + 1], size[axis]);
}

// Ties go to the earlier axis: a cube splits along x, and equal y and z split along y.
INSTANTIATE_TEST_SUITE_P(Boxes, CullTreeAxisTest,
                         ::testing::Values(AxisCase{"cube_splits_x", 100, 100, 100, 0},
                                           AxisCase{"x_smaller_than_y_and_z_splits_y", 50, 100, 100, 1},
                                           AxisCase{"z_longest_splits_z", 50, 60, 100, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CullTreeTest, StraddlingObjectLiesInBothHalvesAndLeavesKeepReverseOrder) {
    addRow(19, 100);
    SceneObject& straddler = addSphere({50, 5, 5}, 2);
    const auto root = build(100, 10, 10);
    ASSERT_FALSE(root->isLeaf());
    for (const CullTreeNode* half : {root->childA.get(), root->childB.get()}) {
        ASSERT_TRUE(half->isLeaf());
        EXPECT_EQ(half->objects.first()->object(), &straddler);  // the last of the array comes first
        // Row object 9 has its centre at 9.5 * 100 / 19 = 50 and straddles the border too. Each
        // half thus holds 9 row objects of its own plus the two shared ones.
        EXPECT_EQ(half->objectCount, 11);
    }
}

TEST_F(CullTreeTest, OverlapIsStrictAndTerrainUsesItsMovedMeshBox) {
    // Built while the array is still empty; the objects added later are only passed to the overlap
    // test.
    const auto node = build(10, 10, 10);
    SceneObject& touching = addSphere({-1, 5, 5}, 1);  // reaches exactly x = 0
    SceneObject& reaching = addSphere({-1, 5, 5}, 1.01f);
    EXPECT_FALSE(objectOverlapsNode(*node, touching));
    EXPECT_TRUE(objectOverlapsNode(*node, reaching));

    SceneObject& terrain = addSphere({500, 500, 500}, 1);  // a sphere far away: must not count
    terrain.type = ObjectType::TerSquare;
    terrain.meshBounds = MeshBounds::fromBox({-2, -2, -2}, {2, 2, 2});
    // The mesh box reaches 2 to each side, so at x = 11 it starts at 9, inside the node. At x = 12
    // it starts at 10 and merely touches the border.
    terrain.worldMatrix = d3dx::matrixTranslation(11, 5, 5);
    EXPECT_TRUE(objectOverlapsNode(*node, terrain));
    terrain.worldMatrix = d3dx::matrixTranslation(12, 5, 5);
    EXPECT_FALSE(objectOverlapsNode(*node, terrain));
}

TEST_F(CullTreeTest, LargeObjectsSpanningTheBoxDoNotDeepenTheTree) {
    for (int i = 0; i < 25; ++i) {
        // Each sphere covers the whole box, so a split would put all 25 in both halves and
        // separate nothing. The node stays a leaf although count and extent would allow a split.
        addSphere({2000, 2000, 2000}, 5000);
    }
    const auto root = build(4000, 4000, 4000);
    EXPECT_EQ(cullTreeDepth(*root), 1);
    EXPECT_EQ(root->objectCount, 25);

    // This small frustum sits at one corner of the box, about 3464 from the sphere centres and so
    // well within their radius of 5000.
    cullTreeCullView(*root, boxFrustum(-10, 10, -10, 10, -10, 10));
    for (const CountingObject& o : storage) {
        EXPECT_TRUE(o.visible);
    }
}

TEST_F(CullTreeTest, DepthIsBoundedForAHugeBox) {
    addRow(40, 1.0f);  // a tight cluster that every split separates from an empty half
    // Without a limit it would take about 95 halvings per axis to bring 1e30 down to 30. The depth
    // counts the root as 1, hence the + 1 in the check.
    const auto root = build(1.0e30f, 1.0e30f, 1.0e30f);
    EXPECT_LE(cullTreeDepth(*root), kCullMaxDepth + 1);
}

// 40 small objects along x over a 400 x 40 x 40 box (leaves of 100 along x), culled by a
// frustum that holds x in [-100, 200]: the first leaf lies wholly inside, the second and third
// cross its right plane, the fourth lies outside.
class CullTreeViewTest : public CullTreeTest {
protected:
    void SetUp() override {
        // The root holds 40 objects and each half of 200 holds 20, so both levels split; the
        // quarters of 100 hold 10 and stay leaves.
        addRow(40, 400);
        root = build(400, 40, 40);
    }
    std::unique_ptr<CullTreeNode> root;
};

TEST_F(CullTreeViewTest, MarksWholeLeavesInsideAndCullsBorderObjectsOneByOne) {
    cullTreeCullView(*root, boxFrustum(-100, 200, -100, 100, -100, 100));
    for (const CountingObject& o : storage) {
        const bool inside = o.boundCentre.x < 200;
        EXPECT_EQ(o.visible, inside) << "object at x " << o.boundCentre.x;
        // No object straddles a leaf border here, so one pass may ask each at most once.
        EXPECT_LE(o.viewCulls, 1);
    }
    // Leaves wholly inside the frustum are marked without asking their objects.
    EXPECT_EQ(storage.front().viewCulls, 0);
    EXPECT_EQ(storage.back().viewCulls, 0);  // outside nodes are not visited at all
}

TEST_F(CullTreeViewTest, ReflectionSkipsNodesBeyondTheWaterPlane) {
    const d3dx::Plane water{0, 1, 0, 0};
    const d3dx::Matrix mirror = d3dx::matrixReflect(water);
    // Mirrored, the box lies at y in [-40, 0], below the water plane that clips the view.
    cullTreeCullReflection(*root, boxFrustum(-100, 200, -100, 100, -100, 100), mirror, water);
    for (const CountingObject& o : storage) {
        EXPECT_EQ(o.reflectionVisible, o.boundCentre.x < 200) << "object at x " << o.boundCentre.x;
        EXPECT_FALSE(o.visible);
    }

    // The first pass left these flags set, and the next one should not touch the objects at all,
    // so old values would be mistaken for its result.
    for (CountingObject& o : storage) {
        o.reflectionVisible = o.reflectionCulled = false;
        o.reflectionCulls = 0;
    }
    // The side where the plane equation is positive is cut away. Mirrored heights of -40 to 0 give
    // 960 to 1000, more than the root's bounding radius of about 202, so the whole tree is
    // skipped.
    const d3dx::Plane lowClip{0, 1, 0, 1000};  // every mirrored node lies about 1000 beyond it
    cullTreeCullReflection(*root, boxFrustum(-100, 200, -100, 100, -100, 100), mirror, lowClip);
    for (const CountingObject& o : storage) {
        EXPECT_FALSE(o.reflectionVisible);
        // A count of zero shows that the nodes were rejected before their objects were asked.
        EXPECT_EQ(o.reflectionCulls, 0);
    }
}

}  // namespace
}  // namespace world
