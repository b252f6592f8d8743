// Feeds arbitrary text to the PICKUP and MISSILE record readers as the landscape loader
// walks a scene file: a leading word, a type name ("MISSILE" reads a missile, any other a
// pickup), then the record, until the text fails. A refused record must say why and
// leave the object as it was; an accepted one is a body of scene type BODY with at most
// 16 waypoints (a missile weighing at least its least mass), and its record writes out
// and reads back to the same text. The models "fuel.x", "missile.x" and
// "missilePickup.x" exist.

#include <ode/ode.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "flight/weapons/missile.h"
#include "flight/weapons/pickup.h"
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
        scene.addMesh("fuel.x", shelf.box({-1, -1, -1}, {1, 1, 1}));
        scene.addMesh("missile.x", shelf.box({-0.03f, -0.03f, -0.18f}, {0.03f, 0.03f, 0.18f}));
        scene.addMesh("missilePickup.x", shelf.box({-0.4f, -0.15f, -1.1f}, {0.4f, 0.15f, 1.1f}));
    }
    fuzzsupport::MeshShelf shelf;
    fuzzsupport::EmptyScene scene;
};

std::string recordText(const flight::Pickup& pickup) {
    world::RecordWriter out;
    pickup.writeObjectRecord(out);
    return std::string(out.text());
}

std::unique_ptr<flight::Pickup> make(bool missile, dWorldID world) {
    if (missile) return std::make_unique<flight::Missile>(world);
    return std::make_unique<flight::Pickup>(world);
}

// False once the text stops giving records.
bool readOne(sys::TokenReader& in, bool missile, dWorldID world, fuzzsupport::EmptyScene& scene) {
    std::unique_ptr<flight::Pickup> pickup = make(missile, world);
    pickup->writesRecord = true;  // only so that the untouched object can be written
    const std::string fresh = recordText(*pickup);
    pickup->writesRecord = false;
    std::string error;
    if (pickup->readObjectRecord(in, scene, error) != S_OK) {
        pickup->writesRecord = true;
        if (error.empty() || recordText(*pickup) != fresh || pickup->type != world::ObjectType::Body) __builtin_trap();
        return false;
    }
    if (!pickup->writesRecord || pickup->type != world::ObjectType::Body || pickup->waypointCount < 0 ||
        pickup->waypointCount > flight::kMaxWaypoints || pickup->boundRadius != pickup->radius) {
        __builtin_trap();
    }
    if (missile) {
        dMass dm;
        dBodyGetMass(pickup->body, &dm);
        if (!std::isfinite(dm.mass) || dm.mass < flight::kMinMissileMassKg || dMassCheck(&dm) == 0) __builtin_trap();
    }
    const std::string text = recordText(*pickup);
    sys::TokenReader again(text);
    std::unique_ptr<flight::Pickup> copy = make(missile, world);
    if (!again.skip() || !again.skip() || copy->readObjectRecord(again, scene, error) != S_OK ||
        recordText(*copy) != text) {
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
    while (in.word(word) && in.word(name) && readOne(in, name == "MISSILE", ode.world, models.scene)) {
    }
    return 0;
}
