/*
 * Gives the coverage bitmap zeroed storage, treating negative sizes as 0, and a clipped rectangle
 * fill.
 */
#include "platform/fonts/font_rasterizer.h"

#include <algorithm>

namespace fonts {

CoverageBitmap::CoverageBitmap(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {}

void CoverageBitmap::fill(int x, int y, int w, int h, std::uint8_t value) {
    // Set checks no bounds, so the edges are clipped first: x = -2 with w = 5 starts at column 0
    // and stops before 3.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
    for (int row = y0; row < y1; ++row) {
        for (int col = x0; col < x1; ++col) set(col, row, value);
    }
}

}  // namespace fonts
