/*
 * Builds a 256-entry glyph table from a font grid, one cell per character of the map. scanGlyphs
 * turns a cell index into a pixel origin, scanCell reports the leftmost and rightmost inked
 * columns there, and scanGlyphs derives the rectangle and its texture coordinates from them.
 * Characters without an inked cell keep their zeroed entry.
 */
#include "engine/gui/glyph_scan.h"

#include <algorithm>

namespace gui {
namespace {

constexpr std::uint32_t kInkAlpha = 2;  // alpha 1 and 2 are anti-aliasing haze, not ink

struct InkSpan {
    int minX = -1;
    int maxX = -1;
};

InkSpan scanCell(const ArgbView& image, int x0, int y0, int cellWidth, int cellHeight) {
    InkSpan span;
    for (int y = y0; y < y0 + cellHeight; ++y) {
        const std::uint32_t* row = image.pixels + static_cast<std::ptrdiff_t>(y) * image.pitchPixels;
        for (int x = x0; x < x0 + cellWidth; ++x) {
            if ((row[x] >> 24) <= kInkAlpha) continue;
            if (span.minX < 0 || x < span.minX) span.minX = x;
            span.maxX = std::max(span.maxX, x);
        }
    }
    return span;
}

}  // namespace

GlyphTable scanGlyphs(const ArgbView& image, std::span<const unsigned char> charMap, int cellWidth, int cellHeight) {
    GlyphTable glyphs{};
    if (cellWidth < 1 || cellHeight < 1 || !image.pixels || image.width < 1 || image.height < 1 ||
        image.pitchPixels < image.width) {
        return glyphs;
    }
    const int columns = image.width / cellWidth;
    const int rows = image.height / cellHeight;
    // A cell larger than the image gives 0 columns or rows, so cells is 0 and the loop never
    // divides by columns.
    const std::size_t cells = std::min(charMap.size(), static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (std::size_t i = 0; i < cells; ++i) {
        const int x0 = static_cast<int>(i % static_cast<std::size_t>(columns)) * cellWidth;
        const int y0 = static_cast<int>(i / static_cast<std::size_t>(columns)) * cellHeight;
        const InkSpan ink = scanCell(image, x0, y0, cellWidth, cellHeight);
        // A blank cell writes nothing, so it does not erase a glyph that an earlier cell gave the
        // same character.
        if (ink.minX < 0) continue;
        Glyph& g = glyphs[charMap[i]];
        g.left = std::max(ink.minX - 1, x0);
        // Ink in columns 20 to 25 gives left 19 and width 8, which covers 19 to 26.
        g.width = std::min(ink.maxX - ink.minX + 3, cellWidth);
        g.top = y0;
        g.height = cellHeight;
        g.texLeft = texelCoordinate(g.left, image.width);
        g.texTop = texelCoordinate(y0, image.height);
        g.texRight = texelCoordinate(g.left + g.width - 1, image.width);
        g.texBottom = texelCoordinate(y0 + cellHeight - 1, image.height);
    }
    return glyphs;
}

}  // namespace gui
