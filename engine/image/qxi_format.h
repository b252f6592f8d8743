#pragma once
// The own lossless image format ".qxi" (little-endian): u32 0, i32 height, i32 width;
// pictures with a side below 32 follow raw as alpha, red, green, blue bytes per pixel;
// larger ones as square blocks (i32 edge, then per block the channel minima and ranges
// and a bit stream of each pixel's offsets from the minima, least significant bit
// first, each block ending on a byte boundary). The writer uses blocks of 8.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/status.h"
#include "platform/d3dx/image.h"

namespace image {

inline constexpr int kQxiBlockSize = 8;
inline constexpr int kQxiMaxBlockSize = 256;
// Pictures narrower or shorter than this are stored raw.
inline constexpr int kQxiRawBelow = 32;

// Empty when the picture has no pixels or is larger than the decoders accept.
[[nodiscard]] std::vector<std::uint8_t> encodeQxi(const d3dx::ArgbImage& image);

// Checks every size against the file before the picture is allocated: dimensions
// 1..d3dx::kMaxImageEdge, a block edge of 1..256 that fits the picture at least once
// each way, and room for every stored pixel (4 bytes each raw; per block its 8 bytes of
// minima and ranges and at least one byte per 8 of its pixels, as the writer's blocks
// of 8 take at their smallest). A file that fails fails with D3DXERR_INVALIDDATA and
// leaves `out` as it was. The right and bottom pixels that no whole block covers
// repeat the nearest stored pixel.
[[nodiscard]] Status decodeQxi(std::span<const std::uint8_t> bytes, d3dx::ArgbImage& out);

}  // namespace image
