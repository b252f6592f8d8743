#pragma once
// Scenes under test: a renderer on the recording system (whose format answers a test can
// restrict), a texture source that counts what meshes take and give back, objects that
// record what the Scene tells them, and a water surface with a settable rectangle.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"
#include "tests/support/recording_renderer.h"
#include "tests/world/scene_object_rig.h"
#include "world/scene/scene.h"
#include "world/scene/water_surface.h"

namespace world::testrig {

// Hands out 1 x 1 textures and counts the takes and give-backs.
class CountingTextures final : public mesh::TextureSource {
public:
    gfx::Device* device = nullptr;
    int taken = 0;
    int released = 0;

    gfx::Texture* getCachedTexture(const sys::ContentFolder&, const std::string&) override {
        std::unique_ptr<gfx::Texture> texture;
        if (!device || device->createTexture(1, 1, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, texture) != S_OK) {
            return nullptr;
        }
        ++taken;
        made.push_back(std::move(texture));
        return made.back().get();
    }
    void releaseCachedTexture(gfx::Texture* texture) override {
        if (texture) ++released;
    }

private:
    std::vector<std::unique_ptr<gfx::Texture>> made;
};

class SceneRig {
public:
    explicit SceneRig(std::set<gfx::Format> unavailable = {}) {
        auto system = std::make_unique<gfx::RecordingSystem>();
        system->unavailableFormats = std::move(unavailable);
        testsupport::startRecordingRenderer(renderer, std::move(system));
        textures.device = renderer.device();
    }

    [[nodiscard]] std::unique_ptr<Scene> makeScene(const SceneSettings& settings = {}) {
        return std::make_unique<Scene>(settings, SceneGraphics{renderer.deviceContext(), textures});
    }
    gfx::Device& device() { return *renderer.device(); }

    // Writes the box from `low` to `high` as a mesh file whose one material names a texture.
    void writeBoxMesh(const sys::ContentFolder& folder, const std::string& name, d3dx::Vector3 low,
                      d3dx::Vector3 high) {
        std::unique_ptr<mesh::Mesh> box = boxMesh(device(), textures, low, high);
        ASSERT_NE(box, nullptr);
        std::vector<d3dx::MeshMaterial> materials(1);
        materials[0].diffuse = {1, 1, 1, 1};
        materials[0].textureFilename = "skin.bmp";
        box->setMeshMaterials(materials, folder);
        ASSERT_EQ(box->saveMesh(folder, name), S_OK);
        box.reset();
        textures.taken = 0;
        textures.released = 0;
    }

    window::NullWindow window{64, 64};
    render::Renderer renderer{&window};
    CountingTextures textures;
};

// Counts what the Scene calls and keeps the contacts it was told.
class RecordingObject final : public SceneObject {
public:
    RecordingObject(bool isDynamic, bool isCollidable) {
        dynamic = isDynamic;
        collidable = isCollidable;
    }
    void update(float dtSeconds) override {
        ++updates;
        lastDt = dtSeconds;
    }
    void animate(float dtSeconds) override {
        ++animations;
        lastDt = dtSeconds;
    }
    void onCollision(const CollisionContacts& contacts, SceneObject* other) override {
        told.push_back({contacts, other});
    }

    struct Told {
        CollisionContacts contacts;
        SceneObject* other;
    };
    int updates = 0;
    int animations = 0;
    float lastDt = -1.0f;
    std::vector<Told> told;
};

// A reflective water of a given rectangle and level.
class TestWater final : public SceneObject, public WaterSurface {
public:
    TestWater(WaterRectangle rectangle, float levelM) : rectangle(rectangle), level(levelM) {
        type = ObjectType::WaterRef;
    }
    WaterRectangle waterRectangle() const override { return rectangle; }
    d3dx::Plane waterPlane() const override { return {0.0f, 1.0f, 0.0f, -level}; }
    bool waterContacts(CollisionContacts& out, CollisionModel&) override {
        ++contactRequests;
        return out.add({0.0f, level, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.5f);
    }

    WaterRectangle rectangle;
    float level;
    int contactRequests = 0;
};

}  // namespace world::testrig
