/*
 * Draws triangles into a one-bit-per-pixel mask and turns that mask into 16-bit shadow texels,
 * checking each stage against hand-worked rows, words and texels. Triangles go in either as whole
 * pixel points or as vertex bytes passed through a matrix, and the mask is read back as runs of
 * columns or as raw 32-bit words. An upload then mirrors the columns and looks up a shade for the
 * covered pixels, sharp or spread over a square. The shades come from ramps that follow the
 * raster's darkness. A raster has to be cleared before its mask is read, and the darkness set
 * before the upload that should show it.
 */
#include "world/shadows/shadow_raster.h"
#include "world/shadows/shadow_raster_set.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using world::RasterPoint;
using world::ShadowRaster;
using world::ShadowTexels;
using world::ShadowUpload;

// Which columns of each row are covered, as "first..last" runs, for readable failures.
std::string rowRuns(const ShadowRaster& raster, int y) {
    std::string out;
    // Each run is found whole: x stops at its first covered pixel and end moves right to its last.
    // Columns 1 to 3 and 7 covered give "1..3 7..7", and an uncovered row gives an empty string.
    for (int x = 0; x < raster.size(); ++x) {
        if (!raster.isCovered(x, y)) continue;
        int end = x;
        while (end + 1 < raster.size() && raster.isCovered(end + 1, y)) ++end;
        if (!out.empty()) out += ' ';
        out += std::to_string(x) + ".." + std::to_string(end);
        // The loop's own ++x then lands on end + 1, which is uncovered or past the row, so no run
        // is reported twice.
        x = end;
    }
    return out;
}

// One string per raster row, so the index in the result is the y coordinate.
std::vector<std::string> allRuns(const ShadowRaster& raster) {
    std::vector<std::string> rows;
    for (int y = 0; y < raster.size(); ++y) rows.push_back(rowRuns(raster, y));
    return rows;
}

// The tests that read coverage start here, so that they begin with an empty mask. The ramp tests
// create their raster directly because they look only at shades, not at the mask.
std::unique_ptr<ShadowRaster> clearedRaster(int size) {
    auto raster = ShadowRaster::shadowRasterCreate(size);
    raster->shadowRasterClear();
    return raster;
}

// A texel image of 16-bit A8L8 texels, pre-filled with a marker so that every texel an
// upload should write can be told from one it left alone. Rows may carry padding.
struct TexelImage {
    // The low byte is not zero, while uploaded texels have luminance zero, so an upload cannot
    // write this value by chance.
    static constexpr std::uint16_t kUntouched = 0xABCD;
    // Data is sized from the member pitch, so pitch must stay declared before data: members are
    // initialised in the order of their declaration, not of this list.
    TexelImage(int width, int height, int padTexels = 0)
        : width(width), height(height), pitch(width + padTexels),
          data(static_cast<std::size_t>(pitch) * height, kUntouched) {}
    // The pitch is handed over in bytes, two per texel, while the image itself counts in texels:
    // 32 wide with 5 of padding is 37 here and 74 in the view. The view borrows the vector's
    // storage, so the image must outlive it.
    ShadowTexels view() {
        return {reinterpret_cast<std::byte*>(data.data()), pitch * 2, width, height};
    }
    // x is not checked against the width, which lets a test read the padding at columns width to
    // pitch - 1.
    std::uint16_t at(int x, int y) const { return data[static_cast<std::size_t>(y) * pitch + x]; }
    int width, height, pitch;
    std::vector<std::uint16_t> data;
};

// Alpha goes in the high byte and luminance stays zero, so an alpha of 80 gives 0x5000.
std::uint16_t alphaTexel(int alpha) { return static_cast<std::uint16_t>(alpha << 8); }

// ---------------------------------------------------------------------------------------
// Sizes

struct SetSizeCase {
    const char* name;
    // Found by gtest through argument lookup, so a failing case is reported by its name and not as
    // raw bytes.
    friend void PrintTo(const SetSizeCase& c, std::ostream* os) { *os << c.name; }
    int requested;
    // Expected side length of each level, finest first.
    std::array<int, 4> levels;
};

class ShadowRasterSetSizeTest : public ::testing::TestWithParam<SetSizeCase> {};

TEST_P(ShadowRasterSetSizeTest, LevelsHalveFromTheNormalisedSize) {
    const auto& c = GetParam();
    // The request is rounded up to a power of two and held within 32 to 1024, then each level
    // halves it but stops at 32. A request of 100 gives 128, 64, 32 and again 32, where a further
    // halving would give 16.
    const auto set = world::createShadowRasters(c.requested);
    ASSERT_NE(set, nullptr);
    for (int level = 0; level < 4; ++level) {
        ASSERT_NE(set->levelRasters[level], nullptr);
        EXPECT_EQ(set->levelRasters[level]->size(), c.levels[level]) << "level " << level;
        // The free function must agree with the rasters really made, since it gives a level's size
        // without a set at hand.
        EXPECT_EQ(world::shadowLevelSize(c.requested, level), c.levels[level]) << "level " << level;
        EXPECT_FALSE(set->levelCurrent[level]);
        // One bit per pixel in 32-bit words: a 32-pixel level has 32 words, a 256-pixel level
        // 2048.
        EXPECT_EQ(set->levelRasters[level]->coverageMask().size(),
                  static_cast<std::size_t>(c.levels[level] * c.levels[level] / 32));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ShadowRasterSetSizeTest,
    ::testing::Values(SetSizeCase{"s256", 256, {256, 128, 64, 32}}, SetSizeCase{"s64", 64, {64, 32, 32, 32}},
                      SetSizeCase{"s16_raised", 16, {32, 32, 32, 32}},
                      SetSizeCase{"s1_raised", 1, {32, 32, 32, 32}},
                      SetSizeCase{"s100_next_power", 100, {128, 64, 32, 32}},
                      SetSizeCase{"s1000_next_power", 1000, {1024, 512, 256, 128}},
                      SetSizeCase{"s5000_capped", 5000, {1024, 512, 256, 128}}),
    [](const auto& info) { return std::string(info.param.name); });

// Zero and negative sizes give no set at all instead of being raised to 32, so a caller has to
// expect null. A request of 1 is the smallest that yields a set.
TEST(ShadowRasterSetTest, NoSetBelowSizeOne) {
    EXPECT_EQ(world::createShadowRasters(0), nullptr);
    EXPECT_EQ(world::createShadowRasters(-64), nullptr);
}

// A new set starts at darkness 64. Setting it on the set must also rebuild each level's ramp,
// because uploads take their shades from there and a changed number alone would not show.
TEST(ShadowRasterSetTest, DarknessReachesEveryLevel) {
    const auto set = world::createShadowRasters(128);
    ASSERT_NE(set, nullptr);
    for (const auto& raster : set->levelRasters) EXPECT_EQ(raster->darkness(), 64);
    set->setShadowDarkness(96);
    for (const auto& raster : set->levelRasters) {
        EXPECT_EQ(raster->darkness(), 96);
        EXPECT_EQ(raster->ramp10()[9], alphaTexel(96));
    }
}

// ---------------------------------------------------------------------------------------
// Ramps and patterns

TEST(ShadowRasterRampTest, TopsOfTheRampsForTheUsualDarknesses) {
    // The ten-step ramp ends exactly at the darkness, the 26-step ramp one below it for both
    // values tried here: 63 for 64 and 95 for 96.
    auto raster = ShadowRaster::shadowRasterCreate(32);
    EXPECT_EQ(raster->ramp10()[9], alphaTexel(64));
    EXPECT_EQ(raster->ramp26()[25], alphaTexel(63));
    raster->setRasterDarkness(96);
    EXPECT_EQ(raster->ramp10()[9], alphaTexel(96));
    EXPECT_EQ(raster->ramp26()[25], alphaTexel(95));
}

// A ramp's index is the number of covered pixels in the square around a texel: 0 to 9 for a 3 x 3
// square, 0 to 25 for a 5 x 5 one. Fractions are cut off, not rounded, as 10.67 giving 10 shows.
TEST(ShadowRasterRampTest, RampsRiseFromZeroWithLuminanceZero) {
    auto raster = ShadowRaster::shadowRasterCreate(32);
    raster->setRasterDarkness(96);
    EXPECT_EQ(raster->ramp10()[0], 0);
    EXPECT_EQ(raster->ramp26()[0], 0);
    EXPECT_EQ(raster->ramp10()[1], alphaTexel(10));  // 96 / 9 = 10.67
    EXPECT_EQ(raster->ramp26()[1], alphaTexel(3));   // 96 / 25 = 3.84
    EXPECT_EQ(raster->ramp26()[13], alphaTexel(49)); // 13 x 96 / 25 = 49.92
    // More covered pixels may not give a lighter shade, and the luminance byte stays zero all the
    // way up. Equal neighbours are allowed, since small darknesses have fewer shades than the ramp
    // has steps.
    for (std::size_t n = 1; n < raster->ramp26().size(); ++n) {
        EXPECT_GE(raster->ramp26()[n], raster->ramp26()[n - 1]);
        EXPECT_EQ(raster->ramp26()[n] & 0xFF, 0);
    }
}

// The index holds the coverage bits of two neighbouring pixels, the first in bit 0. On a
// little-endian machine the high half of the word is the later texel in memory, so writing a
// pattern swaps the pair, as the mirrored columns of an upload need.
TEST(ShadowRasterRampTest, PairPatternsPutTheFirstPixelInTheHighTexel) {
    auto raster = ShadowRaster::shadowRasterCreate(32);
    raster->setRasterDarkness(0x5A);
    EXPECT_EQ(raster->pairPatterns()[0], 0u);
    EXPECT_EQ(raster->pairPatterns()[1], 0x5A000000u);
    EXPECT_EQ(raster->pairPatterns()[2], 0x00005A00u);
    EXPECT_EQ(raster->pairPatterns()[3], 0x5A005A00u);
}

// Without the clamp 300 would not fit the alpha byte: shifted up by eight it would lose its top
// bit and come out as 44.
TEST(ShadowRasterRampTest, DarknessIsClampedToAByte) {
    auto raster = ShadowRaster::shadowRasterCreate(32);
    raster->setRasterDarkness(300);
    EXPECT_EQ(raster->darkness(), 255);
    EXPECT_EQ(raster->ramp10()[9], alphaTexel(255));
    EXPECT_EQ(raster->pairPatterns()[3], 0xFF00FF00u);
    raster->setRasterDarkness(-20);
    EXPECT_EQ(raster->darkness(), 0);
    EXPECT_EQ(raster->ramp10()[9], 0);
    EXPECT_EQ(raster->pairPatterns()[3], 0u);
}

// ---------------------------------------------------------------------------------------
// Rasteriser

struct TriangleCase {
    const char* name;
    friend void PrintTo(const TriangleCase& c, std::ostream* os) { *os << c.name; }
    RasterPoint p0, p1, p2;
    // Covered runs of rows 0..10 of a 32-pixel raster.
    std::vector<std::string> rows;
};

class ShadowRasterTriangleTest : public ::testing::TestWithParam<TriangleCase> {};

// The rows past the listed ones are checked before the resize drops them; otherwise stray pixels
// lower down would pass unseen. An empty list therefore means that the whole raster must stay
// empty.
TEST_P(ShadowRasterTriangleTest, FillsTheExpectedRows) {
    const auto& c = GetParam();
    auto raster = clearedRaster(32);
    raster->rasterizeTriangle(c.p0, c.p1, c.p2);
    auto rows = allRuns(*raster);
    for (std::size_t y = c.rows.size(); y < rows.size(); ++y) EXPECT_EQ(rows[y], "") << "row " << y;
    rows.resize(c.rows.size());
    EXPECT_EQ(rows, c.rows);
}

// An edge's sideways travel is cut to whole pixels, counted from the vertex where it starts. In
// flat_top_apex_below both edges move 0.8 a row, so on row 2 the left is still at 1 and the right
// at 9, and on row 3 a travel of 1.6 counts as 1 and gives 2..8. The cases without area matter
// too: they are drawn, not culled, from their smallest to their largest column, and later tests
// use them to set single pixels and spans.
INSTANTIATE_TEST_SUITE_P(
    Triangles, ShadowRasterTriangleTest,
    ::testing::Values(
        // Flat top: the right boundary runs from the second top vertex from the start.
        TriangleCase{"right_angle_flat_top", {1, 1}, {10, 1}, {1, 10},
                     {"", "1..10", "1..9", "1..8", "1..7", "1..6", "1..5", "1..4", "1..3", "1..2", "1..1"}},
        TriangleCase{"right_angle_reversed_culled", {1, 10}, {10, 1}, {1, 1}, {}},
        TriangleCase{"flat_top_rotated_start", {10, 1}, {1, 10}, {1, 1},
                     {"", "1..10", "1..9", "1..8", "1..7", "1..6", "1..5", "1..4", "1..3", "1..2", "1..1"}},
        TriangleCase{"flat_top_apex_below", {1, 1}, {9, 1}, {5, 6},
                     {"", "1..9", "1..9", "2..8", "3..7", "4..6", "5..5"}},
        // Flat bottom: both boundaries end on the last row together.
        TriangleCase{"flat_bottom", {5, 1}, {9, 6}, {1, 6},
                     {"", "5..5", "5..5", "4..6", "3..7", "2..8", "1..9"}},
        // The right boundary reaches the middle vertex and turns.
        TriangleCase{"right_turns", {2, 1}, {8, 3}, {4, 8},
                     {"", "2..2", "2..5", "2..8", "2..8", "3..7", "3..6", "3..5", "4..4"}},
        // The left boundary reaches the middle vertex and turns.
        TriangleCase{"left_turns", {6, 1}, {9, 7}, {1, 4},
                     {"", "6..6", "5..6", "3..7", "1..7", "3..8", "6..8", "9..9"}},
        TriangleCase{"one_row", {7, 3}, {2, 3}, {5, 3}, {"", "", "", "2..7"}},
        TriangleCase{"one_point", {4, 2}, {4, 2}, {4, 2}, {"", "", "4..4"}},
        TriangleCase{"vertical_line", {3, 1}, {3, 4}, {3, 6},
                     {"", "3..3", "3..3", "3..3", "3..3", "3..3", "3..3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShadowRasterTest, ExactlyOneWindingOfATriangleDraws) {
    auto forward = clearedRaster(32);
    forward->rasterizeTriangle({1, 1}, {10, 1}, {1, 10});
    auto reverse = clearedRaster(32);
    reverse->rasterizeTriangle({1, 10}, {10, 1}, {1, 1});
    const auto covered = [](const ShadowRaster& r) {
        int n = 0;
        for (std::uint32_t w : r.coverageMask()) n += std::popcount(w);
        return n;
    };
    // Ten rows of 10 down to 1 pixels make 55.
    EXPECT_EQ(covered(*forward), 55);
    EXPECT_EQ(covered(*reverse), 0);
}

TEST(ShadowRasterTest, SpansAcrossWordsSetWholeWordsBetween) {
    auto raster = clearedRaster(128);
    // All three points lie on row 5, so this sets the single span 10..100. The third point lies
    // inside it and changes nothing.
    raster->rasterizeTriangle({100, 5}, {10, 5}, {60, 5});
    const auto words = raster->coverageMask();
    // A 128-pixel row takes four words, so row 5 starts at word 20.
    const std::size_t row = 5 * 128 / 32;
    EXPECT_EQ(words[row + 0], 0xFFFFFC00u);  // bits 10..31
    EXPECT_EQ(words[row + 1], 0xFFFFFFFFu);
    EXPECT_EQ(words[row + 2], 0xFFFFFFFFu);
    EXPECT_EQ(words[row + 3], 0x0000001Fu);  // bits 0..4: pixels 96..100
    // The neighbouring rows lie directly before and after in memory, so a span that ran one word
    // too far would show up here.
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i < row || i >= row + 4) {
            EXPECT_EQ(words[i], 0u) << "word " << i;
        }
    }
}

// The three spans test the word masks at their limits: both ends in one word, a two-pixel span
// across a boundary, and a span that starts on a boundary and stops one short of the next. A row
// of 64 pixels takes two words, so row y starts at word 2y.
TEST(ShadowRasterTest, SpanInsideOneWordAndOnWordEdges) {
    auto raster = clearedRaster(64);
    raster->rasterizeTriangle({3, 2}, {9, 2}, {5, 2});
    raster->rasterizeTriangle({31, 4}, {32, 4}, {32, 4});
    raster->rasterizeTriangle({32, 6}, {62, 6}, {40, 6});
    const auto words = raster->coverageMask();
    EXPECT_EQ(words[2 * 2], 0x000003F8u);
    EXPECT_EQ(words[4 * 2], 0x80000000u);
    EXPECT_EQ(words[4 * 2 + 1], 0x00000001u);
    // The span starts at column 32, the first bit of the second word, so the word before it must
    // stay empty.
    EXPECT_EQ(words[6 * 2], 0u);
    EXPECT_EQ(words[6 * 2 + 1], 0x7FFFFFFFu);
}

TEST(ShadowRasterTest, PointsFarOutsideArePulledOntoTheEdge) {
    auto raster = clearedRaster(32);
    // The points become (0, 5), (31, 5) and (0, 31) before any edge is worked out. Unclamped, the
    // top edge would be 3,000,000,000 pixels long, more than a 32-bit int holds. Points are moved,
    // not clipped, so the shape changes and the last row holds only column 0.
    raster->rasterizeTriangle({-1'000'000'000, 5}, {2'000'000'000, 5}, {0, 2'000'000'000});
    const auto rows = allRuns(*raster);
    EXPECT_EQ(rows[4], "");
    EXPECT_EQ(rows[5], "0..31");
    EXPECT_EQ(rows[31], "0..0");
}

// On row 1 the triangles cover 1..10 and 5..20. The second adds its bits to those already set, so
// the result is their union.
TEST(ShadowRasterTest, ClearEmptiesAndOverlapsMerge) {
    auto raster = clearedRaster(32);
    raster->rasterizeTriangle({1, 1}, {10, 1}, {1, 10});
    raster->rasterizeTriangle({5, 1}, {20, 1}, {5, 3});
    EXPECT_EQ(rowRuns(*raster, 1), "1..20");
    raster->shadowRasterClear();
    for (std::uint32_t w : raster->coverageMask()) EXPECT_EQ(w, 0u);
}

// ---------------------------------------------------------------------------------------
// Drawing vertex buffers through a matrix

struct Vertex32 {
    float x, y, z;
    // The defaults let a test give positions alone.
    float nx = 0, ny = 0, nz = 1;
    float u = 0, v = 0;
};
// The vertices are passed as plain bytes with no stride beside them, so this struct has to keep
// the 32-byte layout that the reader steps through.
static_assert(sizeof(Vertex32) == 32);

// The span only borrows the vector, which must live until the draw call returns.
std::span<const std::byte> bytesOf(const std::vector<Vertex32>& v) { return std::as_bytes(std::span(v)); }

TEST(ShadowRasterDrawTest, PointsAreTransformedAndRoundedToPixels) {
    auto raster = clearedRaster(32);
    // Scale 2 then shift 1: (1.25, 1.7) -> (3.5, 4.4) rounds to (4, 4).
    const d3dx::Matrix m = d3dx::matrixScaling(2, 2, 1) * d3dx::matrixTranslation(1, 0, 0);
    // The second point becomes (7.49, 4.0) and rounds to (7, 4), the third (5.0, 3.6) and rounds
    // to (5, 4). With all three on row 4 the triangle is a single span, and any point rounded the
    // wrong way would change it or fill another row.
    const std::vector<Vertex32> vertices{{1.25f, 2.2f, 0}, {3.245f, 2.0f, 0}, {2.0f, 1.8f, 0}};
    const std::vector<std::uint16_t> indices{0, 1, 2};
    raster->drawTriangles(bytesOf(vertices), indices, 1, m, false);
    auto rows = allRuns(*raster);
    EXPECT_EQ(rows[4], "4..7");
    rows[4].clear();
    for (const auto& r : rows) EXPECT_EQ(r, "");
}

TEST(ShadowRasterDrawTest, PerspectiveDivideIsApplied) {
    auto raster = clearedRaster(32);
    d3dx::Matrix m = d3dx::matrixIdentity();
    m.m[3][3] = 2.0f;  // every point is halved by w
    // Halved, these are (1, 1), (10, 1) and (1, 10), the right-angled triangle used above.
    const std::vector<Vertex32> vertices{{2, 2, 0}, {20, 2, 0}, {2, 20, 0}};
    const std::vector<std::uint16_t> indices{0, 1, 2};
    raster->drawTriangles(bytesOf(vertices), indices, 1, m, false);
    EXPECT_EQ(rowRuns(*raster, 1), "1..10");
    EXPECT_EQ(rowRuns(*raster, 10), "1..1");
    EXPECT_EQ(rowRuns(*raster, 11), "");
}

// Drawing through a matrix clamps points to columns and rows 1 to size - 2, one pixel further in
// than the direct call, which allows 0 to size - 1. The three points fall on column 1 but keep
// their rows 2, 5 and 8, so a triangle wholly outside still leaves a vertical line.
TEST(ShadowRasterDrawTest, TriangleLeftOfTheRasterClampsOntoColumnOne) {
    auto raster = clearedRaster(32);
    const std::vector<Vertex32> vertices{{-20, 2, 0}, {-5, 5, 0}, {-10, 8, 0}};
    const std::vector<std::uint16_t> indices{0, 1, 2};
    raster->drawTriangles(bytesOf(vertices), indices, 1, d3dx::matrixIdentity(), false);
    const auto rows = allRuns(*raster);
    for (int y = 0; y < 32; ++y) EXPECT_EQ(rows[y], (y >= 2 && y <= 8) ? "1..1" : "") << "row " << y;
}

TEST(ShadowRasterDrawTest, ShapesLargerThanTheRasterStayOnePixelInside) {
    auto raster = clearedRaster(32);
    // The corners are clamped to 1 and 30. On row y the first triangle then covers y..30 and the
    // second 1..y, which together fill 1..30.
    const std::vector<Vertex32> vertices{{-500, -500, 0}, {900, -500, 0}, {900, 900, 0}, {-500, 900, 0}};
    const std::vector<std::uint16_t> indices{0, 1, 2, 0, 2, 3};
    raster->drawTriangles(bytesOf(vertices), indices, 2, d3dx::matrixIdentity(), true);
    const auto rows = allRuns(*raster);
    for (int y = 0; y < 32; ++y) EXPECT_EQ(rows[y], (y >= 1 && y <= 30) ? "1..30" : "") << "row " << y;
}

// The points run opposite to the winding that draws, so the one-sided call leaves nothing. The
// two-sided call gives the same rows as the triangle with its points in drawing order.
TEST(ShadowRasterDrawTest, TwoSidedDrawsBackFacingTriangles) {
    const std::vector<Vertex32> vertices{{1, 10, 0}, {10, 1, 0}, {1, 1, 0}};
    const std::vector<std::uint16_t> indices{0, 1, 2};
    auto oneSided = clearedRaster(32);
    oneSided->drawTriangles(bytesOf(vertices), indices, 1, d3dx::matrixIdentity(), false);
    EXPECT_EQ(rowRuns(*oneSided, 1), "");
    auto twoSided = clearedRaster(32);
    twoSided->drawTriangles(bytesOf(vertices), indices, 1, d3dx::matrixIdentity(), true);
    EXPECT_EQ(rowRuns(*twoSided, 1), "1..10");
    EXPECT_EQ(rowRuns(*twoSided, 10), "1..1");
}

TEST(ShadowRasterDrawTest, BadIndicesAndNonNumbersSkipOnlyTheirTriangle) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Vertex32> vertices{{1, 1, 0}, {10, 1, 0}, {1, 10, 0}, {nan, 3, 0}, {-1e30f, 20, 0}};
    // Past the vertices; a NaN point; one far out of range (clamped onto column 1, drawn);
    // the good one; two indices short of a triangle.
    const std::vector<std::uint16_t> indices{0, 1, 9, 0, 3, 2, 2, 4, 2, 0, 1, 2, 7, 7};
    auto raster = clearedRaster(32);
    // Six triangles are asked for, but fourteen indices hold only four whole ones, so the count is
    // also limited by the length of the index list.
    raster->drawTriangles(bytesOf(vertices), indices, 6, d3dx::matrixIdentity(), false);
    EXPECT_EQ(rowRuns(*raster, 1), "1..10");
    EXPECT_EQ(rowRuns(*raster, 3), "1..8");
    // Only the third triangle reaches this row: its far point is clamped to (1, 20) and the other
    // two are (1, 10), which gives a line down column 1 from row 10 to row 20.
    EXPECT_EQ(rowRuns(*raster, 15), "1..1");
    EXPECT_EQ(rowRuns(*raster, 20), "1..1");
    EXPECT_EQ(rowRuns(*raster, 21), "");
}

// ---------------------------------------------------------------------------------------
// Uploads

TEST(ShadowRasterUploadTest, CoarseMirrorsColumnsAndZeroesTheBorder) {
    // Texel column x shows raster column 31 - x. Both shapes keep off the outermost pixels, so
    // this test settles the mirroring, and the next one sets the border pixels too.
    auto raster = clearedRaster(32);
    raster->setRasterDarkness(80);
    raster->rasterizeTriangle({1, 1}, {10, 1}, {1, 10});   // touches columns 1 and rows 1
    raster->rasterizeTriangle({30, 30}, {30, 20}, {30, 25});  // column 30, rows 20..30
    TexelImage image(32, 32);
    raster->uploadCoarse(image.view());
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool border = x == 0 || y == 0 || x == 31 || y == 31;
            const bool covered = raster->isCovered(31 - x, y);
            EXPECT_EQ(image.at(x, y), (covered && !border) ? alphaTexel(80) : 0) << x << "," << y;
        }
    }
    EXPECT_EQ(image.at(30, 1), alphaTexel(80));  // raster column 1 shows at texel column size-2
    EXPECT_EQ(image.at(1, 20), alphaTexel(80));
}

TEST(ShadowRasterUploadTest, CoarseBorderIsZeroEvenWhereTheMaskIsSet) {
    auto raster = clearedRaster(32);
    // The direct call can reach columns and rows 0 and 31, so these two halves cover the whole
    // raster, border included.
    raster->rasterizeTriangle({0, 0}, {31, 0}, {31, 31});
    raster->rasterizeTriangle({0, 0}, {31, 31}, {0, 31});
    TexelImage image(32, 32);
    raster->uploadCoarse(image.view());
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(image.at(i, 0), 0);
        EXPECT_EQ(image.at(i, 31), 0);
        EXPECT_EQ(image.at(0, i), 0);
        EXPECT_EQ(image.at(31, i), 0);
    }
    EXPECT_EQ(image.at(15, 15), alphaTexel(64));
}

struct SpreadCase {
    const char* name;
    friend void PrintTo(const SpreadCase& c, std::ostream* os) { *os << c.name; }
    ShadowUpload quality;
    // Radius 1 means a 3 x 3 square and the ten-step ramp, radius 2 a 5 x 5 square and the 26-step
    // one.
    int radius;  // the spread reaches this far and the border is this wide
};

class ShadowRasterSpreadTest : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(ShadowRasterSpreadTest, SinglePixelSpreadsIntoItsMirroredNeighbourhood) {
    const auto& c = GetParam();
    auto raster = clearedRaster(32);
    raster->rasterizeTriangle({5, 7}, {5, 7}, {5, 7});
    TexelImage image(32, 32);
    raster->upload(c.quality, image.view());
    // Each texel near the pixel finds exactly one covered pixel in its square, so all of them get
    // entry 1 of the ramp: alpha 7 for the medium spread and 2 for the fine one at the starting
    // darkness of 64.
    const std::uint16_t ramp1 = c.radius == 1 ? raster->ramp10()[1] : raster->ramp26()[1];
    // The spread is centred on the mirrored column 26: texels 25..27 for radius 1 and 24..28 for
    // radius 2. Rows are not mirrored, so row 7 stays the centre.
    const int cx = 31 - 5;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool near = std::abs(x - cx) <= c.radius && std::abs(y - 7) <= c.radius;
            EXPECT_EQ(image.at(x, y), near ? ramp1 : 0) << x << "," << y;
        }
    }
}

TEST_P(ShadowRasterSpreadTest, BorderStaysZeroAndTheInteriorReachesTheTop) {
    const auto& c = GetParam();
    auto raster = clearedRaster(32);
    raster->setRasterDarkness(96);
    // The two triangles fill the square 1..30, leaving one uncovered pixel all round.
    raster->rasterizeTriangle({1, 1}, {30, 1}, {30, 30});
    raster->rasterizeTriangle({1, 1}, {30, 30}, {1, 30});
    TexelImage image(32, 32);
    raster->upload(c.quality, image.view());
    // The full count is reached only where the whole square lies on covered pixels: texels 2..29
    // for radius 1 and 3..28 for radius 2. The ring between there and the border is left to the
    // last check, where one column of the square is uncovered: 2 x 3 = 6 of 9, or 4 x 5 = 20 of
    // 25.
    const std::uint16_t top = c.radius == 1 ? raster->ramp10()[9] : raster->ramp26()[25];
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool border = x < c.radius || y < c.radius || x >= 32 - c.radius || y >= 32 - c.radius;
            if (border) {
                EXPECT_EQ(image.at(x, y), 0) << x << "," << y;
            } else if (x >= 1 + c.radius && x <= 30 - c.radius && y >= 1 + c.radius && y <= 30 - c.radius) {
                EXPECT_EQ(image.at(x, y), top) << x << "," << y;
            }
        }
    }
    // Next to the border the square reaches the uncovered column 0.
    EXPECT_EQ(image.at(c.radius, 16), c.radius == 1 ? raster->ramp10()[6] : raster->ramp26()[20]);
}

INSTANTIATE_TEST_SUITE_P(Spreads, ShadowRasterSpreadTest,
                         ::testing::Values(SpreadCase{"medium", ShadowUpload::Medium, 1},
                                           SpreadCase{"fine", ShadowUpload::Fine, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Raster column 1 mirrors to texel column 30, which lies inside the two-texel border. The pixel's
// own texel therefore stays zero and only the inner part of its spread, columns 28 and 29,
// remains.
TEST(ShadowRasterUploadTest, FineSpreadNearTheEdgeIsCutByTheBorder) {
    auto raster = clearedRaster(32);
    raster->rasterizeTriangle({1, 10}, {1, 10}, {1, 10});
    TexelImage image(32, 32);
    raster->uploadFine(image.view());
    for (int y = 8; y <= 12; ++y) {
        EXPECT_EQ(image.at(28, y), raster->ramp26()[1]);
        EXPECT_EQ(image.at(29, y), raster->ramp26()[1]);
        EXPECT_EQ(image.at(30, y), 0);
        EXPECT_EQ(image.at(31, y), 0);
    }
}

TEST(ShadowRasterUploadTest, EveryUploadSkipsTexelsSmallerThanTheRaster) {
    auto raster = clearedRaster(32);
    raster->rasterizeTriangle({1, 1}, {10, 1}, {1, 10});
    for (ShadowUpload q : {ShadowUpload::Coarse, ShadowUpload::Medium, ShadowUpload::Fine}) {
        // Too narrow and too low are tried apart, since either alone must stop the upload before
        // its first write. Filling just the part that fits is not accepted.
        for (auto [w, h] : {std::pair{16, 32}, std::pair{32, 16}}) {
            TexelImage image(w, h);
            raster->upload(q, image.view());
            for (std::uint16_t t : image.data) ASSERT_EQ(t, TexelImage::kUntouched);
        }
    }
}

TEST(ShadowRasterUploadTest, RowsFollowThePitchAndPaddingIsLeftAlone) {
    auto raster = clearedRaster(32);
    // A triangle that differs from row to row, so that rows written at the wrong pitch would not
    // match the tight image.
    raster->rasterizeTriangle({1, 1}, {30, 1}, {30, 30});
    for (ShadowUpload q : {ShadowUpload::Coarse, ShadowUpload::Medium, ShadowUpload::Fine}) {
        TexelImage padded(32, 32, 5);
        TexelImage tight(32, 32);
        raster->upload(q, padded.view());
        raster->upload(q, tight.view());
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) ASSERT_EQ(padded.at(x, y), tight.at(x, y));
            // These five texels at the end of each row belong to the padding and must keep the
            // marker.
            for (int x = 32; x < 37; ++x) ASSERT_EQ(padded.at(x, y), TexelImage::kUntouched);
        }
    }
}

struct UploadChoiceCase {
    const char* name;
    friend void PrintTo(const UploadChoiceCase& c, std::ostream* os) { *os << c.name; }
    int level;
    // Added to the level: positive values pick a sharper upload, negative ones a softer one.
    int blurBias;
    ShadowUpload expected;
};

class ShadowUploadChoiceTest : public ::testing::TestWithParam<UploadChoiceCase> {};

// The sum of level and bias decides: 0 or less gives the fine spread, 1 the medium, 2 or more the
// coarse upload. Level 3 with a bias of -7 comes to -4 and still gives fine.
TEST_P(ShadowUploadChoiceTest, LevelAndBiasPickTheUpload) {
    EXPECT_EQ(world::shadowUploadForLevel(GetParam().level, GetParam().blurBias), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ShadowUploadChoiceTest,
    ::testing::Values(UploadChoiceCase{"l0", 0, 0, ShadowUpload::Fine},
                      UploadChoiceCase{"l1", 1, 0, ShadowUpload::Medium},
                      UploadChoiceCase{"l2", 2, 0, ShadowUpload::Coarse},
                      UploadChoiceCase{"l3", 3, 0, ShadowUpload::Coarse},
                      UploadChoiceCase{"l0_bias1", 0, 1, ShadowUpload::Medium},
                      UploadChoiceCase{"l1_bias1", 1, 1, ShadowUpload::Coarse},
                      UploadChoiceCase{"l0_bias_negative", 0, -1, ShadowUpload::Fine},
                      UploadChoiceCase{"l2_bias_negative", 2, -1, ShadowUpload::Medium},
                      UploadChoiceCase{"l3_bias_very_negative", 3, -7, ShadowUpload::Fine}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
