/*
 * Tests four answers a physics body gives during a step: whether the forces on it break it off,
 * what its control inputs read, which objects it may collide with, and where its matrices stand
 * after the world step. Bodies live in a rig's ODE world and hang on fake craft that record breaks
 * and messages. For the break tests forces are added or contact joints registered first, then
 * `forceCheck` judges them and clears them for the next step. Contact feedback is mostly written
 * by hand, with one test taking it from a real ODE step. The filter and pose tests are tables in
 * which each row sets up one situation.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "flight/body/body_vector.h"
#include "flight/body/physics_body.h"
#include "tests/flight/body_rig.h"

namespace {

using flight::PhysicsBody;
using flight::testrig::BodyRig;
using flight::testrig::expectNear;
using flight::testrig::FakeOwner;
using flight::testrig::kStepS;

// The limit that the default maxForce of 4000 N puts on one step's own forces.
constexpr float kOwnForceLimitN = 4000.0f / (20.0f * 1.1f);

// One craft with a root and a part carried by it, plus a joint group for contacts. The part has
// index 1, which is the index the recorded breaks name.
class BreakTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so the root is made first and the
    // part can name index 0 as its parent.
    BreakTest() : root(rig.part(craft)), part(rig.part(craft, 0)) {}

    void setFeedback(dJointID joint, d3dx::Vector3 f1, d3dx::Vector3 f2, d3dx::Vector3 t1 = {}) {
        // What ODE writes into the record during the world step.
        dJointFeedback* fb = dJointGetFeedback(joint);
        // ODE returns the record attached to the joint, and a joint has none until
        // `registerContactJoint` gives it one. Registration must therefore come before this call.
        ASSERT_NE(fb, nullptr);
        fb->f1[0] = f1.x;
        fb->f1[1] = f1.y;
        fb->f1[2] = f1.z;
        fb->f2[0] = f2.x;
        fb->f2[1] = f2.y;
        fb->f2[2] = f2.z;
        fb->t1[0] = t1.x;
        fb->t1[1] = t1.y;
        fb->t1[2] = t1.z;
    }
    // The null second body attaches the part to the static world. The tests that use this joint
    // run no world step, so the contact's other fields can stay zero.
    dJointID contactJoint() {
        dContact contact{};
        contact.geom.normal[1] = 1;
        const dJointID j = dJointCreateContact(rig.world, group, &contact);
        dJointAttach(j, part.body, nullptr);
        return j;
    }
    // The destructor body runs before the members go, so the joints are destroyed while the rig's
    // world still exists.
    ~BreakTest() override { dJointGroupDestroy(group); }

    BodyRig rig;
    FakeOwner& craft = rig.owner();
    PhysicsBody& root;
    PhysicsBody& part;
    dJointGroupID group = dJointGroupCreate(0);
};

// The two kinds of force have different limits. The step's own forces are held to kOwnForceLimitN,
// about 181.8 N, while force or torque left on the ODE body is compared with 4000 itself: 3999
// passes, 4001 breaks.
struct OwnForceCase {
    const char* name;
    d3dx::Vector3 stepForceN;  // applied through addForceAtRelPoint
    d3dx::Vector3 heldForceN;  // left on the part's own ODE body
    d3dx::Vector3 heldTorqueNm;
    bool breaks;
};

void PrintTo(const OwnForceCase& c, std::ostream* os) { *os << c.name; }

class OwnForceBreakTest : public BreakTest, public ::testing::WithParamInterface<OwnForceCase> {};

TEST_P(OwnForceBreakTest, PartBreaksOnceWhenTheForcesOfItsStepExceedItsLimits) {
    const OwnForceCase& c = GetParam();
    // Half the force on each of two points: the sum is what counts.
    part.addForceAtRelPoint(c.stepForceN * 0.5f, {1, 0, 0});
    // Equal forces at opposite points have no net moment, so this load tests force without adding
    // torque.
    part.addForceAtRelPoint(c.stepForceN * 0.5f, {-1, 0, 0});
    dBodyAddForce(part.body, c.heldForceN.x, c.heldForceN.y, c.heldForceN.z);
    dBodyAddTorque(part.body, c.heldTorqueNm.x, c.heldTorqueNm.y, c.heldTorqueNm.z);
    // The sum must be emptied whether or not the part breaks; otherwise the next step would start
    // with this one's load.
    part.forceCheck();
    EXPECT_EQ(part.forceSum, (d3dx::Vector3{0, 0, 0}));
    if (c.breaks) {
        // Comparing the whole list also proves that a part over both limits is reported once, not
        // twice.
        EXPECT_EQ(craft.breaks, (std::vector<FakeOwner::Break>{{1, flight::kBreakByForce}}));
        EXPECT_EQ(craft.messageRecord.code, flight::kMessageHit);
        EXPECT_EQ(craft.pilotMode, flight::kPilotModeHit);
    } else {
        EXPECT_TRUE(craft.breaks.empty());
        EXPECT_EQ(craft.messageRecord.code, flight::kMessageNone);
    }
}

// 4000 / 22 = 181.8, so the first two rows load 181.7 N and 181.9 N. The last row exceeds both
// limits at once, with 200 N of step force and 4001 N held.
INSTANTIATE_TEST_SUITE_P(
    Forces, OwnForceBreakTest,
    ::testing::Values(OwnForceCase{"below_the_limit", {kOwnForceLimitN - 0.1f, 0, 0}, {}, {}, false},
                      OwnForceCase{"above_the_limit", {0, kOwnForceLimitN + 0.1f, 0}, {}, {}, true},
                      OwnForceCase{"held_force_below_max", {}, {3999, 0, 0}, {}, false},
                      OwnForceCase{"held_force_above_max", {}, {0, 0, 4001}, {}, true},
                      OwnForceCase{"held_torque_above_max", {}, {}, {4001, 0, 0}, true},
                      OwnForceCase{"both_tests_break_it_once", {0, 0, 200}, {4001, 0, 0}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Records are filled by registration, read and emptied by `forceCheck`, then used again in the
// same test. Side 1 reads f1 and side 2 reads f2.
TEST_F(BreakTest, ContactRecordsCountTheirSideAndStopAtTwelve) {
    std::vector<dJointID> joints;
    for (int i = 0; i < 13; ++i) {
        joints.push_back(contactJoint());
        part.registerContactJoint(joints.back(), 1);
    }
    EXPECT_EQ(part.contactCount, flight::kMaxContactRecords);
    // With the table full, the joint is left without a record instead of overwriting an earlier
    // one.
    EXPECT_EQ(dJointGetFeedback(joints[12]), nullptr) << "the 13th joint is not recorded";
    // Twelve contacts of 300 N: 3960 N with the margin, just under the limit. A thirteenth
    // would have broken the part.
    for (int i = 0; i < 12; ++i) setFeedback(joints[static_cast<std::size_t>(i)], {300, 0, 0}, {});
    part.forceCheck();
    EXPECT_TRUE(craft.breaks.empty());
    // The count is back at zero even though nothing broke, which frees the records for the next
    // step's contacts.
    EXPECT_EQ(part.contactCount, 0);

    // Side 2 reads the joint's second body.
    const dJointID firstBodyHeavy = contactJoint();
    part.registerContactJoint(firstBodyHeavy, 2);
    part.registerContactJoint(contactJoint(), 3);
    EXPECT_EQ(part.contactCount, 1) << "no such side";
    // Only f2 should count: 100 x 1.1 = 110 N is far below the limit, while reading f1 by mistake
    // would give 9900 N and a break.
    setFeedback(firstBodyHeavy, {9000, 0, 0}, {0, 100, 0});
    part.forceCheck();
    EXPECT_TRUE(craft.breaks.empty());
    const dJointID secondBodyHeavy = contactJoint();
    part.registerContactJoint(secondBodyHeavy, 2);
    // The sides are swapped in weight: f2 gives 3700 x 1.1 = 4070 N, over 4000, and f1 alone would
    // not break the part.
    setFeedback(secondBodyHeavy, {100, 0, 0}, {0, 3700, 0});
    part.forceCheck();
    EXPECT_EQ(craft.breaks.size(), 1u);
}

TEST_F(BreakTest, ContactTorqueBreaksAndABrokenOffPartOnlyEmptiesItsRecords) {
    const dJointID j = contactJoint();
    part.registerContactJoint(j, 1);
    // 3700 Nm is under 4000 by itself; with the 1.1 margin it becomes 4070 and breaks the part.
    setFeedback(j, {}, {}, {0, 0, 3700});
    part.forceCheck();
    ASSERT_EQ(craft.breaks.size(), 1u);
    ASSERT_TRUE(part.brokenOff);

    const dJointID again = contactJoint();
    part.registerContactJoint(again, 1);
    // A load far over the limit shows that a part already broken off is not reported again. Its
    // records must still be emptied, or they would fill up and stay full.
    setFeedback(again, {1e6f, 0, 0}, {});
    part.forceCheck();
    EXPECT_EQ(craft.breaks.size(), 1u);
    EXPECT_EQ(part.contactCount, 0);
}

TEST_F(BreakTest, FeedbackOfARealStepReachesTheRecord) {
    // A contact that holds the part up against gravity pushes it with its weight.
    ASSERT_TRUE(part.setBodyMass(2.0f, {1, 1, 1}));
    dContact contact{};
    contact.surface.mode = dContactBounce;
    // The contact sits straight below the centre, so its push does not turn the part. With zero
    // depth there is no overlap to correct, which leaves the weight as the load.
    contact.geom.pos[1] = -0.5;
    contact.geom.normal[1] = 1;
    contact.geom.depth = 0.0;
    const dJointID j = dJointCreateContact(rig.world, group, &contact);
    dJointAttach(j, part.body, nullptr);
    // ODE writes feedback during the step, so the record has to be attached before it.
    part.registerContactJoint(j, 1);
    dWorldQuickStep(rig.world, kStepS);
    // 2 kg x 9.81 = 19.62 N. The tolerance allows for the quick step's iterative solver.
    EXPECT_NEAR(part.contacts[0].feedback.f1[1], 2.0 * 9.81, 0.5);
    part.maxForce = 15.0f;  // below the weight with the margin
    part.forceCheck();
    EXPECT_EQ(craft.breaks.size(), 1u);
}

// ---- inputs ----

TEST(PartInputs, FailedInputReadsZeroOnlyOnceTheRootNoLongerCarriesThePart) {
    BodyRig rig;
    FakeOwner& craft = rig.owner();
    rig.part(craft);
    PhysicsBody& aileron = rig.part(craft, 0);
    aileron.inputCount = 2;
    // Input i reads the channel's output times its weight: 0.5 x -2 = -1 for input 0. Slot 2 is
    // also filled in, with channel 3 and weight 5, but the count of 2 puts it out of use, so it
    // must read 0 and not 2.5.
    aileron.inputChannel = {3, 1, 3, 0};
    aileron.inputWeight = {-2, 1, 5, 1};
    craft.controlBlock.channel(3).output = 0.5f;
    craft.controlBlock.channel(1).output = 0.25f;

    EXPECT_FLOAT_EQ(aileron.inputValue(0), -1.0f);
    EXPECT_FLOAT_EQ(aileron.inputValue(1), 0.25f);
    EXPECT_EQ(aileron.inputValue(2), 0.0f) << "beyond the part's inputs";
    EXPECT_EQ(aileron.inputValue(-1), 0.0f);

    // The argument is a channel number, not an input index. It marks input 0, which reads channel
    // 3, but not slot 2, which names the same channel beyond the count.
    aileron.failInput(3);
    EXPECT_TRUE(aileron.inputFailed[0]);
    EXPECT_FALSE(aileron.inputFailed[1] || aileron.inputFailed[2]);
    EXPECT_FLOAT_EQ(aileron.inputValue(0), -1.0f) << "still carried by the root";

    // Failure and separation are both needed: only now does the failed input read 0, while the
    // other still follows its channel.
    aileron.brokenOff = true;
    EXPECT_EQ(aileron.inputValue(0), 0.0f);
    EXPECT_FLOAT_EQ(aileron.inputValue(1), 0.25f) << "an input that did not fail";

    PhysicsBody& free = rig.freeBody();
    free.inputCount = 1;
    EXPECT_EQ(free.inputValue(0), 0.0f) << "no owner, no controls";
}

// ---- collision filter ----

enum class Who {
    RootA,
    PartA,
    LooseA,
    BelowLooseA,
    SelfCarriedA,
    RootB,
    FreeOne,
    FreeTwo,
    OwnBullet,
    OtherBullet,
    Scenery
};

// The flags default to false, so a row names only the ones its rule needs.
struct FilterCase {
    const char* name;
    Who self;
    Who other;
    bool collides;
    bool selfNoCollide = false;
    bool otherNoCollide = false;
    bool freeBodiesAsleep = false;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class CollisionFilterTest : public ::testing::TestWithParam<FilterCase> {
protected:
    CollisionFilterTest() {
        craftA.playerId = 1;
        craftB.playerId = 2;
        bodies[Who::RootA] = &rig.part(craftA);
        bodies[Who::PartA] = &rig.part(craftA, 0);
        bodies[Who::LooseA] = &rig.part(craftA, 0);
        // Parent 2 is LooseA, the third part made for this craft. Adding or reordering parts above
        // would hang this one elsewhere.
        bodies[Who::BelowLooseA] = &rig.part(craftA, 2);
        bodies[Who::SelfCarriedA] = &rig.part(craftA, 0);
        bodies[Who::LooseA]->brokenOff = true;
        // Attached to the root like PartA and differing from it only in this flag.
        bodies[Who::SelfCarriedA]->useColl = true;
        bodies[Who::RootB] = &rig.part(craftB);
        bodies[Who::FreeOne] = &rig.freeBody();
        bodies[Who::FreeTwo] = &rig.freeBody();
        // The owner ids match the player ids above: bullet 1 belongs to craft A and bullet 2 to
        // craft B.
        for (auto [who, id] : {std::pair{Who::OwnBullet, 1}, std::pair{Who::OtherBullet, 2}}) {
            PhysicsBody& bullet = rig.freeBody();
            bullet.type = world::ObjectType::Bullet;
            bullet.ownerId = id;
            bodies[who] = &bullet;
        }
    }
    // Scenery is a plain scene object and not a physics body, so it is kept outside the map and
    // both are returned as their common base.
    world::SceneObject& object(Who who) {
        return who == Who::Scenery ? scenery : static_cast<world::SceneObject&>(*bodies.at(who));
    }

    BodyRig rig;
    FakeOwner& craftA = rig.owner();
    FakeOwner& craftB = rig.owner();
    std::map<Who, PhysicsBody*> bodies;
    world::SceneObject scenery;
};

TEST_P(CollisionFilterTest, AnswersByTheFirstRuleThatApplies) {
    const FilterCase& c = GetParam();
    if (c.freeBodiesAsleep) {
        dBodyDisable(bodies[Who::FreeOne]->body);
        dBodyDisable(bodies[Who::FreeTwo]->body);
    }
    // Only `self` is asked. Where the direction matters, the table has a row for each way round,
    // as for a loose part and its craft.
    world::SceneObject& self = object(c.self);
    world::SceneObject& other = object(c.other);
    self.noCollide = c.selfNoCollide;
    other.noCollide = c.otherNoCollide;
    EXPECT_EQ(self.canCollideWith(other), c.collides);
}

// Several rows differ from a neighbour in one fact. The two free bodies collide awake but not when
// both are disabled. A bullet passes only the craft whose player id it carries. The part below
// LooseA does not collide with it, though LooseA has left the craft, because the two still form
// one assembly.
INSTANTIATE_TEST_SUITE_P(
    Rules, CollisionFilterTest,
    ::testing::Values(
        FilterCase{"this_one_no_collide", Who::FreeOne, Who::FreeTwo, false, true},
        FilterCase{"other_no_collide", Who::FreeOne, Who::Scenery, false, false, true},
        FilterCase{"own_craft_bullet", Who::PartA, Who::OwnBullet, false},
        FilterCase{"other_craft_bullet", Who::PartA, Who::OtherBullet, true},
        FilterCase{"free_body_and_a_bullet", Who::FreeOne, Who::OwnBullet, true},
        FilterCase{"scenery", Who::RootA, Who::Scenery, true},
        FilterCase{"one_assembly", Who::BelowLooseA, Who::LooseA, false},
        FilterCase{"both_asleep", Who::FreeOne, Who::FreeTwo, false, false, false, true},
        FilterCase{"two_free_bodies", Who::FreeOne, Who::FreeTwo, true},
        FilterCase{"fused_parts", Who::RootA, Who::PartA, false},
        FilterCase{"two_whole_parts_of_one_craft", Who::RootA, Who::SelfCarriedA, false},
        FilterCase{"loose_part_and_its_craft", Who::LooseA, Who::PartA, true},
        FilterCase{"craft_and_its_loose_part", Who::PartA, Who::LooseA, true},
        FilterCase{"two_crafts", Who::RootA, Who::RootB, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the pose after the world step ----

enum class PoseKind { Root, Carried, Free, BrokenOff };

struct PoseCase {
    const char* name;
    PoseKind kind;
    bool scaled;
};

void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.name; }

class PostStepTest : public ::testing::TestWithParam<PoseCase> {};

TEST_P(PostStepTest, WorldMatrixFollowsTheBodyAsItsPlaceInTheCraftSays) {
    const PoseCase& c = GetParam();
    world::testrig::MeshShelf shelf;
    BodyRig rig;
    FakeOwner& craft = rig.owner();
    PhysicsBody& root = rig.part(craft);
    PhysicsBody& carried = rig.part(craft, 0);
    // The broken-off case uses the same attached part as the carried case, with only the flag on
    // the next line changed.
    PhysicsBody& b = c.kind == PoseKind::Root ? root : c.kind == PoseKind::Free ? rig.freeBody() : carried;
    b.brokenOff = c.kind == PoseKind::BrokenOff;
    // The box runs from 0 to 2, so its centre is {1, 1, 1} and differs from both the origin and
    // the pivot.
    b.setModel(&shelf.box({0, 0, 0}, {2, 2, 2}));
    b.localPivot = {0, 1, 0};
    b.centreOffset = {0.5f, 0, 0};
    b.scaled = c.scaled;
    b.scale = {2, 3, 4};
    const d3dx::Matrix turn = d3dx::matrixRotationYawPitchRoll(0.3f, -0.2f, 0.6f);
    dBodySetPosition(b.body, 10, 20, 30);
    b.setBodyRotation(turn);
    // A pose unlike the body's own, put in both matrices: a carried part must keep it, and the
    // other kinds must replace it.
    const d3dx::Matrix jointPose = d3dx::matrixTranslation(-4, -5, -6);
    b.worldMatrix = jointPose;
    b.bodyMatrix = jointPose;

    b.bodyPostStep();

    d3dx::Matrix expected = jointPose;
    if (c.kind == PoseKind::Root) {
        // With row vectors the left factor acts first, so the centre offset is taken off in the
        // root's own frame before the turn.
        expected = d3dx::matrixTranslation(-0.5f, 0, 0) * turn * d3dx::matrixTranslation(10, 20, 30);
    } else if (c.kind != PoseKind::Carried) {
        // The offset is set on these bodies too, so applying it to anything but the root would
        // shift them by half a unit and fail.
        expected = turn * d3dx::matrixTranslation(10, 20, 30);
    }
    // Scale belongs to the world matrix alone; the body matrix is compared without it. Unequal
    // factors would show up swapped axes.
    const d3dx::Matrix scale = c.scaled ? d3dx::matrixScaling(2, 3, 4) : d3dx::matrixIdentity();
    // The origin checks the translation, and the second point adds rotation and scale.
    for (const d3dx::Vector3 q : {d3dx::Vector3{0, 0, 0}, d3dx::Vector3{1, 2, 3}}) {
        expectNear(d3dx::vec3TransformCoord(q, b.bodyMatrix), d3dx::vec3TransformCoord(q, expected));
        expectNear(d3dx::vec3TransformCoord(q, b.worldMatrix), d3dx::vec3TransformCoord(q, scale * expected));
    }
    // The bounding centre is the mesh box's centre and the shadow centre is the pivot {0, 1, 0},
    // both taken through the scaled pose.
    expectNear(b.boundCentre, d3dx::vec3TransformCoord({1, 1, 1}, scale * expected));
    expectNear(b.shadowCentre, d3dx::vec3TransformCoord({0, 1, 0}, scale * expected));
}

INSTANTIATE_TEST_SUITE_P(Bodies, PostStepTest,
                         ::testing::Values(PoseCase{"root_less_its_centre_offset", PoseKind::Root, false},
                                           PoseCase{"root_scaled", PoseKind::Root, true},
                                           PoseCase{"carried_part_keeps_its_joint_pose", PoseKind::Carried, false},
                                           PoseCase{"free_body", PoseKind::Free, false},
                                           PoseCase{"free_body_scaled", PoseKind::Free, true},
                                           PoseCase{"broken_off_part", PoseKind::BrokenOff, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
