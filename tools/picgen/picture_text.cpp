/*
 * Measures a line of text, gathers its glyphs in one coverage strip, then lays that strip on the
 * canvas twice, first as shadow and then as ink. The face is opened anew for each call, so nothing
 * is kept between calls. Text is handled byte by byte, one glyph cell per byte.
 */
#include "tools/picgen/picture_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace picgen {

namespace {

// How far the shadow falls, as a share of the em height.
constexpr float kShadowOffset = 0.08f;

void layCoverage(Canvas& canvas, const fonts::CoverageBitmap& ink, int left, int top, Rgba colour) {
    // The default shadow is clear and ends here, before the pixel loop.
    if (colour.a <= 0.0f) return;
    for (int y = 0; y < ink.height(); ++y) {
        for (int x = 0; x < ink.width(); ++x) {
            const std::uint8_t c = ink.at(x, y);
            if (c != 0) canvas.blend(left + x, top + y, colour, static_cast<float>(c) / 255.0f);
        }
    }
}

}  // namespace

std::unique_ptr<fonts::FontRasterizer> openFace(int sizePx, bool bold) {
    Status status = S_OK;
    std::unique_ptr<fonts::FontRasterizer> face = fonts::createFreeTypeRasterizer({"Verdana", sizePx, bold, false}, &status);
    if (face == nullptr) std::fprintf(stderr, "picgen: no font for picture labels: %s\n", statusText(status));
    return face;
}

int textWidthPx(const fonts::FontRasterizer& face, std::string_view text) {
    int width = 0;
    // The cast keeps bytes above 127 from becoming negative codes where char is signed. Empty text
    // gives 0.
    for (const char c : text) width += face.measureChar(static_cast<unsigned char>(c)).width;
    return width;
}

bool paintText(Canvas& canvas, std::string_view text, float x, float y, const TextStyle& style) {
    const std::unique_ptr<fonts::FontRasterizer> face = openFace(style.sizePx, style.bold);
    if (face == nullptr) return false;
    const int width = textWidthPx(*face, text);
    int height = 0;
    for (const char c : text) height = std::max(height, face->measureChar(static_cast<unsigned char>(c)).height);
    // One strip for the whole line, so neighbouring cells that overlap keep both inks.
    fonts::CoverageBitmap line(width + 2, height + 2);
    int pen = 1;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        // A margin of one pixel on every side leaves room for ink that spills out of its cell.
        // With widths 10 and 8 the cells cover columns 0 to 11 and 10 to 19, sharing two.
        fonts::CoverageBitmap cell(face->measureChar(code).width + 2, height + 2);
        face->drawChar(code, cell, 1, 1);
        for (int row = 0; row < cell.height(); ++row) {
            for (int col = 0; col < cell.width() && pen - 1 + col < line.width(); ++col) {
                const std::uint8_t v = cell.at(col, row);
                // The stronger value wins; overwriting would let a cell's blank margin erase its
                // neighbour's ink.
                if (v > line.at(pen - 1 + col, row)) line.set(pen - 1 + col, row, v);
            }
        }
        pen += face->measureChar(code).width;
    }
    float left = x;
    if (style.align == TextAlign::Centre) left -= static_cast<float>(width) / 2.0f;
    if (style.align == TextAlign::Right) left -= static_cast<float>(width);
    // The extra 1 takes back the strip's margin, so the text itself, not the margin, starts at the
    // aligned place.
    const int px = static_cast<int>(std::lround(left)) - 1;
    const int py = static_cast<int>(std::lround(y - static_cast<float>(height) / 2.0f)) - 1;
    // At least one pixel, so small text keeps a visible shadow: size 34 gives 2.72, rounded to 3,
    // while size 5 gives 0.4 and is raised to 1.
    const int drop = std::max(1, static_cast<int>(std::lround(kShadowOffset * static_cast<float>(style.sizePx))));
    layCoverage(canvas, line, px + drop, py + drop, style.shadow);
    layCoverage(canvas, line, px, py, style.colour);
    return true;
}

}  // namespace picgen
