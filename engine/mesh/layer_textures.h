#pragma once
// The render-state layer's texture cache as the texture source of meshes. The cache
// keys its textures by name alone and its loader reads from one root folder, so a
// mesh's texture is asked for by its path from that root: meshes of one folder whose
// names differ only in case share one texture. Lives as long as the layer; every mesh
// made with it is deleted first. Main thread only.

#include <filesystem>

#include "engine/mesh/mesh.h"
#include "engine/render/render_state_layer.h"

namespace mesh {

class LayerTextures final : public TextureSource {
public:
    // `root` is the folder the layer's texture loader reads names from.
    LayerTextures(render::RenderStateLayer& layer, std::filesystem::path root);

    // Null for a name that leaves its folder or a folder outside the root.
    [[nodiscard]] gfx::Texture* getCachedTexture(const sys::ContentFolder& folder, const std::string& name) override;
    void releaseCachedTexture(gfx::Texture* texture) override { layer.releaseCachedTexture(texture); }

private:
    render::RenderStateLayer& layer;
    std::filesystem::path root;
};

}  // namespace mesh
