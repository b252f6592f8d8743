#pragma once
// The repeating pictures of a terrain's surfaces: each splat layer's colour texture,
// painted so it reads as its material (wind ripples in sand, cracked rock, blades of
// grass, clumps of moss), and the detail map laid over the ground near the camera. All
// tile without a seam.

#include <cstdint>

#include "tools/landgen/landscape_design.h"
#include "tools/picgen/canvas.h"

namespace landgen {

inline constexpr int kLayerTextureSize = 256;
inline constexpr int kDetailMapSize = 256;

[[nodiscard]] picgen::Canvas paintLayerTexture(const SplatLayerDesign& layer, std::uint32_t seed);
// Grey variation around the middle, opaque; its alpha image comes separately.
[[nodiscard]] picgen::Canvas paintDetailMap(std::uint32_t seed);
// How strongly the detail map shows (0..1), per texel.
[[nodiscard]] std::vector<float> detailAlpha(std::uint32_t seed);
// The layer's average colour, for pictures too coarse to show its pattern.
[[nodiscard]] picgen::Rgba layerMeanColour(const SplatLayerDesign& layer);

}  // namespace landgen
