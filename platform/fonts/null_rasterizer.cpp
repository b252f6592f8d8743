/*
 * Stands in for a real font with solid boxes whose size depends only on the requested em height,
 * so no font file or library is needed.
 */
#include <algorithm>

#include "platform/fonts/font_rasterizer.h"

namespace fonts {
namespace {

class NullRasterizer final : public FontRasterizer {
public:
    explicit NullRasterizer(int emHeightPx) : height(std::max(emHeightPx, 1)), width(std::max(emHeightPx / 2, 1)) {}

    CharExtent measureChar(unsigned char code) const override {
        if (code < 32) return {0, height};
        return {width, height};
    }
    void drawChar(unsigned char code, CoverageBitmap& target, int x, int y) const override {
        const CharExtent e = measureChar(code);
        // A space keeps its width but is cleared; codes below 32 have zero width, so nothing is
        // written.
        target.fill(x, y, e.width, e.height, code == ' ' ? 0 : 255);
    }
    // The baseline is the cell's bottom edge.
    int ascentPx() const override { return height; }

private:
    int height;
    int width;
};

}  // namespace

std::unique_ptr<FontRasterizer> createNullRasterizer(const FaceRequest& request) {
    return std::make_unique<NullRasterizer>(request.emHeightPx);
}

}  // namespace fonts
