#pragma once
// What the record fuzz targets read objects against: a scene without objects or shadows,
// whose only meshes are those a target puts on its shelf, and a texture source that has
// no textures. Records read from it fetch names and load nothing else.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/mesh/mesh.h"
#include "engine/sys/names.h"
#include "platform/gfx/recording_device.h"
#include "world/scene/scene_services.h"
#include "world/shadows/shadow_batch.h"

namespace fuzzsupport {

struct NoTextures final : mesh::TextureSource {
    gfx::Texture* getCachedTexture(const sys::ContentFolder&, const std::string&) override { return nullptr; }
    void releaseCachedTexture(gfx::Texture*) override {}
};

// Boxes from `low` to `high` (a flat one when a side is 0), built on a recording device.
class MeshShelf {
public:
    mesh::Mesh* box(d3dx::Vector3 low, d3dx::Vector3 high) {
        std::vector<d3dx::MeshVertex> vertices;
        for (int i = 0; i < 8; ++i) {
            d3dx::MeshVertex v;
            v.position = {(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z};
            vertices.push_back(v);
        }
        static constexpr std::uint16_t kFaces[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                                   2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        std::vector<d3dx::MeshMaterial> materials(1);
        std::unique_ptr<mesh::Mesh> made;
        if (mesh::buildMesh(made, device, textures, vertices, kFaces, materials, sys::ContentFolder()) != S_OK) {
            __builtin_trap();
        }
        meshes.push_back(std::move(made));
        return meshes.back().get();
    }
    gfx::Device& meshDevice() { return device; }
    mesh::TextureSource& meshTextures() { return textures; }

private:
    gfx::RecordingDevice device{gfx::PresentParameters{}};
    NoTextures textures;
    std::vector<std::unique_ptr<mesh::Mesh>> meshes;
};

class EmptyScene final : public world::SceneServices {
public:
    // Records naming `name` (without regard to case) get `m`, which stays the caller's.
    void addMesh(std::string name, mesh::Mesh* m) { named.emplace_back(std::move(name), m); }

    mesh::Mesh* getMesh(std::string_view name) override {
        for (const auto& [n, m] : named) {
            if (sys::equalsNoCase(n, name)) return m;
        }
        return nullptr;
    }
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
    std::vector<std::pair<std::string, mesh::Mesh*>> named;
};

}  // namespace fuzzsupport
