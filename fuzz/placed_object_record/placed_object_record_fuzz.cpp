// Feeds arbitrary text to the records of the decal and the windmill as the landscape
// loader walks a scene file: a leading word, a type name, then the record, until the text
// fails. A refused record must say why and leave nothing made; every accepted record must
// write out and read back to the same values, and a windmill hands over one rotor.

#include "fuzz/support/empty_scene.h"
#include "world/objects/decal.h"
#include "world/objects/object_types.h"
#include "world/objects/windmill.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzzsupport::EmptyScene;

std::vector<std::unique_ptr<world::SceneObject>> added;

bool keep(std::unique_ptr<world::SceneObject>& o) {
    added.push_back(std::move(o));
    return true;
}

template <typename Object>
void readBack(const Object& object, Object& copy, EmptyScene& scene) {
    world::RecordWriter out;
    object.writeObjectRecord(out);
    sys::TokenReader again(out.text());
    std::string error;
    if (!again.skip() || !again.skip() || copy.readObjectRecord(again, scene, error) != S_OK) __builtin_trap();
    if (copy.worldMatrix != object.worldMatrix || copy.modelName != object.modelName) __builtin_trap();
}

// False once the text stops giving records.
bool readOne(sys::TokenReader& in, std::int32_t id, EmptyScene& scene) {
    std::string error;
    const std::size_t before = added.size();
    if (id == static_cast<std::int32_t>(world::ObjectType::Decal)) {
        world::Decal decal;
        if (decal.readObjectRecord(in, scene, error) != S_OK) {
            if (error.empty() || decal.offsetLevel != 1) __builtin_trap();
            return false;
        }
        world::Decal copy;
        readBack(decal, copy, scene);
        if (copy.offsetLevel != decal.offsetLevel || copy.depthOffset != decal.depthOffset) __builtin_trap();
        return true;
    }
    world::Windmill windmill(keep);
    if (windmill.readObjectRecord(in, scene, error) != S_OK) {
        if (error.empty() || added.size() != before || windmill.rotor) __builtin_trap();
        return false;
    }
    if (added.size() != before + 1 || windmill.rotor != added.back().get()) __builtin_trap();
    world::Windmill copy(keep);
    readBack(windmill, copy, scene);
    if (copy.rotorAxis != windmill.rotorAxis || copy.rotorSpeed != windmill.rotorSpeed) __builtin_trap();
    windmill.animate(0.02f);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EmptyScene scene;
    sys::TokenReader in(std::string_view(reinterpret_cast<const char*>(data), size));
    in.setSkipComments(true);
    std::string word, name;
    // Any other type name reads as a windmill, so every input reaches one of the two.
    while (in.word(word) && in.word(name) && readOne(in, world::typeFromName(name), scene)) {
    }
    added.clear();
    return 0;
}
