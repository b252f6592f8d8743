/*
 * Checks a grid that files terrain triangles into cells and answers height, normal and plane
 * queries at a point, with optional sideways repetition and a fine bump image. Most tests generate
 * a terrain from a height function, load it into a grid of matching bounds and compare the answers
 * with the same function. Where no face is found, the grid answers with the flat plane y = 0, and
 * several tests use that to tell a miss from a hit. Other tests cover refused bounds, full
 * capacity, broken faces, not-a-number input and short images.
 */
#include "world/grids/ground_grid.h"

#include "platform/d3dx/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace world {
namespace {

struct TerrainMesh {
    std::vector<d3dx::Vector3> positions;
    std::vector<std::uint16_t> indices;
};

// A square terrain of n x n quads over [origin, origin + size] in x and z, two faces a quad,
// wound so that their normals point up.
TerrainMesh makeTerrain(int n, float origin, float size, const std::function<float(float, float)>& height) {
    TerrainMesh mesh;
    const float step = size / static_cast<float>(n);
    // There is one more vertex than quads along each side, stored row by row in z with x running
    // fastest; the index lambda below relies on this order.
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const float x = origin + static_cast<float>(i) * step;
            const float z = origin + static_cast<float>(j) * step;
            mesh.positions.push_back({x, height(x, z), z});
        }
    }
    // The indices have 16 bits, so (n + 1) squared must not exceed 65536, which allows n up to
    // 255.
    const auto at = [n](int i, int j) { return static_cast<std::uint16_t>(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Both faces share the diagonal from the quad's low corner to its high corner. With
            // this winding the cross product of the first two edges points to +y.
            mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    return mesh;
}

// The capacity is exactly the mesh's face count, and the same bounds serve x and z. EXPECT is used
// because ASSERT cannot return from a function that yields a value.
std::unique_ptr<GroundGrid> gridOf(const TerrainMesh& mesh, float origin, float size) {
    auto grid = GroundGrid::groundGridCreate(static_cast<std::int32_t>(mesh.indices.size() / 3), origin, origin + size,
                                             origin, origin + size);
    EXPECT_EQ(grid->addGroundMesh(mesh.positions, mesh.indices), S_OK);
    return grid;
}

// The slopes differ in x and z, so swapped axes would show. The upward normal is (-0.5, 1, -0.25)
// divided by its length.
float slope(float x, float z) { return 0.5f * x + 0.25f * z + 2.0f; }

TEST(GroundGridHeights, FlatTerrainAndTheFlatPlaneAroundIt) {
    const auto grid = gridOf(makeTerrain(8, -100, 200, [](float, float) { return 3.0f; }), -100, 200);
    // 8 x 8 quads of two faces each make 128.
    EXPECT_EQ(grid->triangleCount(), 128);
    d3dx::Vector3 normal;
    EXPECT_FLOAT_EQ(grid->groundHeightNormalAt(normal, 0.3f, -7.0f), 3.0f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(grid->groundHeightAt(-99.99f, 50), 3.0f);  // just inside uses column 0
    EXPECT_FLOAT_EQ(grid->groundHeightAt(-100, 50), 0.0f);     // the border is outside
    EXPECT_FLOAT_EQ(grid->groundHeightAt(100, 50), 0.0f);
    EXPECT_FLOAT_EQ(grid->groundHeightAt(500, 50), 0.0f);
    // The plane equation with b = 1 and d = 0 is y = 0, so the terrain's height of 3 is not
    // carried past its edge.
    const d3dx::Plane outside = grid->groundPlaneAt(500, 50);
    EXPECT_EQ(outside.b, 1.0f);
    EXPECT_EQ(outside.d, 0.0f);
}

TEST(GroundGridHeights, SlopedTerrainGivesThePlaneEverywhere) {
    const auto grid = gridOf(makeTerrain(20, -50, 100, slope), -50, 100);
    const float length = std::sqrt(0.25f + 1.0f + 0.0625f);
    // The steps of 3.7 and 4.3 do not match the 5 m quads, so samples fall at varied places within
    // them.
    for (float x = -49.5f; x < 50; x += 3.7f) {
        for (float z = -49.5f; z < 50; z += 4.3f) {
            d3dx::Vector3 normal;
            EXPECT_NEAR(grid->groundHeightNormalAt(normal, x, z), slope(x, z), 1e-3f) << x << ", " << z;
            EXPECT_NEAR(normal.x, -0.5f / length, 1e-5f);
            EXPECT_NEAR(normal.y, 1.0f / length, 1e-5f);
            EXPECT_NEAR(normal.z, -0.25f / length, 1e-5f);
            // The plane and the height query must agree, as the height can also be worked out from
            // the plane.
            const d3dx::Plane plane = grid->groundPlaneAt(x, z);
            EXPECT_NEAR(GroundGrid::planeHeightAt(x, z, plane), slope(x, z), 1e-3f);
        }
    }
}

struct WrapCase {
    const char* name;
    float x;
    float wrapped;  // NaN: stays outside and meets the flat plane
};

class GroundGridWrapTest : public ::testing::TestWithParam<WrapCase> {
protected:
    // The constant keeps the heights between 18 and 42, so a wrapped hit cannot be mistaken for
    // the 0 given outside.
    static float terrain(float x, float z) { return 0.01f * x + 0.002f * z + 30.0f; }
    void SetUp() override {
        grid = gridOf(makeTerrain(40, -1000, 2000, terrain), -1000, 2000);
        grid->setRepeat(true);
    }
    std::unique_ptr<GroundGrid> grid;
};

TEST_P(GroundGridWrapTest, RepeatedTerrainWrapsOneWidthBeyondEachSide) {
    const WrapCase& c = GetParam();
    const float z = 120.0f;
    // A not-a-number value never equals itself, so the marker has to be tested with isnan.
    if (std::isnan(c.wrapped)) {
        EXPECT_FLOAT_EQ(grid->groundHeightAt(c.x, z), 0.0f);
    } else {
        EXPECT_NEAR(grid->wrapGroundX(c.x), c.wrapped, 1e-3f);
        EXPECT_NEAR(grid->groundHeightAt(c.x, z), terrain(c.wrapped, z), 1e-3f);
        // Swapping the arguments sends the same coordinate through the z direction, which must
        // wrap as x does.
        EXPECT_NEAR(grid->groundHeightAt(z, c.x), terrain(z, c.wrapped), 1e-3f);
    }
}

// The terrain is 2000 wide and only one width is added or removed: 1500 becomes -500 and -2500
// becomes -500, but -3500 becomes -1500, which is still outside.
INSTANTIATE_TEST_SUITE_P(Points, GroundGridWrapTest,
                         ::testing::Values(WrapCase{"inside", 250, 250}, WrapCase{"one_width_right", 1500, -500},
                                           WrapCase{"one_width_left", -2500, -500},
                                           WrapCase{"too_far_left", -3500, std::nanf("")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GroundGridTriangles, DownwardWoundFaceIsFlippedAndStillFound) {
    const std::vector<d3dx::Vector3> p{{0, 1, 0}, {10, 2, 0}, {0, 3, 10}};
    const std::vector<std::uint16_t> up{0, 2, 1};
    const std::vector<std::uint16_t> down{0, 1, 2};
    // Both windings must give the same upward plane; height queries and contact normals rely on b
    // being positive.
    for (const auto* order : {&up, &down}) {
        const auto grid = GroundGrid::groundGridCreate(1, 0, 10, 0, 10);
        ASSERT_EQ(grid->addGroundMesh(p, *order), S_OK);
        const d3dx::Plane plane = grid->triangle(0).plane;
        EXPECT_GT(plane.b, 0.0f);
        // The plane through the three points: y = 1 + 0.1 x + 0.2 z.
        EXPECT_NEAR(grid->groundHeightAt(2, 3), 1.0f + 0.2f + 0.6f, 1e-5f);
        // The point is inside the grid's bounds, but 8 + 8 exceeds 10, the limit of x + z on the
        // face, so no triangle covers it.
        EXPECT_FLOAT_EQ(grid->groundHeightAt(8, 8), 0.0f);  // beyond the hypotenuse
    }
}

TEST(GroundGridTriangles, TakesATerrainMeshThroughItsLockedBuffers) {
    const TerrainMesh terrain = makeTerrain(4, 0, 40, slope);
    std::vector<d3dx::MeshVertex> vertices;
    for (const d3dx::Vector3& p : terrain.positions) {
        d3dx::MeshVertex v{};
        v.position = p;
        vertices.push_back(v);
    }
    // The mesh needs one attribute per face, not per index.
    const std::vector<std::uint32_t> attributes(terrain.indices.size() / 3, 0);
    std::unique_ptr<d3dx::Mesh> mesh;
    ASSERT_EQ(d3dx::createMeshFromArrays(vertices, terrain.indices, attributes, mesh), S_OK);
    const auto grid = GroundGrid::groundGridCreate(32, 0, 40, 0, 40);

    // Holding the index buffer locked makes the grid's own lock fail. The call must then report
    // the error and add no face, and the lock has to be released before the second attempt.
    std::span<std::uint16_t> held;
    ASSERT_EQ(mesh->lockIndexBuffer(d3dx::meshlock::None, held), S_OK);
    EXPECT_EQ(grid->addGroundMesh(*mesh), D3DERR_INVALIDCALL);
    EXPECT_EQ(grid->triangleCount(), 0);
    ASSERT_EQ(mesh->unlockIndexBuffer(), S_OK);

    ASSERT_EQ(grid->addGroundMesh(*mesh), S_OK);  // both buffers were given back
    EXPECT_EQ(grid->triangleCount(), 32);
    EXPECT_NEAR(grid->groundHeightAt(13.3f, 27.1f), slope(13.3f, 27.1f), 1e-4f);
}

// A bad face is skipped rather than ending the load. The error code therefore does not mean that
// nothing was added: the good face stays in the grid.
TEST(GroundGridTriangles, SkipsDegenerateVerticalAndBrokenFacesAndKeepsTheRest) {
    const std::vector<d3dx::Vector3> p{{0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {0, 5, 0}, {5, 0, 0}};
    const std::vector<std::uint16_t> faces{
        0, 2, 1,  // good
        0, 1, 4,  // degenerate: three points on a line
        0, 1, 3,  // vertical
        0, 2, 9,  // index beyond the vertices
    };
    const auto grid = GroundGrid::groundGridCreate(4, 0, 10, 0, 10);
    EXPECT_EQ(grid->addGroundMesh(p, faces), E_INVALIDARG);
    EXPECT_EQ(grid->triangleCount(), 1);
    EXPECT_FLOAT_EQ(grid->groundHeightAt(1, 1), 0.0f);
    EXPECT_EQ(grid->groundPlaneAt(1, 1).b, 1.0f);
}

TEST(GroundGridTriangles, RefusesToGrowPastItsCapacity) {
    const TerrainMesh mesh = makeTerrain(2, 0, 10, [](float, float) { return 4.0f; });
    const auto grid = GroundGrid::groundGridCreate(3, 0, 10, 0, 10);
    // The mesh has eight faces for three places. The first three are kept although the call fails,
    // and a further call adds none.
    EXPECT_EQ(grid->addGroundMesh(mesh.positions, mesh.indices), E_OUTOFMEMORY);
    EXPECT_EQ(grid->triangleCount(), 3);
    EXPECT_EQ(grid->addGroundMesh(mesh.positions, mesh.indices), E_OUTOFMEMORY);
    EXPECT_EQ(grid->triangleCount(), 3);
}

TEST(GroundGridCells, FaceEntersOnlyTheCellsItOverlapsAndTheLastColumnTakesMaxX) {
    // Cells are 1 x 1 over 0..200; the face lies in cell (199, 5), clear of its neighbours
    // above and to the left.
    const std::vector<d3dx::Vector3> p{{199.1f, 7, 5.0f}, {200.0f, 7, 5.0f}, {200.0f, 7, 5.9f}};
    const auto grid = GroundGrid::groundGridCreate(1, 0, 200, 0, 200);
    ASSERT_EQ(grid->addGroundMesh(p, std::vector<std::uint16_t>{0, 2, 1}), S_OK);
    // The upper bound itself is valid and gets index 200, one past the cell that starts at 199.
    // Anything beyond it has no column.
    EXPECT_EQ(grid->cellColumn(200), 200);
    EXPECT_EQ(grid->cellColumn(200.001f), -1);
    // Cells hold triangle indices, so the only face appears as 0.
    EXPECT_EQ(grid->cellTriangles(199, 5), std::vector<std::int32_t>{0});
    EXPECT_TRUE(grid->cellTriangles(199, 6).empty());
    EXPECT_TRUE(grid->cellTriangles(198, 5).empty());
    // At x = 199.9 the face reaches up to z = 5.8, so this point lies inside it.
    EXPECT_FLOAT_EQ(grid->groundHeightAt(199.9f, 5.5f), 7.0f);
}

TEST(GroundGridCells, PointsOnCellAndFaceBordersFindTheGround) {
    // Quad corners fall on cell borders; a point a rounding step from a border may be counted
    // into the neighbouring cell, and one on a shared edge lies on neither face exactly.
    const auto grid = gridOf(makeTerrain(20, -50, 100, slope), -50, 100);
    // Quads are 100 / 20 = 5 m wide, so each line is a quad border.
    for (float line = -45.0f; line < 50.0f; line += 5.0f) {
        // Near 45 a float's step is about 3.8e-6, so the offset moves the point to roughly the
        // next value on either side of the border.
        for (const float offset : {-4.0e-6f, 0.0f, 4.0e-6f}) {
            const float onLine = line + offset;
            EXPECT_NEAR(grid->groundHeightAt(onLine, 7.3f), slope(onLine, 7.3f), 1e-3f) << onLine;
            EXPECT_NEAR(grid->groundHeightAt(-12.1f, onLine), slope(-12.1f, onLine), 1e-3f) << onLine;
            // Equal coordinates land on a quad corner, where several faces meet.
            EXPECT_NEAR(grid->groundHeightAt(onLine, onLine), slope(onLine, onLine), 1e-3f) << onLine;
        }
    }
}

TEST(GroundGridEmpty, AnswersHeightZeroWithoutDividingByZero) {
    const auto grid = GroundGrid::groundGridCreate(0, 0, 0, 0, 0);
    ASSERT_NE(grid, nullptr);
    grid->setRepeat(true);
    // A grid of zero width still has its single column at the bound itself.
    EXPECT_EQ(grid->cellColumn(0), 0);
    EXPECT_EQ(grid->cellRow(1), -1);
    EXPECT_FLOAT_EQ(grid->groundHeightAt(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(grid->groundHeightAt(123, -45), 0.0f);
    // With no width there is nothing to wrap by, so the value comes back unchanged.
    EXPECT_EQ(grid->wrapGroundX(7), 7.0f);
    // An empty mesh fits even a capacity of zero and counts as success.
    EXPECT_EQ(grid->addGroundMesh({}, {}), S_OK);
}

// Refusal is a null pointer. Only reversed bounds are refused, as equal ones are accepted by the
// test above.
TEST(GroundGridEmpty, RefusesBoundsAndCapacitiesItCannotHold) {
    EXPECT_EQ(GroundGrid::groundGridCreate(-1, 0, 1, 0, 1), nullptr);
    EXPECT_EQ(GroundGrid::groundGridCreate(GroundGrid::kMaxTriangles + 1, 0, 1, 0, 1), nullptr);
    EXPECT_EQ(GroundGrid::groundGridCreate(1, 1, 0, 0, 1), nullptr);
    EXPECT_EQ(GroundGrid::groundGridCreate(1, 0, std::nanf(""), 0, 1), nullptr);
}

// Comparisons with a not-a-number value are false, so a plain test for "below or above the bounds"
// would let it pass, and converting it to an index would be undefined. It has to end up with no
// cell, the flat plane and no bump.
TEST(GroundGridQueries, NotANumberGivesNoCell) {
    const auto grid = gridOf(makeTerrain(2, 0, 10, [](float, float) { return 1.0f; }), 0, 10);
    EXPECT_EQ(grid->cellColumn(std::nanf("")), -1);
    EXPECT_EQ(grid->groundPlaneAt(std::nanf(""), 5).b, 1.0f);
    EXPECT_FLOAT_EQ(grid->bumpAt(std::nanf(""), 5), 0.0f);
}

class GroundGridBumpTest : public ::testing::Test {
protected:
    static constexpr float kScale = 0.02f;
    // A 64 x 64 image, black but for one white texel at row 16, column 32.
    void SetUp() override {
        red.assign(64 * 64, 0);
        // Texels are stored row by row. With 64 to the metre, row 16 and column 32 stand for the
        // fractions z = 0.25 and x = 0.5.
        red[16 * 64 + 32] = 255;
    }
    std::vector<std::uint8_t> red;
    // There are no faces here, so what the tests see comes from the bump image alone.
    std::unique_ptr<GroundGrid> grid = GroundGrid::groundGridCreate(0, 0, 10, 0, 10);
};

TEST_F(GroundGridBumpTest, ReadsTheTexelOfThePointWithinTheMetre) {
    EXPECT_FLOAT_EQ(grid->bumpAt(2.5f, 7.25f), 0.0f);
    const GroundBumpImage image{64, 64, red};
    ASSERT_EQ(grid->setBumpImage(&image, kScale), S_OK);
    EXPECT_EQ(grid->bumpSize(), 64);
    // White gives 0.02 x 1 - 0.01 = +0.01 and black gives -0.01: the scale is the full span,
    // centred on zero. Before an image is set the bump is exactly 0.
    EXPECT_FLOAT_EQ(grid->bumpAt(2.5f, 7.25f), kScale / 2);
    EXPECT_FLOAT_EQ(grid->bumpAt(-1.5f, 0.25f), kScale / 2);  // repeats every metre, negative too
    EXPECT_FLOAT_EQ(grid->bumpAt(2.5f, 7.5f), -kScale / 2);
    // 0.9999 x 64 is 63.99, which cuts down to the last texel, 63, and stays within the image.
    EXPECT_FLOAT_EQ(grid->bumpAt(0.9999f, 0.9999f), -kScale / 2);
    EXPECT_FLOAT_EQ(grid->groundHeightAt(2.5f, 7.25f), 0.0f);  // heights never add the bump
}

TEST_F(GroundGridBumpTest, ShortOrMissingImagesReadNothingOutsideThem) {
    const GroundBumpImage image{64, 64, red};
    ASSERT_EQ(grid->setBumpImage(&image, kScale), S_OK);
    ASSERT_EQ(grid->setBumpImage(nullptr, kScale), S_OK);  // no image: the old heights stay
    EXPECT_FLOAT_EQ(grid->bumpAt(2.5f, 7.25f), kScale / 2);

    // The row still comes from the width of 64 and not from the ten rows present: z = 0.25 asks
    // for row 16, which is missing and reads 0. Row 0 is present and black, so it reads -0.01,
    // which tells black from missing.
    const GroundBumpImage shortRows{64, 10, red};  // rows 10.. are missing
    ASSERT_EQ(grid->setBumpImage(&shortRows, kScale), S_OK);
    EXPECT_FLOAT_EQ(grid->bumpAt(2.5f, 7.25f), 0.0f);
    EXPECT_FLOAT_EQ(grid->bumpAt(2.5f, 7.0f), -kScale / 2);

    // 100 bytes fill row 0 and 36 texels of row 1. The first texel reads white, while z = 0.5 asks
    // for row 32 and gets 0.
    const std::vector<std::uint8_t> fewBytes(100, 255);
    const GroundBumpImage truncated{64, 64, fewBytes};  // not even two whole rows
    ASSERT_EQ(grid->setBumpImage(&truncated, kScale), S_OK);
    EXPECT_FLOAT_EQ(grid->bumpAt(0.0f, 0.0f), kScale / 2);
    EXPECT_FLOAT_EQ(grid->bumpAt(0.0f, 0.5f), 0.0f);

    // One texel over the maximum width is refused with an error, unlike missing data, which is
    // accepted.
    const GroundBumpImage tooWide{GroundGrid::kMaxBumpSize + 1, 1, red};
    EXPECT_EQ(grid->setBumpImage(&tooWide, kScale), E_INVALIDARG);
}

}  // namespace
}  // namespace world
