// Feeds arbitrary text to the sun's and the cloud layer's record readers as the landscape
// loader walks a scene file: a leading word and a type name, then the record of a SUN or
// CLOUDS (other type names end the walk). Every accepted record must have built its
// mesh, and write out and read back to the same record text.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/sys/names.h"
#include "platform/gfx/recording_device.h"
#include "world/cloud_layer.h"
#include "world/scene_services.h"
#include "world/shadow_batch.h"
#include "world/sun.h"

namespace {

struct NoTextures final : mesh::TextureSource {
    gfx::Texture* getCachedTexture(const sys::ContentFolder&, const std::string&) override { return nullptr; }
    void releaseCachedTexture(gfx::Texture*) override {}
};

// The records read nothing of the scene but its folder.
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

struct Rig {
    gfx::RecordingDevice device{gfx::PresentParameters{}};
    NoTextures textures;
    EmptyScene scene;
    d3dx::Vector3 eye{};
    bool environmentPass = false;
    std::uint32_t background = 0;
    float fogStart = 0.0f;
    float fogEnd = 1.0f;
    std::uint32_t fogColour = 0;

    std::unique_ptr<world::SceneObject> make(std::string_view typeName) {
        if (sys::equalsNoCase(typeName, "SUN")) {
            return std::make_unique<world::Sun>(eye, environmentPass, device, textures);
        }
        if (sys::equalsNoCase(typeName, "CLOUDS")) {
            return std::make_unique<world::CloudLayer>(world::SceneFogValues{background, fogStart, fogEnd, fogColour},
                                                       device, textures);
        }
        return nullptr;
    }
};

std::string recordOf(const world::SceneObject& object) {
    world::RecordWriter out;
    object.writeObjectRecord(out);
    return out.text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Rig rig;
    sys::TokenReader in(std::string_view(reinterpret_cast<const char*>(data), size));
    in.setSkipComments(true);
    std::string word, name;
    while (in.word(word) && in.word(name)) {
        std::unique_ptr<world::SceneObject> object = rig.make(name);
        if (!object) break;
        std::string error;
        if (failed(object->readObjectRecord(in, rig.scene, error))) {
            if (error.empty()) __builtin_trap();  // a refusal must say why
            break;
        }
        if (!object->mesh) __builtin_trap();

        const std::string text = recordOf(*object);
        sys::TokenReader again(text);
        std::string againWord, againName;
        std::unique_ptr<world::SceneObject> copy = rig.make(name);
        if (!again.word(againWord) || !again.word(againName) || failed(copy->readObjectRecord(again, rig.scene, error)) ||
            recordOf(*copy) != text) {
            __builtin_trap();
        }
    }
    return 0;
}
