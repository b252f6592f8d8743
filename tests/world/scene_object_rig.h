/*
 * Builds small meshes from bare positions and triangle indices and offers them in two settings,
 * with or without a running renderer. Both box and ground meshes pass through meshOf; MeshShelf
 * and DrawRig own what they build and return references that hold as long as they live. FakeScene
 * owns no meshes, just pointers listed by name, so those meshes must outlive its use. Its other
 * answers come from public fields that a test assigns directly.
 */
#pragma once
// Scene objects under test: box meshes on the recording device, a Scene stand-in with a
// mesh cache by name, and a render-state layer over the recording device for the
// states a draw leaves behind.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/mesh/face_sorter.h"
#include "engine/mesh/mesh.h"
#include "engine/render/render_state_layer.h"
#include "engine/render/renderer.h"
#include "engine/sys/names.h"
#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"
#include "tests/support/recording_renderer.h"
#include "world/scene/draw_layer.h"
#include "world/scene/scene_services.h"
#include "world/shadows/shadow_batch.h"

namespace world::testrig {

// Answers each request with null, so meshes are built without textures and there is nothing to
// release.
struct NoTextures final : mesh::TextureSource {
    gfx::Texture* getCachedTexture(const sys::ContentFolder&, const std::string&) override { return nullptr; }
    void releaseCachedTexture(gfx::Texture*) override {}
};

// A mesh of the positions and triangles, one white material.
inline std::unique_ptr<mesh::Mesh> meshOf(gfx::Device& device, mesh::TextureSource& textures,
                                          const std::vector<d3dx::Vector3>& positions,
                                          const std::vector<std::uint16_t>& indices) {
    std::vector<d3dx::MeshVertex> vertices;
    // The vertices all get an upward normal and texture coordinate (0, 0), whichever side they
    // belong to, so these meshes do not suit checks of shading or texturing.
    for (const d3dx::Vector3& p : positions) vertices.push_back({p, {0, 1, 0}, {0, 0}});
    std::vector<d3dx::MeshMaterial> materials(1);
    materials[0].diffuse = {1, 1, 1, 1};
    std::unique_ptr<mesh::Mesh> out;
    // EXPECT records a failed build but lets the function go on, so callers that depend on the
    // mesh should check the pointer.
    EXPECT_EQ(mesh::buildMesh(out, device, textures, vertices, indices, materials, sys::ContentFolder()), S_OK);
    return out;
}

// The twelve triangles of the box from `low` to `high`.
inline std::unique_ptr<mesh::Mesh> boxMesh(gfx::Device& device, mesh::TextureSource& textures, d3dx::Vector3 low,
                                           d3dx::Vector3 high) {
    std::vector<d3dx::Vector3> corners;
    // The bits of i choose low or high: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary
    // 101) is (high.x, low.y, high.z). The triangle list and the face-sorting test depend on this
    // numbering.
    for (int i = 0; i < 8; ++i) {
        corners.push_back({(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z});
    }
    return meshOf(device, textures, corners,
                  {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
}

// A flat square of y = 0 from -half to half in x and z, its two triangles facing up.
inline std::unique_ptr<mesh::Mesh> groundMesh(gfx::Device& device, mesh::TextureSource& textures, float half) {
    return meshOf(device, textures, {{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}},
                  {0, 1, 2, 0, 2, 3});
}

// Meshes for tests that need no drawing: the device only holds their buffers.
class MeshShelf {
public:
    mesh::Mesh& box(d3dx::Vector3 low, d3dx::Vector3 high) {
        // The list holds pointers, so references given out earlier stay valid when it grows.
        meshes.push_back(boxMesh(device, textures, low, high));
        return *meshes.back();
    }
    mesh::Mesh& ground(float half) {
        meshes.push_back(groundMesh(device, textures, half));
        return *meshes.back();
    }

private:
    // Members are destroyed in reverse order, so the meshes go before the device and texture
    // source they were built with.
    gfx::RecordingDevice device{gfx::PresentParameters{}};
    NoTextures textures;
    std::vector<std::unique_ptr<mesh::Mesh>> meshes;
};

// The Scene as an object sees it: named meshes, requests counted per name.
class FakeScene final : public SceneServices {
public:
    void addMesh(std::string name, mesh::Mesh& m) { meshes.emplace_back(std::move(name), &m); }

    mesh::Mesh* getMesh(std::string_view fileName) override {
        // Noted before the lookup, so names that are not found are recorded too, spelled as they
        // were asked for.
        requests.emplace_back(fileName);
        for (auto& [name, m] : meshes) {
            // Case is ignored, and if a name was added twice the first one wins.
            if (sys::equalsNoCase(name, fileName)) return m;
        }
        return nullptr;
    }
    // Finds the mesh by address, not by name, and gives null for one that was not added. The
    // points are made at the first request and kept, so later calls return the same pointer.
    mesh::MeshFacePoints* facePointsFor(const mesh::Mesh& m) override {
        for (auto& [name, cached] : meshes) {
            if (cached == &m) {
                auto& points = facePoints[cached];
                if (!points) points = std::make_unique<mesh::MeshFacePoints>(*cached);
                return points.get();
            }
        }
        return nullptr;
    }
    const sys::ContentFolder& currentFolder() const override { return folder; }
    float cullRatio() const override { return ratio; }
    bool hasPanorama() const override { return panorama; }
    d3dx::Vector3 eyePosition() const override { return eye; }
    d3dx::Vector3 lightPosition() const override { return light; }
    bool shadowsPossible() const override { return shadows; }
    // A view of the vector, not a copy: adding to `objects` while a caller holds the span can
    // leave it dangling.
    std::span<SceneObject* const> sceneObjects() const override { return objects; }
    std::span<SceneObject* const> movingCollidables() const override { return moving; }
    ShadowBatch& shadowBatch() override { return batch; }

    sys::ContentFolder folder;
    float ratio = 25000.0f;
    bool panorama = false;
    d3dx::Vector3 eye{};
    d3dx::Vector3 light{5000, 10000, 5000};
    bool shadows = true;
    std::vector<SceneObject*> objects;
    std::vector<SceneObject*> moving;
    ShadowBatch batch;
    std::vector<std::string> requests;

private:
    std::vector<std::pair<std::string, mesh::Mesh*>> meshes;
    std::map<const mesh::Mesh*, std::unique_ptr<mesh::MeshFacePoints>> facePoints;
};

// A renderer on the recording system with its render-state layer.
class DrawRig {
public:
    // The order is fixed: the renderer must be started before its device can be fetched, and the
    // draw layer needs both the state layer and the device.
    DrawRig() {
        testsupport::startRecordingRenderer(renderer);
        device = &testsupport::recordingDevice(renderer);
        states = std::make_unique<render::RenderStateLayer>(renderer);
        layer = std::make_unique<DrawLayer>(*states, *device);
    }
    // Meshes go first, while the device they were built on still exists, then the draw layer
    // before the state layer it refers to.
    ~DrawRig() {
        meshes.clear();
        layer.reset();
        states.reset();
    }

    mesh::Mesh& box(d3dx::Vector3 low, d3dx::Vector3 high) {
        meshes.push_back(boxMesh(*device, textures, low, high));
        return *meshes.back();
    }
    mesh::Mesh& ground(float half) {
        meshes.push_back(groundMesh(*device, textures, half));
        return *meshes.back();
    }
    // Reads from the device and not from the state layer, so it shows what really reached the
    // device.
    std::uint32_t renderState(gfx::RenderState s) const {
        std::uint32_t v = 0;
        EXPECT_EQ(device->getRenderState(s, v), S_OK);
        return v;
    }

    // Declared before the renderer, which keeps company with its address from construction on, so
    // the window also outlives it.
    window::NullWindow window{64, 64};
    render::Renderer renderer{&window};
    gfx::RecordingDevice* device = nullptr;
    NoTextures textures;
    std::unique_ptr<render::RenderStateLayer> states;
    std::unique_ptr<DrawLayer> layer;
    std::vector<std::unique_ptr<mesh::Mesh>> meshes;
};

}  // namespace world::testrig
