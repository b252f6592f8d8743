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

// The three fonts of the program, with their cell sizes. The normal font holds every
// byte a text can draw, 32 to 255 as Windows-1252.
[[nodiscard]] std::vector<GridFont> programFonts();

// False for the bytes that are no character of Windows-1252: the controls below 32,
// delete (127) and the five unassigned codes. Their cells are left without ink.
[[nodiscard]] bool isCharacter(unsigned char code);

[[nodiscard]] assets::ArgbImage drawGlyphGrid(const fonts::FontRasterizer& face, const GridFont& font);

}  // namespace glyphgrid
