#pragma once
// The size a picture file claims, read from its header before anything is decoded, for
// every file the image loader reads: the own ".qxi" and ".qxj" files by their extension
// as the loader chooses them, every other file by the standard headers.

#include <optional>
#include <span>
#include <string_view>

#include "platform/d3dx/image_header.h"

namespace image {

// None when the header is cut short or names no size; a ".qxj" file gives the size of
// the picture it holds (its colour image, or its alpha image when it has no colour one).
[[nodiscard]] std::optional<d3dx::ImageExtent> readPictureExtent(std::span<const std::uint8_t> bytes,
                                                                 std::string_view name);

}  // namespace image
