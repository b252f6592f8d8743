// Feeds arbitrary text to the two waters' record readers as the landscape loader walks a
// scene file: a leading word and a type name made into an object by type id, then the
// record of a WATER or a WATER_REF (other type names end the walk), with wavy reflections
// on so that bump textures are built too. A refusal must say why; an accepted record must
// write out and read back to the same text. Each accepted water then runs a few frames of
// drift, bob and ripples, is asked for the contacts of a box dipping into it and splashes;
// a water without a mesh must give none.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sys/rand15.h"
#include "platform/gfx/recording_device.h"
#include "world/collision/collision_model.h"
#include "world/scene/object_factory.h"
#include "world/scene/scene_services.h"
#include "world/scene/water_surface.h"
#include "world/shadows/shadow_batch.h"
#include "world/water/reflective_water.h"

namespace {

struct NoTextures final : mesh::TextureSource {
    gfx::Texture* getCachedTexture(const sys::ContentFolder&, const std::string&) override { return nullptr; }
    void releaseCachedTexture(gfx::Texture*) override {}
};

// A scene without meshes that keeps the splash particles spawned into it, up to a bound.
class WaterSink final : public world::SceneServices {
public:
    static constexpr std::size_t kCapacity = 256;

    WaterSink() {
        settings.wavyReflections = true;
        settings.reflectionSize = 256;
    }
    mesh::Mesh* getMesh(std::string_view) override { return nullptr; }
    mesh::MeshFacePoints* facePointsFor(const mesh::Mesh&) override { return nullptr; }
    const sys::ContentFolder& currentFolder() const override { return folder; }
    float cullRatio() const override { return 25000.0f; }
    bool hasPanorama() const override { return false; }
    d3dx::Vector3 eyePosition() const override { return {0.0f, 30.0f, 0.0f}; }
    d3dx::Vector3 lightPosition() const override { return {5000.0f, 10000.0f, 5000.0f}; }
    bool shadowsPossible() const override { return false; }
    std::span<world::SceneObject* const> sceneObjects() const override { return {}; }
    std::span<world::SceneObject* const> movingCollidables() const override { return {}; }
    world::ShadowBatch& shadowBatch() override { return batch; }
    bool particleEffects() const override { return true; }
    const world::SceneSettings& sceneSettings() const override { return settings; }
    bool addObject(std::unique_ptr<world::SceneObject>& object) override {
        if (particles.size() >= kCapacity) return false;
        particles.push_back(std::move(object));
        return true;
    }

    std::vector<std::unique_ptr<world::SceneObject>> particles;

private:
    world::SceneSettings settings;
    sys::ContentFolder folder;
    world::ShadowBatch batch;
};

struct Rig {
    Rig() {
        gfx::PresentParameters params;
        params.backBufferFormat = gfx::Format::X8R8G8B8;
        if (failed(system.createDevice(0, nullptr, 0, params, device)) || !device) __builtin_trap();
        context = std::make_unique<image::DeviceContext>(image::DeviceContext{*device, system, 0, gfx::Format::X8R8G8B8});
        factory = std::make_unique<world::ObjectFactory>(world::ObjectContext{
            eye, environmentPass, *device, textures, world::SceneFogValues{background, fogStart, fogEnd, fogColour},
            [](std::unique_ptr<world::SceneObject>&) { return false; }, context.get()});
    }
    ~Rig() {
        scene.particles.clear();
        factory.reset();
    }

    std::unique_ptr<world::SceneObject> make(std::string_view typeName) {
        const std::int32_t id = world::typeFromName(typeName);
        if (id != static_cast<std::int32_t>(world::ObjectType::Water) &&
            id != static_cast<std::int32_t>(world::ObjectType::WaterRef)) {
            return nullptr;
        }
        return factory->createObject(id);
    }

    gfx::RecordingSystem system;
    std::unique_ptr<gfx::Device> device;
    std::unique_ptr<image::DeviceContext> context;
    NoTextures textures;
    WaterSink scene;
    d3dx::Vector3 eye{};
    bool environmentPass = false;
    std::uint32_t background = 0;
    float fogStart = 0.0f;
    float fogEnd = 1.0f;
    std::uint32_t fogColour = 0;
    std::unique_ptr<world::ObjectFactory> factory;
};

std::string recordOf(const world::SceneObject& object) {
    world::RecordWriter out;
    object.writeObjectRecord(out);
    return out.text();
}

// A box of 2 x 2 around the water's rectangle centre, its bottom 1 below the level.
void touch(world::SceneObject& object) {
    auto* surface = dynamic_cast<world::WaterSurface*>(&object);
    if (!surface) __builtin_trap();
    const world::WaterRectangle r = surface->waterRectangle();
    const float level = -surface->waterPlane().d;
    const float x = 0.5f * r.minX + 0.5f * r.maxX;
    const float z = 0.5f * r.minZ + 0.5f * r.maxZ;
    world::CollisionModel model(world::MeshBounds::fromBox({-1, -1, -1}, {1, 1, 1}));
    auto box = std::make_unique<world::GenericShape>();
    box->setBox({x - 1, level - 1, z - 1}, {x + 1, level + 1, z + 1});
    (void)model.addShape(std::move(box));
    model.setTransform(d3dx::matrixIdentity());
    world::CollisionContacts contacts;
    const bool any = surface->waterContacts(contacts, model);
    if (!object.mesh && (any || contacts.count != 0)) __builtin_trap();  // no surface, no contact
    if (contacts.count > world::kMaxContacts) __builtin_trap();
}

void runFrames(Rig& rig, world::SceneObject& object) {
    object.scene = &rig.scene;
    sys::srand15(1);
    for (int i = 0; i < 4; ++i) {
        object.animate(0.05f);
        object.selectShadowLod();
    }
    touch(object);
    if (auto* water = dynamic_cast<world::ReflectiveWater*>(&object)) {
        const float level = water->level();
        water->waterSplash({0, level, 0}, {0, -40, 0});
        water->waterSplash({0, level, 0}, {30, 0, 0});
        if (rig.scene.particles.size() > WaterSink::kCapacity) __builtin_trap();
    }
    rig.scene.particles.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Rig rig;
    sys::TokenReader in(std::string_view(reinterpret_cast<const char*>(data), size));
    in.setSkipComments(true);
    std::string word, name;
    while (in.word(word) && in.word(name)) {
        std::unique_ptr<world::SceneObject> water = rig.make(name);
        if (!water) break;
        std::string error;
        if (failed(water->readObjectRecord(in, rig.scene, error))) {
            if (error.empty()) __builtin_trap();  // a refusal must say why
            break;
        }
        const std::string text = recordOf(*water);
        sys::TokenReader again(text);
        std::string againWord, againName;
        std::unique_ptr<world::SceneObject> copy = rig.make(name);
        if (!again.word(againWord) || !again.word(againName) ||
            failed(copy->readObjectRecord(again, rig.scene, error)) || recordOf(*copy) != text) {
            __builtin_trap();
        }
        runFrames(rig, *water);
    }
    return 0;
}
