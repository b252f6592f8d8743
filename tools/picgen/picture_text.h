#pragma once
// Words painted into pictures, for screens whose pictures carry their labels. The face
// is the system's DejaVu Sans through the program's own rasteriser; the ink is laid
// over the canvas at its coverage, with an optional soft shadow below and right.

#include <memory>
#include <string_view>

#include "platform/fonts/font_rasterizer.h"
#include "tools/picgen/canvas.h"

namespace picgen {

enum class TextAlign { Left, Centre, Right };

struct TextStyle {
    int sizePx = 16;  // the em height
    bool bold = false;
    Rgba colour = rgb(0xFFFFFF);
    Rgba shadow = withAlpha(rgb(0x000000), 0.0f);  // clear: no shadow
    TextAlign align = TextAlign::Left;
};

// The face at a size; null (and a message on standard error) when no font file is found.
[[nodiscard]] std::unique_ptr<fonts::FontRasterizer> openFace(int sizePx, bool bold);

// The pen advance of the text in pixels.
[[nodiscard]] int textWidthPx(const fonts::FontRasterizer& face, std::string_view text);

// The text with its reference point at x and its cells centred on y (the middle of the
// line). False when the face cannot be opened; the canvas is then unchanged.
bool paintText(Canvas& canvas, std::string_view text, float x, float y, const TextStyle& style);

}  // namespace picgen
