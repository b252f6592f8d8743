// Feeds arbitrary text to the BODY record reader as the landscape loader walks a scene
// file: a leading word, a type name, then the record, until the text fails. A refused
// record must say why and leave the body as it was; an accepted one is a free body of
// the ordinary material with a mass ODE can integrate, and its record writes out and
// reads back to the same text. Models named "crate.x" and "flat.x" exist (a box and a
// box without height, which weighs by its record instead).

#include <ode/ode.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "flight/body/physics_body.h"
#include "fuzz/support/empty_scene.h"
#include "world/objects/object_record.h"

namespace {

// Bodies live until their world ends, so each input gets a world of its own.
struct OdeWorld {
    OdeWorld() : world(dWorldCreate()) {}
    ~OdeWorld() { dWorldDestroy(world); }
    OdeWorld(const OdeWorld&) = delete;
    OdeWorld& operator=(const OdeWorld&) = delete;
    dWorldID world;
};

struct Models {
    Models() {
        scene.addMesh("crate.x", shelf.box({-1, 0, -2}, {1, 3, 2}));
        scene.addMesh("flat.x", shelf.box({-1, 0, -1}, {1, 0, 1}));
    }
    fuzzsupport::MeshShelf shelf;
    fuzzsupport::EmptyScene scene;
};

bool massIntegrable(const flight::PhysicsBody& body) {
    dMass dm;
    dBodyGetMass(body.body, &dm);
    return std::isfinite(dm.mass) && dm.mass > 0.0 && dMassCheck(&dm) != 0;
}

std::string recordText(const flight::PhysicsBody& body) {
    world::RecordWriter out;
    body.writeObjectRecord(out);
    return std::string(out.text());
}

// False once the text stops giving records.
bool readOne(sys::TokenReader& in, dWorldID world, fuzzsupport::EmptyScene& scene) {
    flight::PhysicsBody body(world);
    body.writesRecord = true;  // only so that the untouched body can be written
    const std::string fresh = recordText(body);
    body.writesRecord = false;
    std::string error;
    if (body.readObjectRecord(in, scene, error) != S_OK) {
        body.writesRecord = true;
        if (error.empty() || recordText(body) != fresh || body.useColl) __builtin_trap();
        return false;
    }
    if (!body.writesRecord || !body.useColl || body.material != flight::kMaterialOrdinary || body.floatVal != 0.3f ||
        !massIntegrable(body)) {
        __builtin_trap();
    }
    const std::string text = recordText(body);
    sys::TokenReader again(text);
    flight::PhysicsBody copy(world);
    if (!again.skip() || !again.skip() || copy.readObjectRecord(again, scene, error) != S_OK ||
        recordText(copy) != text) {
        __builtin_trap();
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool odeReady = dInitODE2(0) != 0;
    static Models models;
    if (!odeReady) __builtin_trap();
    const OdeWorld ode;
    sys::TokenReader in(std::string_view(reinterpret_cast<const char*>(data), size));
    in.setSkipComments(true);
    std::string word, name;
    while (in.word(word) && in.word(name) && readOne(in, ode.world, models.scene)) {
    }
    return 0;
}
