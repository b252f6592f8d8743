#pragma once
// The drawing surface of the picture generator: straight-alpha float colours, so layers
// blend without the rounding of 8-bit steps, quantised once at the end with an ordered
// dither that keeps gradients free of bands. Nothing here reads the clock or draws
// unseeded random numbers: the same code always writes the same bytes.

#include <cstdint>
#include <vector>

#include "platform/d3dx/image.h"

namespace picgen {

struct Rgba {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// An opaque colour from 0xRRGGBB.
[[nodiscard]] Rgba rgb(std::uint32_t hex);
[[nodiscard]] Rgba withAlpha(Rgba colour, float alpha);
// Linear interpolation of all four channels; t is clamped to 0..1.
[[nodiscard]] Rgba mix(Rgba from, Rgba to, float t);
// The colour channels scaled by `factor` (alpha kept).
[[nodiscard]] Rgba scaled(Rgba colour, float factor);
// The colour channels raised by `amount` of `light` (alpha kept).
[[nodiscard]] Rgba lifted(Rgba colour, Rgba light, float amount);

// A colour ramp through stops at increasing positions; below the first and above the
// last stop the end colours hold.
struct ColourStop {
    float at = 0.0f;
    Rgba colour;
};
[[nodiscard]] Rgba sampleRamp(const std::vector<ColourStop>& stops, float t);

class Canvas {
public:
    Canvas(int width, int height, Rgba fill = {});

    [[nodiscard]] int width() const { return w; }
    [[nodiscard]] int height() const { return h; }
    [[nodiscard]] Rgba& at(int x, int y) { return pixels[index(x, y)]; }
    [[nodiscard]] const Rgba& at(int x, int y) const { return pixels[index(x, y)]; }

    // Source-over of `colour` at `coverage` (0..1, multiplied into its alpha); pixels
    // outside the canvas are ignored.
    void blend(int x, int y, Rgba colour, float coverage = 1.0f);

    // Every pixel replaced by shader(px, py) at its centre (x + 0.5, y + 0.5).
    template <class Shader>
    void shade(Shader&& shader) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) at(x, y) = shader(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        }
    }
    // Every pixel blended with layer(px, py) over what is there.
    template <class Layer>
    void paint(Layer&& layer) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) blend(x, y, layer(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
        }
    }

    // 0xAARRGGBB pixels. Colour channels are dithered; 0 and 1 stay exact, so black
    // stays black and a fully covered pixel stays opaque.
    [[nodiscard]] d3dx::ArgbImage toArgb() const;

private:
    [[nodiscard]] std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
    }
    int w;
    int h;
    std::vector<Rgba> pixels;
};

}  // namespace picgen
