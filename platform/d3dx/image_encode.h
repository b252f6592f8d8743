#pragma once
// Writers of the standard image files, for the content tools and for tests that need
// real files. Each returns the whole file; an empty result is a failure (a picture
// with no pixels, or a library error).

#include <cstdint>
#include <vector>

#include "platform/d3dx/image.h"

namespace d3dx {

// Bottom-up BMP with a 40-byte header; 24 bits drop alpha, 32 bits keep it.
[[nodiscard]] std::vector<std::uint8_t> encodeBmp(const ArgbImage& image, int bitsPerPixel);
// 8-bit RGBA PNG (RGB when every pixel is opaque).
[[nodiscard]] std::vector<std::uint8_t> encodePng(const ArgbImage& image);
// Baseline JPEG of the colour channels; quality 1..100.
[[nodiscard]] std::vector<std::uint8_t> encodeJpeg(const ArgbImage& image, int quality);

}  // namespace d3dx
