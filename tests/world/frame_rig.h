#pragma once
// Frames of a Scene on the recording backend: boxes and planes that note what the device
// held whenever they drew, a reflective water that keeps every reflection texture it is
// told, the static objects culled through a cull tree as a loaded landscape has it, and
// a camera that sets its projection and calls renderView.

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <vector>

#include "engine/render/render_state_layer.h"
#include "platform/gfx/recording_device.h"
#include "tests/support/recording_renderer.h"
#include "tests/world/scene_object_rig.h"
#include "tests/world/scene_rig.h"
#include "world/culling/cull_tree.h"
#include "world/scene/scene.h"
#include "world/scene/water_surface.h"
#include "world/terrain/splat_renderer.h"

namespace world::testrig {

// What the device held when a probe drew.
struct DrawSeen {
    int id = 0;
    bool reflected = false;
    // The device's own back buffer was the colour target.
    bool onBackBuffer = true;
    gfx::Viewport viewport;
    std::uint32_t cullMode = 0;
    std::uint32_t clipPlaneEnable = 0;
    d3dx::Plane clipPlane0{};
    std::uint32_t maxMipLevel0 = 0;
    std::uint32_t textureTransformFlags0 = 0;
    d3dx::Matrix textureTransform0{};
    d3dx::Matrix projection{};
    float viewDistance = 0.0f;
    bool environmentPass = false;
    // The splat renderer's layer pass, on when the Scene has none.
    bool splatLayerPass = true;
};

struct FrameLog {
    const gfx::StateDevice* device = nullptr;
    const Scene* scene = nullptr;
    std::vector<DrawSeen> draws;

    void note(int id, bool reflected) {
        const gfx::DeviceState& st = device->state();
        DrawSeen seen;
        seen.id = id;
        seen.reflected = reflected;
        seen.onBackBuffer = st.renderTarget.object == nullptr;
        seen.viewport = st.viewport;
        seen.cullMode = st.rs(gfx::RenderState::CullMode);
        seen.clipPlaneEnable = st.rs(gfx::RenderState::ClipPlaneEnable);
        seen.clipPlane0 = st.clipPlanes[0];
        seen.maxMipLevel0 = st.ts(0, gfx::StageState::MaxMipLevel);
        seen.textureTransformFlags0 = st.ts(0, gfx::StageState::TextureTransformFlags);
        seen.textureTransform0 = st.transform(gfx::TransformState::Texture0);
        seen.projection = st.transform(gfx::TransformState::Projection);
        seen.viewDistance = scene->viewDistance;
        seen.environmentPass = scene->targets.environmentPass;
        seen.splatLayerPass = !scene->splatRenderer || scene->splatRenderer->layerPass;
        draws.push_back(seen);
    }
    // Ids of the draws, in order, of the view or of the reflection.
    [[nodiscard]] std::vector<int> order(bool reflected) const {
        std::vector<int> ids;
        for (const DrawSeen& d : draws) {
            if (d.reflected == reflected) ids.push_back(d.id);
        }
        return ids;
    }
};

// A mesh that notes each of its draws, plain or mirrored, and then draws as the base does.
class Probe : public SceneObject {
public:
    Probe(int probeId, FrameLog& frameLog, mesh::Mesh& model) : SceneObject(&model), id(probeId), log(frameLog) {}
    void drawGeometry(DrawLayer& layer) override {
        log.note(id, false);
        SceneObject::drawGeometry(layer);
    }
    void drawReflected(DrawLayer& layer, const d3dx::Plane& mirrorPlane) override {
        log.note(id, true);
        SceneObject::drawReflected(layer, mirrorPlane);
    }

    int id;
    FrameLog& log;
};

// A flat reflective water with a visible surface, blended like the real one; keeps every
// reflection texture it is told.
class ReflectionWater final : public SceneObject, public WaterSurface {
public:
    ReflectionWater(mesh::Mesh& surface, float levelM, float halfM) : SceneObject(&surface), level(levelM), half(halfM) {
        type = ObjectType::WaterRef;
        alphaBlend = true;
        castsShadows = false;
    }
    WaterRectangle waterRectangle() const override {
        return {position.x - half, position.x + half, position.z - half, position.z + half};
    }
    d3dx::Plane waterPlane() const override { return {0.0f, 1.0f, 0.0f, -level}; }
    bool waterContacts(CollisionContacts&, CollisionModel&) override { return false; }
    void setReflectionTexture(gfx::BaseTexture* texture) override { told.push_back(texture); }
    void drawReflected(DrawLayer&, const d3dx::Plane&) override {}

    float level;
    float half;
    std::vector<gfx::BaseTexture*> told;
};

inline SceneSettings reflectiveSettings(std::int32_t reflectionSize = 256) {
    SceneSettings settings;
    settings.reflectionSize = reflectionSize;
    return settings;
}

class FrameRig {
public:
    explicit FrameRig(const SceneSettings& settings = reflectiveSettings(),
                      gfx::Format backBufferFormat = gfx::Format::X8R8G8B8) {
        gfx::RecordingSystem::Adapter adapter;
        adapter.desktop.format = backBufferFormat;
        testsupport::startRecordingRenderer(renderer, std::make_unique<gfx::RecordingSystem>(
                                                          std::vector<gfx::RecordingSystem::Adapter>{adapter}));
        device = &testsupport::recordingDevice(renderer);
        textures.device = device;
        states = std::make_unique<render::RenderStateLayer>(renderer);
        layer = std::make_unique<DrawLayer>(*states, *device);
        scene = std::make_unique<Scene>(settings, SceneGraphics{renderer.deviceContext(), textures});
        log.device = device;
        log.scene = scene.get();
    }
    ~FrameRig() {
        scene.reset();
        meshes.clear();
        layer.reset();
        states.reset();
    }

    mesh::Mesh& keep(std::unique_ptr<mesh::Mesh> m) {
        EXPECT_NE(m, nullptr);
        meshes.push_back(std::move(m));
        return *meshes.back();
    }
    // A probe of the box from `low` to `high` placed at `at`, added to the Scene.
    template <typename Object = Probe>
    Object& addBox(int id, d3dx::Vector3 at, d3dx::Vector3 low = {-1, -1, -1}, d3dx::Vector3 high = {1, 1, 1},
                   bool isDynamic = false) {
        auto object = std::make_unique<Object>(id, log, keep(boxMesh(*device, textures, low, high)));
        return place(std::move(object), at, isDynamic);
    }
    // A probe of a flat square facing up, `half` to each side of `at`.
    Probe& addPlane(int id, d3dx::Vector3 at, float half, ObjectType kind = ObjectType::Standard) {
        auto object = std::make_unique<Probe>(id, log, keep(groundMesh(*device, textures, half)));
        object->type = kind;
        return place(std::move(object), at, false);
    }
    ReflectionWater& addWater(d3dx::Vector3 at, float half) {
        auto water = std::make_unique<ReflectionWater>(keep(groundMesh(*device, textures, half)), at.y, half);
        return place(std::move(water), at, false);
    }
    template <typename Object>
    Object& place(std::unique_ptr<Object> object, d3dx::Vector3 at, bool isDynamic) {
        object->position = at;
        object->dynamic = isDynamic;
        object->scene = scene.get();
        object->updateWorldMatrix();
        Object& placed = *object;
        std::unique_ptr<SceneObject> owned = std::move(object);
        EXPECT_TRUE(scene->addObject(owned));
        return placed;
    }

    // The cull tree over the static objects, as the landscape finish builds it.
    void buildCullTree() {
        std::vector<SceneObject*> statics;
        for (SceneObject* o : scene->sceneObjects()) {
            if (!o->dynamic) statics.push_back(o);
        }
        const d3dx::Vector3 origin = scene->boxOrigin;
        const d3dx::Vector3 size = scene->boxSize;
        scene->cullTree = cullTreeBuild(nullptr, origin.x, origin.y, origin.z, size.x, size.y, size.z, statics);
    }

    // The match camera's projection, then one frame from `eye` toward `target`.
    void look(d3dx::Vector3 eye, d3dx::Vector3 target) {
        ASSERT_EQ(states->setProjection(projection()), S_OK);
        frame(eye, target);
    }
    void frame(d3dx::Vector3 eye, d3dx::Vector3 target) {
        const d3dx::Vector3 direction = d3dx::vec3Normalize(target - eye);
        scene->renderView(*layer, d3dx::matrixLookAtLH(eye, target, {0, 1, 0}), eye, target, direction);
    }
    static d3dx::Matrix projection() {
        return d3dx::matrixPerspectiveFovLH(std::numbers::pi_v<float> / 4.0f, 1.0f, 0.2f, 10000.0f);
    }

    window::NullWindow window{64, 64};
    render::Renderer renderer{&window};
    gfx::RecordingDevice* device = nullptr;
    CountingTextures textures;
    std::unique_ptr<render::RenderStateLayer> states;
    std::unique_ptr<DrawLayer> layer;
    std::vector<std::unique_ptr<mesh::Mesh>> meshes;
    std::unique_ptr<Scene> scene;
    FrameLog log;
};

}  // namespace world::testrig
