#pragma once
// Draws the glyph-grid images of the bitmap fonts: one character per cell, cells in
// rows from the top left, white ink whose alpha is the coverage. Every glyph is
// centred in its cell and kept inside it, since the font finds each glyph's width
// from the ink of its own cell.

#include <string>
#include <string_view>
#include <vector>

#include "platform/fonts/font_rasterizer.h"
#include "tools/assets/tga_writer.h"

namespace glyphgrid {

struct GridFont {
    std::string fileName;    // "normal.tga"
    std::string characters;  // in cell order
    int cellWidth;
    int cellHeight;
    int columns;
    int emHeightPx;  // the face's size; chosen so that the widest glyph fits its cell
};

// The three fonts of the program, with their cell sizes.
[[nodiscard]] std::vector<GridFont> programFonts();

[[nodiscard]] assets::ArgbImage drawGlyphGrid(const fonts::FontRasterizer& face, const GridFont& font);

}  // namespace glyphgrid
