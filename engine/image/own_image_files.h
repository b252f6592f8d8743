#pragma once
// Textures from the own image files ".qxi" and ".qxj", and writing a texture as
// ".qxi" (the player's avatar picture). Main thread only.

#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/image/device_context.h"
#include "engine/image/texture.h"
#include "engine/sys/content_path.h"

namespace image {

// E_FAIL when the file is missing; D3DXERR_INVALIDDATA when it fails a check; the
// device's status when the texture cannot be made. mipLevels 0 is a full chain,
// rebuilt from the stored picture.
[[nodiscard]] Status loadQxiImage(std::unique_ptr<Texture>& out, const DeviceContext& context,
                                  const sys::ContentFolder& folder, std::string_view name, pixel::Format format,
                                  int mipLevels);
// The colour image in `format` with mipLevels levels; its alpha image, when there is
// one, is read in the preferred format with one level and applied as the loader
// applies "_a" images.
[[nodiscard]] Status loadQxjImage(std::unique_ptr<Texture>& out, const DeviceContext& context,
                                  const sys::ContentFolder& folder, std::string_view name, pixel::Format format,
                                  int mipLevels);

// Level 0 of the texture, read with getPixel, written to a temporary file beside
// `file` and renamed over it only when every byte was written: a failed save keeps
// the old picture. The lock's failure, or E_FAIL when the file cannot be written.
[[nodiscard]] Status saveQxiImage(Texture& texture, const std::filesystem::path& file);

}  // namespace image
