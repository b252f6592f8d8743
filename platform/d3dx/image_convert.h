#pragma once
// Conversion between decoded pictures and the device's pixel formats, and the mip
// filter. Packing rounds each channel to the nearest stored value; unpacking widens
// stored channels by repeating their bits, so full channels read back as 255 and a
// round trip through a format is stable.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/pixel_format.h"
#include "platform/d3dx/image.h"

namespace d3dx {

// True for the uncompressed colour formats the converter packs and unpacks:
// A8R8G8B8, X8R8G8B8, R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, X4R4G4B4, A8, L8, A8L8.
[[nodiscard]] bool isConvertibleFormat(pixel::Format format);

// `dest` holds argb.size() x bytesPerPixel(format) bytes. Formats without alpha store
// none; L8 and A8L8 store the luminance of red, green and blue.
void packPixels(std::span<const std::uint32_t> argb, pixel::Format format, std::uint8_t* dest);
// `src` holds argb.size() x bytesPerPixel(format) bytes; formats without alpha read
// as opaque.
void unpackPixels(const std::uint8_t* src, pixel::Format format, std::span<std::uint32_t> argb);

// Levels of a full chain down to 1 x 1 for a level 0 of width x height.
[[nodiscard]] int fullMipLevelCount(int width, int height);

// The next smaller level: each side halved (at least 1), each pixel the mean of the
// up-to-four pixels it covers, channel by channel, rounded.
[[nodiscard]] ArgbImage halveImage(const ArgbImage& image);

// Level 0 followed by `levelCount` - 1 smaller levels (0: the full chain).
[[nodiscard]] std::vector<ArgbImage> buildMipChain(const ArgbImage& top, int levelCount);

}  // namespace d3dx
