// Feeds arbitrary text to the part loader as the model loader walks a model file: a
// part header, then the part record, which loads the part's mesh, shape file and sound
// from the model folder, until the text fails. A refused record must say why and leave
// the part as it was; an accepted one belongs to the craft, is fused into it (useColl
// off), has a mass ODE can integrate, collides when it has a mesh, and writes out and
// reads back to the same record. The folder holds "wing.qxx", "tank.x" with a shape
// file, a broken "junk.x" and "junk.qxx", and the mono sound "engine.wav".

#include <ode/ode.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/mesh/qxx_format.h"
#include "engine/sound/sound_system.h"
#include "engine/sound/wave_file.h"
#include "flight/body/physics_body.h"
#include "flight/pilot/pilot_base.h"
#include "fuzz/support/empty_scene.h"
#include "platform/audio/null_audio_device.h"
#include "tests/support/temp_folder.h"

namespace {

// Bodies live until their world ends, so each input gets a world of its own.
struct OdeWorld {
    OdeWorld() : world(dWorldCreate()) {}
    ~OdeWorld() { dWorldDestroy(world); }
    OdeWorld(const OdeWorld&) = delete;
    OdeWorld& operator=(const OdeWorld&) = delete;
    dWorldID world;
};

// The parts of one model file, by index.
class Craft final : public flight::PilotBase {
public:
    flight::PhysicsBody* getPart(int index) override {
        return index >= 0 && index < static_cast<int>(parts.size()) ? parts[static_cast<std::size_t>(index)].get()
                                                                    : nullptr;
    }
    std::vector<std::unique_ptr<flight::PhysicsBody>> parts;
};

mesh::QxxMesh boxQxx(d3dx::Vector3 low, d3dx::Vector3 high) {
    mesh::QxxMesh m;
    for (int i = 0; i < 8; ++i) {
        d3dx::MeshVertex v;
        v.position = {(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z};
        m.vertices.push_back(v);
    }
    m.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    m.attributes.assign(12, 0);
    m.materials.resize(1);
    return m;
}

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

struct ModelFolder {
    ModelFolder() {
        if (dInitODE2(0) == 0 || system.initSoundSystem() != S_OK) __builtin_trap();
        std::vector<std::uint8_t> bytes;
        if (mesh::encodeQxx(boxQxx({0, 0, 0}, {1.2f, 0.1f, 0.5f}), bytes) != S_OK) __builtin_trap();
        (void)folder.write("wing.qxx", text(bytes));
        (void)folder.write("tank.x", "xof 0303txt 0032\nMesh { 4; 0;0;0;, 1;0;0;, 0;1;0;, 0;0;1;; "
                                     "4; 3;0,1,2;, 3;0,1,3;, 3;0,2,3;, 3;1,2,3;; }\n");
        (void)folder.write("tank.shp", "SHAPES 1\nSPHERE 0\n    CENTER_POSITION: 0 0 0\n    RADIUS: 0.25\n");
        (void)folder.write("junk.x", "xof 0303txt 0032\nMesh { 3; 0;0;0;; }");
        (void)folder.write("junk.qxx", std::string(40, '\x7F'));
        sound::SoundData engine;
        engine.format = audio::pcmFormat(1, 8, 22050);
        engine.samples.assign(64, 128);
        (void)folder.write("engine.wav", text(sound::encodeWave(engine)));
    }
    testsupport::TempFolder folder;
    sound::SoundSystem system{std::make_unique<audio::NullAudioDevice>()};
    fuzzsupport::MeshShelf shelf;  // its recording device and texture source serve the meshes
};

bool massIntegrable(const flight::PhysicsBody& part) {
    dMass dm;
    dBodyGetMass(part.body, &dm);
    return std::isfinite(dm.mass) && dm.mass > 0.0 && dMassCheck(&dm) != 0 && std::isfinite(part.mass) &&
           part.mass > 0.0f;
}

std::string partText(flight::PhysicsBody& part) {
    std::string out;
    if (part.writePartRecord(out, false) != S_OK) __builtin_trap();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ModelFolder model;
    const OdeWorld ode;
    const flight::PartAssets assets{&model.shelf.meshDevice(), &model.shelf.meshTextures(),
                                    sys::ContentFolder(model.folder.path())};
    Craft craft;
    craft.soundSystem = &model.system;
    sys::TokenReader in(std::string_view(reinterpret_cast<const char*>(data), size));
    std::int32_t kind = 0;
    std::string error;
    while (craft.parts.size() < flight::kMaxCraftParts && flight::readPartHeader(in, kind, error)) {
        auto part = std::make_unique<flight::PhysicsBody>(ode.world);
        const std::string fresh = partText(*part);
        if (part->readPartRecord(in, assets, craft, error) != S_OK) {
            if (error.empty() || partText(*part) != fresh || part->owner != nullptr) __builtin_trap();
            break;
        }
        if (part->owner != &craft || part->useColl || !massIntegrable(*part) || (part->mesh && !part->collisionModel)) {
            __builtin_trap();
        }
        const std::string written = partText(*part);
        sys::TokenReader again(written);
        std::int32_t againKind = 0;
        flight::PartRecord reread;
        std::string rewritten;
        if (!flight::readPartHeader(again, againKind, error) || !flight::readPartRecordText(again, reread, error)) {
            __builtin_trap();
        }
        flight::writePartRecordText(rewritten, againKind, reread);
        if (rewritten != written) __builtin_trap();
        part->index = static_cast<int>(craft.parts.size());
        craft.parts.push_back(std::move(part));
    }
    // Parts go before the world, as the physics scene deletes them.
    craft.parts.clear();
    return 0;
}
