#pragma once
// What a pre-transformed draw's vertices tell that its state does not: whether every
// vertex carries the same diffuse colour, and how many texels a texture's coordinates
// step per pixel. The GL backend uses them to draw screen quads with a simpler program
// and without mip-level selection when neither can change a pixel. Pure CPU work on the
// checked draw; no GL calls.

#include <cstdint>
#include <optional>

#include "platform/gfx/state_device.h"

namespace gfx::gl {

// Draws with more vertices than this are not looked at: the look is for screen quads and
// text, and must stay cheap beside the draw.
inline constexpr std::uint32_t kMaxAnalysedVertices = 4096;

// The diffuse word (0xAARRGGBB) that every vertex the draw uses carries; none when the
// format has no diffuse colour, the colours differ, or the draw is too large to look at.
[[nodiscard]] std::optional<std::uint32_t> commonDiffuse(const DrawCall& draw);

// The largest number of texels that texture coordinate set `set` steps per pixel along
// the screen's x or y over every triangle of a pre-transformed draw, for a texture of
// `width` x `height` texels: the scale that GL's level-of-detail is the base-2 logarithm
// of. None when it cannot be told: not pre-transformed, not triangles, a reciprocal w
// that varies (perspective), a missing set, or too large a draw. Triangles without area
// draw nothing and do not count.
[[nodiscard]] std::optional<float> largestTexelsPerPixel(const DrawCall& draw, int set, std::uint32_t width,
                                                         std::uint32_t height);

}  // namespace gfx::gl
