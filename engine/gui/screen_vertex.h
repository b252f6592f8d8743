#pragma once
// The pre-transformed 2-D vertex of every widget quad and of both fonts: x, y in
// back-buffer pixels (integer pixel centres), z, reciprocal w 1.0, an ARGB colour and
// one texture coordinate pair. 28 bytes, as the vertex buffers are sized.

#include <cstdint>

#include "platform/gfx/types.h"

namespace gui {

struct ScreenVertex {
    float x = 0;
    float y = 0;
    float z = 0;
    float rhw = 1.0f;
    std::uint32_t colour = 0xFFFFFFFF;
    float u = 0;
    float v = 0;
};
static_assert(sizeof(ScreenVertex) == 28, "screen vertices are 28 bytes");

inline constexpr std::uint32_t kScreenVertexFvf = gfx::fvf::XyzRhw | gfx::fvf::Diffuse | gfx::fvf::Tex1;

}  // namespace gui
