#pragma once
// Decoded pictures and the decoders of the standard image files. A decoder takes the
// whole file as bytes and never opens anything; a file that fails a check (header
// against length, dimensions, truncated data) is refused with D3DXERR_INVALIDDATA and
// leaves the output untouched. Sizes are kept exactly as stored: nothing is rounded
// up to a power of two, because glyph grids are cut by exact cell sizes.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/pixel_format.h"
#include "platform/base/status.h"

namespace d3dx {

// The largest side of a picture any decoder makes: 8192 x 8192 is 256 MiB of pixels.
inline constexpr int kMaxImageEdge = 8192;

// Every pixel 0xAARRGGBB, top row first.
struct ArgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // The format the file stores its pixels in, for callers that ask for "the file's
    // own format"; block-compressed files report the format they decompress to.
    pixel::Format sourceFormat = pixel::Format::A8R8G8B8;

    ArgbImage() = default;
    ArgbImage(int w, int h, std::uint32_t fill = 0);
    [[nodiscard]] std::uint32_t& at(int x, int y) { return pixels[index(x, y)]; }
    [[nodiscard]] std::uint32_t at(int x, int y) const { return pixels[index(x, y)]; }

private:
    [[nodiscard]] std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    }
};

// True when both sides are 1..kMaxImageEdge (so width x height x 4 cannot overflow).
[[nodiscard]] bool imageSizeAllowed(std::int64_t width, std::int64_t height);

enum class ImageFileType { Bmp, Tga, Jpeg, Png, Dds };

// By the file's signature; TGA has none, so anything unrecognised is taken for TGA.
[[nodiscard]] ImageFileType detectImageFileType(std::span<const std::uint8_t> bytes);

// BMP: 1-, 4- and 8-bit palettes, 24- and 32-bit (bit fields included), bottom-up and
// top-down. A 32-bit file whose alpha bytes are all 0 is read as opaque.
[[nodiscard]] Status decodeBmp(std::span<const std::uint8_t> bytes, ArgbImage& out);
// TGA: true colour (15/16/24/32 bits), grey and colour-mapped, raw and RLE, any origin.
[[nodiscard]] Status decodeTga(std::span<const std::uint8_t> bytes, ArgbImage& out);
[[nodiscard]] Status decodeJpeg(std::span<const std::uint8_t> bytes, ArgbImage& out);
[[nodiscard]] Status decodePng(std::span<const std::uint8_t> bytes, ArgbImage& out);
// DDS: DXT1/3/5 and uncompressed formats described by bit masks; level 0 only (the
// mip chain is rebuilt by whoever needs one). Cube and volume files are refused.
[[nodiscard]] Status decodeDds(std::span<const std::uint8_t> bytes, ArgbImage& out);

// Any of the above, chosen by detectImageFileType.
[[nodiscard]] Status decodeImage(std::span<const std::uint8_t> bytes, ArgbImage& out);

}  // namespace d3dx
