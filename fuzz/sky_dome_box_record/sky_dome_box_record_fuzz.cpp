// Feeds arbitrary text to the records of the sky dome and the sky box as the landscape
// loader walks a scene file: a leading word, a type name, then the record, until the text
// fails. A refused record must say why and leave the sky without meshes; an accepted one
// must have built them and must write out and read back to the same values.

#include "fuzz/support/empty_scene.h"
#include "platform/gfx/recording_device.h"
#include "world/objects/object_types.h"
#include "world/sky/sky_box.h"
#include "world/sky/sky_dome.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

using fuzzsupport::EmptyScene;
using fuzzsupport::NoTextures;

struct Graphics {
    gfx::RecordingDevice device{gfx::PresentParameters{}};
    NoTextures textures;
    world::SkyGraphics sky() { return {device, textures}; }
};

template <typename Sky>
void readBack(const Sky& sky, Sky& copy, EmptyScene& scene) {
    world::RecordWriter out;
    sky.writeObjectRecord(out);
    sys::TokenReader again(out.text());
    std::string error;
    if (!again.skip() || !again.skip() || copy.readObjectRecord(again, scene, error) != S_OK) __builtin_trap();
}

bool readDome(sys::TokenReader& in, Graphics& graphics, EmptyScene& scene) {
    std::string error;
    world::SkyDome dome(graphics.sky());
    if (dome.readObjectRecord(in, scene, error) != S_OK) {
        if (error.empty() || dome.mesh) __builtin_trap();
        return false;
    }
    if (!dome.mesh || dome.mesh->vertexCount() != dome.domeRings * dome.domeSegments + 1) __builtin_trap();
    world::SkyDome copy(graphics.sky());
    readBack(dome, copy, scene);
    if (copy.domeRadius != dome.domeRadius || copy.domeHeight != dome.domeHeight ||
        copy.domeRings != dome.domeRings || copy.domeSegments != dome.domeSegments ||
        copy.domeTexScale != dome.domeTexScale || copy.domeTexOffset != dome.domeTexOffset) {
        __builtin_trap();
    }
    return true;
}

bool readBox(sys::TokenReader& in, Graphics& graphics, EmptyScene& scene) {
    std::string error;
    world::SkyBox box(graphics.sky());
    if (box.readObjectRecord(in, scene, error) != S_OK) {
        if (error.empty() || box.boxFaces[0]) __builtin_trap();
        return false;
    }
    for (const auto& face : box.boxFaces) {
        if (!face) __builtin_trap();
    }
    world::SkyBox copy(graphics.sky());
    readBack(box, copy, scene);
    if (copy.boxSize != box.boxSize) __builtin_trap();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Graphics graphics;
    EmptyScene scene;
    sys::TokenReader in(std::string_view(reinterpret_cast<const char*>(data), size));
    in.setSkipComments(true);
    std::string word, name;
    // Any other type name reads as a dome, so every input reaches one of the two.
    while (in.word(word) && in.word(name)) {
        const bool box = world::typeFromName(name) == static_cast<std::int32_t>(world::ObjectType::SkyBox);
        if (!(box ? readBox(in, graphics, scene) : readDome(in, graphics, scene))) break;
    }
    return 0;
}
