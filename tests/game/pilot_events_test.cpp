// The events of the aircraft this machine flies: pickups and targets, hits and crashes,
// and the restart of a wreck, on the host and on a client, for the own aircraft and a
// computer pilot's.

#include "game/pilot_events.h"

#include <gtest/gtest.h>

#include "flight/pilot/pilot_message.h"
#include "flight/weapons/missile.h"
#include "flight/weapons/pickup.h"
#include "tests/game/match_rig.h"

namespace {

using matchtest::MatchRig;
using net::MessageType;

// The medals are counted in a record reached through game::globalPilotStats(), which outlives a
// single test. It is cleared both before and after each test: a medal left over would break the
// exact counts checked below, and one left behind would reach whatever test runs next.
class PilotEventsRig : public MatchRig {
protected:
    PilotEventsRig() { game::globalPilotStats() = {}; }
    ~PilotEventsRig() override { game::globalPilotStats() = {}; }

    // A fuel pickup lying in the scene (or, for another kind, a plain body of that kind):
    // its scene index.
    int addPickup(std::int32_t kind = flight::kKindPickup) {
        std::unique_ptr<flight::PhysicsBody> body;
        if (kind == flight::kKindPickup) {
            body = std::make_unique<flight::Pickup>(scene().world());
        } else {
            body = std::make_unique<flight::PhysicsBody>(scene().world());
            body->kind = kind;
        }
        // The reference is taken before the move, since body is empty afterwards. The second
        // pointer is needed because addObject binds to a unique_ptr of the base type, and the
        // index is read only once the scene has the object.
        flight::PhysicsBody& added = *body;
        std::unique_ptr<world::SceneObject> object = std::move(body);
        EXPECT_TRUE(scene().addObject(object));
        return added.objectIndex;
    }
    // The slot indexes the players directly without a range check, so a match with that many
    // players must have been loaded through loadedMatch first.
    flight::Aircraft& craft(int slot) { return *match->players[static_cast<std::size_t>(slot)].aircraft; }
    std::int32_t score(int slot) { return match->players[static_cast<std::size_t>(slot)].score; }
};

// One row of the event table: which side runs the match, whose aircraft posts which code, and what
// must follow. A loaded match starts its scores at zero, so scoreChange is compared with the whole
// score.
struct EventCase {
    const char* name;
    bool host;
    int ownSlot;
    int slot;  // whose aircraft posts
    std::int32_t code;
    std::int32_t scoreChange;
    int pickupMessages;
    int medal;  // -1: none set
};

class PilotEventTest : public PilotEventsRig, public ::testing::WithParamInterface<EventCase> {};

TEST_P(PilotEventTest, ScoreMessagesAndMedals) {
    const EventCase& c = GetParam();
    // The host flies slots 1 and 2 by computer; on a client slot 1 is its own.
    loadedMatch(3, c.host ? 1 : 3, c.host, c.ownSlot);
    // Every code gets a real pickup to refer to, even those that collect nothing. The index and
    // the message are both set before processWorldEvents, which reads them together.
    const int pickup = addPickup();
    craft(c.slot).touchedPickup = pickup;
    craft(c.slot).postMessage(c.code);
    match->processWorldEvents();

    EXPECT_EQ(score(c.slot), c.scoreChange);
    EXPECT_EQ(match->sentOf(MessageType::Pickup), c.pickupMessages);
    // The expected count guards back(), which must not be called on an empty list. The slot in the
    // message is that of the aircraft that posted, not of the machine that sends it.
    if (c.pickupMessages == 1) {
        EXPECT_EQ(match->sent.back().slot, c.slot);
    }
    // All medals are compared, not just the expected one, so a medal set by mistake fails too.
    // With c.medal at -1 no index matches and every count must be 0.
    for (int m = 0; m < game::kMedalCount; ++m) {
        EXPECT_EQ(game::globalPilotStats().medals[static_cast<std::size_t>(m)], m == c.medal ? 1 : 0) << m;
    }
    // The host collects what it scores; a client leaves that to the host.
    const bool collected = dynamic_cast<flight::Pickup&>(*scene().object(pickup)).taken();
    EXPECT_EQ(collected, c.host && c.pickupMessages == 1);
    // An aircraft counts as flown here if it is the own one or a computer pilot's. In the remote
    // human case neither holds, so the posted code must still be in its record after the events
    // were processed.
    const bool flownHere = c.slot == c.ownSlot || craft(c.slot).computerPiloted;
    EXPECT_EQ(craft(c.slot).messageRecord.code == flight::kMessageNone, flownHere)
        << "the record is taken only of an aircraft flown here";
}

// The same fuel code gives 5 points on the host but 0 on a client, which still sends its message,
// while a medal target gives 5 on both. A computer pilot's medal target earns neither points nor a
// medal, though the message goes out. The medal index is not one fixed offset from the target:
// target 1 gives 15 and target 8 gives 22, but target 6 gives 25.
INSTANTIATE_TEST_SUITE_P(
    Codes, PilotEventTest,
    ::testing::Values(EventCase{"host_computer_ammunition", true, 0, 1, flight::kMessageAmmunition, 5, 1, -1},
                      EventCase{"host_own_fuel", true, 0, 0, flight::kMessageFuel, 5, 1, -1},
                      EventCase{"host_own_missile", true, 0, 0, flight::kMessageMissile, 10, 1, -1},
                      EventCase{"host_own_repair", true, 0, 0, flight::kMessageRepair, 0, 1, -1},
                      EventCase{"host_own_checkpoint", true, 0, 0, flight::kMessageCheckpoint, 2, 1, -1},
                      EventCase{"host_own_medal_target_1", true, 0, 0, flight::medalMessage(1), 5, 1, 15},
                      EventCase{"host_own_medal_target_8", true, 0, 0, flight::medalMessage(8), 5, 1, 22},
                      EventCase{"host_computer_medal_target", true, 0, 2, flight::medalMessage(1), 0, 1, -1},
                      EventCase{"client_own_fuel", false, 1, 1, flight::kMessageFuel, 0, 1, -1},
                      EventCase{"client_own_medal_target_6", false, 1, 1, flight::medalMessage(6), 5, 1, 25},
                      EventCase{"client_skips_a_remote_human", false, 1, 0, flight::kMessageFuel, 0, 0, -1},
                      EventCase{"host_own_engine_failure", true, 0, 0, flight::kMessageEngineFailure, 0, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// With no attacker recorded a hit costs the pilot 15. With slot 2 as first attacker it costs 50
// more, so the own score goes from -15 to -65 and slot 2 rises from 0 to 50.
TEST_F(PilotEventsRig, ACrashWithoutABreakerCosts15AndBeingShotDownMovesFifty) {
    loadedMatch(3, 1);
    craft(0).postMessage(flight::kMessageHit);
    match->processWorldEvents();
    EXPECT_EQ(score(0), -15);
    EXPECT_FALSE(match->ownShotDown);
    ASSERT_EQ(match->sentOf(MessageType::Crashed), 1);

    craft(0).resetCraft();
    // The attacker is set after the reset, so nothing the reset clears can turn this second hit
    // into another crash without an attacker.
    craft(0).firstAttacker = 2;
    craft(0).postMessage(flight::kMessageHit);
    match->processWorldEvents();
    EXPECT_EQ(score(0), -65);
    EXPECT_EQ(score(2), 50);
    EXPECT_TRUE(match->ownShotDown);
    // Being shot down must not count as a kill of the own pilot; that counter rises only in the
    // next test, where slot 0 is the attacker.
    EXPECT_EQ(match->ownKills, 0);
}

TEST_F(PilotEventsRig, ShootingTheSpoonHolderDownIsMarkedAndEarnsTheTypeMedal) {
    loadedMatch(3, 1);
    match->players[0].score = 40;
    match->players[1].score = 20;
    match->players[2].score = -10;
    match->display().drawScoreTable();  // finds the crown and the spoon
    // The holder is the slot with -10 points, the lowest of the three. It is determined while the
    // score table is drawn, so the drawing has to come after the scores are set and before the
    // hits.
    ASSERT_EQ(match->display().spoonHolder(), 2);

    craft(1).firstAttacker = 0;
    craft(1).postMessage(flight::kMessageHit);
    match->processWorldEvents();
    EXPECT_EQ(match->ownKills, 1);
    EXPECT_FALSE(match->shotSpoonHolder) << "slot 1 does not hold the spoon";
    EXPECT_EQ(game::globalPilotStats().medals[20], 1) << "a Cessna shot down";

    craft(2).firstAttacker = 0;
    craft(2).postMessage(flight::kMessageHit);
    match->processWorldEvents();
    EXPECT_EQ(match->ownKills, 2);
    EXPECT_TRUE(match->shotSpoonHolder);
    // The starting 40 points plus 50 for each of the two aircraft shot down.
    EXPECT_EQ(score(0), 140);
}

// The wait is a strict comparison: a dead time of exactly 3.0 s leaves the wreck alone and 3.02 s
// restarts it. The wreck is set up by hand, without a hit message, so only the restart is at work
// here.
TEST_F(PilotEventsRig, AWreckRestartsOnTheFirstFramePastThreeSeconds) {
    loadedMatch(2, 1);
    flight::Aircraft& own = craft(0);
    own.firstAttacker = 1;
    own.dead = true;
    own.deadTime = 3.0f;
    // Raised beforehand so that the restart can be seen to clear it.
    match->gearFlag = true;
    match->processWorldEvents();
    EXPECT_TRUE(own.dead) << "not at exactly 3.0 s";
    EXPECT_EQ(match->sentOf(MessageType::Respawn), 0);

    own.deadTime = 3.02f;
    match->processWorldEvents();
    EXPECT_FALSE(own.dead);
    EXPECT_FALSE(match->gearFlag);
    ASSERT_EQ(match->sentOf(MessageType::Respawn), 1);
    EXPECT_EQ(match->sent.back().slot, 0);
    // The sent bytes are decoded again, so the check covers what a receiver would read. The first
    // attacker, slot 1, makes the kind kShotDown and becomes the killer slot.
    const auto decoded = net::netMessageDecode(match->sent.back().bytes);
    const auto* respawn = dynamic_cast<const net::RespawnMsg*>(decoded.get());
    ASSERT_NE(respawn, nullptr);
    EXPECT_EQ(respawn->kind, net::RespawnMsg::kShotDown);
    EXPECT_EQ(respawn->killerSlot, 1);
    match->processWorldEvents();
    EXPECT_EQ(match->sentOf(MessageType::Respawn), 1) << "a wreck restarts once";
}

// Both messages wait when processWorldEvents runs once. Slot 1 takes the pickup, and slot 2 then
// finds it taken: it gets no points and causes no second message.
TEST_F(PilotEventsRig, TwoAircraftOnOnePickupInOneFrameScoreOnce) {
    loadedMatch(3, 1);
    const int pickup = addPickup();
    for (int slot : {1, 2}) {
        craft(slot).touchedPickup = pickup;
        craft(slot).postMessage(flight::kMessageAmmunition);
    }
    match->processWorldEvents();
    EXPECT_EQ(score(1), 5);
    EXPECT_EQ(score(2), 0);
    EXPECT_EQ(match->sentOf(MessageType::Pickup), 1);
}

struct StaleCase {
    const char* name;
    // The values -2 and 1000000 are markers the test replaces with a real index, because neither
    // the object nor the table size is known before a match is loaded. Only -1 is used as it
    // stands.
    int index;  // -1, beyond the table, or -2: an object of another kind
};

class StalePickupTest : public PilotEventsRig, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StalePickupTest, AStaleObjectIndexScoresCollectsAndSendsNothing) {
    loadedMatch(1, 1);
    int index = GetParam().index;
    if (index == -2) index = addPickup(flight::kKindPlainBody);
    // Just past the end of the table of this landscape, whatever its size.
    if (index == 1000000) index = scene().objectCount() + 3;
    craft(0).touchedPickup = index;
    craft(0).postMessage(flight::kMessageMissile);
    match->processWorldEvents();
    EXPECT_EQ(score(0), 0);
    // No message of any type may go out, which is stricter than counting the pickup messages.
    EXPECT_TRUE(match->sent.empty());
}

INSTANTIATE_TEST_SUITE_P(Indexes, StalePickupTest,
                         ::testing::Values(StaleCase{"none", -1}, StaleCase{"beyond_the_table", 1000000},
                                           StaleCase{"another_kind", -2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same pickup is touched and reported again in a second frame. The first frame scores 5 and
// collects it, so the second must add nothing, neither points nor a message.
TEST_F(PilotEventsRig, APickupTakenInAnEarlierFrameScoresNothing) {
    loadedMatch(1, 1);
    const int pickup = addPickup();
    for (int frame = 0; frame < 2; ++frame) {
        craft(0).touchedPickup = pickup;
        craft(0).postMessage(flight::kMessageFuel);
        match->processWorldEvents();
    }
    EXPECT_EQ(score(0), 5);
    EXPECT_EQ(match->sentOf(MessageType::Pickup), 1);
}

}  // namespace

namespace {

TEST_F(PilotEventsRig, ALyingMissileIsMountedOnTheHostsAircraftOnceAndThenNoLongerTakeable) {
    loadedMatch(2, 1);
    auto made = std::make_unique<flight::Missile>(scene().world());
    // Kept because made gives up its ownership on the next line, while the missile itself lives on
    // in the scene and is checked to the end.
    flight::Missile& missile = *made;
    std::unique_ptr<world::SceneObject> object = std::move(made);
    ASSERT_TRUE(scene().addObject(object));
    ASSERT_TRUE(match->pickupRules().available(missile));

    craft(0).touchedPickup = missile.objectIndex;
    craft(0).postMessage(flight::kMessageMissile);
    match->processWorldEvents();
    EXPECT_EQ(score(0), 10);
    EXPECT_TRUE(missile.isMounted()) << "collected onto a free mount point";
    EXPECT_EQ(missile.currentCarrier(), &craft(0));
    EXPECT_FALSE(match->pickupRules().available(missile));

    // Slot 1 is flown by the computer on this host, so its message is processed here; it is the
    // missile's being mounted that denies it the 10 points.
    craft(1).touchedPickup = missile.objectIndex;
    craft(1).postMessage(flight::kMessageMissile);
    match->processWorldEvents();
    EXPECT_EQ(score(1), 0) << "a carried missile is taken by nobody else";
    EXPECT_EQ(match->sentOf(MessageType::Pickup), 1);
}

}  // namespace

namespace {

// Through the world itself: the own aircraft put on one of the landscape's pickups touches
// it in the next steps, and the frame's events score and collect it.
TEST_F(PilotEventsRig, FlyingThroughALandscapePickupScoresIt) {
    loadedMatch(1, 1);
    flight::Pickup* found = nullptr;
    for (world::SceneObject* object : scene().sceneObjects()) {
        auto* pickup = dynamic_cast<flight::Pickup*>(object);
        // A missile passes the cast to Pickup as well, so it is excluded explicitly before the
        // type is compared.
        if (pickup != nullptr && dynamic_cast<flight::Missile*>(object) == nullptr && pickup->typ == flight::kPickupAmmunition) {
            found = pickup;
            break;
        }
    }
    ASSERT_NE(found, nullptr) << "Mars has an ammunition pickup";
    pastIntro();
    const d3dx::Vector3 at = found->pickupPosition();
    // The parts go to their model places plus the offset: the craft stands on the pickup.
    for (int i = 0; i < 10 && !found->taken(); ++i) {
        // The craft is put back on the pickup before every frame, because the steps of a frame may
        // carry it away. Ten frames are the limit, and the loop ends as soon as the pickup is
        // taken, so a failure shows in the checks below rather than as an endless loop.
        craft(0).moveCraft(at);
        matchFrame(20);
    }
    EXPECT_TRUE(found->taken());
    EXPECT_EQ(score(0), 5);
    EXPECT_EQ(match->sentOf(MessageType::Pickup), 1);
}

}  // namespace
