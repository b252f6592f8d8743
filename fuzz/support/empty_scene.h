#pragma once
// What the record fuzz targets read objects against: a scene without meshes, objects or
// shadows, and a texture source that has no textures. Records read from it fetch names
// and load nothing.

#include <span>
#include <string>
#include <string_view>

#include "engine/mesh/mesh.h"
#include "world/scene/scene_services.h"
#include "world/shadows/shadow_batch.h"

namespace fuzzsupport {

class EmptyScene final : public world::SceneServices {
public:
    mesh::Mesh* getMesh(std::string_view) override { return nullptr; }
    mesh::MeshFacePoints* facePointsFor(const mesh::Mesh&) override { return nullptr; }
    const sys::ContentFolder& currentFolder() const override { return folder; }
    float cullRatio() const override { return 25000.0f; }
    bool hasPanorama() const override { return false; }
    d3dx::Vector3 eyePosition() const override { return {}; }
    d3dx::Vector3 lightPosition() const override { return {}; }
    bool shadowsPossible() const override { return false; }
    std::span<world::SceneObject* const> sceneObjects() const override { return {}; }
    std::span<world::SceneObject* const> movingCollidables() const override { return {}; }
    world::ShadowBatch& shadowBatch() override { return batch; }

private:
    sys::ContentFolder folder;
    world::ShadowBatch batch;
};

struct NoTextures final : mesh::TextureSource {
    gfx::Texture* getCachedTexture(const sys::ContentFolder&, const std::string&) override { return nullptr; }
    void releaseCachedTexture(gfx::Texture*) override {}
};

}  // namespace fuzzsupport
