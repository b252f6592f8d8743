// Particles in their Scene: the fade and the end of their life, motion under gravity,
// wind and slowing, the scale over their life and the quad turned toward the eye, the
// fading draw and the states it puts back, many particles leaving in one step, and
// particles that outlive their emitter.

#include "world/particles/particle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/sys/rand15.h"
#include "tests/world/draw_watch.h"
#include "tests/world/particle_rig.h"

namespace world {
namespace {

using testrig::ParticleDrawRig;
using testrig::ParticleRig;

void expectNear(d3dx::Vector3 actual, d3dx::Vector3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// An emitter whose particles stand still at `at` unless told otherwise.
std::unique_ptr<ParticleEmitter> stillEmitter(ParticleRig& rig, d3dx::Vector3 at = {}) {
    auto e = rig.emitter();
    e->gravity = {};
    e->setParticleSpeed(0.0f, 0.0f);
    e->boundCentre = at;
    return e;
}

// The Scene owns the particle, so the reference holds until a step removes it. The newest particle
// stands last in the list. ASSERT cannot be used here, as it needs a function returning void.
Particle& spawnOne(ParticleRig& rig, ParticleEmitter& emitter) {
    emitter.spawnParticle();
    const std::vector<Particle*> all = rig.particles();
    EXPECT_FALSE(all.empty());
    return *all.back();
}

struct LifeCase {
    const char* name;
    float lifeS;
    float fadeFraction;
    // Ages and the alpha each draws with.
    std::vector<std::pair<float, float>> alphas;
    // Updates of 0.125 s the particle stays for; it is gone after the next one.
    int updatesKept;
};

class ParticleLifeTest : public ::testing::TestWithParam<LifeCase> {};

// Equal limits pin the drawn life. Alpha is read first at ages set by hand; then the age returns
// to 0 and the Scene's steps raise it. Steps of 0.125 add up without rounding, so eight reach
// exactly 1.0, where a life of 1 s still holds; the ninth ends it.
TEST_P(ParticleLifeTest, FadesAndLeavesOnTheFirstUpdatePastItsLife) {
    const LifeCase& c = GetParam();
    ParticleRig rig;
    auto emitter = stillEmitter(rig);
    emitter->setParticleAge(c.lifeS, c.lifeS);
    emitter->fadeFraction = c.fadeFraction;
    Particle& p = spawnOne(rig, *emitter);
    for (const auto& [age, alpha] : c.alphas) {
        p.ageS = age;
        EXPECT_NEAR(p.fadeAlpha(), alpha, 1e-5f) << "at " << age << " s";
    }
    p.ageS = 0.0f;
    for (int i = 0; i < c.updatesKept; ++i) rig.scene->step(0.125f);
    ASSERT_EQ(rig.particles().size(), 1u);
    rig.scene->step(0.125f);
    EXPECT_TRUE(rig.particles().empty());
    EXPECT_EQ(rig.scene->objectCount(), 0);
}

// Alpha falls evenly from 1 at fraction * life to 0 at life: for 0.9 at 0.95 s it is 0.05 / 0.1 =
// 0.5. A fraction of -1 starts the fade at -1 s, so (1 - 0) / (1 + 1) = 0.5 is left at birth. With
// a fraction of 1 or a life of 0 the fade has no length, and alpha must be 1 rather than the
// result of dividing by zero.
INSTANTIATE_TEST_SUITE_P(
    Lives, ParticleLifeTest,
    ::testing::Values(
        LifeCase{"fades_over_its_last_tenth", 1.0f, 0.9f, {{0, 1}, {0.5f, 1}, {0.9f, 1}, {0.95f, 0.5f}, {1.0f, 0}}, 8},
        LifeCase{"fraction_one_never_fades", 1.0f, 1.0f, {{0.5f, 1}, {0.999f, 1}, {1.0f, 1}}, 8},
        LifeCase{"fraction_above_one_never_fades", 1.0f, 1.5f, {{0.95f, 1}, {1.0f, 1}}, 8},
        LifeCase{"negative_fraction_fades_from_birth", 1.0f, -1.0f, {{0, 0.5f}, {1.0f, 0}}, 8},
        LifeCase{"no_life_leaves_at_once", 0.0f, 0.9f, {{0, 1}}, 0},
        LifeCase{"negative_life_leaves_at_once", -2.0f, 0.9f, {{0, 1}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Particle, MovesUnderGravityDriftsWithTheWindAndSlowsByAPartPerUpdate) {
    ParticleRig rig;
    rig.scene->wind.setWindStrength(10.0f);   // 4.4642857 m/s
    rig.scene->wind.setWindDirection(90.0f);  // from +x: particles drift toward -x
    auto emitter = rig.emitter();
    emitter->setParticleAge(10.0f, 10.0f);
    emitter->setParticleSpeed(2.0f, 3.0f);
    emitter->gravity = {0, -10, 0};
    emitter->slowing = 0.5f;
    emitter->windDrift = true;
    emitter->boundCentre = {0, 100, 0};
    // The seed makes the drawn directions and speeds repeatable. Both particles come from one
    // emitter; the wind flag is switched off between the spawns, and the first particle must keep
    // the value it was born with.
    sys::srand15(5);
    Particle& drifting = spawnOne(rig, *emitter);
    emitter->windDrift = false;
    Particle& calm = spawnOne(rig, *emitter);

    const d3dx::Vector3 wind{rig.scene->wind.speed, 0, 0};
    for (float dt : {0.02f, 0.04f}) {
        const d3dx::Vector3 v0 = drifting.velocity, p0 = drifting.boundCentre;
        const d3dx::Vector3 calmV0 = calm.velocity;
        rig.scene->step(dt);
        // Gravity and wind act first, then the whole velocity is scaled by 1 - slowing, once per
        // update whatever dt is. For dt = 0.02 gravity adds -0.2 to y, the wind takes 4.4642857 *
        // 0.2 * 0.02 = 0.0179 from x, and the sum is halved. The position moves with this new
        // velocity, not the old one.
        const d3dx::Vector3 v = (v0 + d3dx::Vector3{0, -10, 0} * dt - wind * (0.2f * dt)) * 0.5f;
        expectNear(drifting.velocity, v);
        expectNear(drifting.boundCentre, p0 + v * dt);
        expectNear(calm.velocity, (calmV0 + d3dx::Vector3{0, -10, 0} * dt) * 0.5f);
    }
    EXPECT_LT(drifting.boundCentre.x, calm.boundCentre.x);
}

TEST(Particle, GrowsMirroredThroughZeroKeepsItsRollAndFacesTheEye) {
    ParticleRig rig;
    auto emitter = stillEmitter(rig, {3, 4, 5});
    emitter->setParticleAge(1.0f, 1.0f);
    emitter->startScaleMin = emitter->startScaleMax = 1.0f;
    emitter->endScaleMin = emitter->endScaleMax = -1.0f;
    Particle& p = spawnOne(rig, *emitter);
    const float roll = p.rollRad;
    const float quadRadius = emitter->particleQuad()->boundingRadius();

    // The unit normal of the quad as drawn, and the distance of a corner from its centre.
    const auto drawnNormal = [&p] {
        // The quad faces local -z. This normal must point to the eye at negative scales too, so
        // mirroring may not turn the quad's back to the viewer.
        return d3dx::vec3NormalizeExact(d3dx::vec3TransformNormal({0, 0, -1}, p.worldMatrix));
    };
    const auto cornerDistance = [&p] {
        return d3dx::vec3Length(d3dx::vec3TransformCoord({1, 1, 0}, p.worldMatrix) - p.boundCentre);
    };

    struct Look {
        float ageS;
        d3dx::Vector3 eye;
        float scale;
    };
    // The scale runs from 1 to -1 within 1 s, that is 1 - 2 * age: 0.5, -0.5 and -0.75 here. The
    // last eye is straight above the particle, where the line of sight is parallel to the vertical
    // axis.
    for (const Look& look : {Look{0.25f, {3, 4, -20}, 0.5f}, Look{0.75f, {13, -6, 5}, -0.5f},
                             Look{0.875f, {3, 40, 5}, -0.75f}}) {
        rig.scene->eye = look.eye;
        rig.scene->step(look.ageS - p.ageS);
        rig.scene->animateAll(0.02f);
        EXPECT_NEAR(p.particleScale, look.scale, 1e-5f);
        EXPECT_NEAR(p.boundRadius, quadRadius * std::fabs(look.scale), 1e-5f);
        EXPECT_NEAR(p.boundRadiusSq, p.boundRadius * p.boundRadius, 1e-5f);
        EXPECT_NEAR(cornerDistance(), std::sqrt(2.0f) * std::fabs(look.scale), 1e-4f);
        expectNear(drawnNormal(), d3dx::vec3NormalizeExact(look.eye - p.boundCentre), 1e-4f);
        EXPECT_EQ(p.rollRad, roll);
    }

    // An eye on the particle gives no direction: the quad stays turned as it was.
    const d3dx::Vector3 before = drawnNormal();
    rig.scene->eye = p.boundCentre;
    rig.scene->animateAll(0.02f);
    expectNear(drawnNormal(), before);
}

TEST(Particle, DrawsAtItsFadeWithoutDepthWritesOrLightZeroAndPutsThemBack) {
    ParticleRig rig;
    ParticleDrawRig draw(rig);
    auto emitter = stillEmitter(rig, {0, 2, 0});
    emitter->setParticleAge(1.0f, 1.0f);
    emitter->fadeFraction = 0.9f;
    Particle& p = spawnOne(rig, *emitter);
    p.ageS = 0.95f;
    rig.scene->eye = {0, 2, -10};
    rig.scene->animateAll(0.02f);
    // This ambient differs from the white expected during the draw, so restoring the earlier value
    // can be told apart from leaving white in place.
    ASSERT_EQ(draw.states.setAmbient(0xFF202020u), S_OK);

    const d3dx::Plane water{0, 1, 0, 0};
    for (bool reflected : {false, true}) {
        gfx::RecordingDevice& device = rig.device();
        testrig::DrawWatch watch(device);
        if (reflected) {
            p.drawReflected(draw.layer, water);
        } else {
            p.drawGeometry(draw.layer);
        }
        const std::vector<testrig::StatesAtDraw> draws = watch.draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].rs(gfx::RenderState::ZWriteEnable), 0u);
        EXPECT_EQ(draws[0].rs(gfx::RenderState::AlphaBlendEnable), 1u);
        EXPECT_EQ(draws[0].rs(gfx::RenderState::Ambient), 0xFFFFFFFFu);
        EXPECT_NEAR(device.state().material.diffuse.a, 0.5f, 1e-5f);
        EXPECT_NEAR(device.state().material.ambient.a, 0.5f, 1e-5f);
        // The matrices apply from left to right: the particle is placed first and then mirrored in
        // the plane y = 0, which takes it from y = 2 to y = -2.
        const d3dx::Matrix world = reflected ? p.worldMatrix * d3dx::matrixReflect(water) : p.worldMatrix;
        EXPECT_EQ(device.state().transform(gfx::TransformState::World), world);

        const std::vector<std::string>& calls = device.calls();
        // Gives the index of the first matching call, or calls.size() when there is none. A
        // missing lightEnable(0, 1) would therefore still pass as later than the draw, which is
        // why its index is also compared with the size.
        const auto at = [&calls](const std::string& call) {
            return std::find(calls.begin(), calls.end(), call) - calls.begin();
        };
        const auto drawAt = std::find_if(calls.begin(), calls.end(), [](const std::string& c) {
                                return c.rfind("drawIndexedPrimitive", 0) == 0;
                            }) - calls.begin();
        EXPECT_LT(at("lightEnable(0, 0)"), drawAt);
        EXPECT_GT(at("lightEnable(0, 1)"), drawAt);
        EXPECT_LT(at("lightEnable(0, 1)"), static_cast<long>(calls.size()));
        EXPECT_EQ(device.state().rs(gfx::RenderState::ZWriteEnable), 1u);
        EXPECT_EQ(device.state().rs(gfx::RenderState::AlphaBlendEnable), 0u);
        EXPECT_EQ(device.state().rs(gfx::RenderState::Ambient), 0xFF202020u);
    }
}

// Lives of at most 0.015 s all end within one step of 0.02 s. Ten other objects are mixed in, each
// followed by 50 particles; one skipped or visited twice while the list shrinks would show a count
// other than 1.
TEST(Particle, FiveHundredLeavingInOneStepLeaveEveryOtherObjectItsOneTurn) {
    ParticleRig rig;
    auto emitter = stillEmitter(rig);
    emitter->setParticleAge(0.005f, 0.015f);
    std::vector<testrig::RecordingObject*> others;
    for (int i = 0; i < 500; ++i) {
        if (i % 50 == 0) {
            std::unique_ptr<SceneObject> o = std::make_unique<testrig::RecordingObject>(true, false);
            others.push_back(static_cast<testrig::RecordingObject*>(o.get()));
            ASSERT_TRUE(rig.scene->addObject(o));
        }
        emitter->spawnParticle();
    }
    ASSERT_EQ(rig.particles().size(), 500u);

    rig.scene->step(0.02f);
    EXPECT_TRUE(rig.particles().empty());
    ASSERT_EQ(rig.scene->objectCount(), static_cast<int>(others.size()));
    for (const testrig::RecordingObject* o : others) EXPECT_EQ(o->updates, 1);
    rig.scene->animateAll(0.02f);
    for (const testrig::RecordingObject* o : others) EXPECT_EQ(o->animations, 1);
}

TEST(Particle, OutlivesItsEmitterAndDrawsTheQuadItWasBornWith) {
    ParticleRig rig;
    {
        ParticleDrawRig draw(rig);
        auto emitter = stillEmitter(rig, {0, 0, 5});
        emitter->setParticleAge(0.5f, 0.5f);
        for (int i = 0; i < 3; ++i) emitter->spawnParticle();
        // The three particles keep the first quad alive, so its address cannot be reused for the
        // second one and comparing the pointers below is meaningful.
        const mesh::Mesh* firstQuad = emitter->particleQuad().get();
        // A new quad (a record read again) leaves the particles alive with the old one.
        ASSERT_EQ(emitter->buildBillboard("spray.qxi", sys::ContentFolder()), S_OK);
        emitter->spawnParticle();
        emitter.reset();

        const std::vector<Particle*> particles = rig.particles();
        ASSERT_EQ(particles.size(), 4u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(particles[static_cast<std::size_t>(i)]->mesh, firstQuad);
        EXPECT_NE(particles[3]->mesh, firstQuad);
        rig.scene->animateAll(0.02f);
        rig.device().clearCalls();
        for (Particle* p : particles) {
            p->visible = true;
            EXPECT_TRUE(p->draw(draw.layer));
        }
        EXPECT_EQ(rig.device().callsStartingWith("drawIndexedPrimitive").size(), 4u);
    }
    // A life of 0.5 s takes about 26 steps of 0.02 s; the bound of 30 ends the loop even if a
    // particle stays.
    for (int i = 0; i < 30 && rig.scene->objectCount() > 0; ++i) rig.scene->step(0.02f);
    EXPECT_EQ(rig.scene->objectCount(), 0);
    // Both quads are gone with the last particle that held each.
    EXPECT_EQ(rig.rig.textures.released, rig.rig.textures.taken);
    // One texture for each of the two quads built, not one for each of the four particles. The rig
    // zeroed this count after the Scene had taken its own.
    EXPECT_EQ(rig.rig.textures.taken, 2);
}

}  // namespace
}  // namespace world
