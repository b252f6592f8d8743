// The particle emitter: its emission timer, the particles it spawns (values drawn from
// the world's generator in a fixed order, directions spread in the cone), the particle
// setting, and the PART_EMIT record written and read back, with hostile records refused.

#include "world/particles/particle_emitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "engine/sys/rand15.h"
#include "tests/world/particle_rig.h"
#include "tests/world/scene_object_rig.h"

namespace world {
namespace {

using testrig::ParticleRig;

constexpr double kPi = std::numbers::pi;

struct TimerCase {
    const char* name;
    float intervalS;
    float dtS;
    // Particles spawned by each step in turn.
    std::vector<int> spawnsPerStep;
    float timerAfterS;
};

class EmitterTimerTest : public ::testing::TestWithParam<TimerCase> {};

// Updates the emitter by hand, as the rig keeps it outside the Scene. The Scene itself is not
// stepped here, so no particle ages or leaves, and the growth of the particle count is what one
// update spawned.
TEST_P(EmitterTimerTest, SpawnsEachTimeTheTimerPassesTheInterval) {
    const TimerCase& c = GetParam();
    ParticleRig rig;
    auto emitter = rig.emitter();
    emitter->intervalS = c.intervalS;
    std::size_t before = 0;
    for (std::size_t step = 0; step < c.spawnsPerStep.size(); ++step) {
        emitter->update(c.dtS);
        const std::size_t now = rig.particles().size();
        EXPECT_EQ(static_cast<int>(now - before), c.spawnsPerStep[step]) << "step " << step + 1;
        before = now;
    }
    // The remainder is checked as well: a timer reset to zero after a spawn would give the same
    // counts in the first case, where 0.06 - 0.05 must leave 0.01.
    EXPECT_NEAR(emitter->spawnTimerS, c.timerAfterS, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Intervals, EmitterTimerTest,
    ::testing::Values(TimerCase{"third_step_keeps_the_rest", 0.05f, 0.02f, {0, 0, 1}, 0.01f},
                      TimerCase{"not_at_the_interval_exactly", 0.05f, 0.025f, {0, 0, 1}, 0.025f},
                      TimerCase{"several_in_one_step", 0.25f, 0.625f, {2, 2}, 0.25f},
                      TimerCase{"never_with_interval_0", 0.0f, 1.0f, {0, 0}, 0.0f},
                      TimerCase{"never_with_a_negative_interval", -1.0f, 1.0f, {0}, 0.0f},
                      // 20000 asked per step: the backlog is dropped, not carried on.
                      TimerCase{"capped_per_update", 1e-6f, 0.02f, {kMaxSpawnsPerUpdate, kMaxSpawnsPerUpdate}, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParticleEmitter, WithParticleEffectsOffSpawnsNothingAndDrawsNoRandomValue) {
    SceneSettings settings;
    settings.particleEffects = false;
    ParticleRig rig(settings);
    auto emitter = rig.emitter();
    emitter->intervalS = 0.01f;
    sys::srand15(7);
    emitter->update(0.5f);
    emitter->spawnParticle();  // as code-driven emitters are told to
    EXPECT_EQ(rig.scene->objectCount(), 0);
    // A second generator with the same seed gives the value the world's generator must still
    // return first. A draw made while the setting is off would shift the sequence for whatever
    // uses the generator next.
    sys::Rand15 untouched(7);
    EXPECT_EQ(sys::rand15(), untouched.next());

    emitter->scene = nullptr;  // an emitter that knows no scene has nowhere to spawn
    emitter->spawnParticle();
    EXPECT_EQ(rig.scene->objectCount(), 0);
}

// The order of the draws is part of the behaviour: moving or adding one in spawnParticle changes
// the later values for a given seed. Each range has a min below its max, since equal ends would
// hide a swapped draw.
TEST(ParticleEmitter, DrawsEveryParticleValueFromTheWorldGeneratorInItsOrder) {
    ParticleRig rig;
    auto emitter = rig.emitter();
    emitter->setParticleAge(1.0f, 3.0f);
    emitter->fadeFraction = 0.5f;
    emitter->startScaleMin = 0.5f;
    emitter->startScaleMax = 1.5f;
    emitter->endScaleMin = 2.0f;
    emitter->endScaleMax = 4.0f;
    emitter->spinMinDeg = 0.0f;
    emitter->spinMaxDeg = 90.0f;
    emitter->setEmitDirection({0, 1, 0}, 10.0f, 40.0f);
    emitter->setParticleSpeed(5.0f, 9.0f);
    emitter->gravity = {0, -3, 0};
    emitter->slowing = 0.25f;
    emitter->windDrift = true;
    emitter->boundCentre = {1, 2, 3};

    for (std::uint32_t seed : {1234u, 99u}) {
        sys::srand15(seed);
        emitter->spawnParticle();
        const std::vector<Particle*> spawned = rig.particles();
        ASSERT_FALSE(spawned.empty());
        const Particle& p = *spawned.back();

        // Replays the spawn with a private generator of the same seed. Each value gets its own
        // statement because the order of the calls is what is tested, and one joint expression
        // would leave that order unspecified.
        sys::Rand15 expected(seed);
        // A draw lies between 0 and 32767, so u covers 0 to 1 with both ends. A range becomes min
        // + (max - min) * u: u = 0.5 gives a life of 1 + 2 * 0.5 = 2 s.
        auto u = [&expected] { return expected.next() / 32767.0; };
        const double life = 1.0 + 2.0 * u();
        const double start = 0.5 + u();
        const double end = 2.0 + 2.0 * u();
        const double roll = 90.0 * u() * kPi / 180.0;
        double cone = (10.0 + 30.0 * u()) * kPi / 180.0;
        // The low bit of a whole draw picks the side the cone angle tilts to. The draw is spent
        // whichever side comes out, so the azimuth takes the seventh value and the speed the
        // eighth.
        if (expected.next() & 1) cone = -cone;
        const double azimuth = 2.0 * kPi * u();
        const double speed = 5.0 + 4.0 * u();

        EXPECT_NEAR(p.lifeS, life, 1e-5);
        EXPECT_NEAR(p.fadeStartS, 0.5 * life, 1e-5);
        EXPECT_NEAR(p.startScale, start, 1e-5);
        EXPECT_NEAR(p.endScale, end, 1e-5);
        EXPECT_NEAR(p.rollRad, roll, 1e-5);
        // Up tilted by the cone about +x, then turned by the azimuth about +y (left-handed).
        EXPECT_NEAR(p.velocity.x, speed * std::sin(cone) * std::sin(azimuth), 1e-4);
        // With speed 6, a cone of 30 degrees and an azimuth of 90 degrees the velocity is (3,
        // 5.196, 0). Height depends on speed and cone alone; flipping the cone's sign reverses x
        // and z but leaves y.
        EXPECT_NEAR(p.velocity.y, speed * std::cos(cone), 1e-4);
        EXPECT_NEAR(p.velocity.z, speed * std::sin(cone) * std::cos(azimuth), 1e-4);
        // The generator stands where the eight draws left it.
        EXPECT_EQ(sys::rand15(), expected.next());

        EXPECT_EQ(p.ageS, 0.0f);
        EXPECT_EQ(p.boundCentre, (d3dx::Vector3{1, 2, 3}));
        EXPECT_EQ(p.worldMatrix.m[3][0], 1.0f);
        EXPECT_EQ(p.worldMatrix.m[3][2], 3.0f);
        EXPECT_EQ(p.gravity, emitter->gravity);
        EXPECT_EQ(p.slowing, 0.25f);
        EXPECT_TRUE(p.windDrift);
        EXPECT_EQ(p.mesh, emitter->particleQuad().get());
        EXPECT_EQ(p.scene, rig.scene.get());
        EXPECT_EQ(p.type, ObjectType::Part);
        EXPECT_TRUE(p.dynamic && p.alphaBlend);
        EXPECT_FALSE(p.collidable || p.castsShadows || p.receivesShadows);
    }
}

// direction is what setEmitDirection receives and may have any length, even zero. axis is the
// outcome expected from it; the test normalises axis, so it need not be a unit vector either.
struct ConeCase {
    const char* name;
    d3dx::Vector3 direction;
    // The direction particles are spread around.
    d3dx::Vector3 axis;
    float coneMinDeg;
    float coneMaxDeg;
};

class EmitterConeTest : public ::testing::TestWithParam<ConeCase> {};

TEST_P(EmitterConeTest, SpreadsParticlesAllAroundWithinTheCone) {
    const ConeCase& c = GetParam();
    ParticleRig rig;
    auto emitter = rig.emitter();
    emitter->setEmitDirection(c.direction, c.coneMinDeg, c.coneMaxDeg);
    emitter->setParticleSpeed(4.0f, 6.0f);
    const d3dx::Vector3 axis = d3dx::vec3NormalizeExact(c.axis);
    // The unit axis makes this catch a turned direction as well as one left unnormalised: (0, 0,
    // -3) taken as it is would give 3.
    EXPECT_NEAR(d3dx::vec3Dot(emitter->direction, axis), 1.0f, 1e-6f);
    EXPECT_NEAR(d3dx::vec3Dot(emitter->perpendicularAxis, axis), 0.0f, 1e-6f);
    // The perpendicular may have another length than 1, but it must be clearly longer than zero,
    // or normalising it below would give no usable direction.
    EXPECT_GT(d3dx::vec3Length(emitter->perpendicularAxis), 0.05f);

    sys::srand15(42);
    for (int i = 0; i < 300; ++i) emitter->spawnParticle();
    const d3dx::Vector3 side = d3dx::vec3NormalizeExact(emitter->perpendicularAxis);
    // axis, side and other are unit vectors at right angles, so the signs of a velocity along side
    // and other tell which quarter around the axis the particle flies into.
    const d3dx::Vector3 other = d3dx::vec3Cross(axis, side);
    std::set<int> quadrants;
    for (const Particle* p : rig.particles()) {
        const float speed = d3dx::vec3Length(p->velocity);
        EXPECT_GE(speed, 4.0f - 1e-4f);
        EXPECT_LE(speed, 6.0f + 1e-4f);
        // For a particle flying along the axis, rounding can push the quotient just past 1; acos
        // would then return NaN and fail both comparisons.
        const double cosine = std::clamp(d3dx::vec3Dot(p->velocity, axis) / speed, -1.0f, 1.0f);
        const double angleDeg = std::acos(cosine) * 180.0 / kPi;
        EXPECT_GE(angleDeg, c.coneMinDeg - 0.05);
        EXPECT_LE(angleDeg, c.coneMaxDeg + 0.05);
        const bool onSide = d3dx::vec3Dot(p->velocity, side) > 0;
        const bool onOther = d3dx::vec3Dot(p->velocity, other) > 0;
        // The two signs form a number from 0 to 3. All four must turn up, which catches particles
        // bunched on one side although each lies within the cone.
        quadrants.insert((onSide ? 1 : 0) + (onOther ? 2 : 0));
    }
    EXPECT_EQ(rig.particles().size(), 300u);
    EXPECT_EQ(quadrants.size(), 4u);
}

// Up and down are parallel to the vertical, where a perpendicular made by crossing with it would
// vanish. Equal limits of 20 allow no spread in the angle but still a full circle of azimuths. A
// zero direction falls back to straight up.
INSTANTIATE_TEST_SUITE_P(Directions, EmitterConeTest,
                         ::testing::Values(ConeCase{"down", {0, -1, 0}, {0, -1, 0}, 10, 30},
                                           ConeCase{"up_default_cone", {0, 1, 0}, {0, 1, 0}, 0, 45},
                                           ConeCase{"along_z_fixed_angle", {0, 0, -3}, {0, 0, -1}, 20, 20},
                                           ConeCase{"slanted", {1, 1, 1}, {1, 1, 1}, 5, 15},
                                           ConeCase{"zero_points_up", {0, 0, 0}, {0, 1, 0}, 10, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// Records read with a scene that caches "mill.x".
class EmitterRecordTest : public ::testing::Test {
protected:
    void SetUp() override { scene.addMesh("mill.x", mill); }
    // Clears the error first, so that a message checked afterwards belongs to the latest record.
    // The text starts at the model name, as the emitter reads what follows TYPE and PART_EMIT.
    Status read(ParticleEmitter& e, const std::string& text) {
        sys::TokenReader in(text);
        error.clear();
        return e.readObjectRecord(in, scene, error);
    }
    static std::string written(const SceneObject& o) {
        RecordWriter out;
        o.writeObjectRecord(out);
        return out.text();
    }
    // What the loader hands over: the record after its type word and name.
    static std::string afterTypeName(const std::string& record) {
        sys::TokenReader in(record);
        EXPECT_TRUE(in.skip() && in.skip());
        return record.substr(in.position());
    }
    std::unique_ptr<ParticleEmitter> make() { return emitterCreate(*draw.device, draw.textures); }

    // Members are built in the order they are declared, and mill comes out of draw.box(), so draw
    // must stay above it.
    testrig::DrawRig draw;
    mesh::Mesh& mill = draw.box({-1, 0, -1}, {1, 4, 1});
    testrig::FakeScene scene;
    std::string error;
};

TEST_F(EmitterRecordTest, ANewEmitterWritesItsDefaults) {
    // AGE holds the shortest life, the longest life and the fade fraction; SCA holds the start
    // range, then the end range. Spaces and tabs are compared too, so a change in layout alone
    // fails here.
    EXPECT_EQ(written(*make()),
              "TYPE PART_EMIT  \tNULL  \tNULL  \tGRAV 0 -10 0  \tPOS 0 0 0 \tDIR 0 1 0  \tANG 0 45 \tSPIN 0 360 \t"
              "VEL 10 15 \tAGE 1 1.5 0.9 \tSCA 1 1 1 1 \tFREQ 1 \tSLOW 0 \tWIND 0 \t");
}

TEST_F(EmitterRecordTest, ReadsEveryGroupWritesTheSameLayoutAndReadsBack) {
    auto emitter = make();
    ASSERT_EQ(read(*emitter, "mill.x  \tsmoke.qxi  \tGRAV 0 -2.5 0  \tPOS 10 20 30 \tDIR 0 2 0  \tANG 5 25 \t"
                             "SPIN 10 90 \tVEL 3 4 \tAGE 0.5 2 0.75 \tSCA 0.25 0.5 -1.5 3 \tFREQ 0.125 \t"
                             "SLOW 0.0625 \tWIND 7 \t"),
              S_OK)
        << error;
    EXPECT_EQ(emitter->gravity, (d3dx::Vector3{0, -2.5f, 0}));
    EXPECT_EQ(emitter->position, (d3dx::Vector3{10, 20, 30}));
    // The position in the record also becomes boundCentre, which is where new particles are
    // placed; setting position alone would leave them spawning at the old place.
    EXPECT_EQ(emitter->boundCentre, (d3dx::Vector3{10, 20, 30}));
    EXPECT_EQ(emitter->direction, (d3dx::Vector3{0, 1, 0}));
    EXPECT_EQ(emitter->coneMinDeg, 5.0f);
    EXPECT_EQ(emitter->coneMaxDeg, 25.0f);
    EXPECT_EQ(emitter->spinMaxDeg, 90.0f);
    EXPECT_EQ(emitter->speedMaxMps, 4.0f);
    EXPECT_EQ(emitter->lifeMinS, 0.5f);
    EXPECT_EQ(emitter->fadeFraction, 0.75f);
    EXPECT_EQ(emitter->endScaleMin, -1.5f);
    EXPECT_EQ(emitter->intervalS, 0.125f);
    EXPECT_EQ(emitter->slowing, 0.0625f);
    // WIND 7 reads as true and is written back as 1, so the number itself is not kept.
    EXPECT_TRUE(emitter->windDrift);
    EXPECT_EQ(emitter->mesh, &mill);
    // The model is the one name asked of the scene's cache; the texture name ends up in the quad's
    // material instead.
    EXPECT_EQ(scene.requests, std::vector<std::string>{"mill.x"});
    ASSERT_NE(emitter->particleQuad(), nullptr);
    ASSERT_EQ(emitter->particleQuad()->meshMaterials().size(), 1u);
    EXPECT_EQ(emitter->particleQuad()->meshMaterials()[0].textureFilename, std::optional<std::string>("smoke.qxi"));
    EXPECT_EQ(emitter->particleQuad()->vertexCount(), 4);
    EXPECT_EQ(emitter->particleQuad()->faceCount(), 2);

    const std::string text = written(*emitter);
    EXPECT_EQ(text, "TYPE PART_EMIT  \tmill.x  \tsmoke.qxi  \tGRAV 0 -2.5 0  \tPOS 10 20 30 \tDIR 0 2 0  \t"
                    "ANG 5 25 \tSPIN 10 90 \tVEL 3 4 \tAGE 0.5 2 0.75 \tSCA 0.25 0.5 -1.5 3 \tFREQ 0.125 \t"
                    "SLOW 0.0625 \tWIND 1 \t");
    auto copy = make();
    ASSERT_EQ(read(*copy, afterTypeName(text)), S_OK) << error;
    EXPECT_EQ(written(*copy), text);

    emitter->writesRecord = false;
    EXPECT_EQ(written(*emitter), "");
}

TEST_F(EmitterRecordTest, NullNamesAskTheCacheNothingAndAnUnseenEmitterDrawsNothing) {
    auto emitter = make();
    ASSERT_EQ(read(*emitter, "null NULL GRAV 0 0 0 POS 1 2 3 DIR 0.3 -0.2 0.1 ANG 0 0 SPIN 0 0 VEL 1 1 "
                             "AGE 1 1 0.5 SCA 1 1 1 1 FREQ 0 SLOW 0 WIND 0"),
              S_OK)
        << error;
    EXPECT_TRUE(scene.requests.empty());
    EXPECT_EQ(emitter->mesh, nullptr);
    ASSERT_NE(emitter->particleQuad(), nullptr) << "the particles still have their quad";
    EXPECT_FALSE(emitter->particleQuad()->meshMaterials()[0].textureFilename.has_value());
    // The direction is written as given, not as normalised.
    const std::string head = "TYPE PART_EMIT  \tNULL  \tNULL  \tGRAV 0 0 0  \tPOS 1 2 3 \tDIR 0.3 -0.2 0.1  \t";
    // rfind from position 0 can match at the very start alone, which makes this a prefix test. A
    // normalised direction would begin with about 0.802 instead of 0.3.
    EXPECT_EQ(written(*emitter).rfind(head, 0), 0u) << written(*emitter);

    // Without a model the emitter is invisible: no culling, key or draw of its own.
    emitter->scene = &scene;
    emitter->distanceKey = -1.0f;
    emitter->visible = true;
    emitter->updateDistanceKey({100, 0, 0});
    emitter->selectShadowLod();
    EXPECT_EQ(emitter->distanceKey, -1.0f);
    EXPECT_EQ(emitter->shadowLod, -1);
    draw.device->clearCalls();
    emitter->drawGeometry(*draw.layer);
    emitter->drawReflected(*draw.layer, {0, 1, 0, 0});
    EXPECT_TRUE(draw.device->callsStartingWith("drawIndexedPrimitive").empty());

    // Gives the same emitter a model, after which the same calls take effect. This shows that
    // their silence before came from the missing model. The call list was empty until now, so a
    // draw found below is a new one.
    ASSERT_EQ(read(*emitter, "mill.x NULL GRAV 0 0 0 POS 1 2 3 DIR 0 1 0 ANG 0 0 SPIN 0 0 VEL 1 1 "
                             "AGE 1 1 0.5 SCA 1 1 1 1 FREQ 0 SLOW 0 WIND 0"),
              S_OK)
        << error;
    emitter->updateDistanceKey({100, 0, 0});
    EXPECT_GT(emitter->distanceKey, 0.0f);
    emitter->drawGeometry(*draw.layer);
    EXPECT_FALSE(draw.device->callsStartingWith("drawIndexedPrimitive").empty());
}

struct HostileEmitterRecord {
    const char* name;
    const char* text;
    // Part of the error text.
    const char* says;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class EmitterHostileRecordTest : public EmitterRecordTest,
                                 public ::testing::WithParamInterface<HostileEmitterRecord> {};

TEST_P(EmitterHostileRecordTest, IsRefusedAndChangesNothing) {
    auto emitter = make();
    ASSERT_EQ(read(*emitter, "mill.x  \tsmoke.qxi  \tGRAV 0 -2 0  \tPOS 1 2 3 \tDIR 0 1 0  \tANG 5 25 \tSPIN 0 90 \t"
                             "VEL 3 4 \tAGE 0.5 2 0.75 \tSCA 1 1 2 2 \tFREQ 0.5 \tSLOW 0 \tWIND 1 \t"),
              S_OK)
        << error;
    const std::string before = written(*emitter);
    const mesh::Mesh* quad = emitter->particleQuad().get();
    scene.requests.clear();

    EXPECT_EQ(read(*emitter, GetParam().text), E_FAIL);
    EXPECT_NE(error.find("PART_EMIT record"), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
    // The written text covers the record's groups but not the objects behind them, so the quad,
    // the mesh and the bounding centre are compared separately. The empty request list shows that
    // no model is looked up for a record that ends in refusal.
    EXPECT_EQ(written(*emitter), before);
    EXPECT_EQ(emitter->particleQuad().get(), quad);
    EXPECT_EQ(emitter->mesh, &mill);
    EXPECT_EQ(emitter->boundCentre, (d3dx::Vector3{1, 2, 3}));
    EXPECT_TRUE(scene.requests.empty());
}

// The last column is the group or name the error must mention. AGE breaks off after two of its
// three numbers; 1e39 exceeds the largest float, about 3.4e38; 99999999999 exceeds the largest
// 32-bit int, 2147483647. nan and inf have their own cases because number parsers such as strtof
// accept them, so a successful parse is not enough. The two path cases carry good numbers and fail
// on the name alone.
INSTANTIATE_TEST_SUITE_P(
    Records, EmitterHostileRecordTest,
    ::testing::Values(
        HostileEmitterRecord{"empty", "", "model name"},
        HostileEmitterRecord{"ends_after_the_names", "a.x b.qxi", "GRAV"},
        HostileEmitterRecord{"ends_inside_age", "a.x b.qxi GRAV 0 0 0 POS 0 0 0 DIR 0 1 0 ANG 1 2 SPIN 0 0 "
                                                "VEL 1 2 AGE 1 2", "AGE"},
        HostileEmitterRecord{"word_for_a_speed", "a.x b.qxi GRAV 0 0 0 POS 0 0 0 DIR 0 1 0 ANG 1 2 SPIN 0 0 "
                                                 "VEL fast 2 AGE 1 2 0.9 SCA 1 1 1 1 FREQ 1 SLOW 0 WIND 0", "VEL"},
        HostileEmitterRecord{"nan_gravity", "a.x b.qxi GRAV 0 nan 0 POS 0 0 0 DIR 0 1 0 ANG 1 2 SPIN 0 0 "
                                            "VEL 1 2 AGE 1 2 0.9 SCA 1 1 1 1 FREQ 1 SLOW 0 WIND 0", "GRAV"},
        HostileEmitterRecord{"infinite_interval", "a.x b.qxi GRAV 0 0 0 POS 0 0 0 DIR 0 1 0 ANG 1 2 SPIN 0 0 "
                                                  "VEL 1 2 AGE 1 2 0.9 SCA 1 1 1 1 FREQ inf SLOW 0 WIND 0", "FREQ"},
        HostileEmitterRecord{"scale_beyond_float", "a.x b.qxi GRAV 0 0 0 POS 0 0 0 DIR 0 1 0 ANG 1 2 SPIN 0 0 "
                                                   "VEL 1 2 AGE 1 2 0.9 SCA 1 1e39 1 1 FREQ 1 SLOW 0 WIND 0", "SCA"},
        HostileEmitterRecord{"wind_not_a_number", "a.x b.qxi GRAV 0 0 0 POS 0 0 0 DIR 0 1 0 ANG 1 2 SPIN 0 0 "
                                                  "VEL 1 2 AGE 1 2 0.9 SCA 1 1 1 1 FREQ 1 SLOW 0 WIND on", "WIND"},
        HostileEmitterRecord{"wind_beyond_int", "a.x b.qxi GRAV 0 0 0 POS 0 0 0 DIR 0 1 0 ANG 1 2 SPIN 0 0 "
                                                "VEL 1 2 AGE 1 2 0.9 SCA 1 1 1 1 FREQ 1 SLOW 0 WIND 99999999999",
                             "WIND"},
        HostileEmitterRecord{"model_leaves_its_folder", "../a.x b.qxi GRAV 0 0 0 POS 0 0 0 DIR 0 1 0 ANG 1 2 "
                                                        "SPIN 0 0 VEL 1 2 AGE 1 2 0.9 SCA 1 1 1 1 FREQ 1 SLOW 0 WIND 0",
                             "model name"},
        HostileEmitterRecord{"absolute_texture", "a.x /tmp/b.qxi GRAV 0 0 0 POS 0 0 0 DIR 0 1 0 ANG 1 2 SPIN 0 0 "
                                                 "VEL 1 2 AGE 1 2 0.9 SCA 1 1 1 1 FREQ 1 SLOW 0 WIND 0",
                             "texture name"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace world
