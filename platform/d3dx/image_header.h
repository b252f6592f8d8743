#pragma once
// The size a standard image file claims in its header, read without decoding a pixel, so
// that a caller can refuse a picture by its size before any pixel buffer exists.

#include <cstdint>
#include <optional>
#include <span>

namespace d3dx {

struct ImageExtent {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const ImageExtent&) const = default;
};

// BMP, PNG, JPEG (its first frame header), DDS and, for anything else, TGA, told apart as
// the decoders tell them apart. A BMP stored top-down gives its height as a positive
// number. None when the header is cut short or names no size.
[[nodiscard]] std::optional<ImageExtent> readImageExtent(std::span<const std::uint8_t> bytes);

}  // namespace d3dx
