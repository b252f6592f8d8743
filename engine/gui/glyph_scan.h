#pragma once
// Finding the glyphs of a bitmap font in its glyph-grid image: each character's cell
// is scanned for ink (alpha above 2), and the glyph spans that ink plus a pixel on
// each side, at most its cell. Glyphs are never trimmed vertically.

#include <array>
#include <cstdint>
#include <span>

namespace gui {

struct Glyph {
    int left = 0;  // rectangle in the image, pixels; width and height 0 mean "no glyph"
    int top = 0;
    int width = 0;
    int height = 0;
    float texLeft = 0;  // texture coordinates of the rectangle's outer texel centres
    float texTop = 0;
    float texRight = 0;
    float texBottom = 0;
};

using GlyphTable = std::array<Glyph, 256>;

// A locked A8R8G8B8 image: `pitchPixels` pixels from one row to the next.
struct ArgbView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitchPixels = 0;
};

// The glyphs of the characters in `charMap`, one per cell in cell order (rows from the
// top left). Cells that lie outside the image's whole columns and rows are not
// scanned; a later cell mapping the same character wins. A cell size below 1 or an
// empty image gives an empty table.
[[nodiscard]] GlyphTable scanGlyphs(const ArgbView& image, std::span<const unsigned char> charMap, int cellWidth,
                                    int cellHeight);

// The texel-centre coordinate of pixel p in an image n pixels across.
[[nodiscard]] constexpr float texelCoordinate(int p, int n) {
    const float fn = static_cast<float>(n);
    return (static_cast<float>(p) / fn) * (1.0f - 1.0f / fn) + 0.5f / fn;
}

}  // namespace gui
