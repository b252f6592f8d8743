// Feeds arbitrary text to the particle emitter's record reader as the landscape loader
// walks a scene file: a leading word and a type name made into an object by type id,
// then the record of a PART_EMIT (other type names end the walk). A refusal must say
// why; an accepted record must have its quad and write out and read back to the same
// text. Each accepted emitter then runs a few steps into a scene that holds its
// particles, which must never take more than the cap in one update.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/mesh/mesh.h"
#include "engine/sys/rand15.h"
#include "platform/gfx/recording_device.h"
#include "world/particles/particle.h"
#include "world/particles/particle_emitter.h"
#include "world/scene/object_factory.h"
#include "world/scene/scene_services.h"
#include "world/shadows/shadow_batch.h"

namespace {

struct NoTextures final : mesh::TextureSource {
    gfx::Texture* getCachedTexture(const sys::ContentFolder&, const std::string&) override { return nullptr; }
    void releaseCachedTexture(gfx::Texture*) override {}
};

// A scene with no meshes that keeps the particles spawned into it, up to a bound.
class ParticleSink final : public world::SceneServices {
public:
    static constexpr std::size_t kCapacity = 4096;

    mesh::Mesh* getMesh(std::string_view) override { return nullptr; }
    mesh::MeshFacePoints* facePointsFor(const mesh::Mesh&) override { return nullptr; }
    const sys::ContentFolder& currentFolder() const override { return folder; }
    float cullRatio() const override { return 25000.0f; }
    bool hasPanorama() const override { return false; }
    d3dx::Vector3 eyePosition() const override { return {0.0f, 1.0f, -20.0f}; }
    d3dx::Vector3 lightPosition() const override { return {}; }
    bool shadowsPossible() const override { return false; }
    std::span<world::SceneObject* const> sceneObjects() const override { return {}; }
    std::span<world::SceneObject* const> movingCollidables() const override { return {}; }
    world::ShadowBatch& shadowBatch() override { return batch; }
    bool particleEffects() const override { return true; }
    d3dx::Vector3 steadyWind() const override { return {3.0f, 0.0f, 1.0f}; }

    bool addObject(std::unique_ptr<world::SceneObject>& object) override {
        if (live.size() >= kCapacity) return false;
        live.push_back(std::move(object));
        return true;
    }
    // Held until the step is over, as the Scene does.
    void leaveScene(world::SceneObject& object) override {
        const auto it = std::find_if(live.begin(), live.end(), [&](const auto& o) { return o.get() == &object; });
        if (it == live.end()) return;
        gone.push_back(std::move(*it));
        live.erase(it);
    }
    void step(float dt) {
        std::vector<world::SceneObject*> turn;
        for (const auto& o : live) turn.push_back(o.get());
        for (world::SceneObject* o : turn) {
            o->update(dt);
            if (std::find_if(gone.begin(), gone.end(), [o](const auto& g) { return g.get() == o; }) == gone.end()) {
                o->animate(dt);
            }
        }
        gone.clear();
    }

    std::vector<std::unique_ptr<world::SceneObject>> live;

private:
    std::vector<std::unique_ptr<world::SceneObject>> gone;
    sys::ContentFolder folder;
    world::ShadowBatch batch;
};

struct Rig {
    gfx::RecordingDevice device{gfx::PresentParameters{}};
    NoTextures textures;
    ParticleSink scene;
    d3dx::Vector3 eye{};
    bool environmentPass = false;
    std::uint32_t background = 0;
    float fogStart = 0.0f;
    float fogEnd = 1.0f;
    std::uint32_t fogColour = 0;
    world::ObjectFactory factory{world::ObjectContext{
        eye, environmentPass, device, textures, world::SceneFogValues{background, fogStart, fogEnd, fogColour},
        [](std::unique_ptr<world::SceneObject>&) { return false; }}};

    std::unique_ptr<world::ParticleEmitter> make(std::string_view typeName) {
        if (world::typeFromName(typeName) != static_cast<std::int32_t>(world::ObjectType::PartEmit)) return nullptr;
        std::unique_ptr<world::SceneObject> made = factory.createObject(world::typeFromName(typeName));
        auto* emitter = dynamic_cast<world::ParticleEmitter*>(made.get());
        if (!emitter) __builtin_trap();
        made.release();
        return std::unique_ptr<world::ParticleEmitter>(emitter);
    }
};

std::string recordOf(const world::SceneObject& object) {
    world::RecordWriter out;
    object.writeObjectRecord(out);
    return out.text();
}

void runSteps(Rig& rig, world::ParticleEmitter& emitter) {
    emitter.scene = &rig.scene;
    sys::srand15(1);
    for (int i = 0; i < 5; ++i) {
        const std::size_t before = rig.scene.live.size();
        emitter.update(0.02f);
        if (rig.scene.live.size() - before > static_cast<std::size_t>(world::kMaxSpawnsPerUpdate)) __builtin_trap();
        rig.scene.step(0.02f);
    }
    rig.scene.live.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Rig rig;
    sys::TokenReader in(std::string_view(reinterpret_cast<const char*>(data), size));
    in.setSkipComments(true);
    std::string word, name;
    while (in.word(word) && in.word(name)) {
        std::unique_ptr<world::ParticleEmitter> emitter = rig.make(name);
        if (!emitter) break;
        std::string error;
        if (failed(emitter->readObjectRecord(in, rig.scene, error))) {
            if (error.empty()) __builtin_trap();  // a refusal must say why
            break;
        }
        if (!emitter->particleQuad()) __builtin_trap();

        const std::string text = recordOf(*emitter);
        sys::TokenReader again(text);
        std::string againWord, againName;
        std::unique_ptr<world::ParticleEmitter> copy = rig.make(name);
        if (!again.word(againWord) || !again.word(againName) ||
            failed(copy->readObjectRecord(again, rig.scene, error)) || recordOf(*copy) != text) {
            __builtin_trap();
        }
        runSteps(rig, *emitter);
    }
    return 0;
}
