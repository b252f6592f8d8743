#pragma once
// The generator's own insignia, drawn from signed distances so their edges stay smooth at
// any texel size, and painted letters sampled from a rasterised line of text.

#include <string>
#include <vector>

#include "tools/aircraftgen/paint_scheme.h"
#include "tools/picgen/shapes.h"

namespace aircraftgen {

// The insignia at `p` (centre 0, radius 1) as a colour whose alpha is its coverage;
// `pixel` is one texel in the same units.
[[nodiscard]] Rgba insigniaColour(const Insignia& insignia, picgen::Point p, float pixel);

// A line of text as a coverage picture, and its outline grown around it.
class TextStamp {
public:
    // False when no font face can be opened.
    [[nodiscard]] bool make(const std::string& text);
    // The stamp's width and height in units of the letters' height (it has a margin
    // around the letters).
    [[nodiscard]] float widthInEms() const { return static_cast<float>(width) / static_cast<float>(emPx); }
    [[nodiscard]] float heightInEms() const { return static_cast<float>(height) / static_cast<float>(emPx); }
    // Coverage at (u, v) in 0..1 across the stamp, v downward.
    [[nodiscard]] float ink(float u, float v) const;
    [[nodiscard]] float outline(float u, float v) const;

private:
    [[nodiscard]] float sample(const std::vector<float>& plane, float u, float v) const;
    int width = 0;
    int height = 0;
    int emPx = 1;
    std::vector<float> inkPlane;
    std::vector<float> outlinePlane;
};

}  // namespace aircraftgen
