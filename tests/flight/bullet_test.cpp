// Cannon rounds: what they collide with, what a hit shows, when they leave, and that a
// long burst into the sky never fills the object table.

#include "flight/weapons/bullet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "tests/flight/weapons_rig.h"

namespace flight {
namespace {

using testrig::CountingWater;
using testrig::WeaponsRig;

// Counts what a round shows at its impact.
class CountingEffects final : public BulletImpactEffects {
public:
    // Set as a round's impactEffects, this takes the place of the scene's own impact, so calls can
    // be counted without a scene. The points are not kept.
    void impactPuff(d3dx::Vector3) override { ++puffs; }
    void impactSound(d3dx::Vector3) override { ++sounds; }
    int puffs = 0;
    int sounds = 0;
};

enum class Other { Ground, Scenery, LooseBody, Pickup, OwnCraft, OtherCraft, RemoteCraft, Round, Missile, Water, ReflectiveWater };

// The rig with one of each thing a round may touch. The shooter is player 1.
class BulletFixture : public ::testing::Test {
protected:
    BulletFixture() {
        own.playerId = 1;
        other.playerId = 2;
        remote.playerId = 3;
        remote.remote = true;
        round.ownerId = 1;
        round.setBodyPosition({0, 5, 0});
        round.setBodyLinearVelocity({0, -40, 8});
        round.impactEffects = &effects;
    }

    // A craft is represented by its first part, since contacts are with parts. Ground has no scene
    // object and gives null, which is how onCollision is told of it; canCollideWith takes a
    // reference and so cannot be asked about it.
    world::SceneObject* object(Other which) {
        switch (which) {
            case Other::Ground: return nullptr;
            case Other::Scenery: return &scenery;
            case Other::LooseBody: return &loose;
            case Other::Pickup: return &pickup;
            case Other::OwnCraft: return own.getPart(0);
            case Other::OtherCraft: return other.getPart(0);
            case Other::RemoteCraft: return remote.getPart(0);
            case Other::Round: return &secondRound;
            case Other::Missile: return &missile;
            case Other::Water: return &water;
            case Other::ReflectiveWater: return &reflective;
        }
        return nullptr;
    }

    // Has to be the first member: the rounds and bodies below are made in its world, and members
    // are destroyed in reverse order, so they leave before the world does.
    WeaponsRig rig;
    Aircraft& own = rig.boxCraft();
    Aircraft& other = rig.boxCraft();
    Aircraft& remote = rig.boxCraft();
    Bullet round{rig.scene->world()};
    Bullet secondRound{rig.scene->world()};
    PhysicsBody loose{rig.scene->world()};
    Pickup pickup{rig.scene->world()};
    Missile missile{rig.scene->world()};
    world::SceneObject scenery;
    CountingWater water{world::ObjectType::Water};
    CountingWater reflective{world::ObjectType::WaterRef};
    CountingEffects effects;
};

struct FilterCase {
    const char* name;
    Other other;
    bool collides;
};

class BulletFilterTest : public BulletFixture, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(BulletFilterTest, CollidesWithEverythingButItsOwnCraftRoundsAndMissiles) {
    const world::SceneObject* with = object(GetParam().other);
    ASSERT_NE(with, nullptr);
    EXPECT_EQ(round.canCollideWith(*with), GetParam().collides);
}

// Passing this filter does not mean that a round is used up: the remote craft collides here, yet
// the contact cases further down leave the round unspent by it.
INSTANTIATE_TEST_SUITE_P(
    Others, BulletFilterTest,
    ::testing::Values(FilterCase{"scenery", Other::Scenery, true}, FilterCase{"loose_body", Other::LooseBody, true},
                      FilterCase{"pickup", Other::Pickup, true}, FilterCase{"own_craft", Other::OwnCraft, false},
                      FilterCase{"other_craft", Other::OtherCraft, true},
                      FilterCase{"remote_craft", Other::RemoteCraft, true}, FilterCase{"round", Other::Round, false},
                      FilterCase{"missile", Other::Missile, false}, FilterCase{"water", Other::Water, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulletFixture, NothingCollidesWhileEitherSideIsMarkedNotToCollide) {
    scenery.noCollide = true;
    EXPECT_FALSE(round.canCollideWith(scenery));
    // Cleared again so that the last expectation rests on the round's own flag alone.
    scenery.noCollide = false;
    round.noCollide = true;
    EXPECT_FALSE(round.canCollideWith(scenery));
}

struct HitCase {
    const char* name;
    Other other;
    // Whether the contact uses up the round; the scene removes a round with this flag set in its
    // next step.
    bool hit;
    int puffs;
    int sounds;
    int splashes;
};

class BulletHitTest : public BulletFixture, public ::testing::WithParamInterface<HitCase> {};

TEST_P(BulletHitTest, ShowsWhatItStruck) {
    round.onCollision({}, object(GetParam().other));
    EXPECT_EQ(round.hit, GetParam().hit);
    EXPECT_EQ(effects.puffs, GetParam().puffs);
    EXPECT_EQ(effects.sounds, GetParam().sounds);
    // The two waters are summed, so a case need not say which one it touched; a single contact
    // with the reflective one makes three splashes.
    EXPECT_EQ(water.splashes + reflective.splashes, GetParam().splashes);
}

INSTANTIATE_TEST_SUITE_P(
    Contacts, BulletHitTest,
    ::testing::Values(HitCase{"ground", Other::Ground, true, 3, 1, 0}, HitCase{"scenery", Other::Scenery, true, 3, 1, 0},
                      HitCase{"local_craft", Other::OtherCraft, true, 3, 1, 0},
                      HitCase{"remote_craft_flies_on", Other::RemoteCraft, false, 0, 0, 0},
                      HitCase{"plain_water_swallows", Other::Water, true, 0, 0, 0},
                      HitCase{"reflective_water_splashes", Other::ReflectiveWater, true, 0, 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulletFixture, ASplashTakesAQuarterOfTheRoundsVelocityWhereTheRoundIs) {
    // The fixture's velocity (0, -40, 8) quartered gives (0, -10, 2). The contact passed is empty,
    // so the expected point is the round's own position.
    round.onCollision({}, &reflective);
    testrig::expectNear(reflective.lastVelocity, {0, -10, 2}, 1e-4f);
    testrig::expectNear(reflective.lastPoint, {0, 5, 0}, 1e-4f);
}

TEST_F(BulletFixture, TheScenesOwnImpactLeavesThreeSmokeParticles) {
    // With no effects installed the round falls back on its scene, which is why the scene pointer
    // has to be set before the contact.
    round.impactEffects = nullptr;
    round.scene = rig.scene.get();
    const int before = rig.countOf(world::ObjectType::Part);
    round.onCollision({}, nullptr);
    EXPECT_EQ(rig.countOf(world::ObjectType::Part), before + 3);
}

TEST(BulletLifeTest, ARoundLeavesOnceHitAfterItsLifeOrBelowTheScene) {
    WeaponsRig rig;
    rig.scene->boxOrigin.y = -1000.0f;
    // Hands a round to the scene and returns a plain reference, good until the scene removes the
    // round: struck must not be touched after the first step below. EXPECT is used because ASSERT
    // cannot leave a lambda that returns a value.
    const auto fire = [&](d3dx::Vector3 at) -> Bullet& {
        auto made = std::make_unique<Bullet>(rig.scene->world());
        made->scene = rig.scene.get();
        made->setBodyPosition(at);
        dBodyEnable(made->body);
        Bullet& b = *made;
        std::unique_ptr<world::SceneObject> owned = std::move(made);
        EXPECT_TRUE(rig.scene->addObject(owned));
        return b;
    };
    Bullet& struck = fire({0, 100, 0});
    fire({0, 100, 0});
    fire({0, -999, 0});  // falls through the scene's floor within its first steps
    const std::int64_t bodies = PhysicsBody::openWorldBodyCount();
    struck.hit = true;
    // A step is 0.02 s. After 26 steps, 0.52 s, the low round has fallen 1.3 m and passed the
    // floor 1 m below its start. The remaining one falls about 490 m in ten seconds, from 100 to
    // -390, far above the floor at -1000, so its age alone removes it: present after 496 steps,
    // gone after 501.
    rig.steps(1);
    EXPECT_EQ(rig.countOf(world::ObjectType::Bullet), 2);
    rig.steps(25);
    EXPECT_EQ(rig.countOf(world::ObjectType::Bullet), 1) << "the falling round left below the floor";
    rig.steps(470);
    EXPECT_EQ(rig.countOf(world::ObjectType::Bullet), 1) << "9.92 s in the air";
    rig.steps(5);
    EXPECT_EQ(rig.countOf(world::ObjectType::Bullet), 0);
    EXPECT_EQ(PhysicsBody::openWorldBodyCount(), bodies - 3) << "each round takes its ODE body with it";
}

TEST(BulletLifeTest, ARoundFiredAtACraftAheadBreaksItCreditsTheShooterAndLeaves) {
    WeaponsRig rig;
    rig.grids(200.0f);
    rig.scene->bulletMesh = rig.boxMesh({-0.02f, -0.02f, -0.15f}, {0.02f, 0.02f, 0.15f});
    Aircraft& shooter = rig.boxCraft();
    Aircraft& target = rig.boxCraft();
    shooter.playerId = 1;
    target.playerId = 2;
    // Both craft are frozen in the air 40 m apart along z, so neither falls out of the line of
    // fire while the rounds cross.
    for (auto [craft, at] : {std::pair{&shooter, d3dx::Vector3{0, 20, 0}}, std::pair{&target, d3dx::Vector3{0, 20, 40}}}) {
        craft->moveCraft(at);
        craft->disableBodies();
        craft->awake = false;
    }
    shooter.refillAmmo();
    shooter.fireWeapon(0, 0);
    ASSERT_EQ(rig.countOf(world::ObjectType::Bullet), shooter.gunCount);
    // Ends with the step that kills the target; the rounds have at most 50 steps, one second, to
    // cover the 40 m.
    for (int step = 0; step < 50 && !target.dead; ++step) rig.scene->physicsStep(testrig::kSceneStepS);
    EXPECT_TRUE(target.dead);
    EXPECT_EQ(target.firstAttacker, 1);
    EXPECT_EQ(target.messageRecord.code, kMessageHit);
    EXPECT_FALSE(shooter.dead) << "its own rounds pass through it";
    // A round marked as hit leaves in the step after, so one more is needed before counting.
    rig.steps(1);
    EXPECT_EQ(rig.countOf(world::ObjectType::Bullet), 0) << "every round struck and left";
}

TEST(BulletLifeTest, ARoundIntoTheGroundPuffsItsSmokeThereAndLeaves) {
    WeaponsRig rig;
    rig.ground(0.0f);
    rig.grids();
    rig.scene->bulletMesh = rig.boxMesh({-0.02f, -0.02f, -0.15f}, {0.02f, 0.02f, 0.15f});
    auto made = std::make_unique<Bullet>(rig.scene->world());
    made->scene = rig.scene.get();
    // Passed as a bare pointer: the scene still holds the mesh, and removing the round must leave
    // it alone.
    made->setModel(rig.scene->bulletMesh.get());
    made->setBodyPosition({3, 4, 3});
    made->bodyPostStep();
    made->moveCollisionShape();
    made->moveCollisionShape();
    made->setBodyLinearVelocity({0, -150, 0});
    dBodyEnable(made->body);
    std::unique_ptr<world::SceneObject> owned = std::move(made);
    ASSERT_TRUE(rig.scene->addObject(owned));
    // 3 m a step: the round is under the ground when the ground's contacts first meet it.
    rig.steps(5);
    EXPECT_EQ(rig.countOf(world::ObjectType::Bullet), 0);
    // Also keeps the loop below from passing with no particles to look at.
    EXPECT_EQ(rig.countOf(world::ObjectType::Part), 3);
    // From 4 m the round goes to about 1 and then to -2. A puff placed at the round itself would
    // fall well short of the lower bound, so the bounds check that it started on the surface.
    for (const world::SceneObject* o : rig.scene->sceneObjects()) {
        if (o->type == world::ObjectType::Part) {
            // Puffed on the surface where the round went in, rising since.
            EXPECT_GT(o->boundCentre.y, -0.01f);
            EXPECT_LT(o->boundCentre.y, 0.5f);
        }
    }
    EXPECT_NE(rig.scene->bulletMesh, nullptr) << "the scene's mesh stays";
}

TEST(BulletLifeTest, TenThousandRoundsIntoTheSkyNeverFillTheObjectTable) {
    WeaponsRig rig;
    rig.scene->bulletMesh = rig.boxMesh({-0.02f, -0.02f, -0.05f}, {0.02f, 0.02f, 0.05f});
    Aircraft& craft = rig.boxCraft();
    craft.playerId = 0;
    craft.gunCount = 2;
    // Nose straight up: every round climbs and nothing is in its way.
    craft.setCraftRotation(d3dx::matrixRotationX(-std::numbers::pi_v<float> / 2));
    craft.moveCraft({0, 50, 0});
    craft.disableBodies();
    craft.awake = false;
    const std::int64_t bodies = PhysicsBody::openWorldBodyCount();
    int fired = 0;
    int most = 0;
    // Four rounds every step for 25 s: far more than the table holds if none left.
    while (fired < 10000) {
        // Two guns fire two rounds a call, so two calls make four and 10000 rounds take 2500
        // steps. Refilling each time keeps the guns from running dry.
        craft.refillAmmo();
        craft.fireWeapon(0, 0);
        craft.fireWeapon(0, 0);
        fired += 4;
        rig.scene->physicsStep(testrig::kSceneStepS);
        most = std::max(most, rig.countOf(world::ObjectType::Bullet));
    }
    // Ten seconds are 500 steps, plus one for the removal, at four rounds a step: at most 2004
    // alive at once.
    EXPECT_LE(most, 4 * 501) << "no round outlives its ten seconds by more than a step";
    EXPECT_LT(rig.scene->objectCount(), world::kMaxSceneObjects);
    // Long enough for the last burst to reach its age limit. The ODE body count must then be back
    // at the value taken before the first shot.
    rig.steps(502);
    EXPECT_EQ(rig.countOf(world::ObjectType::Bullet), 0);
    EXPECT_EQ(PhysicsBody::openWorldBodyCount(), bodies);
}

}  // namespace
}  // namespace flight
