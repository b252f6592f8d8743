#pragma once
// Device textures from decoded pictures, and the mip filter that rebuilds a texture's
// smaller levels from level 0 (a box filter over 2 x 2 pixels).

#include <cstdint>
#include <memory>
#include <span>

#include "engine/image/texture.h"
#include "platform/d3dx/image.h"
#include "platform/gfx/device.h"

namespace image {

// A Managed texture of the picture's exact size with mipLevels levels (0: a full
// chain), every level filled. Format Unknown takes the picture's own format. Formats
// the converter cannot write fail with D3DERR_WRONGTEXTUREFORMAT; a device failure is
// passed through; nothing is handed out on failure.
[[nodiscard]] Status createTextureFromImage(gfx::Device& device, const d3dx::ArgbImage& picture, int mipLevels,
                                            pixel::Format format, std::unique_ptr<Texture>& out);

// Decodes a whole image file (BMP, TGA, JPEG, PNG, DDS) and makes the texture as above.
[[nodiscard]] Status createTextureFromFileInMemory(gfx::Device& device, std::span<const std::uint8_t> file,
                                                   int mipLevels, pixel::Format format, std::unique_ptr<Texture>& out);

// Rebuilds levels 1.. of the texture from level 0. The texture must not be locked.
[[nodiscard]] Status filterTexture(Texture& texture);

}  // namespace image
