/*
 * Checks a uniform grid that files objects under the cells their bounding spheres cover and hands
 * out pairs that share a cell. The fixtures build objects, insert them, then read the cell lists
 * back or collect pairs through a recording collider. A query leaves marks on the objects
 * themselves, so tested marks are cleared over the returned range before the next query. A second
 * fixture adds collision models and asks whether a point lies in one.
 */
#include "world/grids/broadphase_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "world/objects/scene_object.h"

namespace world {
namespace {

// Records the pairs a query hands out, ignoring an object paired with itself as the Scene does.
class PairRecorder : public PairCollider {
public:
    // Self pairs still count in calls, so a count of zero proves that a query visited no object at
    // all.
    void collidePair(SceneObject& a, SceneObject& b) override {
        ++calls;
        if (&a != &b) {
            pairs.emplace_back(&a, &b);
        }
    }
    std::vector<std::pair<SceneObject*, SceneObject*>> pairs;
    int calls = 0;
};

// Follows the cell's list from its head. An empty cell has a null head and gives an empty vector.
std::vector<SceneObject*> cellContents(const BroadphaseGrid& grid, int column, int row) {
    std::vector<SceneObject*> out;
    for (ObjectListNode* n = grid.cellObjects(column, row); n; n = n->next()) {
        out.push_back(n->object());
    }
    return out;
}

// A 10 x 10 grid of 10 m cells with its corner at (-50, -50).
class BroadphaseGridTest : public ::testing::Test {
protected:
    SceneObject& add(float x, float z, float radius) {
        SceneObject& o = objects.emplace_back();
        o.boundCentre = {x, 0, z};
        o.boundRadius = radius;
        o.boundRadiusSq = radius * radius;
        return o;
    }
    // One step as the physics step runs it: marks cleared, then every object queried in turn
    // with its tested marks cleared afterwards.
    void runStep(const std::vector<SceneObject*>& moving) {
        for (SceneObject* o : moving) {
            // Done marks outlive a step, so the whole set is cleared before the first query. One
            // left on a later object would make an earlier object's query skip that pair.
            o->gridDone = o->gridTested = false;
        }
        for (SceneObject* o : moving) {
            // The tested mark keeps a query from handing out the same neighbour again in the next
            // cell they share. Left set, it would also hide that neighbour from the next object's
            // query.
            grid->gridClearTested(grid->gridQueryPairs(recorder, *o));
        }
    }

    std::unique_ptr<BroadphaseGrid> grid = BroadphaseGrid::broadphaseGridCreate(10, 10, -50, -50, 100, 100);
    // A deque keeps references to its elements valid while it grows at the end, which add() and
    // the grid's object pointers depend on.
    std::deque<SceneObject> objects;
    PairRecorder recorder;
};

TEST_F(BroadphaseGridTest, InsertRegistersUnderTheTruncatedClampedRange) {
    SceneObject& nearEdge = add(-48, -48, 5);  // range starts at -0.3 cells, which truncates to 0
    grid->gridInsert(nearEdge);
    EXPECT_EQ(nearEdge.gridColMin, 0);
    EXPECT_EQ(nearEdge.gridColMax, 0);
    EXPECT_EQ(cellContents(*grid, 0, 0), std::vector<SceneObject*>{&nearEdge});

    SceneObject& spanning = add(0, 0, 12);  // cells 3.8 .. 6.2 both ways
    grid->gridInsert(spanning);
    EXPECT_EQ(spanning.gridColMin, 3);
    EXPECT_EQ(spanning.gridColMax, 6);
    EXPECT_EQ(spanning.gridRowMin, 3);
    EXPECT_EQ(spanning.gridRowMax, 6);
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column) {
            const bool covered = column >= 3 && column <= 6 && row >= 3 && row <= 6;
            EXPECT_EQ(cellContents(*grid, column, row).size(), covered ? 1u : (column == 0 && row == 0 ? 1u : 0u));
        }
    }

    // Unclamped, the range runs from about -99995 to 100005 cells, so both ends have to be pulled
    // back to 0 and 9.
    SceneObject& huge = add(0, 0, 1.0e6f);
    grid->gridInsert(huge);
    EXPECT_EQ(huge.gridColMin, 0);
    EXPECT_EQ(huge.gridColMax, 9);
    EXPECT_EQ(huge.gridRowMax, 9);
}

struct BesideCase {
    const char* name;
    float x, z, radius;
};

class BroadphaseBesideTest : public BroadphaseGridTest, public ::testing::WithParamInterface<BesideCase> {};

TEST_P(BroadphaseBesideTest, IsNotRegisteredAndQueriesNothing) {
    const BesideCase& c = GetParam();
    SceneObject& inside = add(0, 0, 100);
    grid->gridInsert(inside);
    SceneObject& beside = add(c.x, c.z, c.radius);
    // 7 is a valid cell, so an insert that wrote a range would change it, and a query that used
    // the stored range instead of the sphere would find the inside object there and reach the
    // recorder.
    beside.gridColMin = beside.gridColMax = beside.gridRowMin = beside.gridRowMax = 7;
    grid->gridInsert(beside);
    EXPECT_EQ(beside.gridColMin, 7);
    EXPECT_EQ(beside.gridRowMax, 7);
    EXPECT_EQ(cellContents(*grid, 7, 7), std::vector<SceneObject*>{&inside});

    inside.gridTested = true;  // a stale mark that an empty range must not clear
    const GridCellRange range = grid->gridQueryPairs(recorder, beside);
    EXPECT_TRUE(range.empty());
    EXPECT_EQ(recorder.calls, 0);
    EXPECT_FALSE(beside.gridDone);
    grid->gridClearTested(range);
    EXPECT_TRUE(inside.gridTested);
}

// On the sides the nearer end of the range lies beyond the grid: left ends at (-80 + 5 + 50) / 10
// = -2.5 cells, right starts at (60 - 5 + 50) / 10 = 10.5. The far_away centre is finite, but its
// cell number does not fit an int, so the range must be judged before it is converted.
INSTANTIATE_TEST_SUITE_P(
    Places, BroadphaseBesideTest,
    ::testing::Values(BesideCase{"left", -80, 0, 5}, BesideCase{"right", 60, 0, 5}, BesideCase{"below", 0, -80, 5},
                      BesideCase{"above", 0, 60, 5}, BesideCase{"nan_centre", std::nanf(""), 0, 5},
                      BesideCase{"nan_radius", 0, 0, std::nanf("")},
                      BesideCase{"far_away", 3.0e38f, 3.0e38f, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BroadphaseGridTest, RemoveLeavesNoCellButKeepsTheRange) {
    SceneObject& a = add(0, 0, 12);
    SceneObject& b = add(1, 1, 1);
    grid->gridInsert(a);
    grid->gridInsert(b);
    grid->gridRemove(a);
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column) {
            for (SceneObject* o : cellContents(*grid, column, row)) {
                EXPECT_NE(o, &a);
            }
        }
    }
    // b covers cells 5.0 to 5.2 and sits in (5, 5) alone, which it shared with a; unlinking a must
    // leave b in the list.
    EXPECT_EQ(cellContents(*grid, 5, 5), std::vector<SceneObject*>{&b});
    // Because the stored range survives removal, it does not tell whether an object is still
    // registered.
    EXPECT_EQ(a.gridColMin, 3);
    EXPECT_EQ(a.gridColMax, 6);

    SceneObject& never = add(0, 0, 1);  // range -1..-1: touches nothing
    grid->gridRemove(never);
    EXPECT_EQ(cellContents(*grid, 5, 5), std::vector<SceneObject*>{&b});
}

TEST_F(BroadphaseGridTest, OverlappingObjectsPairOnceEachAndDistantOnesNever) {
    SceneObject& a = add(1, 1, 12);  // spans 4 x 4 cells, shares several with b and c
    // b and c both truncate to columns and rows 4 to 5, so three objects meet in the same four
    // cells, while distant falls in column 0, row 9.
    SceneObject& b = add(2, 2, 6);
    SceneObject& c = add(-2, 3, 6);
    SceneObject& distant = add(-45, 45, 2);
    const std::vector<SceneObject*> moving{&a, &b, &c, &distant};
    for (SceneObject* o : moving) {
        grid->gridInsert(*o);
    }

    runStep(moving);

    std::multiset<std::pair<SceneObject*, SceneObject*>> seen(recorder.pairs.begin(), recorder.pairs.end());
    // A multiset keeps duplicates, so a pair handed out twice fails. The order inside a pair
    // counts too: a is queried first and is done when b and c come to it.
    const std::multiset<std::pair<SceneObject*, SceneObject*>> expected{{&a, &b}, {&a, &c}, {&b, &c}};
    EXPECT_EQ(seen, expected);
    for (SceneObject* o : moving) {
        EXPECT_TRUE(o->gridDone);
        EXPECT_FALSE(o->gridTested);
    }
}

TEST_F(BroadphaseGridTest, StaticGridPairsEveryMovingObjectWithItsNeighbours) {
    std::unique_ptr<BroadphaseGrid> staticGrid = BroadphaseGrid::broadphaseGridCreate(10, 10, -50, -50, 100, 100);
    SceneObject& building = add(0, 0, 15);
    staticGrid->gridInsert(building);
    SceneObject& a = add(5, 5, 2);
    SceneObject& b = add(-5, -5, 2);
    // The building is not queried itself, so it gets no done mark and pairs with both objects.
    // Without the clearing in between, a's query would leave it marked as tested and b would miss
    // it.
    for (SceneObject* o : {&a, &b}) {
        const GridCellRange range = staticGrid->gridQueryPairs(recorder, *o);
        staticGrid->gridClearTested(range);
    }
    EXPECT_EQ(recorder.pairs, (std::vector<std::pair<SceneObject*, SceneObject*>>{{&a, &building}, {&b, &building}}));
}

struct CellCase {
    const char* name;
    float x, z;
    int cell;
};

class BroadphaseCellOfTest : public BroadphaseGridTest, public ::testing::WithParamInterface<CellCase> {};

// The number is row * 10 + column: (-35, -15) gives column 1.5 and row 3.5, hence 31. Points
// exactly on the border give -1.
TEST_P(BroadphaseCellOfTest, NumbersCellsRowByRowAndRefusesTheBorder) {
    EXPECT_EQ(grid->cellOf(GetParam().x, GetParam().z), GetParam().cell);
}

INSTANTIATE_TEST_SUITE_P(Points, BroadphaseCellOfTest,
                         ::testing::Values(CellCase{"on_origin_x", -50, 0, -1}, CellCase{"on_far_edge", 50, 0, -1},
                                           CellCase{"just_inside_origin", -49.99f, -49.99f, 0},
                                           CellCase{"row_then_column", -35, -15, 3 * 10 + 1},
                                           CellCase{"just_inside_far_corner", 49.999f, 49.999f, 99},
                                           CellCase{"nan", std::nanf(""), 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BroadphaseGridTest, CellObjectsChecksColumnAndRowEach) {
    SceneObject& o = add(-45, -35, 1);  // column 0, row 1
    grid->gridInsert(o);
    EXPECT_EQ(cellContents(*grid, 0, 1), std::vector<SceneObject*>{&o});
    // Column 10 of row 0 would be cell 10, which is row 1's first cell.
    EXPECT_EQ(grid->cellObjects(10, 0), nullptr);
    // Column -1 of row 1 would be cell 9, the last of row 0; row 10 would start at cell 100, one
    // past the end.
    EXPECT_EQ(grid->cellObjects(-1, 1), nullptr);
    EXPECT_EQ(grid->cellObjects(0, 10), nullptr);
}

TEST(BroadphaseGridCreate, RefusesGeometryThatCannotHoldCells) {
    EXPECT_EQ(BroadphaseGrid::broadphaseGridCreate(0, 10, 0, 0, 100, 100), nullptr);
    EXPECT_EQ(BroadphaseGrid::broadphaseGridCreate(10, -1, 0, 0, 100, 100), nullptr);
    // The product, 10 to the 10th, does not fit a 32-bit int, so the size check must not overflow
    // itself.
    EXPECT_EQ(BroadphaseGrid::broadphaseGridCreate(100000, 100000, 0, 0, 100, 100), nullptr);
    EXPECT_EQ(BroadphaseGrid::broadphaseGridCreate(10, 10, 0, 0, 0, 100), nullptr);
    EXPECT_EQ(BroadphaseGrid::broadphaseGridCreate(10, 10, std::nanf(""), 0, 100, 100), nullptr);
    EXPECT_EQ(BroadphaseGrid::broadphaseGridCreate(10, 10, 0, 0, std::numeric_limits<float>::infinity(), 100),
              nullptr);
    const auto grid = BroadphaseGrid::broadphaseGridCreate(100, 50, -2000, -1000, 4000, 2000);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->cellCount(), 5000);
    EXPECT_FLOAT_EQ(grid->cellWidth(), 40);
    EXPECT_FLOAT_EQ(grid->cellDepth(), 40);
}

}  // namespace
}  // namespace world

namespace world {
namespace {

class PointInsideTest : public ::testing::Test {
protected:
    // The shape is given in world coordinates, so the identity transform leaves it in place. The
    // model's own bounds are a small box round the origin, far from the shape, so a hit cannot
    // rest on them.
    SceneObject& addCollider(d3dx::Vector3 centre, float radius, ObjectType type) {
        SceneObject& o = objects.emplace_back();
        o.type = type;
        o.boundCentre = centre;
        o.boundRadius = radius;
        o.boundRadiusSq = radius * radius;
        o.collisionModel = std::make_unique<CollisionModel>(MeshBounds::fromBox({-1, -1, -1}, {1, 1, 1}));
        EXPECT_TRUE(o.collisionModel->addShape(std::make_unique<SphereShape>(centre, radius)));
        o.collisionModel->setTransform(d3dx::matrixIdentity());
        grid->gridInsert(o);
        return o;
    }
    std::unique_ptr<BroadphaseGrid> grid = BroadphaseGrid::broadphaseGridCreate(10, 10, -50, -50, 100, 100);
    std::deque<SceneObject> objects;
};

TEST_F(PointInsideTest, FindsStaticModelsOfThePointsCellOnly) {
    // The point (6, 6) shares cell (5, 5) with the centre. Height plays no part in choosing the
    // cell, so the point at y = 16 reaches the same list and fails on distance: about 6.2 against
    // 4 + 0.5.
    addCollider({5, 10, 5}, 4, ObjectType::Standard);
    EXPECT_TRUE(grid->pointInsideObject({6, 10, 6}, 0.5f));
    EXPECT_FALSE(grid->pointInsideObject({6, 16, 6}, 0.5f));  // outside the bounding sphere
    EXPECT_FALSE(grid->pointInsideObject({-80, 10, 5}, 0.5f));  // beside the grid
    EXPECT_FALSE(grid->pointInsideObject({std::nanf(""), 10, 5}, 0.5f));
}

TEST_F(PointInsideTest, PassesOverPhysicsBodiesAndObjectsWithoutModels) {
    addCollider({5, 10, 5}, 4, ObjectType::Body);
    SceneObject& bare = objects.emplace_back();
    bare.boundCentre = {5, 10, 5};
    bare.boundRadius = 4;
    bare.boundRadiusSq = 16;
    grid->gridInsert(bare);
    EXPECT_FALSE(grid->pointInsideObject({6, 10, 6}, 0.5f));
}

}  // namespace
}  // namespace world
