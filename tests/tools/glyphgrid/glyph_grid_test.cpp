/*
 * Draws the program's bitmap fonts as grids of character cells and checks them from both ends: the
 * pixels of each cell, and the glyph table that the GUI's scanner makes of the same image. The
 * first two tests walk through the same fonts, make a Verdana face at the font's em height and
 * draw the grid from it, so each font is judged on its own image. The last test needs no font: it
 * encodes two known pixels and compares the TGA bytes.
 */
#include "tools/glyphgrid/glyph_grid.h"

#include <gtest/gtest.h>

#include "engine/gui/glyph_scan.h"

namespace {

// Columns of a cell that hold ink (alpha above 2, as the bitmap font counts it).
struct CellInk {
    // Both stay -1 in a cell without ink, which is how the tests tell an empty cell.
    int minX = -1, maxX = -1;
    bool touchesEdge = false;
};

// Cells run row by row from the top left: in a grid of 16 columns, cell 17 starts one cell width
// across and one cell height down.
CellInk cellInk(const assets::ArgbImage& image, const glyphgrid::GridFont& font, int cell) {
    CellInk ink;
    const int x0 = (cell % font.columns) * font.cellWidth, y0 = (cell / font.columns) * font.cellHeight;
    for (int y = 0; y < font.cellHeight; ++y) {
        for (int x = 0; x < font.cellWidth; ++x) {
            // Only the alpha byte decides: 0x02FFFFFF counts as empty and 0x03000000 as ink.
            if ((image.at(x0 + x, y0 + y) >> 24) <= 2) continue;
            if (ink.minX < 0 || x < ink.minX) ink.minX = x;
            ink.maxX = std::max(ink.maxX, x);
            if (x == 0 || y == 0 || x == font.cellWidth - 1 || y == font.cellHeight - 1) ink.touchesEdge = true;
        }
    }
    return ink;
}

TEST(GlyphGridTest, ProgramFontsFitTheirCells) {
    for (const glyphgrid::GridFont& font : glyphgrid::programFonts()) {
        Status status = E_FAIL;
        const auto face = fonts::createFreeTypeRasterizer({"Verdana", font.emHeightPx, true, false}, &status);
        ASSERT_NE(face, nullptr) << font.fileName;
        const assets::ArgbImage image = glyphgrid::drawGlyphGrid(*face, font);
        const int count = static_cast<int>(font.characters.size());
        EXPECT_EQ(image.width % font.cellWidth, 0);
        EXPECT_EQ(image.height % font.cellHeight, 0);
        // The last row may be partly filled, so there can be more cells than characters: 220
        // characters in 16 columns take 14 rows, which is 224 cells.
        EXPECT_GE((image.width / font.cellWidth) * (image.height / font.cellHeight), count);
        for (int i = 0; i < count; ++i) {
            // Without the unsigned cast, codes from 0x80 up would turn negative where char is
            // signed.
            const auto c = static_cast<unsigned char>(font.characters[static_cast<std::size_t>(i)]);
            const CellInk ink = cellInk(image, font, i);
            // A code that is no character keeps its place in the grid, but its cell must stay
            // empty.
            if (!glyphgrid::isCharacter(c)) {
                EXPECT_LT(ink.minX, 0) << font.fileName << " draws code " << int{c};
                continue;
            }
            EXPECT_GE(ink.minX, 0) << font.fileName << " has no ink for code " << int{c};
            // Ink on a cell edge would bleed into the neighbour under filtering and
            // would make the measured width wrong.
            EXPECT_FALSE(ink.touchesEdge) << font.fileName << " code " << int{c};
        }
    }
}

TEST(GlyphGridTest, BitmapFontFindsEveryGlyphWithASpaceAsWideAsItsAdvance) {
    for (const glyphgrid::GridFont& font : glyphgrid::programFonts()) {
        Status status = E_FAIL;
        const auto face = fonts::createFreeTypeRasterizer({"Verdana", font.emHeightPx, true, false}, &status);
        ASSERT_NE(face, nullptr);
        const assets::ArgbImage image = glyphgrid::drawGlyphGrid(*face, font);
        // Only a view of the font's string, which has to outlive the scan.
        const std::span<const unsigned char> map(reinterpret_cast<const unsigned char*>(font.characters.data()),
                                                 font.characters.size());
        const gui::GlyphTable glyphs =
            gui::scanGlyphs({image.pixels.data(), image.width, image.height, image.width}, map, font.cellWidth, font.cellHeight);
        int count = 0;
        // The table is indexed by character code, and a width of zero marks a code without a
        // glyph.
        for (const gui::Glyph& g : glyphs) count += g.width > 0 ? 1 : 0;
        // The normal font's 224 cells less delete and the five codes Windows-1252 leaves unassigned.
        const int expected = font.fileName == "normal.tga" ? 218 : static_cast<int>(font.characters.size());
        EXPECT_EQ(count, expected) << font.fileName;
        // In this font code c stands in cell c - 32. Code 0xFC is cell 220, which 16 columns would
        // put in row 13, so its top would be 13 cell heights.
        if (font.fileName == "normal.tga") {
            for (const unsigned char blank : {0x20, 0xA0}) {
                EXPECT_EQ(glyphs[blank].width, face->measureChar(blank).width) << int{blank};
            }
            for (const unsigned char none : {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(glyphs[none].width, 0);
            // Letters beyond ASCII each stand in their own cell of the grid.
            EXPECT_EQ(glyphs[0xFC].top, ((0xFC - 32) / font.columns) * font.cellHeight);
            EXPECT_GT(glyphs[0xFC].width, 0);
        }
    }
}

TEST(GlyphGridTest, TgaHeaderAndPixelOrder) {
    assets::ArgbImage image(2, 1);
    image.at(0, 0) = 0x80112233;
    image.at(1, 0) = 0xFF445566;
    const std::vector<std::uint8_t> tga = assets::encodeTga32(image);
    // An 18-byte header, then two pixels of four bytes each.
    ASSERT_EQ(tga.size(), 18u + 8u);
    EXPECT_EQ(tga[2], 2);
    EXPECT_EQ(tga[12], 2);
    EXPECT_EQ(tga[14], 1);
    EXPECT_EQ(tga[16], 32);
    // The low four bits give 8 bits of alpha, and 0x20 says that the rows start at the top left.
    EXPECT_EQ(tga[17], 0x28);
    // Each pixel is stored blue, green, red, alpha, so 0x80112233 becomes 33 22 11 80.
    EXPECT_EQ((std::vector<std::uint8_t>(tga.begin() + 18, tga.end())),
              (std::vector<std::uint8_t>{0x33, 0x22, 0x11, 0x80, 0x66, 0x55, 0x44, 0xFF}));
}

}  // namespace
