/*
 * Turns a mesh's folder and texture name into one path from the content root and asks the
 * render-state layer's cache for it. The name is normalised first, then the folder is checked to
 * lie under the root; failing either logs a warning and gives null without reaching the cache.
 */
#include "engine/mesh/layer_textures.h"

#include "platform/base/log.h"

namespace mesh {

LayerTextures::LayerTextures(render::RenderStateLayer& layer, sys::ContentFolder root)
    : layer(layer), root(std::move(root)) {}

gfx::Texture* LayerTextures::getCachedTexture(const sys::ContentFolder& folder, const std::string& name) {
    std::string relativeName;
    const sys::NameError error = sys::normaliseName(name, relativeName);
    if (error != sys::NameError::None) {
        qxlog::write(qxlog::Level::Warning, "mesh", "texture %s: %s", name.c_str(), sys::nameErrorText(error));
        return nullptr;
    }
    // The comparison is on path text alone. With root /c, folder /c/planes/a gives "planes/a", so
    // skin.bmp gets the key "planes/a/skin.bmp"; the root itself gives "." and the bare name is
    // the key.
    const std::filesystem::path folderFromRoot = folder.path().lexically_normal().lexically_relative(root.path().lexically_normal());
    if (folderFromRoot.empty() || *folderFromRoot.begin() == "..") {
        qxlog::write(qxlog::Level::Warning, "mesh", "texture %s: mesh folder outside the content folder", name.c_str());
        return nullptr;
    }
    const std::string key = folderFromRoot == "." ? relativeName : folderFromRoot.generic_string() + "/" + relativeName;
    return layer.getCachedTexture(root, key);
}

}  // namespace mesh
