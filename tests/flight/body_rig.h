#pragma once
// Physics bodies stepping without a physics scene: ODE started for the rig's life with its
// messages caught, a world with gravity, a plain Scene on the recording renderer that
// bodies and their damage smoke live in, and fake owners that hold parts by index and
// record what their parts tell them. The rig deletes every body before its world, as the
// physics scene deletes its parts, and the world before closing ODE.

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "flight/body/physics_body.h"
#include "flight/pilot/pilot_base.h"
#include "tests/world/scene_rig.h"
#include "world/particles/particle.h"
#include "world/scene/scene.h"

namespace flight::testrig {

inline constexpr float kStepS = 0.02f;

// A craft as its parts see it: parts by index and the breaks they asked for. A break
// marks the part broken off, as the aircraft does.
class FakeOwner final : public PilotBase {
public:
    struct Break {
        int part;
        int attacker;
        bool operator==(const Break&) const = default;
    };

    PhysicsBody* getPart(int i) override {
        return i >= 0 && i < static_cast<int>(parts.size()) ? parts[static_cast<std::size_t>(i)] : nullptr;
    }
    void breakOff(int partIndex, int attacker) override {
        breaks.push_back({partIndex, attacker});
        if (PhysicsBody* part = getPart(partIndex)) part->brokenOff = true;
    }

    std::vector<PhysicsBody*> parts;
    std::vector<Break> breaks;
};

// What ODE said while the rig ran. Its warnings (a mass it refuses, a joint it cannot
// use) are kept for the test to check; its errors and failed internal checks are printed
// before ODE ends the process, which fails the test.
inline std::vector<std::string>& odeMessages() {
    static std::vector<std::string> messages;
    return messages;
}

inline void keepOdeMessage(int errnum, const char* msg, va_list ap) {
    char text[512];
    std::vsnprintf(text, sizeof text, msg, ap);
    odeMessages().push_back(std::to_string(errnum) + ": " + text);
}

inline void printOdeFailure(int errnum, const char* msg, va_list ap) {
    std::fprintf(stderr, "ODE failure %d: ", errnum);
    std::vfprintf(stderr, msg, ap);
    std::fputc('\n', stderr);
}

class BodyRig {
public:
    BodyRig() {
        dInitODE2(0);
        odeMessages().clear();
        dSetMessageHandler(keepOdeMessage);
        dSetErrorHandler(printOdeFailure);
        dSetDebugHandler(printOdeFailure);
        world = dWorldCreate();
        dWorldSetGravity(world, 0, -9.81, 0);
    }
    ~BodyRig() {
        owners.clear();
        bodies.clear();
        scene.reset();
        dWorldDestroy(world);
        dSetMessageHandler(nullptr);
        dSetErrorHandler(nullptr);
        dSetDebugHandler(nullptr);
        dCloseODE();
    }
    BodyRig(const BodyRig&) = delete;
    BodyRig& operator=(const BodyRig&) = delete;

    [[nodiscard]] BodyGraphics graphics() { return {&sceneRig.device(), &sceneRig.textures, sys::ContentFolder()}; }

    // A body without owner in the scene's services (not its table), awake.
    PhysicsBody& freeBody(d3dx::Vector3 position = {}) {
        bodies.push_back(std::make_unique<PhysicsBody>(world, graphics()));
        PhysicsBody& b = *bodies.back();
        b.scene = scene.get();
        b.setBodyPosition(position);
        dBodyEnable(b.body);
        return b;
    }

    FakeOwner& owner() {
        owners.push_back(std::make_unique<FakeOwner>());
        return *owners.back();
    }

    // The next part of `craft`, below `parentIndex` (the first part is the root), awake.
    PhysicsBody& part(FakeOwner& craft, int parentIndex = 0) {
        PhysicsBody& p = freeBody();
        p.owner = &craft;
        p.index = static_cast<int>(craft.parts.size());
        p.parentIndex = craft.parts.empty() ? p.index : parentIndex;
        craft.parts.push_back(&p);
        p.resolveParentPart();
        return p;
    }

    // A part read from `record` as the model loader reads it (the header first, then
    // the part for `craft`), then added to the craft with the next index, placed at its
    // offset from the root and awake.
    PhysicsBody& readPart(FakeOwner& craft, const PartRecord& record, const PartAssets& assets = {}) {
        std::string text;
        writePartRecordText(text, kKindPlainBody, record);
        sys::TokenReader in(text);
        std::int32_t kind = 0;
        std::string error;
        EXPECT_TRUE(readPartHeader(in, kind, error)) << error;
        bodies.push_back(std::make_unique<PhysicsBody>(world, graphics()));
        PhysicsBody& p = *bodies.back();
        EXPECT_EQ(p.readPartRecord(in, assets, craft, error), S_OK) << error;
        p.scene = scene.get();
        p.index = static_cast<int>(craft.parts.size());
        craft.parts.push_back(&p);
        p.resolveParentPart();
        p.placeFromOffset();
        p.setBodyPosition(p.modelPosition);
        dBodyEnable(p.body);
        return p;
    }

    // One physics step in the physics scene's order, without contacts: every part and
    // free body before the world step, the world step, the break test of every part,
    // then the poses.
    void step(float dtS = kStepS) {
        for (auto& b : bodies) {
            if (b->owner) {
                b->bodyPhysicsStep(dtS);
            } else {
                b->update(dtS);
            }
        }
        dWorldQuickStep(world, dtS);
        for (auto& b : bodies) {
            if (b->owner) b->forceCheck();
        }
        for (auto& b : bodies) b->bodyPostStep();
    }

    // Particles of `emitter` alive in the scene.
    [[nodiscard]] int particlesOf(const world::ParticleEmitter& emitter) const {
        int n = 0;
        for (int i = 0; i < scene->objectCount(); ++i) {
            const auto* p = dynamic_cast<const world::Particle*>(scene->object(i));
            if (p && p->mesh == emitter.particleQuad().get()) ++n;
        }
        return n;
    }

    world::testrig::SceneRig sceneRig;
    std::unique_ptr<world::Scene> scene = sceneRig.makeScene();
    dWorldID world = nullptr;
    std::vector<std::unique_ptr<FakeOwner>> owners;
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
};

inline void expectNear(d3dx::Vector3 actual, d3dx::Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace flight::testrig
