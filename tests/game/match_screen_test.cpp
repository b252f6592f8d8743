// The match's construction and loading on the generated landscape and aircraft: who flies
// each slot, the view and custom start settings, a failing aircraft, and a rebuild after a
// lost device.

#include "game/match_screen.h"

#include <gtest/gtest.h>

#include "tests/game/match_rig.h"

namespace {

using matchtest::MatchRig;

// One distribution of the slots, seen from one machine. The two strings have one character for
// each slot and must be at least as long as the player count.
struct SlotCase {
    const char* name;
    bool host;
    int ownSlot;
    int humans;
    int players;
    const char* remote;    // per slot, '1' network-driven
    const char* computer;  // per slot, '1' computer-piloted
};

class MatchSlotTest : public MatchRig, public ::testing::WithParamInterface<SlotCase> {};

// At the host the slots below the human count are people: its own is flown here, the others over
// the network, and the rest by computers. At a client every slot but its own is network-driven,
// and none is piloted by a computer there.
TEST_P(MatchSlotTest, EachSlotIsFlownHereRemotelyOrByAComputer) {
    const SlotCase& c = GetParam();
    game::MatchScreen& m = loadedMatch(c.players, c.humans, c.host, c.ownSlot);
    for (int slot = 0; slot < c.players; ++slot) {
        const flight::Aircraft* craft = m.players[static_cast<std::size_t>(slot)].aircraft;
        ASSERT_NE(craft, nullptr) << slot;
        EXPECT_EQ(craft->remote, c.remote[slot] == '1') << "slot " << slot;
        EXPECT_EQ(craft->computerPiloted, c.computer[slot] == '1') << "slot " << slot;
        EXPECT_EQ(craft->playerId, slot);
        // The player's rootPart is a second pointer to the aircraft's part 0 and has to agree with
        // it after each load.
        EXPECT_EQ(m.players[static_cast<std::size_t>(slot)].rootPart, craft->getPart(0));
    }
    EXPECT_EQ(scene().aircraftCount(), c.players);
}

// For the host with three humans of six, slot 0 is flown here, 1 and 2 are remote and 3 to 5 are
// computers. The client in slot 2 sees slots 3 to 5 as remote although they are past the human
// count.
INSTANTIATE_TEST_SUITE_P(
    Matches, MatchSlotTest,
    ::testing::Values(SlotCase{"host_alone", true, 0, 1, 1, "0", "0"},
                      SlotCase{"host_with_five_computers", true, 0, 1, 6, "000000", "011111"},
                      SlotCase{"host_three_humans_of_six", true, 0, 3, 6, "011000", "000111"},
                      SlotCase{"client_slot_two_of_six", false, 2, 3, 6, "110111", "000000"}),
    [](const auto& info) { return std::string(info.param.name); });

// A view setting as stored and the camera mode that it has to give.
struct ViewCase {
    const char* name;
    int view;
    int mode;
};

class MatchViewTest : public MatchRig, public ::testing::WithParamInterface<ViewCase> {};

// The setting is written before the load, which takes the mode from it. The own slot is 2, so the
// mode must reach that slot's camera and not simply the first one.
TEST_P(MatchViewTest, TheViewSettingIsTakenModuloFour) {
    app::globalSettings().singlePilot.view = GetParam().view;
    game::MatchScreen& m = loadedMatch(3, 3, false, 2);
    EXPECT_EQ(scene().playerCameras[2].cameraMode, GetParam().mode);
    EXPECT_EQ(m.viewedSlot, 2);
}

// The result must not be negative: -5 gives 3, whereas the plain C++ remainder of -5 by 4 is -1. 7
// gives 3 as well, and 4 wraps round to 0.
INSTANTIATE_TEST_SUITE_P(Views, MatchViewTest,
                         ::testing::Values(ViewCase{"chase", 2, 2}, ViewCase{"minus_five", -5, 3},
                                           ViewCase{"seven", 7, 3}, ViewCase{"four", 4, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A start position given by its distance from the grid's edge, so the cases do not depend on the
// size of the landscape.
struct StartCase {
    const char* name;
    float dxM;  // beyond the grid's largest x (negative: inside)
    bool kept;
};

class MatchCustomStartTest : public MatchRig, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MatchCustomStartTest, ACustomStartOutsideTheGroundGridGoesBackToTheOrigin) {
    // The grid's extent is read from a first load of the landscape.
    loadedMatch();
    const float maxX = scene().groundGrid()->maxX();
    const float maxZ = scene().groundGrid()->maxZ();
    // The extents are already copied, so the first match can go before the settings change. The
    // second load then starts from a new one.
    match.reset();

    // A reference to the global settings, so the checks below see what the load writes back to
    // them.
    app::Settings::SinglePilot& p = app::globalSettings().singlePilot;
    p.customPosX = maxX + GetParam().dxM;
    p.customPosZ = maxZ;  // the bound itself is inside
    // The direction has length 1, as 0.36 + 0.64 = 1, so it can be compared without rescaling.
    p.customOrientX = 0.6f;
    p.customOrientY = 0.0f;
    p.customOrientZ = 0.8f;
    loadedMatch();
    if (GetParam().kept) {
        EXPECT_FLOAT_EQ(p.customPosX, maxX + GetParam().dxM);
        EXPECT_FLOAT_EQ(p.customPosZ, maxZ);
        EXPECT_FLOAT_EQ(scene().specialStartPoint.position.x, maxX + GetParam().dxM);
        EXPECT_FLOAT_EQ(scene().specialStartPoint.direction.x, 0.6f);
    } else {
        // One coordinate outside discards the whole start: z was inside but goes back to 0 too,
        // and the direction becomes +z. The stored settings are corrected as well as the scene's
        // start point.
        EXPECT_EQ(p.customPosX, 0.0f);
        EXPECT_EQ(p.customPosZ, 0.0f);
        EXPECT_EQ(p.customOrientX, 0.0f);
        EXPECT_EQ(p.customOrientY, 0.0f);
        EXPECT_EQ(p.customOrientZ, 1.0f);
        EXPECT_EQ(scene().specialStartPoint.position.x, 0.0f);
    }
}

// 0 lies on the bound and is still kept, so the comparison is inclusive. Half a unit more is
// already outside.
INSTANTIATE_TEST_SUITE_P(Starts, MatchCustomStartTest,
                         ::testing::Values(StartCase{"on_the_edge", 0.0f, true}, StartCase{"inside", -10.0f, true},
                                           StartCase{"beyond_the_edge", 0.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second aircraft name has no files behind it, and slot 1 asks for it. The load must fail as a
// whole, including slot 0, whose own aircraft is available.
TEST_F(MatchRig, AnAircraftThatDoesNotLoadEndsTheLoadWithOneNotice) {
    app::startupData().aircraftNames = {"Cessna", "Nowhere"};
    game::MatchScreen& m = makeMatch(3, 1);
    game::MatchSetup setup;
    setup.playerCount = 3;
    setup.landscapeIndex = marsIndex;
    setup.players[1].aircraftIndex = 1;
    // A second hand-over replaces the setup that makeMatch gave, before anything is loaded.
    m.handOver(setup);
    EXPECT_EQ(m.load(), D3DERR_NOTAVAILABLE);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "e223");
    EXPECT_EQ(m.flightWorld(), nullptr) << "the failed load released the match";
    EXPECT_EQ(m.players[0].aircraft, nullptr);
    // Releasing again after the failed load must change nothing, since a caller may do so without
    // knowing how far the load came.
    m.release();
    EXPECT_EQ(m.flightWorld(), nullptr);
}

// Release and load on the same match object stand for the rebuild after a lost device. Scores,
// names and the match clock belong to the match and survive; the physics world is new.
TEST_F(MatchRig, ARebuildKeepsScoresClockAndNamesAndStartsTheTimeLeftAgain) {
    game::MatchScreen& m = loadedMatch(2, 1);
    EXPECT_EQ(m.players[0].name, "pilot0");
    pastIntro();
    for (int i = 0; i < 20; ++i) matchFrame(100);
    // The 20 frames make 2000 ms, so at least 1900 ms must be gone. This shows that the time left
    // had run down before the rebuild.
    ASSERT_LT(m.timeLeftMs, 360000 - 1900);
    m.players[1].score = 35;
    const std::int32_t clock = m.matchClockMs;

    m.release();
    ASSERT_EQ(m.load(), S_OK);
    EXPECT_EQ(m.players[1].score, 35);
    EXPECT_EQ(m.matchClockMs, clock);
    EXPECT_EQ(m.players[0].name, "pilot0");
    // The new world has made no steps yet, and the time left is counted from its steps. After one
    // frame of 20 ms it is therefore 359980, although the match clock went on from its old value.
    EXPECT_EQ(scene().worldStepCount, 0);
    matchFrame(20);
    EXPECT_EQ(m.timeLeftMs, 360000 - 20) << "the new world's steps give the time left";
}

// The cut is made at the hand-over, so no load is needed. The 22 characters given lose their last
// six.
TEST_F(MatchRig, NamesAreCutTo16Characters) {
    game::MatchScreen& m = makeMatch(1, 1);
    game::MatchSetup setup;
    setup.players[0].userName = "a-very-long-pilot-name";
    m.handOver(setup);
    EXPECT_EQ(m.players[0].name, "a-very-long-pilo");
}

}  // namespace

namespace {

// Checks the window's permissions during its one frame, then ends the match.
class OneFrameMatch final : public matchtest::RecordingMatch {
public:
    using RecordingMatch::RecordingMatch;
    // The base update runs first, so the values are those of a normal frame. Setting done then
    // ends the modal loop after this frame.
    void update() override {
        RecordingMatch::update();
        lockedDuring = isWindowLocked();
        closeAllowedDuring = app::windowPermissions().allowClose;
        resizeAllowedDuring = app::windowPermissions().allowResize;
        done = true;
    }
    // Each default is the opposite of what the test expects, so a run that never reached update()
    // would fail and not pass by accident.
    bool lockedDuring = false;
    bool closeAllowedDuring = true;
    bool resizeAllowedDuring = true;
};

// run() does the loading, the loop and the clean-up itself, so the match is only handed its setup
// here. The rig's constructor has set windowed mode. The permissions are read during the frame and
// again after the run, which must have given them back.
TEST_F(MatchRig, ARunningWindowedMatchLocksTheWindowAndSaysGoodbyeAtItsEnd) {
    OneFrameMatch one(services());
    one.isHost = true;
    game::MatchSetup setup;
    setup.landscapeIndex = marsIndex;
    one.handOver(setup);
    EXPECT_EQ(one.run(), 0);
    EXPECT_TRUE(one.lockedDuring);
    EXPECT_FALSE(one.closeAllowedDuring);
    EXPECT_FALSE(one.resizeAllowedDuring);
    EXPECT_FALSE(one.isWindowLocked());
    EXPECT_TRUE(app::windowPermissions().allowClose);
    EXPECT_TRUE(app::windowPermissions().allowResize);
    EXPECT_EQ(one.sentOf(net::MessageType::Disconnect), 1) << "the departure message at the end of the run";
}

}  // namespace

namespace {

// The world fails before any aircraft is tried. The error code is the same as for a missing
// aircraft, so only the absent notice tells the two apart.
TEST_F(MatchRig, AWorldThatDoesNotLoadEndsTheLoadWithoutANotice) {
    game::MatchScreen& m = makeMatch(1, 1);
    game::MatchSetup setup;
    setup.landscapeIndex = 99;  // no such landscape
    m.handOver(setup);
    EXPECT_EQ(m.load(), D3DERR_NOTAVAILABLE);
    EXPECT_TRUE(notices.empty());
}

// Loose objects of a kind, added to the world as it is made.
void addLooseObjects(flight::PhysicsScene& scene, std::int32_t kind, int count) {
    for (int i = 0; i < count; ++i) {
        // The body is made in the scene's own physics world and gets no owner, which is what makes
        // it loose.
        auto body = std::make_unique<flight::PhysicsBody>(scene.world());
        body->kind = kind;
        std::unique_ptr<world::SceneObject> object = std::move(body);
        ASSERT_TRUE(scene.addObject(object));
    }
}

// Fills the world past both limits at once. The lists must stop at their sizes, while the world
// keeps the surplus objects.
TEST_F(MatchRig, ThePickupListsStopAt128MissilesAnd512ObjectsAndTheRestStayInTheWorld) {
    game::MatchServices given = services();
    // Wraps the rig's world maker: the inner one builds the world, and the objects are added
    // before the match receives it and makes its lists.
    given.worldMaker = [inner = given.worldMaker](const sys::ContentFolder& folder, std::string_view scene,
                                                  const world::SceneSettings& options, sound::SoundSystem* sounds,
                                                  std::string& error) {
        std::unique_ptr<game::FlightWorld> made = inner(folder, scene, options, sounds, error);
        // The cast gives null when the inner maker returned no world or one of another kind; the
        // result is then passed on as it is.
        if (auto* physics = dynamic_cast<game::PhysicsFlightWorld*>(made.get())) {
            // 130 missiles are two more than their list takes, and the 530 loose objects together
            // are more than the 512 of the other list.
            addLooseObjects(physics->physics(), flight::kKindMissile, 130);
            addLooseObjects(physics->physics(), flight::kKindPickup, 400);
        }
        return made;
    };
    // Started before the load, because the message about the full lists is written during it.
    flighttest::LogCapture log;
    game::MatchScreen& m = makeMatch(1, 1, true, 0, std::move(given));
    ASSERT_EQ(m.load(), S_OK);
    EXPECT_EQ(m.missilePickups.size(), game::kMaxMissilePickups);
    EXPECT_EQ(m.pickupObjects.size(), game::kMaxPickups);
    int kept = 0;
    for (world::SceneObject* object : scene().sceneObjects()) {
        const flight::PhysicsBody* body = flight::asPhysicsBody(object);
        // Missiles with an owner are left out, so only loose ones are counted.
        if (body != nullptr && body->owner == nullptr && body->kind == flight::kKindMissile) ++kept;
    }
    EXPECT_GE(kept, 130) << "the objects past the lists stay in the world";
    // Exactly one log line is expected although both lists overflow and many objects are turned
    // away.
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) { return l.find("more pickups than a match lists") != std::string::npos; }),
              1);
}

}  // namespace
