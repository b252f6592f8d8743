/*
 * Builds an insignia colour by laying shapes over one another, back to front, each weighted by how
 * much of the texel it covers. Lettering takes another path: a line of text is rasterised once
 * into an ink plane and a wider outline plane, which are then read with smooth interpolation at
 * whatever scale the painter needs. The stamp has to be made successfully before its planes are
 * sampled, since both lookups share the size and planes set there.
 */
#include "tools/aircraftgen/insignia.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/picgen/picture_text.h"

namespace aircraftgen {
namespace {

using picgen::Point;

constexpr float kPi = std::numbers::pi_v<float>;

// Colours are held unmultiplied, so the blend is divided by the resulting alpha. Half coverage of
// opaque red over a transparent texel gives full red at alpha 0.5, not dark red, which keeps edges
// free of a dark fringe.
Rgba over(Rgba below, Rgba colour, float coverage) {
    const float a = std::clamp(coverage, 0.0f, 1.0f) * colour.a;
    const float outA = a + below.a * (1.0f - a);
    // With next to no alpha the division below would blow up, so the result is plain transparent.
    if (outA <= 1e-6f) return {};
    auto channel = [&](float top, float bottom) { return (top * a + bottom * below.a * (1.0f - a)) / outA; };
    return {channel(colour.r, below.r), channel(colour.g, below.g), channel(colour.b, below.b), outA};
}

float cover(float distance, float pixel) { return picgen::coverage(distance / std::max(pixel, 1e-6f)); }

// Corners alternate between the outer and inner radius, starting on +y and turning toward +x. Four
// points give eight corners 45 degrees apart: tips on the axes, notches on the diagonals.
std::vector<Point> regularStar(int points, float outer, float inner, float turnRad) {
    std::vector<Point> corners;
    for (int i = 0; i < 2 * points; ++i) {
        const float a = turnRad + kPi * static_cast<float>(i) / static_cast<float>(points);
        const float r = i % 2 == 0 ? outer : inner;
        corners.push_back({r * std::sin(a), r * std::cos(a)});
    }
    return corners;
}

std::vector<Point> polygon(int sides, float radius, float turnRad) {
    std::vector<Point> corners;
    for (int i = 0; i < sides; ++i) {
        const float a = turnRad + 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
        corners.push_back({radius * std::sin(a), radius * std::cos(a)});
    }
    return corners;
}

}  // namespace

Rgba insigniaColour(const Insignia& g, Point p, float pixel) {
    Rgba c{};
    const Point o{0.0f, 0.0f};
    // Order matters in every case: each layer hides the middle of the one before, and what still
    // shows of the larger shape becomes the border.
    switch (g.style) {
        case InsigniaStyle::RingStar:
            c = over(c, g.outer, cover(picgen::circleDistance(p, o, 1.0f), pixel));
            c = over(c, g.middle, cover(picgen::circleDistance(p, o, 0.7f), pixel));
            c = over(c, g.inner, cover(picgen::polygonDistance(p, regularStar(4, 0.62f, 0.2f, 0.0f)), pixel));
            break;
        case InsigniaStyle::Chevron: {
            c = over(c, g.outer, cover(picgen::circleDistance(p, o, 1.0f), pixel));
            c = over(c, g.middle, cover(picgen::circleDistance(p, o, 0.84f), pixel));
            // A V with its point toward -y, both edges 0.38 apart in y. Its farthest corner is
            // 0.72 from the centre, inside the 0.84 disc, so the ring stays unbroken.
            const std::vector<Point> chevron = {{-0.62f, 0.3f}, {0.0f, -0.34f}, {0.62f, 0.3f},
                                                {0.62f, -0.08f}, {0.0f, -0.72f}, {-0.62f, -0.08f}};
            c = over(c, g.inner, cover(picgen::polygonDistance(p, chevron), pixel));
            break;
        }
        case InsigniaStyle::Diamond:
            c = over(c, g.outer, cover(picgen::polygonDistance(p, polygon(4, 1.0f, 0.0f)), pixel));
            c = over(c, g.middle, cover(picgen::polygonDistance(p, polygon(4, 0.74f, 0.0f)), pixel));
            c = over(c, g.inner, cover(picgen::circleDistance(p, o, 0.26f), pixel));
            break;
        case InsigniaStyle::Triangle: {
            // Adding to y lowers the drawing by 0.15: the outer triangle then spans y -0.65 to
            // 0.85 instead of -0.5 to 1, nearer the middle of the marking.
            const Point shifted{p.x, p.y + 0.15f};
            c = over(c, g.outer, cover(picgen::polygonDistance(shifted, polygon(3, 1.0f, 0.0f)), pixel));
            c = over(c, g.middle, cover(picgen::polygonDistance(shifted, polygon(3, 0.7f, 0.0f)), pixel));
            c = over(c, g.inner, cover(picgen::circleDistance(shifted, o, 0.2f), pixel));
            break;
        }
    }
    return c;
}

bool TextStamp::make(const std::string& text) {
    constexpr int kEmPx = 64;
    const std::unique_ptr<fonts::FontRasterizer> face = picgen::openFace(kEmPx, true);
    if (face == nullptr) return false;
    const int textWidth = picgen::textWidthPx(*face, text);
    // The 16 px margin must stay wider than the outline's growth of 5 px, or the outline would be
    // cut off at the border. A text 200 px wide gives a stamp of 232 by 96.
    const int margin = kEmPx / 4;
    emPx = kEmPx;
    width = textWidth + 2 * margin;
    height = kEmPx + 2 * margin;
    picgen::Canvas canvas(width, height);
    picgen::TextStyle style;
    style.sizePx = kEmPx;
    style.bold = true;
    style.colour = picgen::rgb(0xFFFFFF);
    if (!picgen::paintText(canvas, text, static_cast<float>(margin), 0.5f * static_cast<float>(height), style)) return false;
    inkPlane.resize(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        // Only alpha is kept, so the white used for painting never shows.
        for (int x = 0; x < width; ++x) inkPlane[static_cast<std::size_t>(y * width + x)] = canvas.at(x, y).a;
    }
    // The outline: the ink grown by a twelfth of the letters' height.
    const int grow = std::max(2, kEmPx / 12);
    outlinePlane.assign(inkPlane.size(), 0.0f);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float best = 0.0f;
            for (int dy = -grow; dy <= grow; ++dy) {
                for (int dx = -grow; dx <= grow; ++dx) {
                    // Keeps the neighbourhood round, so corners grow no farther than straight
                    // edges: offset (3, 4) counts, (4, 4) does not. The centre texel is included,
                    // so the outline also covers the ink and belongs beneath it.
                    if (dx * dx + dy * dy > grow * grow) continue;
                    const int sx = x + dx;
                    const int sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
                    best = std::max(best, inkPlane[static_cast<std::size_t>(sy * width + sx)]);
                }
            }
            outlinePlane[static_cast<std::size_t>(y * width + x)] = best;
        }
    }
    return true;
}

float TextStamp::sample(const std::vector<float>& plane, float u, float v) const {
    if (width <= 0 || u < 0.0f || v < 0.0f || u > 1.0f || v > 1.0f) return 0.0f;
    // Texel centres lie at half positions. With width 232, u = 0.5 gives 115.5, an even mix of
    // columns 115 and 116.
    const float fx = u * static_cast<float>(width) - 0.5f;
    const float fy = v * static_cast<float>(height) - 0.5f;
    // Rounding down matters at the edge: u = 0 gives -0.5, hence column -1 with weight 0.5, and
    // that column reads as 0, so coverage fades out at the border.
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    auto at = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0.0f;
        return plane[static_cast<std::size_t>(y * width + x)];
    };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

float TextStamp::ink(float u, float v) const { return sample(inkPlane, u, v); }
float TextStamp::outline(float u, float v) const { return sample(outlinePlane, u, v); }

}  // namespace aircraftgen
