// Missiles: acquiring a target at the edges of the cone and the range, steering, pulling
// up near the ground, coasting after burn-out, touches while lying, carried and dropped,
// and the whole life in the physics scene: collected, mounted, launched, seeking a craft,
// hitting it, exploding and back home after 30 s.

#include "flight/weapons/missile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "engine/sound/sound_system.h"
#include "engine/sound/wave_file.h"
#include "flight/weapons/bullet.h"
#include "platform/audio/null_audio_device.h"
#include "tests/engine/sound/sound_fixtures.h"
#include "tests/flight/weapons_rig.h"

namespace flight {
namespace {

using testrig::WeaponsRig;

// std::acos answers in radians, while the cone, the locked angle and the cases here are in
// degrees; one radian is about 57.3 of them.
constexpr float kDegPerRad = 180.0f / std::numbers::pi_v<float>;

// The nose is the body's local +z axis turned into the world. It goes through the normal
// transform, which leaves out translation, so the result is a direction and not a point.
d3dx::Vector3 noseOf(const PhysicsBody& body) {
    return d3dx::vec3TransformNormal({0, 0, 1}, body.bodyRotationMatrix());
}

// Both vectors are normalised first, so callers may pass velocities or offsets of any length but
// zero. The clamp is needed because rounding can push the dot product of two parallel unit vectors
// just past 1, where acos gives NaN and every comparison with it fails.
float angleBetweenDeg(d3dx::Vector3 a, d3dx::Vector3 b) {
    const float c = d3dx::vec3Dot(d3dx::vec3Normalize(a), d3dx::vec3Normalize(b));
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * kDegPerRad;
}

// A rig with a carrier craft hanging still in the air (its bodies asleep), one mount
// point below its root, and a lying missile in the scene.
class MissileFixture : public ::testing::Test {
protected:
    // The one mount sits 1 m straight below the root, so tests can work out the missile's place
    // from the carrier's: a carrier at height 301 holds it at 300. The player id 1 is what later
    // shows up as the missile's ownerId and the target's firstAttacker.
    MissileFixture() {
        carrier.playerId = 1;
        carrier.mountCount = 1;
        carrier.mountPoints[0] = {0, -1, 0};
    }

    // The craft hangs at `at`, nose along +z, and takes no step of its own.
    static void hang(Aircraft& craft, d3dx::Vector3 at) {
        // The craft is posed first and put to sleep last. ODE neither integrates a disabled body
        // nor pulls it down, so the craft stays exactly where the angles and distances of a test
        // were worked out.
        craft.moveCraft(at);
        craft.aircraftPostStep();
        craft.disableBodies();
        craft.awake = false;
    }

    // The missile mounted on the carrier hanging at `at`, then launched.
    void launchFrom(d3dx::Vector3 at) {
        // The carrier must be in place before it collects, since the missile leaves from wherever
        // its mount is. A failed ASSERT here returns from this helper only and the calling test
        // still runs on, so the first failure reported is the one to look at.
        hang(carrier, at);
        missile.collect(carrier);
        ASSERT_TRUE(missile.isMounted());
        ASSERT_GE(carrier.releaseMounted(), 0);
        ASSERT_TRUE(missile.isFlying());
    }

    // Steps with a seek before each, as the match seeks once per frame.
    void fly(int steps, std::vector<PhysicsBody*> candidates) {
        // The candidates are offered again before each step because a seek with a list that lacks
        // the target drops it. One step is 0.02 s, so 50 steps are one second; an empty list flies
        // the missile without a target.
        for (int i = 0; i < steps; ++i) {
            missile.seek(candidates);
            rig.scene->physicsStep(testrig::kSceneStepS);
        }
    }

    // The rig must stay declared first: members are initialised in order of declaration, and the
    // two references below are bound to objects that the rig creates.
    WeaponsRig rig;
    Aircraft& carrier = rig.boxCraft();
    Missile& missile = rig.lyingMissile({0, 0.4f, 0});
};

// ---- acquiring ----

struct SeekCase {
    // The name becomes the suffix of the generated test, so it has to be unique within the suite
    // and made of letters, digits and underscores.
    const char* name;
    d3dx::Vector3 at;  // from the missile, whose nose points along +z
    bool acquired;
};

class MissileSeekTest : public MissileFixture, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(MissileSeekTest, TakesACandidateStrictlyInsideTheConeAndTheRange) {
    // At 300 m the ground plays no part, and the launched missile keeps its nose along +z, the
    // direction from which the cases measure their angles.
    launchFrom({0, 300, 0});
    const d3dx::Vector3 from = missile.bodyPosition();
    Aircraft& other = rig.boxCraft();
    hang(other, from + GetParam().at);
    // The cases lie within centimetres of a limit, so this first proves that the craft's root
    // really hangs at the asked offset. Without it a wrongly placed craft could pass as a refused
    // one.
    testrig::expectNear(other.getPart(0)->bodyPosition() - from, GetParam().at, 1e-3f);
    PhysicsBody* root = other.getPart(0);
    missile.seek(std::vector<PhysicsBody*>{root});
    // One outcome has to show in five places at once: the missile's lock, its angle, and the flags
    // on the candidate's root part. A refused candidate keeps both flags clear and leaves the
    // angle at 180, the value for no target.
    EXPECT_EQ(missile.isLockedOn(), GetParam().acquired);
    EXPECT_EQ(root->missileTracked, GetParam().acquired);
    EXPECT_EQ(root->missileWarning, GetParam().acquired) << "it flies: the target is warned";
    EXPECT_EQ(missile.angleToTarget() < 180.0f, GetParam().acquired);
}

// Both limits are exclusive: 5 m and 500 m are refused, 5.05 m and 499.9 m taken. For the cone,
// {100, 0, 100} gives atan(1) = 45 degrees and is refused, while 96.5689 / 100 is the tangent of
// 44 degrees and is taken. Both lie about 140 m away, so only the angle decides.
INSTANTIATE_TEST_SUITE_P(
    Edges, MissileSeekTest,
    ::testing::Values(SeekCase{"ahead", {0, 0, 20}, true}, SeekCase{"exactly_5m", {0, 0, 5}, false},
                      SeekCase{"just_beyond_5m", {0, 0, 5.05f}, true}, SeekCase{"exactly_500m", {0, 0, 500}, false},
                      SeekCase{"just_within_500m", {0, 0, 499.9f}, true},
                      SeekCase{"exactly_45_degrees", {100, 0, 100}, false},
                      SeekCase{"at_44_degrees", {96.5689f, 0, 100}, true}, SeekCase{"behind", {0, 0, -50}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The dead craft and the carrier hang straight ahead at 0 degrees and would win on angle, so the
// choice falls on the narrow one only if both are passed over. The wide craft is at atan(20/50) =
// 21.8 degrees, the narrow one at atan(10/50) = 11.3.
TEST_F(MissileFixture, NeverTakesItsCarrierADeadCraftOrAFartherAngleThanTheBest) {
    launchFrom({0, 300, 0});
    const d3dx::Vector3 from = missile.bodyPosition();
    Aircraft& dead = rig.boxCraft();
    Aircraft& wide = rig.boxCraft();
    Aircraft& narrow = rig.boxCraft();
    hang(dead, from + d3dx::Vector3{0, 0, 50});
    hang(wide, from + d3dx::Vector3{20, 0, 50});
    hang(narrow, from + d3dx::Vector3{-10, 0, 50});
    dead.breakOff(0, 4);
    // The carrier itself, ahead in the cone now that the missile has left it behind.
    hang(carrier, from + d3dx::Vector3{0, 0, 30});
    // The wide craft stands before the narrow one, so a seek that kept the first acceptable
    // candidate would fail here.
    const std::vector<PhysicsBody*> candidates{carrier.getPart(0), dead.getPart(0), wide.getPart(0),
                                               narrow.getPart(0)};
    missile.seek(candidates);
    EXPECT_EQ(missile.currentTarget(), narrow.getPart(0));
    EXPECT_NEAR(missile.angleToTarget(), std::atan(10.0f / 50.0f) * kDegPerRad, 1e-3f);
    // The distance is kept squared: 10 * 10 + 50 * 50 = 2600, for a craft about 51 m away.
    EXPECT_NEAR(narrow.getPart(0)->missileDistanceSq, 10 * 10 + 50 * 50, 1e-2f);
    EXPECT_FALSE(carrier.getPart(0)->missileTracked);

    // The target dies: it is dropped and its flags cleared; the next best is taken.
    narrow.breakOff(0, 4);
    // The same list is offered again, so the change of target comes from the craft's death alone.
    // Both flags on the old target must be cleared, or its craft would go on being warned of a
    // missile that has turned elsewhere.
    missile.seek(candidates);
    EXPECT_FALSE(narrow.getPart(0)->missileTracked);
    EXPECT_FALSE(narrow.getPart(0)->missileWarning);
    EXPECT_EQ(missile.currentTarget(), wide.getPart(0));

    // A target no longer among the candidates is forgotten.
    missile.seek(std::vector<PhysicsBody*>{});
    EXPECT_FALSE(missile.isLockedOn());
    EXPECT_EQ(missile.angleToTarget(), 180.0f);
}

// The two halves share one geometry: the carrier at height 1.4 with its mount 1 m below holds the
// missile at 0.4, where it lay before. Only the change from lying to carried can therefore explain
// the lock.
TEST_F(MissileFixture, ALyingMissileSeeksNothingAndACarriedOneLocksOnWithoutAWarning) {
    Aircraft& other = rig.boxCraft();
    hang(other, {0, 0.4f, 40});
    missile.seek(std::vector<PhysicsBody*>{other.getPart(0)});
    EXPECT_FALSE(missile.isLockedOn());

    hang(carrier, {0, 1.4f, 0});
    missile.collect(carrier);
    missile.seek(std::vector<PhysicsBody*>{other.getPart(0)});
    EXPECT_TRUE(missile.isLockedOn());
    EXPECT_TRUE(other.getPart(0)->missileTracked);
    // Tracking and warning are separate flags: a carried missile sets the first, and the second
    // waits for the launch. The carrier meanwhile reports the angle of the missile it holds.
    EXPECT_FALSE(other.getPart(0)->missileWarning);
    EXPECT_EQ(carrier.lastMissileTargetAngle(), missile.angleToTarget());
}

// ---- flying ----

TEST_F(MissileFixture, ItTurnsTowardItsTargetAndFliesAlongItsNose) {
    launchFrom({0, 300, 0});
    Aircraft& target = rig.boxCraft();
    const d3dx::Vector3 start = missile.bodyPosition();
    // An offset of 60 to the side and 100 ahead puts the target atan(0.6) = 31 degrees off the
    // nose, well inside the cone, yet far enough off that flying straight on would miss the 3
    // degrees asked for below.
    hang(target, start + d3dx::Vector3{60, 0, 100});
    PhysicsBody* root = target.getPart(0);
    const float before = angleBetweenDeg(noseOf(missile), root->bodyPosition() - missile.bodyPosition());
    EXPECT_NEAR(before, std::atan(0.6f) * kDegPerRad, 0.1f);
    // After 50 steps, one second, three things must hold together: the nose points at the target,
    // the velocity follows the nose, and the distance has shrunk from its first 117 m.
    fly(50, {root});
    const d3dx::Vector3 toTarget = root->bodyPosition() - missile.bodyPosition();
    EXPECT_LT(angleBetweenDeg(noseOf(missile), toTarget), 3.0f);
    const d3dx::Vector3 v = missile.bodyLinearVelocity();
    EXPECT_GT(d3dx::vec3Length(v), 20.0f);
    EXPECT_LT(angleBetweenDeg(v, noseOf(missile)), 1.0f) << "no sideways slip";
    EXPECT_LT(d3dx::vec3Length(toTarget), d3dx::vec3Length(start - root->bodyPosition()));
    EXPECT_TRUE(root->missileWarning);
}

// The lock is asserted before the craft is removed, as otherwise the last check would hold for a
// missile that never had a target. After the removal the test no longer reads the craft.
TEST_F(MissileFixture, ATargetWhoseCraftLeavesTheSceneIsForgottenUntouched) {
    launchFrom({0, 300, 0});
    Aircraft& target = rig.boxCraft();
    hang(target, missile.bodyPosition() + d3dx::Vector3{0, 0, 80});
    missile.seek(std::vector<PhysicsBody*>{target.getPart(0)});
    ASSERT_TRUE(missile.isLockedOn());
    ASSERT_TRUE(rig.scene->removeAircraft(target));
    rig.steps(5);
    EXPECT_FALSE(missile.isLockedOn());
    EXPECT_TRUE(missile.isFlying());
}

TEST_F(MissileFixture, AMissileLaunchedFromASleepingCarrierStillFlies) {
    hang(carrier, {0, 300, 0});
    missile.collect(carrier);
    // The carrier's island falls asleep while nothing moves it, the missile with it.
    rig.steps(40);
    // The missile's body is put to sleep by hand, so the test does not depend on whether the 40
    // steps were enough for ODE to do it. The launch has to wake the body, since a disabled one
    // would hang where it was released.
    dBodyDisable(missile.body);
    ASSERT_GE(carrier.releaseMounted(), 0);
    const d3dx::Vector3 from = missile.bodyPosition();
    fly(25, {});
    EXPECT_GT(missile.bodyPosition().z - from.z, 2.0f);
}

// In 100 steps, two seconds, the missile must pass z = 40, which takes a mean speed above 20 m/s.
// The nose and the sideways drift are held to a thousandth, so any steering without a target would
// show.
TEST_F(MissileFixture, WithoutATargetItFliesStraightOn) {
    launchFrom({0, 300, 0});
    fly(100, {});
    testrig::expectNear(noseOf(missile), {0, 0, 1}, 1e-3f);
    EXPECT_GT(missile.bodyPosition().z, 40.0f);
    EXPECT_NEAR(missile.bodyPosition().x, 0.0f, 1e-3f);
}

struct PullUpCase {
    const char* name;
    float heightM;
    bool pulls;
};

class MissilePullUpTest : public MissileFixture, public ::testing::WithParamInterface<PullUpCase> {};

TEST_P(MissilePullUpTest, RaisesItsAimBelowTenMetres) {
    rig.ground(0.0f, 2000.0f);
    // The mount hangs 1 m below the craft's root.
    launchFrom({0, GetParam().heightM + 1.0f, 0});
    // The start height is checked first, because the cases at 9 m and 12 m mean something only if
    // the missile really starts on its own side of the 10 m limit.
    EXPECT_NEAR(missile.bodyPosition().y, GetParam().heightM, 1e-3f);
    // Five steps are only 0.1 s, so the missile is judged close to its launch height. A nose.y
    // above 0.05 means a climb of about 3 degrees; the level case may differ from zero by about a
    // tenth of a degree.
    fly(5, {});
    if (GetParam().pulls) {
        EXPECT_GT(noseOf(missile).y, 0.05f);
    } else {
        EXPECT_NEAR(noseOf(missile).y, 0.0f, 2e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, MissilePullUpTest,
                         ::testing::Values(PullUpCase{"at_4m", 4.0f, true}, PullUpCase{"at_9m", 9.0f, true},
                                           PullUpCase{"at_12m", 12.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The burn time is bracketed: 995 steps are 19.9 s, with the motor still running, and 10 more make
// 20.1 s, with it stopped. The start at 2000 m leaves plenty of height for the whole flight.
TEST_F(MissileFixture, AfterTwentySecondsTheMotorStopsAndTheMissileCoastsOn) {
    launchFrom({0, 2000, 0});
    rig.scene->boxOrigin.y = -10000.0f;
    fly(995, {});
    EXPECT_TRUE(missile.motorOn);
    const int trailBefore = rig.countOf(world::ObjectType::Part);
    EXPECT_GT(trailBefore, 0);
    fly(10, {});
    EXPECT_FALSE(missile.motorOn);
    // The remaining time has to end at exactly zero, so the last step may not carry it below.
    EXPECT_EQ(missile.burnLeftS, 0.0f);
    EXPECT_TRUE(missile.isFlying());
    const int trailAfter = rig.countOf(world::ObjectType::Part);
    fly(5, {});
    // Trail pieces count as Part objects. With the motor off the count may stay or fall as old
    // pieces go, but a rise would mean that new ones are still being laid.
    EXPECT_LE(rig.countOf(world::ObjectType::Part), trailAfter) << "the trail ends with the motor";
    const float speed = d3dx::vec3Length(missile.bodyLinearVelocity());
    EXPECT_GT(speed, 20.0f);
    fly(50, {});
    EXPECT_TRUE(missile.isFlying()) << "it flies on until it touches something";
}

// ---- touches ----

TEST_F(MissileFixture, ALyingMissileIsCollectedOnlyByALivingCraftWithAFreeMount) {
    // A touch does not mount the missile. It posts a message and leaves the missile's objectIndex
    // in touchedPickup for a later collect call, so the effects on the craft are checked as well
    // as the returned false.
    EXPECT_FALSE(missile.missileHitTest(carrier.getPart(0)));
    EXPECT_EQ(carrier.messageRecord.code, kMessageMissile);
    EXPECT_EQ(carrier.touchedPickup, missile.objectIndex);

    // Every mount taken: "no free mount", and nothing pending to score.
    Aircraft& full = rig.boxCraft();
    // With no mounts at all the craft counts as full. Its touchedPickup must stay at -1, meaning
    // nothing pending, or a missile it cannot carry would be collected later.
    full.mountCount = 0;
    EXPECT_FALSE(missile.missileHitTest(full.getPart(0)));
    EXPECT_EQ(full.messageRecord.code, kMessageNoFreeMount);
    EXPECT_EQ(full.touchedPickup, -1);

    Aircraft& dead = rig.boxCraft();
    // The dead craft is given a free mount, so its death is the only reason left for turning it
    // away.
    dead.mountCount = 1;
    dead.breakOff(0, 3);
    (void)dead.lapTimeStamp();
    EXPECT_FALSE(missile.missileHitTest(dead.getPart(0)));
    EXPECT_EQ(dead.messageRecord.code, kMessageNone);
    EXPECT_EQ(dead.touchedPickup, -1);
}

// Each touch must leave the missile flying, which is checked once at the end for all of them. The
// bullet is a temporary that lives only until its statement ends, long enough for the question of
// whether the two may collide.
TEST_F(MissileFixture, InFlightItIgnoresItsCarrierOtherMissilesAndCraftsFlownElsewhere) {
    launchFrom({0, 300, 0});
    EXPECT_FALSE(missile.missileHitTest(carrier.getPart(0)));
    Missile& other = rig.lyingMissile({50, 0.4f, 0});
    EXPECT_FALSE(missile.missileHitTest(&other));
    Aircraft& remote = rig.boxCraft();
    remote.remote = true;
    EXPECT_FALSE(missile.missileHitTest(remote.getPart(0)));
    EXPECT_FALSE(remote.dead);
    EXPECT_TRUE(missile.isFlying());
    EXPECT_FALSE(missile.canCollideWith(*std::make_unique<Bullet>(rig.scene->world())));
}

// A carried missile that brushes another craft must neither break it nor vanish. The null body
// covers a touch that has no other body behind it.
TEST_F(MissileFixture, ACarriedMissileThatIsNotLaunchedHarmsNothing) {
    hang(carrier, {0, 10, 0});
    missile.collect(carrier);
    Aircraft& other = rig.boxCraft();
    EXPECT_FALSE(missile.missileHitTest(other.getPart(0)));
    EXPECT_FALSE(missile.missileHitTest(nullptr));
    EXPECT_FALSE(other.dead);
    EXPECT_FALSE(missile.taken());
}

TEST_F(MissileFixture, MissilesDroppedByABreakingCarrierFallAndGoHome) {
    rig.ground(0.0f, 500.0f);
    rig.grids(500.0f);
    rig.scene->dynamicGrid->gridInsert(missile);
    hang(carrier, {30, 20, 30});
    missile.collect(carrier);
    // Hanging the carrier put its bodies to sleep; they are woken again so that the break-up
    // happens to a craft that is being simulated.
    carrier.enableBodies();
    carrier.awake = true;
    carrier.breakOff(0, 2);
    EXPECT_TRUE(missile.isDropped());
    EXPECT_FALSE(missile.taken());
    EXPECT_EQ(missile.ownerId, -1);
    // The height is taken right after the break, so the fall is measured from where the missile
    // was let go. The later steps then cover the touch-down, the hidden wait at home and the
    // return to sight.
    const float dropHeight = missile.bodyPosition().y;
    rig.steps(40);
    EXPECT_LT(missile.bodyPosition().y, dropHeight - 1.5f) << "it falls, never frozen in the air";
    rig.steps(200);
    EXPECT_TRUE(missile.taken()) << "home, hidden, after touching the ground";
    testrig::expectNear(missile.bodyPosition(), missile.homePosition, 1e-4f);
    rig.steps(1500);
    EXPECT_FALSE(missile.taken());
    testrig::expectNear(missile.bodyPosition(), missile.homePosition, 1e-4f);
}

// The mesh file must be gone before the record is read, because the missile is built from it at
// that moment. The least mass matters since ODE needs a positive mass for a moving body.
TEST(MissileRecordTest, WithoutItsLyingMeshItKeepsTheRecordsCollisionModelAndALeastMass) {
    WeaponsRig rig;
    std::filesystem::remove(rig.folder.path() / "missilePickup.x");
    Missile& missile = rig.lyingMissile({1, 2, 3});
    ASSERT_NE(missile.collisionModel, nullptr);
    EXPECT_GT(missile.collisionModel->radius(), 0.0f);
    dMass m;
    dBodyGetMass(missile.body, &m);
    EXPECT_GE(m.mass, kMinMissileMassKg);
    EXPECT_EQ(missile.type, world::ObjectType::Body);
    testrig::expectNear(missile.homePosition, {1, 2, 3}, 0.0f);
}

TEST(MissileRecordTest, AWrittenRecordReadsBackAtItsHome) {
    WeaponsRig rig;
    // The record carries one waypoint, 4 5 6 with a fourth value 7, which must come back in
    // waypointW. The expected mass is 5 * 0.06 * 0.06 * 0.36 = 0.00648.
    Missile& first = rig.read<Missile>(
        WeaponsRig::recordText("missile.x", {5, 1, -7}, "DIFF 2  \tWAYPOINTS 1 | 4 5 6 7  \t"));
    dMass m;
    dBodyGetMass(first.body, &m);
    EXPECT_NEAR(m.mass, 5.0 * 0.06 * 0.06 * 0.36, 1e-6) << "a box of density 5 over the flying mesh";
    world::RecordWriter out;
    first.writeObjectRecord(out);
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the text begins with the type. What follows the first separator is then read back, without
    // that header.
    ASSERT_EQ(out.text().rfind("TYPE MISSILE", 0), 0u) << out.text();
    const std::size_t body = out.text().find(world::kRecordSeparator) + world::kRecordSeparator.size();
    Missile& second = rig.read<Missile>(out.text().substr(body));
    testrig::expectNear(second.homePosition, {5, 1, -7}, 0.0f);
    EXPECT_EQ(second.diff, 2);
    ASSERT_EQ(second.waypointCount, 1);
    EXPECT_EQ(second.waypointW[0], 7.0f);
}

// ---- sounds ----

TEST_F(MissileFixture, ItsSoundsComeFromTheSoundsFolderAndPlayWhenCollectedLaunchedAndBurning) {
    testsupport::TempFolder sounds;
    const std::string mono = soundtest::asText(sound::encodeWave(soundtest::sine(1, 16, 2205)));
    for (const char* name : {kCollectSoundName, kMissileLaunchSound, kMissileFlightSound}) sounds.write(name, mono);
    sound::SoundSystem system{std::make_unique<audio::NullAudioDevice>()};
    ASSERT_EQ(system.initSoundSystem(), S_OK);

    // The sounds are looked up when setBodySound runs, so the folder has to be set before the
    // call. The first call has no folder and must leave the missile silent; the second one finds
    // all three files.
    missile.setBodySound(&system);
    EXPECT_EQ(missile.collectSound, nullptr) << "no folder, no sounds";
    missile.soundFolder = sys::ContentFolder(sounds.path());
    missile.setBodySound(&system);
    ASSERT_NE(missile.collectSound, nullptr);
    ASSERT_NE(missile.launchSound, nullptr);
    ASSERT_NE(missile.partSound, nullptr);
    missile.setEffectsVolume(35);
    EXPECT_EQ(missile.launchSound->partSoundVolume(), 35);
    EXPECT_EQ(missile.collectSound->partSoundVolume(), 35);

    hang(carrier, {0, 300, 0});
    missile.collect(carrier);
    EXPECT_TRUE(missile.collectSound->isSoundPlaying());
    EXPECT_FALSE(missile.launchSound->isSoundPlaying());
    // Half a second of burn is 25 steps. The 2 and 30 steps flown below come to 0.64 s, so the
    // roar is heard first and has ended by the last check.
    missile.burnTimeS = 0.5f;
    // A move poses the carried missile again, which fills its motor from burnTimeS.
    carrier.moveCraft({0, 300, 0});
    ASSERT_GE(carrier.releaseMounted(), 0);
    EXPECT_TRUE(missile.launchSound->isSoundPlaying());
    fly(2, {});
    EXPECT_TRUE(missile.partSound->isSoundPlaying()) << "the motor roars";
    fly(30, {});
    EXPECT_FALSE(missile.motorOn);
    EXPECT_FALSE(missile.partSound->isSoundPlaying()) << "and falls silent when it burns out";
}

TEST_F(MissileFixture, AStereoFileLeavesItsSoundOut) {
    testsupport::TempFolder sounds;
    // Only the launch sound has two channels, the collect sound has one, and the flight sound has
    // no file. Each is accepted or left out by itself, so one bad file does not silence the
    // others.
    sounds.write(kMissileLaunchSound, soundtest::asText(sound::encodeWave(soundtest::sine(2, 16, 2205))));
    sounds.write(kCollectSoundName, soundtest::asText(sound::encodeWave(soundtest::sine(1, 16, 2205))));
    sound::SoundSystem system{std::make_unique<audio::NullAudioDevice>()};
    ASSERT_EQ(system.initSoundSystem(), S_OK);
    missile.soundFolder = sys::ContentFolder(sounds.path());
    missile.setBodySound(&system);
    EXPECT_EQ(missile.launchSound, nullptr) << "3-D sounds are mono";
    EXPECT_EQ(missile.partSound, nullptr) << "no flight sound file";
    EXPECT_NE(missile.collectSound, nullptr);
    hang(carrier, {0, 300, 0});
    missile.collect(carrier);
    ASSERT_GE(carrier.releaseMounted(), 0);
    fly(3, {});
    EXPECT_TRUE(missile.isFlying()) << "a missile without sounds flies all the same";
}

// ---- the whole life ----

TEST_F(MissileFixture, CollectedMountedLaunchedItHitsTheTargetExplodesAndReturnsAfterThirtySeconds) {
    rig.ground(0.0f, 1000.0f);
    rig.grids(1000.0f);
    rig.scene->dynamicGrid->gridInsert(missile);
    // The missile rides on top of the carrier, which comes to rest over the lying missile.
    carrier.mountPoints[0] = {0, 0.8f, 0};
    // The carrier is moved but not hung: its bodies stay awake, so it settles under the simulation
    // and really touches the missile instead of being told to collect it.
    carrier.moveCraft({0, 0.55f, 0.5f});
    carrier.enableBodies();
    Aircraft& target = rig.boxCraft();
    target.playerId = 2;
    // At 120 m ahead and 20 m up the target is roughly 9.5 degrees above the nose, inside both
    // cone and range from the start.
    hang(target, {0, 20, 120});
    const std::vector<PhysicsBody*> players{carrier.getPart(0), target.getPart(0)};

    // Touching it posts "missile" and leaves it pending, as the match scores it.
    bool touched = false;
    for (int i = 0; i < 50 && !touched; ++i) {
        rig.scene->physicsStep(testrig::kSceneStepS);
        touched = carrier.messageRecord.code == kMessageMissile;
    }
    ASSERT_TRUE(touched);
    ASSERT_EQ(carrier.touchedPickup, missile.objectIndex);
    (void)carrier.lapTimeStamp();
    // The touch leaves only an index, so the pickup is fetched from the scene and checked for its
    // kind before collecting, and must turn out to be this very missile.
    auto* pending = dynamic_cast<Pickup*>(rig.scene->object(carrier.touchedPickup));
    ASSERT_EQ(pending, &missile);
    pending->collect(carrier);
    ASSERT_TRUE(missile.isMounted());
    EXPECT_EQ(carrier.mountedCount, 1);
    EXPECT_FALSE(missile.taken()) << "a carried missile is seen";
    EXPECT_EQ(missile.ownerId, 1);

    // Riding, it locks on to the craft ahead and keeps its place on the carrier.
    fly(25, players);
    EXPECT_TRUE(missile.isLockedOn());
    EXPECT_EQ(missile.currentTarget(), target.getPart(0));
    const d3dx::Vector3 mount =
        d3dx::vec3TransformCoord(carrier.mountPoints[0], carrier.getPart(0)->worldMatrix);
    testrig::expectNear(missile.bodyPosition(), mount, 0.05f);

    // Launched, it flies to the target and breaks it.
    ASSERT_EQ(carrier.releaseMounted(), 0);
    int steps = 0;
    // The loop stops at the first step that breaks the target, so the checks below see the state
    // right after the hit. The limit of 500 steps is 10 s of flight.
    while (!target.dead && steps < 500) {
        fly(1, players);
        ++steps;
    }
    ASSERT_TRUE(target.dead) << "no hit within 10 s; the missile is at " << missile.bodyPosition().x << ", "
                             << missile.bodyPosition().y << ", " << missile.bodyPosition().z;
    // The target remembers player 1 although the missile's own ownerId is back at -1 by now, so
    // the attacker has to be noted before the missile gives up its owner.
    EXPECT_EQ(target.firstAttacker, 1);
    EXPECT_EQ(target.hitByMissile, &missile);
    EXPECT_EQ(target.messageRecord.code, kMessageHit);
    EXPECT_FALSE(carrier.dead);

    // Exploded: hidden, and home at the next step.
    EXPECT_TRUE(missile.taken());
    EXPECT_FALSE(missile.isFlying());
    EXPECT_EQ(missile.ownerId, -1);
    // The explosion hides the missile at once, but the body is moved home and disabled only in the
    // following step.
    rig.scene->physicsStep(testrig::kSceneStepS);
    testrig::expectNear(missile.bodyPosition(), missile.homePosition, 1e-4f);
    EXPECT_FALSE(dBodyIsEnabled(missile.body));

    // Back after 30 s, and a craft can take it again.
    fly(1490, players);
    EXPECT_TRUE(missile.taken());
    fly(20, players);
    EXPECT_FALSE(missile.taken());
    testrig::expectNear(missile.bodyPosition(), missile.homePosition, 1e-4f);
    Aircraft& another = rig.boxCraft();
    another.mountCount = 1;
    EXPECT_FALSE(missile.missileHitTest(another.getPart(0)));
    EXPECT_EQ(another.messageRecord.code, kMessageMissile);
}

}  // namespace
}  // namespace flight
