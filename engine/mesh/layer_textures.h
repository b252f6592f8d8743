#pragma once
// The render-state layer's texture cache as the texture source of meshes. The cache
// keys its textures by name alone, so a mesh's texture is asked for by its path from
// the content root: two aircraft that both name "skin.bmp" get their own textures,
// while names of one folder that differ only in case share one. Lives as long as the
// layer; every mesh made with it is deleted first. Main thread only.

#include <filesystem>

#include "engine/mesh/mesh.h"
#include "engine/render/render_state_layer.h"

namespace mesh {

class LayerTextures final : public TextureSource {
public:
    // Every mesh folder lies inside `root`.
    LayerTextures(render::RenderStateLayer& layer, sys::ContentFolder root);

    // Null for a name that leaves its folder or a folder outside the root.
    [[nodiscard]] gfx::Texture* getCachedTexture(const sys::ContentFolder& folder, const std::string& name) override;
    void releaseCachedTexture(gfx::Texture* texture) override { layer.releaseCachedTexture(texture); }

private:
    render::RenderStateLayer& layer;
    sys::ContentFolder root;
};

}  // namespace mesh
