#pragma once
// Packing of one colour into the formats that textures and surfaces write pixel by
// pixel, and reading a stored pixel back as 0xAARRGGBB. Read-back multiplies 5- and
// 6-bit channels by 8.225806 and 4.047619 (255/31 and 255/63 cut short) and
// truncates, so a full channel reads as 254 (4-bit channels read as value x 16, so 15 reads as 240): other
// code compares against those values. Formats outside the table pack nothing
// (false), store nothing and read as 0.

#include <cstdint>

#include "platform/base/pixel_format.h"

namespace image {

// Bytes a pixel of the table's formats takes: 4 for A8R8G8B8 and X8R8G8B8; 2 for
// R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4 and A8L8; 0 for every other format.
[[nodiscard]] int tablePixelBytes(pixel::Format format);

// Channels are taken modulo 256. False (and `colour` unchanged) outside the table.
[[nodiscard]] bool packTableColour(pixel::Format format, int a, int r, int g, int b, std::uint32_t& colour);

[[nodiscard]] std::uint32_t readTablePixel(pixel::Format format, const std::uint8_t* pixel);
void writeTablePixel(pixel::Format format, std::uint8_t* pixel, std::uint32_t colour);

[[nodiscard]] constexpr int alphaOf(std::uint32_t argb) { return static_cast<int>(argb >> 24); }
[[nodiscard]] constexpr int redOf(std::uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
[[nodiscard]] constexpr int greenOf(std::uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
[[nodiscard]] constexpr int blueOf(std::uint32_t argb) { return static_cast<int>(argb & 0xFF); }

}  // namespace image
