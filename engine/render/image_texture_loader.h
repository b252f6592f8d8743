#pragma once
// The texture cache's loader on the image library: each new name is read with the
// image loader in the requested format, with a full mip chain and no alpha image.

#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"

namespace render {

// The loader keeps the renderer's device context; it must not outlive the renderer.
[[nodiscard]] TextureLoader imageTextureLoader(const Renderer& renderer);

}  // namespace render
