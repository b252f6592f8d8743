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
// The no-break space (0xA0 in Windows-1252) is drawn the same way.
void markSpace(fonts::CoverageBitmap& cell, int x, int advance) {
    constexpr std::uint8_t kFaintInk = 3;
    const int row = cell.height() / 2;
    for (int col = x + 1; col <= x + advance - 2 && col < cell.width() - 1; ++col) cell.set(col, row, kFaintInk);
}

constexpr unsigned char kNoBreakSpace = 0xA0;

struct InkColumns {
    int first = -1;
    int last = -1;
};

InkColumns inkColumns(const fonts::CoverageBitmap& bitmap) {
    InkColumns ink;
    for (int col = 0; col < bitmap.width(); ++col) {
        for (int row = 0; row < bitmap.height(); ++row) {
            if (bitmap.at(col, row) == 0) continue;
            if (ink.first < 0) ink.first = col;
            ink.last = col;
            break;
        }
    }
    return ink;
}

// Coverage of the source columns [from, to) of one row, averaged by how much of each
// column the range covers.
std::uint8_t averageColumns(const fonts::CoverageBitmap& source, int row, double from, double to) {
    double sum = 0;
    for (int col = static_cast<int>(from); col < source.width() && col < to; ++col) {
        const double overlap = std::min(to, col + 1.0) - std::max(from, static_cast<double>(col));
        if (overlap > 0) sum += overlap * source.at(col, row);
    }
    return static_cast<std::uint8_t>(std::clamp(sum / (to - from) + 0.5, 0.0, 255.0));
}

// Moves the drawn ink into the cell, centred, with a blank column on each side so that
// filtering never reaches a neighbour's ink. Ink wider than that room (the per-mille sign)
// is narrowed to fit rather than cut.
void placeInk(const fonts::CoverageBitmap& drawn, fonts::CoverageBitmap& cell) {
    const InkColumns ink = inkColumns(drawn);
    if (ink.first < 0) return;
    const int span = ink.last - ink.first + 1;
    const int room = cell.width() - 2;
    if (span <= room) {
        const int shift = (cell.width() - span) / 2 - ink.first;
        for (int row = 0; row < cell.height(); ++row) {
            for (int col = ink.first; col <= ink.last; ++col) cell.set(col + shift, row, drawn.at(col, row));
        }
        return;
    }
    const double step = static_cast<double>(span) / room;
    for (int row = 0; row < cell.height(); ++row) {
        for (int t = 0; t < room; ++t) {
            cell.set(1 + t, row, averageColumns(drawn, row, ink.first + t * step, ink.first + (t + 1) * step));
        }
    }
}

}  // namespace

bool isCharacter(unsigned char code) { return code >= 32 && code != 127 && fonts::unicodeFromWindows1252(code) != 0; }

std::vector<GridFont> programFonts() {
    return {
        {"normal.tga", codeRange(32, 255), 36, 36, 16, 26},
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
        if (!isCharacter(code)) continue;  // its cell stays empty
        const fonts::CharExtent extent = face.measureChar(code);
        const int y = std::max((font.cellHeight - extent.height) / 2, 0);
        fonts::CoverageBitmap cell(font.cellWidth, font.cellHeight);
        if (code == ' ' || code == kNoBreakSpace) {
            markSpace(cell, std::max((font.cellWidth - extent.width) / 2, 0), extent.width);
        } else {
            // Drawn with room to spare on both sides (ink may reach past the advance),
            // then moved into the cell, so that nothing spills into a neighbour.
            constexpr int kMarginPx = 8;
            fonts::CoverageBitmap drawn(extent.width + 2 * kMarginPx, font.cellHeight);
            face.drawChar(code, drawn, kMarginPx, y);
            placeInk(drawn, cell);
        }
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
