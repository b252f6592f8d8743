// The physics scene: one at a time, bodies coming to rest on the ground, objects leaving
// from inside the step, the contact surfaces and joints, start points and placement,
// restarting, sleeping and waking, and removing a craft.

#include "flight/scene/physics_scene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "engine/sound/sound_system.h"
#include "engine/sound/wave_file.h"
#include "flight/scene/contact_surface.h"
#include "flight/weapons/bullet.h"
#include "platform/audio/null_audio_device.h"
#include "tests/engine/sound/sound_fixtures.h"
#include "tests/flight/physics_scene_rig.h"
#include "tests/support/temp_folder.h"

namespace flight {
namespace {

using testrig::expectNear;
using testrig::PhysicsSceneRig;

// Builds small physics scenes, lets them run or calls one scene method directly, and reads the
// resulting state back. Most tests own a PhysicsSceneRig that holds the scene; since a second
// scene is refused while one exists, a rig has to be gone before the next is made. Setup comes
// first: ground, collision grids, bodies or crafts, and only then steps of 0.02 s. Two
// table-driven suites check the choice of contact surface, which needs no scene, and the placement
// of a craft at a start point. Small body classes that override the update and collision callbacks
// let tests act from inside a step or count what it reports.
bool finite(d3dx::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The lowest world height of a box body of half-size h.
float lowestCorner(const PhysicsBody& body, float h) {
    // Rotation and position are read once, so the eight corners are measured against the same
    // pose.
    const d3dx::Matrix r = body.bodyRotationMatrix();
    const d3dx::Vector3 p = body.bodyPosition();
    float lowest = 1e9f;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the signs of x, y and z, so counting to 7 visits each corner
        // once. For i = 5 (binary 101) the corner is (h, -h, h).
        const d3dx::Vector3 corner{(i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h};
        // vec3TransformNormal applies the rotation without a translation, so the body's height has
        // to be added afterwards.
        lowest = std::min(lowest, d3dx::vec3TransformNormal(corner, r).y + p.y);
    }
    return lowest;
}

TEST(PhysicsSceneLifeTest, ASecondSceneIsRefusedWhileOneExistsAndMadeOnceItIsGone) {
    PhysicsSceneRig rig;
    std::string error;
    const world::SceneGraphics graphics{rig.sceneRig.renderer.deviceContext(), rig.sceneRig.textures};
    // The graphics passed here are the rig's own working ones, so the null result comes from the
    // scene that already exists and not from bad input.
    EXPECT_EQ(PhysicsScene::physicsSceneCreate({}, graphics, {}, error), nullptr);
    EXPECT_FALSE(error.empty());

    // The first one goes on working.
    PhysicsBody& box = rig.freeBox({0, 10, 0});
    rig.steps(10);
    EXPECT_LT(box.bodyPosition().y, 10.0f);

    // Destroying the scene is what frees the way for another. The rig itself stays, because
    // graphics still refers to its renderer and textures.
    rig.scene.reset();
    // Cleared so that the message printed on failure can only come from the second attempt.
    error.clear();
    auto next = PhysicsScene::physicsSceneCreate({}, graphics, {}, error);
    EXPECT_NE(next, nullptr) << error;
}

TEST(PhysicsSceneStepTest, ABoxDroppedOnTheGroundComesToRestWithoutSinkingIn) {
    PhysicsSceneRig rig;
    rig.ground(0.0f);
    rig.grids();
    PhysicsBody& box = rig.freeBox({0, 3, 0}, 0.5f, 1.0f);
    float deepest = 0.0f;
    // At 0.02 s a step, 1000 steps are 20 s: long enough to show slow sinking or drift that a
    // short run would miss.
    for (int step = 1; step <= 1000; ++step) {
        rig.scene->physicsStep(testrig::kSceneStepS);
        // An assertion rather than an expectation: once a value is not finite, the later
        // comparisons mean nothing, and the message names the first bad step.
        ASSERT_TRUE(finite(box.bodyPosition()) && finite(box.bodyLinearVelocity()) &&
                    finite(box.bodyAngularVelocity()))
            << "step " << step;
        // The fall's own step may reach into the ground; at rest the box must sit on it.
        if (step >= 100) deepest = std::min(deepest, lowestCorner(box, 0.5f));
        if (step == 100) {
            EXPECT_LT(d3dx::vec3Length(box.bodyLinearVelocity()), 0.05f) << "at rest within 2 s";
            EXPECT_LT(d3dx::vec3Length(box.bodyAngularVelocity()), 0.05f);
        }
    }
    // deepest starts at 0 and only takes lower values, so it holds the worst sinking since step
    // 100, or 0 if the box stayed above the ground.
    EXPECT_GT(deepest, -0.01f);
    // The check on deepest alone would pass for a box hovering above the ground; this one bounds
    // the final height from both sides.
    EXPECT_NEAR(lowestCorner(box, 0.5f), 0.0f, 0.01f);
    EXPECT_EQ(rig.scene->worldStepCount, 1000);
}

// A body that leaves the scene from its own update or from its own contacts.
class LeavingBody final : public PhysicsBody {
public:
    using PhysicsBody::PhysicsBody;
    // The base update runs first, so the body does its ordinary work before it asks to leave while
    // the scene is still going through its objects.
    void update(float dtSeconds) override {
        PhysicsBody::update(dtSeconds);
        if (leaveOnUpdate) scene->leaveScene(*this);
    }
    void onCollision(const world::CollisionContacts& contacts, world::SceneObject* other) override {
        PhysicsBody::onCollision(contacts, other);
        // Counted before the request to leave, so the contact that causes the departure is
        // included.
        ++collisions;
        if (leaveOnCollision) scene->leaveScene(*this);
    }
    // Both flags start off, so a body of this class that sets neither stays in the scene and just
    // counts its contacts.
    bool leaveOnUpdate = false;
    bool leaveOnCollision = false;
    int collisions = 0;
};

TEST(PhysicsSceneStepTest, ObjectsLeavingFromTheirUpdateOrTheirContactsGoAtTheEndOfTheirPass) {
    PhysicsSceneRig rig;
    rig.ground(0.0f);
    rig.grids();
    auto& fromUpdate = rig.freeBox<LeavingBody>({0, 5, 0});
    fromUpdate.leaveOnUpdate = true;
    // Set low enough to reach into the ground at once, so its contact comes in the very first
    // step.
    auto& fromGround = rig.freeBox<LeavingBody>({5, 0.45f, 0});
    fromGround.leaveOnCollision = true;
    // Two boxes into each other: the first leaves while the grid walk pairs it.
    auto& fromPair = rig.freeBox<LeavingBody>({-5, 5, 0});
    fromPair.leaveOnCollision = true;
    // The centres are 0.6 apart, less than a box's full side, so the pair already overlaps when
    // the step begins.
    auto& stays = rig.freeBox<LeavingBody>({-5, 5.6f, 0});
    PhysicsBody& falling = rig.freeBox({20, 10, 20});
    // Taken after the last object is added, so that the difference after the step is due to
    // departures alone.
    const int before = rig.scene->objectCount();

    rig.scene->physicsStep(testrig::kSceneStepS);

    // The three are fromUpdate, fromGround and fromPair. The scene itself does the removal within
    // the step, with no further call from the test.
    EXPECT_EQ(rig.scene->objectCount(), before - 3);
    EXPECT_GT(stays.collisions, 0) << "the pair was told to both";
    EXPECT_GE(stays.objectIndex, 0);
    EXPECT_LT(falling.bodyPosition().y, 10.0f) << "the others were stepped";
    // Further steps would show a second removal of the same object, or another body dropped by
    // mistake, as a changed count.
    rig.steps(5);
    EXPECT_EQ(rig.scene->objectCount(), before - 3);
}

struct SurfaceCase {
    const char* name;
    // The fields down to depth are the arguments of chooseContactSurface; those after made are the
    // expected result and are not read when made is false.
    std::int32_t surfaceKind, materialA, materialB;
    float floatVal;
    double speedSq;
    float depth;
    bool made;
    int mode;
    double mu, mu2, bounce, bounceVel, softCfm;
    FrictionAxis axis;
    bool waterDrag;
};

class ContactSurfaceTest : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(ContactSurfaceTest, TheFirstRuleThatAppliesGivesTheSurface) {
    const SurfaceCase& c = GetParam();
    const auto s = chooseContactSurface(c.surfaceKind, c.materialA, c.materialB, c.floatVal, c.speedSq, c.depth);
    // This has to stop the test on a mismatch, because the lines below dereference the optional
    // and an empty one holds no surface to read.
    ASSERT_EQ(s.has_value(), c.made);
    if (!c.made) return;
    // The mode is compared as a whole, so one flag too many fails just as a missing one does.
    EXPECT_EQ(s->surface.mode, c.mode);
    EXPECT_DOUBLE_EQ(s->surface.mu, c.mu);
    EXPECT_DOUBLE_EQ(s->surface.mu2, c.mu2);
    EXPECT_DOUBLE_EQ(s->surface.bounce, c.bounce);
    EXPECT_DOUBLE_EQ(s->surface.bounce_vel, c.bounceVel);
    EXPECT_NEAR(s->surface.soft_cfm, c.softCfm, 1e-9);
    EXPECT_EQ(s->frictionAxis, c.axis);
    EXPECT_EQ(s->waterDrag, c.waterDrag);
}

constexpr int kWaterDragMode = dContactMu2 | dContactFDir1 | dContactBounce | dContactSoftCFM | dContactApprox1;
// Without dContactMu2, ODE uses mu for both friction directions, so the mu2 of 0 in rows with this
// mode or the plain one does not mean a frictionless direction.
constexpr int kFloatMode = dContactBounce | dContactSoftCFM | dContactApprox1;
constexpr int kPlainMode = dContactBounce | dContactApprox1;
constexpr int kWheelAMode = dContactMu2 | dContactFDir1 | dContactBounce | dContactApprox1;
// As a friction coefficient, the largest double sets a limit that no real contact force reaches,
// so the surfaces do not slide on each other.
constexpr double kNoSlip = std::numeric_limits<double>::max();

// Several rows satisfy more than one rule and so fix the order. Material 3 beside 2 gives a wheel
// surface, but beside 1 the hard one wins, and on kind 7 the floating one does. The two wheel rows
// put material 3 on opposite sides, and the expected axis follows it. One known material is
// enough: 7 with 2 gives the ordinary surface, 7 with 4 none.
INSTANTIATE_TEST_SUITE_P(
    Materials, ContactSurfaceTest,
    ::testing::Values(
        SurfaceCase{"water_with_drag", 6, 2, 2, 1.5f, 100.0, 0.5f, true, kWaterDragMode, 0.5, 1.0, 0.1, 1.0, 1.5,
                    FrictionAxis::SideA, true},
        SurfaceCase{"reflective_water_floating", 7, 3, 2, 20.0f, 100.0, 0.5f, true, kFloatMode, 15.01, 0.0, 0.1, 1.0,
                    10.0, FrictionAxis::Slip, false},
        SurfaceCase{"hard_before_wheel", 0, 3, 1, 20.0f, 0.0, 0.1f, true, kPlainMode, kNoSlip, 0.0, 0.5, 5.0, 0.0,
                    FrictionAxis::None, false},
        SurfaceCase{"wheel_first", 0, 3, 2, 20.0f, 0.0, 0.1f, true, kWheelAMode, 0.2, 1.5, 0.7, 0.5, 0.0,
                    FrictionAxis::SideA, false},
        SurfaceCase{"wheel_second", 15, 2, 3, 20.0f, 0.0, 0.1f, true, kWaterDragMode, 0.5, 1.2, 0.6, 2.0, 0.005,
                    FrictionAxis::SideB, false},
        SurfaceCase{"ordinary", 0, 2, 2, 20.0f, 0.0, 0.1f, true, kPlainMode, 2.0, 0.0, 0.2, 2.0, 0.0,
                    FrictionAxis::Slip, false},
        SurfaceCase{"ordinary_beside_unknown", 15, 7, 2, 20.0f, 0.0, 0.1f, true, kPlainMode, 2.0, 0.0, 0.2, 2.0, 0.0,
                    FrictionAxis::Slip, false},
        SurfaceCase{"unknown_materials", 15, 7, 4, 20.0f, 0.0, 0.1f, false, 0, 0, 0, 0, 0, 0, FrictionAxis::None,
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsSceneContactTest, ABoxSlidingOnTheGroundStopsAlikeAndStraightAtEveryHeading) {
    // Where the friction directions followed the world's axes, a slide at an angle to them
    // was pushed sideways and stopped short: the ground handling changed with the heading.
    float firstRun = -1.0f;
    for (const float degrees : {0.0f, 20.0f, 45.0f, 200.0f}) {
        // Made inside the loop so that it is destroyed before the next heading builds its own
        // scene; two at once would be refused.
        PhysicsSceneRig rig;
        rig.ground(0.0f);
        rig.grids();
        PhysicsBody& box = rig.freeBox({0, 0.5f, 0}, 0.5f, 1.0f);
        // A friction of 2 would tip a cube over; a body that hardly turns slides flat.
        ASSERT_TRUE(box.setBodyMass(1.0f, {1e4f, 1e4f, 1e4f}));
        // One second to settle, so that the start position is a resting one and the slide is not
        // mixed with the landing.
        rig.steps(50);
        const d3dx::Vector3 start = box.bodyPosition();
        const float radians = degrees * 3.14159265f / 180.0f;
        // Heading 0 points along +z and 90 degrees would point along +x. The vector has length 1,
        // so the dot product below is a distance.
        const d3dx::Vector3 along{std::sin(radians), 0.0f, std::cos(radians)};
        // The box may have fallen asleep while settling, and setting a velocity does not wake an
        // ODE body, so without this it might not move.
        dBodyEnable(box.body);
        dBodySetLinearVel(box.body, 6.0 * along.x, 0.0, 6.0 * along.z);
        rig.steps(100);
        const d3dx::Vector3 moved = box.bodyPosition() - start;
        const float forward = d3dx::vec3Dot(moved, along);
        // The cross product in the ground plane gives the distance from the intended line. At
        // heading 0, where along is (0, 0, 1), it is simply |moved.x|.
        const float sideways = std::fabs(moved.x * along.z - moved.z * along.x);
        EXPECT_LT(d3dx::vec3Length(box.bodyLinearVelocity()), 0.05f) << degrees << " degrees: stopped";
        // A lower bound is needed because a box that never slid would pass the stopping and
        // sideways checks.
        EXPECT_GT(forward, 0.3f) << degrees << " degrees";
        EXPECT_LT(sideways, 0.01f) << degrees << " degrees";
        // The negative start value marks that no run has been measured yet. The run at heading 0
        // becomes the reference for the other three.
        if (firstRun < 0.0f) firstRun = forward;
        EXPECT_NEAR(forward, firstRun, 0.02f) << degrees << " degrees: the same stop as along an axis";
    }
}

// A single point lets the counts be read directly: where the scene accepts the pair, a body's
// contactCount rises by one.
world::CollisionContacts oneContact(d3dx::Vector3 at) {
    world::CollisionContacts contacts;
    contacts.add(at, {0, 1, 0}, 0.01f);
    return contacts;
}

TEST(PhysicsSceneContactTest, JointsAreRecordedOnBothSidesButNeverWithinOneAssembly) {
    PhysicsSceneRig rig;
    PhysicsBody& a = rig.freeBox({0, 1, 0});
    PhysicsBody& b = rig.freeBox({0, 2, 0});
    // The contacts are handed in without a step, so the result does not depend on whether the
    // shapes really touch.
    rig.scene->addContacts(&a, &b, oneContact({0, 1.5f, 0}), kSurfaceGround);
    EXPECT_EQ(a.contactCount, 1);
    EXPECT_EQ(b.contactCount, 1);
    // b was passed second, so its record says side 2; this is how a body can tell which end of a
    // shared joint is its own.
    EXPECT_EQ(b.contacts[0].side, 2);

    Aircraft& craft = *rig.scene->addAircraft();
    PhysicsBody& root = rig.addPart(craft, {-1, -1, -1}, {1, 1, 1});
    PhysicsBody& wing = rig.addPart(craft, {-1, -0.1f, -1}, {1, 0.1f, 1}, {3, 0, 0});
    // Root and wing belong to one craft, so the pair is dropped before any joint is made.
    rig.scene->addContacts(&wing, &root, oneContact({2, 0, 0}), kSurfaceGround);
    EXPECT_EQ(wing.contactCount, 0);
    EXPECT_EQ(root.contactCount, 0);

    // The static world on the first side changes places with the body.
    rig.scene->addContacts(nullptr, &a, oneContact({0, 0.5f, 0}), kSurfaceGround);
    EXPECT_EQ(a.contactCount, 2);
    // The body was passed second but is recorded as side 1, because the null world may not stand
    // first. Code that reads the side must not assume the order of the call.
    EXPECT_EQ(a.contacts[1].side, 1);
}

TEST(PhysicsSceneContactTest, ARoundBreaksALocalCraftAtItsRootButNotOneFlownElsewhere) {
    PhysicsSceneRig rig;
    Aircraft& local = rig.boxCraft();
    rig.addPart(local, {-1, -0.1f, -1}, {1, 0.1f, 1}, {3, 0, 0});
    Aircraft& remote = rig.boxCraft();
    // The flag is the only difference in setup that matters here: both crafts are hit at part 0 by
    // the same round.
    remote.remote = true;
    auto& round = rig.freeBox<Bullet>({0, 5, 0}, 0.05f);
    // The owner's number is what the craft should record as its first attacker.
    round.ownerId = 3;

    rig.scene->addContacts(&round, local.getPart(0), oneContact({0, 0.5f, 0}), 15);
    EXPECT_TRUE(local.dead);
    EXPECT_EQ(local.firstAttacker, 3);
    EXPECT_EQ(local.messageRecord.code, kMessageHit);
    // Part 1 was not hit itself; it comes loose because the root it hangs on broke.
    EXPECT_TRUE(local.getPart(1)->brokenOff);
    EXPECT_EQ(round.contactCount, 1);

    // The round is now the second of the pair, so together with the call above both orders are
    // covered.
    rig.scene->addContacts(remote.getPart(0), &round, oneContact({0, 0.5f, 0}), 16);
    EXPECT_FALSE(remote.dead);
    EXPECT_EQ(remote.messageRecord.code, kMessageNone);
    EXPECT_EQ(round.contactCount, 1) << "no joint with a craft flown elsewhere";
}

// A body that counts the ground contacts it is told of.
class GroundCounter final : public PhysicsBody {
public:
    using PhysicsBody::PhysicsBody;
    void onCollision(const world::CollisionContacts& contacts, world::SceneObject* other) override {
        PhysicsBody::onCollision(contacts, other);
        // A null other stands for the static world, so contacts with other bodies are not counted.
        if (!other) ++groundContacts;
    }
    int groundContacts = 0;
};

TEST(PhysicsSceneContactTest, APartBrokenOffADeadCraftTouchesTheGroundOncePerStep) {
    PhysicsSceneRig rig;
    rig.ground(0.0f);
    rig.grids();
    Aircraft& craft = *rig.scene->addAircraft();
    rig.addPart(craft, {-1, -0.5f, -1}, {1, 0.5f, 1});
    // Built by hand instead of through the rig's addPart, because the part has to be a
    // GroundCounter for its contacts to be counted.
    auto piece = std::make_unique<GroundCounter>(rig.scene->world());
    piece->setOwnedModel(rig.boxMesh({-0.3f, -0.3f, -0.3f}, {0.3f, 0.3f, 0.3f}));
    piece->offset = {0, -3.1f, 0};
    ASSERT_TRUE(piece->setBodyMass(1.0f, {0.1f, 0.1f, 0.1f}));
    // Kept before ownership moves on. Moving a unique_ptr leaves the object where it is, so the
    // reference stays good once the craft holds the part.
    GroundCounter& broken = *piece;
    std::unique_ptr<PhysicsBody> part = std::move(piece);
    ASSERT_EQ(craft.addPart(part), 0);
    broken.placeFromOffset();
    rig.finish(craft);
    // At height 3 the piece's centre is at 3 - 3.1 = -0.1, so it spans -0.4 to 0.2 and cuts the
    // ground, while the first part, from 2.5 to 3.5, stays clear.
    craft.moveCraft({0, 3, 0});
    craft.enableBodies();
    craft.breakOff(1, kNoAttacker);
    ASSERT_TRUE(craft.dead);
    // Brings the shape to the piece's present place before the step looks for contacts.
    broken.moveCollisionShape();

    rig.scene->physicsStep(testrig::kSceneStepS);
    EXPECT_EQ(broken.groundContacts, 1) << "once as a body of its own, not again with its wreck";
}

TEST(PhysicsSceneSoundTest, VolumesReachEverySoundAndStoppingSilencesBodiesAndTheLevel) {
    testsupport::TempFolder temp;
    // The same wave is stored at the top and under sounds, so a load finds it in either place.
    temp.write("engine.wav", soundtest::asText(sound::encodeWave(soundtest::sine(1, 16, 2205))));
    temp.write("sounds/engine.wav", soundtest::asText(sound::encodeWave(soundtest::sine(1, 16, 2205))));
    const sys::ContentFolder folder(temp.path());
    // Declared before the rig and therefore destroyed after it: the scene and its sounds hold the
    // address of this system.
    sound::SoundSystem system{std::make_unique<audio::NullAudioDevice>()};
    ASSERT_EQ(system.initSoundSystem(), S_OK);
    PhysicsSceneRig rig;
    rig.scene->soundSystem = &system;
    rig.scene->setCurrentFolder(folder);
    const std::int32_t level = rig.scene->addSceneSound("engine.wav");
    ASSERT_NE(rig.scene->sceneSound(level)->sound, nullptr);
    Aircraft& craft = rig.boxCraft();
    PhysicsBody& part = *craft.getPart(0);
    part.partFolder = folder;
    part.soundName = "engine.wav";
    part.setBodySound(&system);
    ASSERT_TRUE(part.partSound);
    craft.gunSound = std::make_unique<sound::Sound3D>();
    ASSERT_EQ(craft.gunSound->load("engine.wav", &system, folder), S_OK);

    // Two different values show which setting reaches which sound: engine volume goes to the part,
    // effects volume to the gun and the level's sound.
    rig.scene->settings.engineVolume = 40;
    rig.scene->settings.effectsVolume = 70;
    rig.scene->applySceneVolumes();
    EXPECT_EQ(part.partSound->partSoundVolume(), 40);
    EXPECT_EQ(craft.gunSound->soundVolume(), 70);
    EXPECT_EQ(rig.scene->sceneSound(level)->sound->soundVolume(), 70);

    part.startSound();
    // The level's sound is started as well, since stopBodySounds has to silence it along with the
    // bodies.
    rig.scene->sceneSound(level)->sound->playSoundLoop();
    rig.scene->updateBodySounds();
    EXPECT_TRUE(part.partSound->isSoundPlaying());
    rig.scene->stopBodySounds();
    EXPECT_FALSE(part.soundPlaying);
    EXPECT_FALSE(part.partSound->isSoundPlaying());
    EXPECT_FALSE(rig.scene->sceneSound(level)->sound->isSoundPlaying());
}

// ---- start points and placement ----

struct PlacementCase {
    const char* name;
    float groundHeight;
    // Rise of the ground per unit of x: height 1 with slope 0.2 gives 1 + 0.2 * 10 = 3 at x = 10.
    float slopeX;
    float waterLevel;  // below the ground: no water
    d3dx::Vector3 start;
    d3dx::Vector3 direction;
    bool groundStart;
    bool sceneryObjects;
    // Ground placements lift the craft's lowest point (-0.5) along the ground normal.
    d3dx::Vector3 expected;
    d3dx::Vector3 up;
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, PutsTheCraftsLowestPointOnTheSurfaceAlignedToIt) {
    const PlacementCase& c = GetParam();
    world::SceneSettings settings;
    settings.sceneryObjects = c.sceneryObjects;
    PhysicsSceneRig rig(settings);
    rig.ground(c.groundHeight, 100.0f, c.slopeX);
    // Compares with the height at x = 0 only. In the water row the sloped ground reaches 2 + 0.2 *
    // 10 = 4 at the start point, still under the water at 6.
    if (c.waterLevel > c.groundHeight) {
        std::unique_ptr<world::SceneObject> water =
            std::make_unique<world::testrig::TestWater>(world::WaterRectangle{-50, 50, -50, 50}, c.waterLevel);
        ASSERT_TRUE(rig.scene->addObject(water));
    }
    ASSERT_TRUE(rig.scene->addStartPoint({c.start, c.direction, c.groundStart}, 0));
    Aircraft& craft = rig.boxCraft();
    // A moving craft is placed on purpose; otherwise the zero velocity checked at the end would
    // prove nothing.
    craft.setCraftLinearVelocity({5, 5, 5});
    // The expected heights in the table are worked out from this value, so the test stops here if
    // the rig's craft changes shape.
    ASSERT_FLOAT_EQ(craft.lowestPoint(), -0.5f);

    rig.scene->placeCraftAtStart(0);

    expectNear(craft.craftPosition(), c.expected, 1e-3f);
    const PhysicsBody& root = *craft.getPart(0);
    const d3dx::Matrix r = root.bodyRotationMatrix();
    expectNear(d3dx::vec3TransformNormal({0, 1, 0}, r), c.up, 1e-3f);
    // The height part of the direction is dropped, since a start direction may point up or down,
    // as in the sloped row.
    const d3dx::Vector3 heading = d3dx::vec3Normalize({c.direction.x, 0, c.direction.z});
    const d3dx::Vector3 forward = d3dx::vec3TransformNormal({0, 0, 1}, r);
    // Forward has to lie in the surface, so its angle to the flat heading may differ by the tilt;
    // 0.97 allows about 14 degrees.
    EXPECT_NEAR(d3dx::vec3Dot(forward, c.up), 0.0f, 1e-4f);
    EXPECT_GT(d3dx::vec3Dot(forward, heading), 0.97f);
    expectNear(craft.craftLinearVelocity(), {0, 0, 0});
    // The chase camera starts 50 behind the craft along the flat heading, at the craft's own
    // height.
    expectNear(rig.scene->playerCameras[0].chaseEye, c.expected - heading * 50.0f, 1e-3f);
}

// For ground whose height is 0.2 * x, the upward normal is (-0.2, 1, 0) scaled to length 1.
const d3dx::Vector3 kSlopeNormal = d3dx::vec3Normalize({-0.2f, 1.0f, 0.0f});

// Heights are surface + 0.5 for the lowest point + a small gap: 2 + 0.5 + 0.0005 on the ground, 6
// + 0.5 + 0.01 on water. In the air it is 50 + 0.5 - 0.01. Without scenery objects, even a start
// that is not a ground start ends on the surface.
INSTANTIATE_TEST_SUITE_P(
    Starts, PlacementTest,
    ::testing::Values(
        PlacementCase{"flat_ground", 2, 0, -10, {10, 50, 5}, {1, 0, 0}, true, true, {10, 2.5005f, 5}, {0, 1, 0}},
        PlacementCase{"sloped_ground", 1, 0.2f, -10, {10, 50, 5}, {0, 0.5f, 1}, true, true,
                      d3dx::Vector3{10, 3, 5} + kSlopeNormal * 0.5005f, kSlopeNormal},
        PlacementCase{"in_the_air", 2, 0, -10, {10, 50, 5}, {0, 0, -1}, false, true, {10, 50.49f, 5}, {0, 1, 0}},
        PlacementCase{"on_the_surface_without_scenery", 2, 0, -10, {10, 50, 5}, {0, 0, 1}, false, false,
                      {10, 2.5005f, 5}, {0, 1, 0}},
        PlacementCase{"on_water_above_the_ground", 2, 0.2f, 6, {10, 50, 5}, {1, 0, 1}, true, true, {10, 6.51f, 5},
                      {0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartPointTest, TheCraftsListChoosesAndAnIndexPastItOrAnEmptyListFallsBack) {
    PhysicsSceneRig rig;
    Aircraft& first = rig.boxCraft();
    Aircraft& second = rig.boxCraft();
    const auto at = [](float x) { return world::StartPoint{{x, 0, 0}, {0, 0, 1}, false}; };
    // The first list holds x = 1 and 2, the second x = 30, and the others stay empty, so the x
    // that comes back tells which point was chosen.
    ASSERT_TRUE(rig.scene->addStartPoint(at(1), 0));
    ASSERT_TRUE(rig.scene->addStartPoint(at(2), 0));
    ASSERT_TRUE(rig.scene->addStartPoint(at(30), 1));
    rig.scene->specialStartPoint = at(99);

    first.category = 3;
    EXPECT_FLOAT_EQ(rig.scene->startPoint(0).position.x, 30) << "category 3 starts from the second list";
    EXPECT_EQ(rig.scene->startIndex[0], 0) << "slot 0's index 0 is past nothing";
    second.category = 1;
    EXPECT_FLOAT_EQ(rig.scene->startPoint(1).position.x, 2);
    rig.scene->startIndex[1] = 5;
    // Index 5 is past a list of two, so the lookup falls back to the first point and also stores
    // the corrected index.
    EXPECT_FLOAT_EQ(rig.scene->startPoint(1).position.x, 1);
    EXPECT_EQ(rig.scene->startIndex[1], 0) << "an index past the list starts it again";

    second.category = 2;  // the third list is empty
    EXPECT_FLOAT_EQ(rig.scene->startPoint(1).position.x, 1) << "an empty list gives way to the first with points";
    second.startsOnWater = true;  // the fourth list, empty too
    EXPECT_FLOAT_EQ(rig.scene->startPoint(1).position.x, 1);

    rig.scene->startIndex[0] = kSpecialStart;
    const world::StartPoint special = rig.scene->startPoint(0);
    EXPECT_FLOAT_EQ(special.position.x, 99);
    // The point was stored with groundStart false; choosing the special start turns it into a
    // ground start.
    EXPECT_TRUE(special.groundStart);

    rig.scene->startLists = {};
    // Gives the slot an ordinary index, so that the special point below comes from the empty lists
    // and not from kSpecialStart.
    rig.scene->startIndex[1] = 0;
    EXPECT_FLOAT_EQ(rig.scene->startPoint(1).position.x, 99) << "no list has points: the special one";
}

TEST(PhysicsSceneRestartTest, RestartingPlacesEveryStartedCraftAndRepeatsOdesSequence) {
    PhysicsSceneRig rig;
    rig.ground(0.0f);
    rig.grids();
    ASSERT_TRUE(rig.scene->addStartPoint({{0, 0, 0}, {0, 0, 1}, true}, 0));
    ASSERT_TRUE(rig.scene->addStartPoint({{20, 0, 0}, {0, 0, 1}, true}, 0));
    Aircraft& first = rig.boxCraft();
    Aircraft& second = rig.boxCraft();
    EXPECT_EQ(rig.scene->startedCraftCount, 2);

    // Elements of a braced list are evaluated from left to right, so the array holds three
    // successive numbers of ODE's global sequence.
    const auto draws = [] { return std::array<unsigned long, 3>{dRand(), dRand(), dRand()}; };
    rig.scene->restartCrafts();
    const auto firstDraws = draws();
    // The craft is thrown upward and more numbers are drawn, so neither its place nor the sequence
    // can match by having stayed untouched.
    second.setCraftLinearVelocity({0, 20, 0});
    rig.steps(30);
    (void)draws();
    rig.scene->restartCrafts();
    // Equal draws mean that a restart sets the sequence back to the same point; without that, a
    // repeated run could differ in ODE's solver.
    EXPECT_EQ(draws(), firstDraws);
    EXPECT_NEAR(first.craftPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(second.craftPosition().x, 20.0f, 1e-3f);
    EXPECT_NEAR(second.craftPosition().y, 0.5005f, 1e-3f);
}

TEST(PhysicsSceneSleepTest, SleepRemembersWhoWasAwakeAndStopsTheCraftsUntilWoken) {
    PhysicsSceneRig rig;
    PhysicsBody& awake = rig.freeBox({0, 5, 0});
    PhysicsBody& asleep = rig.freeBox({5, 5, 0});
    // Disabled before the scene sleeps, so that waking has a body it must leave alone.
    dBodyDisable(asleep.body);
    Aircraft& craft = rig.boxCraft();
    dBodyEnable(craft.getPart(0)->body);

    // The count takes in the body that was already asleep: two loose boxes and the craft's one
    // part.
    EXPECT_EQ(rig.scene->sleepAllBodies(), 3);
    EXPECT_FALSE(dBodyIsEnabled(awake.body));
    EXPECT_FALSE(craft.awake);
    craft.craftStepUpdate(0.5f, {}, 1.225f);
    EXPECT_FLOAT_EQ(craft.stoppedTime, 0.0f) << "a sleeping craft does not step";

    rig.scene->wakeBodies();
    EXPECT_TRUE(dBodyIsEnabled(awake.body));
    EXPECT_FALSE(dBodyIsEnabled(asleep.body));
    EXPECT_TRUE(dBodyIsEnabled(craft.getPart(0)->body));
    EXPECT_TRUE(craft.awake);
}

TEST(PhysicsSceneAircraftTest, ARemovedCraftLeavesNothingOfItsOwnBehind) {
    PhysicsSceneRig rig;
    Aircraft& kept = rig.boxCraft();
    Aircraft& removed = rig.boxCraft();
    rig.addPart(removed, {-1, -0.1f, -1}, {1, 0.1f, 1}, {3, 0, 0});
    // A pointer from another craft to the one being removed; left in place, it would dangle.
    kept.carriedCraft = &removed;
    const int objects = rig.scene->objectCount();
    const std::int64_t bodies = PhysicsBody::openWorldBodyCount();

    EXPECT_TRUE(rig.scene->removeAircraft(removed));
    EXPECT_EQ(rig.scene->aircraftCount(), 1);
    EXPECT_EQ(rig.scene->aircraft(0), &kept);
    EXPECT_EQ(kept.carriedCraft, nullptr);
    EXPECT_EQ(rig.scene->objectCount(), objects - 1) << "the part in the table left it";
    // Two bodies go but only one table entry does, because the second part is held by the craft
    // alone.
    EXPECT_EQ(PhysicsBody::openWorldBodyCount(), bodies - 2);
    EXPECT_EQ(rig.scene->startedCraftCount, 1);
    // Stepping after the removal would bring out a reference to the removed craft that some list
    // still held.
    rig.steps(3);

    // Lives in the same world but was not added to the scene, so removal has to refuse it.
    Aircraft stranger(rig.scene->world());
    EXPECT_FALSE(rig.scene->removeAircraft(stranger));
    // The kept craft already takes one place, so kMaxAircraft - 1 more fill the table and the next
    // request gets null.
    for (int i = 0; i < kMaxAircraft - 1; ++i) ASSERT_NE(rig.scene->addAircraft(), nullptr);
    EXPECT_EQ(rig.scene->addAircraft(), nullptr);
}

}  // namespace
}  // namespace flight
