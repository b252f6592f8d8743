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
#include "fuzz/support/empty_scene.h"
#include "platform/gfx/recording_device.h"
#include "world/sky/cloud_layer.h"
#include "world/sky/sun.h"

namespace {

using fuzzsupport::EmptyScene;
using fuzzsupport::NoTextures;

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
