#pragma once
// Uncompressed 32-bit TGA images, top row first, from 0xAARRGGBB pixels.

#include <cstdint>
#include <span>
#include <vector>

namespace assets {

struct ArgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // width x height, top row first, 0xAARRGGBB

    ArgbImage() = default;
    ArgbImage(int w, int h, std::uint32_t fill = 0)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    [[nodiscard]] std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

[[nodiscard]] std::vector<std::uint8_t> encodeTga32(const ArgbImage& image);

}  // namespace assets
