#include "tools/glyphgrid/glyph_grid.h"

#include <algorithm>

namespace glyphgrid {
namespace {

std::string codeRange(int first, int last) {
    std::string s;
    for (int c = first; c <= last; ++c) s.push_back(static_cast<char>(c));
    return s;
}

// The font measures a glyph by its ink, so a blank space would have no width. A
// faint line, below the alpha test that draws text, gives it the space's advance.
void markSpace(fonts::CoverageBitmap& cell, int x, int advance) {
    constexpr std::uint8_t kFaintInk = 3;
    const int row = cell.height() / 2;
    for (int col = x + 1; col <= x + advance - 2 && col < cell.width() - 1; ++col) cell.set(col, row, kFaintInk);
}

}  // namespace

std::vector<GridFont> programFonts() {
    return {
        {"normal.tga", codeRange(32, 127), 36, 36, 16, 26},
        {"time.tga", "0123456789:", 46, 64, 11, 54},
        {"position.tga", "0123456789ndrsth", 64, 128, 8, 90},
    };
}

assets::ArgbImage drawGlyphGrid(const fonts::FontRasterizer& face, const GridFont& font) {
    const int count = static_cast<int>(font.characters.size());
    const int rows = (count + font.columns - 1) / font.columns;
    assets::ArgbImage image(font.columns * font.cellWidth, rows * font.cellHeight, 0x00FFFFFF);
    for (int i = 0; i < count; ++i) {
        const auto code = static_cast<unsigned char>(font.characters[static_cast<std::size_t>(i)]);
        if (code == 127) continue;  // delete has no picture: its cell stays empty
        const fonts::CharExtent extent = face.measureChar(code);
        // Draw into a cell-sized bitmap so that nothing spills into a neighbour.
        fonts::CoverageBitmap cell(font.cellWidth, font.cellHeight);
        const int x = std::max((font.cellWidth - extent.width) / 2, 0);
        const int y = std::max((font.cellHeight - extent.height) / 2, 0);
        face.drawChar(code, cell, x, y);
        if (code == ' ') markSpace(cell, x, extent.width);
        const int x0 = (i % font.columns) * font.cellWidth;
        const int y0 = (i / font.columns) * font.cellHeight;
        for (int row = 0; row < font.cellHeight; ++row) {
            for (int col = 0; col < font.cellWidth; ++col) {
                image.at(x0 + col, y0 + row) = (static_cast<std::uint32_t>(cell.at(col, row)) << 24) | 0x00FFFFFFu;
            }
        }
    }
    return image;
}

}  // namespace glyphgrid
