#include "engine/gui/glyph_scan.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A glyph-grid image of 8 x 4 cells, two cells across and one down.
struct Grid {
    static constexpr int kCellW = 8, kCellH = 4;
    int width = 16, height = 4;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(16 * 4, 0x00FFFFFF);
    void ink(int x, int y, std::uint32_t alpha = 0xFF) { pixels[y * width + x] = (alpha << 24) | 0xFFFFFF; }
    gui::ArgbView view() const { return {pixels.data(), width, height, width}; }
};

TEST(GlyphScanTest, InkPlusOnePixelEachSideWithinTheCell) {
    Grid grid;
    grid.ink(3, 1);
    grid.ink(5, 2);   // cell 0: ink in columns 3..5
    grid.ink(8, 0);   // cell 1: ink on its left edge
    grid.ink(15, 3);  // ... and on its right edge
    const unsigned char map[] = {'a', 'b'};
    const gui::GlyphTable glyphs = gui::scanGlyphs(grid.view(), map, Grid::kCellW, Grid::kCellH);
    EXPECT_EQ(glyphs['a'].left, 2);
    EXPECT_EQ(glyphs['a'].width, 5);
    EXPECT_EQ(glyphs['a'].top, 0);
    EXPECT_EQ(glyphs['a'].height, 4);
    EXPECT_EQ(glyphs['b'].left, 8);   // clamped to the cell's left edge
    EXPECT_EQ(glyphs['b'].width, 8);  // as wide as the cell, no wider
    EXPECT_FLOAT_EQ(glyphs['a'].texLeft, (2.0f / 16) * (1 - 1.0f / 16) + 0.5f / 16);
    EXPECT_FLOAT_EQ(glyphs['a'].texRight, (6.0f / 16) * (1 - 1.0f / 16) + 0.5f / 16);
    EXPECT_FLOAT_EQ(glyphs['a'].texBottom, (3.0f / 4) * (1 - 1.0f / 4) + 0.5f / 4);
}

TEST(GlyphScanTest, FaintAlphaIsNotInkAndEmptyCellsHaveNoGlyph) {
    Grid grid;
    grid.ink(2, 2, 2);
    grid.ink(10, 1, 3);
    const unsigned char map[] = {'x', 'y'};
    const gui::GlyphTable glyphs = gui::scanGlyphs(grid.view(), map, Grid::kCellW, Grid::kCellH);
    EXPECT_EQ(glyphs['x'].width, 0);
    EXPECT_EQ(glyphs['x'].height, 0);
    EXPECT_EQ(glyphs['y'].width, 3);
}

TEST(GlyphScanTest, CellsBeyondTheImageAndBadSizesAreRefused) {
    Grid grid;
    grid.ink(1, 1);
    grid.ink(9, 1);
    // More characters than cells: the extra ones are never scanned.
    const unsigned char map[] = {'a', 'b', 'c', 'd'};
    gui::GlyphTable glyphs = gui::scanGlyphs(grid.view(), map, Grid::kCellW, Grid::kCellH);
    EXPECT_GT(glyphs['b'].width, 0);
    EXPECT_EQ(glyphs['c'].width, 0);
    EXPECT_EQ(glyphs['d'].width, 0);
    // A cell larger than the image has no whole cell to scan.
    glyphs = gui::scanGlyphs(grid.view(), map, 32, 4);
    EXPECT_EQ(glyphs['a'].width, 0);
    glyphs = gui::scanGlyphs(grid.view(), map, 0, 4);
    EXPECT_EQ(glyphs['a'].width, 0);
}

TEST(GlyphScanTest, LaterCellWinsAndHighCodesIndexUnsigned) {
    Grid grid;
    grid.ink(1, 1);
    grid.ink(12, 1);
    const unsigned char map[] = {0xE9, 0xE9};
    const gui::GlyphTable glyphs = gui::scanGlyphs(grid.view(), map, Grid::kCellW, Grid::kCellH);
    EXPECT_EQ(glyphs[0xE9].left, 11);
}

}  // namespace
