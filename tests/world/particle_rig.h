#pragma once
// Emitters and particles under test: a Scene on the recording renderer, emitters made on
// its device with a textured quad and that Scene, the particles the Scene holds, and a
// render-state layer for their draws.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/render_state_layer.h"
#include "tests/world/scene_rig.h"
#include "world/particles/particle.h"
#include "world/particles/particle_emitter.h"
#include "world/scene/draw_layer.h"

namespace world::testrig {

class ParticleRig {
public:
    explicit ParticleRig(const SceneSettings& settings = {}) : scene(rig.makeScene(settings)) {
        // Only the tests' own quads count: the Scene's bullet smoke took its texture already.
        rig.textures.taken = 0;
    }

    // Not in the Scene, as code-driven emitters are, but spawning into it.
    std::unique_ptr<ParticleEmitter> emitter() {
        auto e = emitterCreate(rig.device(), rig.textures);
        e->scene = scene.get();
        EXPECT_EQ(e->buildBillboard("smoke.qxi", sys::ContentFolder()), S_OK);
        return e;
    }
    [[nodiscard]] std::vector<Particle*> particles() const {
        std::vector<Particle*> out;
        for (int i = 0; i < scene->objectCount(); ++i) {
            if (auto* p = dynamic_cast<Particle*>(scene->object(i))) out.push_back(p);
        }
        return out;
    }
    [[nodiscard]] gfx::RecordingDevice& device() { return static_cast<gfx::RecordingDevice&>(rig.device()); }

    SceneRig rig;
    std::unique_ptr<Scene> scene;
};

// A render-state layer over the rig's device.
struct ParticleDrawRig {
    explicit ParticleDrawRig(ParticleRig& particles)
        : states(particles.rig.renderer), layer(states, particles.rig.device()) {}
    render::RenderStateLayer states;
    DrawLayer layer;
};

}  // namespace world::testrig
