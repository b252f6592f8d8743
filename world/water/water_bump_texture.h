#pragma once
// The du/dv texture that bends a reflective water's reflection: signed V8U8 offsets with a
// full mip chain, either a fixed pattern of rings and waves (turned slowly by the bump
// matrix) or the normals of the ripple grid, rewritten every frame into level 0. Main
// thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "engine/image/device_context.h"
#include "platform/base/status.h"
#include "platform/d3dx/mesh.h"
#include "platform/gfx/device.h"

namespace world {

// Larger bump textures than this are not made, whatever a record asks.
inline constexpr std::int32_t kMaxBumpTextureSize = 2048;

// The offsets (du, dv) of texel (x, y) of the fixed pattern of a width x height texture:
// with fx = x / width - 0.5, fy = y / height - 0.5, r = |(fx, fy)|, A = e^(-5 r),
// B = 300 r, C = 150 (fx + fy), D = 140 (0.85 fx - fy): du = t(32 cos C) + t(64 A cos B)
// + t(16 cos D), dv the same with sines; t truncates toward zero.
[[nodiscard]] std::pair<std::int8_t, std::int8_t> bumpPatternTexel(std::int32_t x, std::int32_t y, std::int32_t width,
                                                                   std::int32_t height);

// A managed V8U8 texture of that size with a full mip chain, level 0 the fixed pattern and
// the lower levels filtered from it. None when the adapter does not take V8U8 textures,
// the device has fewer than two blend stages or simultaneous textures, the size lies
// outside 1..kMaxBumpTextureSize or the device cannot make it.
[[nodiscard]] std::unique_ptr<gfx::Texture> buildBumpTexture(const image::DeviceContext& device, std::int32_t width,
                                                             std::int32_t height);

// Level 0 texel (i, j) becomes (t(255 normal x), t(255 normal z)) of grid vertex
// j x columns + i, held in -127..127; the lower levels keep what they had.
Status writeBumpFromNormals(gfx::Texture& texture, std::span<const d3dx::MeshVertex> grid, std::int32_t columns,
                            std::int32_t rows);

}  // namespace world
