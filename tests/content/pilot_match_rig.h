#pragma once
// A headless match of computer pilots on a landscape of the data folder: the landscape
// with its pickups and missiles loaded into a physics scene through the program's loaders
// on the recording renderer, generated aircraft loaded from their model folders with
// their profiles, and the frame a match runs for computer-flown slots: restart, tick, gun
// bursts (a shot every fifth world step) and missiles, the world step, pickups collected,
// missiles seeking, and kills counted.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/mesh/layer_textures.h"
#include "engine/mesh/mesh.h"
#include "engine/render/render_state_layer.h"
#include "engine/render/renderer.h"
#include "engine/sys/rand15.h"
#include "flight/aircraft/aircraft_loader.h"
#include "flight/pilot/computer_pilot.h"
#include "flight/pilot/computer_pilot_pickup_source.h"
#include "flight/scene/physics_landscape.h"
#include "flight/scene/physics_scene.h"
#include "flight/weapons/missile.h"
#include "flight/weapons/pickup.h"
#include "platform/window/window.h"
#include "tests/support/recording_renderer.h"
#include "world/landscape/landscape_loader.h"

namespace pilotrig {

inline constexpr float kFrameS = 0.02f;
inline constexpr int kFramesPerSecond = 50;
inline constexpr int kBurstRounds = 5;

inline std::filesystem::path dataFolder() {
    const char* data = std::getenv("QX_DATA_DIR");
    return data ? std::filesystem::path(data) : std::filesystem::path();
}

struct Slot {
    flight::Aircraft* craft = nullptr;
    std::unique_ptr<flight::AiPilot> pilot;
    int pendingRounds = 0;
    bool countedDown = false;
};

class PilotMatch {
public:
    // The match is deterministic from `seed`: the program's generator draws the pilots'
    // random values and their evasive manoeuvres, and the physics starts from its own seed.
    explicit PilotMatch(std::uint32_t seed = 1) {
        sys::srand15(seed);
        testsupport::startRecordingRenderer(renderer);
        states = std::make_unique<render::RenderStateLayer>(renderer);
        textures = std::make_unique<mesh::LayerTextures>(*states, sys::ContentFolder(dataFolder()));
    }
    ~PilotMatch() {
        slots.clear();
        scene.reset();
    }
    PilotMatch(const PilotMatch&) = delete;
    PilotMatch& operator=(const PilotMatch&) = delete;

    // The landscape with its pickups and missiles, and the rounds' mesh.
    void loadLandscape(const std::string& name) {
        const world::LandscapeMakers makers = flight::physicsLandscapeMakers({renderer.deviceContext(), *textures});
        const sys::ContentFolder folder(dataFolder() / "landscapes" / "3d" / name);
        std::unique_ptr<world::Scene> loaded;
        std::string error;
        ASSERT_EQ(world::loadLandscape(loaded, folder, name + ".scn", {}, nullptr, makers, error), S_OK) << error;
        scene.reset(dynamic_cast<flight::PhysicsScene*>(loaded.release()));
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(mesh::loadMesh(scene->bulletMesh, *renderer.device(), *textures,
                                 sys::ContentFolder(dataFolder() / "pics"), "bulletmesh.x"),
                  S_OK);
        for (world::SceneObject* o : scene->sceneObjects()) {
            auto* pickup = dynamic_cast<flight::Pickup*>(o);
            if (!pickup) continue;
            pickups.push_back(pickup);
            if (auto* missile = dynamic_cast<flight::Missile*>(o)) missiles.push_back(missile);
        }
    }

    // One more computer-flown aircraft in the next slot, at its start.
    flight::Aircraft& addAircraft(const std::string& name) {
        flight::Aircraft* craft = scene->addAircraft();
        EXPECT_NE(craft, nullptr);
        const sys::ContentFolder models(dataFolder() / "models");
        const flight::AircraftAssets assets{models, renderer.device(), textures.get(), nullptr};
        std::string error;
        EXPECT_EQ(flight::loadAircraft(*craft, name, assets, error), 0) << name << ": " << error;
        const int slot = static_cast<int>(slots.size());
        craft->playerId = slot;
        craft->computerPiloted = true;
        craft->addCraftToScene(*scene);
        Slot& s = slots.emplace_back();
        s.craft = craft;
        s.pilot = std::make_unique<flight::AiPilot>(scene.get(), craft);
        s.pilot->pickupSource = &source;
        s.pilot->loadAiProfile(models.subfolder(name), name);
        scene->placeCraftAtStart(slot);
        return *craft;
    }

    // One frame of the match for every slot, then one world step.
    void frame() {
        std::vector<flight::PhysicsBody*> handed(pickups.begin(), pickups.end());
        for (std::size_t i = 0; i < slots.size(); ++i) {
            Slot& s = slots[i];
            if (s.pilot->takeRestartRequest()) {
                scene->placeCraftAtStart(static_cast<int>(i));
                ++restarts;
            }
            s.pilot->aiTick(handed, kFrameS);
            if (s.pilot->fireGuns) {
                s.pendingRounds = kBurstRounds;
            } else if (s.pilot->releaseMissile) {
                s.craft->fireWeapon(scene->worldStepCount, 1);
            }
        }
        for (Slot& s : slots) {
            if (s.pendingRounds > 0 && scene->worldStepCount % 5 == 0) {
                s.craft->fireWeapon(scene->worldStepCount, 0);
                --s.pendingRounds;
                ++shots;
            }
        }
        scene->physicsStep(kFrameS);
        worldEvents();
        std::vector<flight::PhysicsBody*> roots;
        for (const Slot& s : slots) roots.push_back(s.craft->rootBody());
        for (flight::Missile* missile : missiles) missile->seek(roots);
    }

    // Every body of every aircraft finite.
    [[nodiscard]] bool allFinite() const {
        for (const Slot& s : slots) {
            for (int i = 0; i < s.craft->partCount(); ++i) {
                const flight::PhysicsBody& p = *s.craft->getPart(i);
                if (!flight::isFinite(p.bodyPosition()) || !flight::isFinite(p.bodyLinearVelocity()) ||
                    !flight::isFinite(p.bodyAngularVelocity())) {
                    return false;
                }
            }
        }
        return true;
    }

    window::NullWindow window{64, 64};
    render::Renderer renderer{&window};
    std::unique_ptr<render::RenderStateLayer> states;
    std::unique_ptr<mesh::LayerTextures> textures;
    std::unique_ptr<flight::PhysicsScene> scene;
    flight::ScenePickupSource source;
    std::vector<flight::Pickup*> pickups;
    std::vector<flight::Missile*> missiles;
    std::vector<Slot> slots;
    int collected = 0;
    // Aircraft broken by another slot's round or missile.
    int kills = 0;
    // Rounds that struck another slot's live aircraft. A round that touches a part of a
    // craft breaks that craft at its root with the shooter as its first attacker, so each
    // such strike shows as the craft going down to another slot with no missile in it.
    int cannonHits = 0;
    int shots = 0;
    int restarts = 0;
    const flight::Pickup* lastCollected = nullptr;

private:
    void worldEvents() {
        for (std::size_t i = 0; i < slots.size(); ++i) {
            Slot& s = slots[i];
            const flight::TimeStamp taken = s.craft->lapTimeStamp();
            if (taken.code >= flight::kMessageFuel && taken.code <= flight::kMessageCheckpoint &&
                s.craft->touchedPickup >= 0) {
                if (auto* p = dynamic_cast<flight::Pickup*>(scene->object(s.craft->touchedPickup)); p && !p->hide) {
                    p->collect(*s.craft);
                    ++collected;
                    lastCollected = p;
                }
                s.craft->touchedPickup = -1;
            }
            if (!s.craft->dead) {
                s.countedDown = false;
            } else if (!s.countedDown) {
                s.countedDown = true;
                const int by = s.craft->firstAttacker;
                if (by >= 0 && by != static_cast<int>(i)) {
                    ++kills;
                    if (!s.craft->hitByMissile) ++cannonHits;
                }
            }
        }
    }
};

}  // namespace pilotrig
