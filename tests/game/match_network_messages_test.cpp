// Every message type's effect on the host and on a client, what the host relays to whom and
// what either side ignores, over real loopback sockets.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game/match_network.h"
#include "tests/game/match_network_fakes.h"
#include "tests/game/match_network_star.h"

namespace {

using game::MatchNetwork;
using gametest::FakeMatch;
using gametest::makeMessage;
using gametest::RecordingPeer;
using gametest::waitFor;
using net::MessageType;
using Types = std::vector<MessageType>;

constexpr int kSentinelLine = 127;
// Just a filler for the pixels; isSentinel looks at the line number alone.
constexpr std::uint32_t kSentinelPixel = 0xFEEDu;
// The host's end mark is a chat line, because the host is the code under test and sends it through
// its own play. No case may use this text as chat from slot 0, or it would be filtered out.
constexpr std::string_view kHostSentinel = "#end";

// Scene objects of every fake world: a fuel pickup, a taken ammunition pickup, a missile,
// a medal target.
void addObjects(FakeMatch& match) {
    // The cases name these objects by index: 3, 7 and 8 can be taken, 4 is gone already, and 99 is
    // left out on purpose. Only 7 is a missile, which the crash cases depend on.
    match.objects[3] = {gametest::TakeableKind::Pickup, true, 1};
    match.objects[4] = {gametest::TakeableKind::Pickup, false, 2};
    match.objects[7] = {gametest::TakeableKind::Missile, true, 0};
    match.objects[8] = {gametest::TakeableKind::Pickup, true, 7};
}

std::unique_ptr<net::NetMessage> sentinel(int slot) {
    return makeMessage<net::AvatarLineMsg>(slot, [](auto& m) {
        m.lineNumber = kSentinelLine;
        m.pixels.fill(kSentinelPixel);
    });
}

// Knows both end marks, since the second client gets two: the host's chat and the sender's avatar
// line, which the host relays like any other. A message that does not decode counts as an ordinary
// one and so shows up in the comparison.
bool isSentinel(const RecordingPeer::Received& r) {
    if (r.type == MessageType::AvatarLine) {
        const auto decoded = net::netMessageDecode(r.bytes);
        return decoded && static_cast<const net::AvatarLineMsg&>(*decoded).lineNumber == kSentinelLine;
    }
    // The slot is checked as well, so the same text from a client would still be counted.
    if (r.type == MessageType::Chat && r.slot == 0) {
        const auto decoded = net::netMessageDecode(r.bytes);
        return decoded && static_cast<const net::ChatMsg&>(*decoded).textView() == kHostSentinel;
    }
    return false;
}

// Keeps the order of arrival and any repeats, so a message relayed twice fails the comparison with
// the expected list.
Types typesBesidesSentinels(const RecordingPeer& peer) {
    Types out;
    for (const auto& r : peer.received) {
        if (!isSentinel(r)) out.push_back(r.type);
    }
    return out;
}

// ---- on the host ----------------------------------------------------------------------

struct HostCase {
    const char* name;
    std::function<std::unique_ptr<net::NetMessage>()> message;  // as client 1 sends it
    // Runs after the exchange is over and looks at the host's match alone; what the clients got is
    // compared through the two lists below.
    std::function<void(const FakeMatch&)> effect;
    // Empty for most cases: the sender gets back just what the host has to confirm, such as a
    // pickup.
    Types toSender;
    Types toOther;
    bool senderCut = false;  // the host closes the sender's connection
};

// GoogleTest finds this by argument lookup and prints the case name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const HostCase& c, std::ostream* out) { *out << c.name; }

class HostMessageTest : public gametest::LoopbackStar, public ::testing::WithParamInterface<HostCase> {
protected:
    void SetUp() override {
        LoopbackStar::SetUp();
        // The order gives the slots: first connects as client 1 and sends the messages, second as
        // client 2 sees what is relayed.
        for (RecordingPeer* client : {&first, &second}) {
            client->adoptConnections(connectClient());
        }
        match.step = 100;
        addObjects(match);
        // Three players, all of them human. The 600000 ms make 30000 steps, so the input stamped
        // 30001 lies one step beyond the match.
        network.startMatch(hostRoom, {3, 3, 600000});
    }

    // Sends the message and the client's end mark, runs host frames until the mark has reached the
    // match, then has the host send its own mark and waits until both clients have it. After that
    // nothing is still on its way, so a list that stays empty really means that nothing was sent.
    // The ASSERTs leave this helper alone, not the test that called it.
    void exchange(const net::NetMessage& message) {
        ASSERT_TRUE(first.netPeerSendTo(0, message));
        ASSERT_TRUE(first.netPeerSendTo(0, *sentinel(1)));
        ASSERT_TRUE(waitFor([&] {
            // Called again and again, as data over a socket may need several frames to arrive.
            network.networkFrame(0);
            // A leaver's connection is closed at its farewell: what it sent behind may be lost.
            return match.avatarLines.count({1, kSentinelLine}) > 0 ||
                   (GetParam().senderCut && match.craft(1).computerPiloted);
        }));
        // Goes out after the message has been handled, so its relays lie ahead of it on each
        // connection.
        network.play().sendChat(kHostSentinel);
        for (RecordingPeer* client : {&first, &second}) {
            const bool cut = client == &first && GetParam().senderCut;
            ASSERT_TRUE(waitFor([&] {
                client->netPeerPoll();
                // A sender whose connection was closed cannot get the chat line, so its loss is
                // what ends the wait.
                return cut ? client->lostCount > 0 : client->hasChat(0, kHostSentinel);
            }));
        }
    }

    FakeMatch match{3};
    // Built from match, which therefore has to be declared first.
    MatchNetwork network{match};
    RecordingPeer first;
    RecordingPeer second;
};

// Compares message types, not contents: the effect on the host shows that the content was
// understood, and the lists show who was told.
TEST_P(HostMessageTest, HasItsEffectAndIsRelayedToWhomItConcerns) {
    const HostCase& c = GetParam();
    exchange(*c.message());
    c.effect(match);
    EXPECT_EQ(typesBesidesSentinels(first), c.toSender);
    EXPECT_EQ(typesBesidesSentinels(second), c.toOther);
}

// One score for each network slot, not just for the three players of these matches.
const std::array<std::int32_t, 6> kNoScores{};

// Shared by the host and the client cases. Avatar lines are left out, because the end mark has
// stored one by now; the clock and the exploded missiles are not looked at either, so a case that
// cares checks them itself.
void expectNothingChanged(const FakeMatch& m) {
    EXPECT_EQ(m.scoreTable, kNoScores);
    // Holds on the host although the end mark was sent as chat: sending must not put the line into
    // the sender's own match through addChatLine.
    EXPECT_TRUE(m.chat.empty());
    EXPECT_TRUE(m.kills.empty());
    EXPECT_TRUE(m.takenBy.empty());
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_FALSE(m.craft(slot).computerPiloted);
        EXPECT_EQ(m.craft(slot).channels, (std::array<std::int32_t, 4>{}));
        EXPECT_EQ(m.craft(slot).placedAtStart, 0);
        // -100 is the start value of FakeCraft, which no slot number equals.
        EXPECT_EQ(m.craft(slot).brokenUpBy, -100);
    }
    // Shows that a dropped message has not moved the world either, for example the input stamped
    // 30001.
    EXPECT_EQ(m.step, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Types, HostMessageTest,
    ::testing::Values(
        HostCase{"start_game_ignored",
                 [] { return makeMessage<net::StartGameMsg>(1, [](auto& m) { m.humanCount = 2; }); },
                 expectNothingChanged, {}, {}},
        HostCase{"disconnect_hands_the_craft_to_a_computer_pilot",
                 [] { return makeMessage<net::DisconnectMsg>(1, [](auto&) {}); },
                 [](const FakeMatch& m) {
                     EXPECT_TRUE(m.hasChat(1, game::kLeftTheGame));
                     // The craft of the leaver alone changes hands; craft 2 still has its player.
                     EXPECT_TRUE(m.craft(1).computerPiloted);
                     EXPECT_FALSE(m.craft(2).computerPiloted);
                 },
                 {}, {MessageType::Disconnect}, true},
        HostCase{"input_sets_the_channels",
                 [] {
                     return makeMessage<net::InputDataMsg>(1, [](auto& m) {
                         // The stamp equals the host's step, so the channels are set without any
                         // catching up.
                         m.time = 100;
                         m.aileron = 300;
                         m.elevator = -200;
                         m.rudder = 100;
                         m.throttle = 800;
                     });
                 },
                 [](const FakeMatch& m) {
                     // The channel order differs from the order of the fields above: throttle 800
                     // is channel 2 and rudder 100 is channel 3.
                     EXPECT_EQ(m.craft(1).channels, (std::array<std::int32_t, 4>{300, -200, 800, 100}));
                     EXPECT_TRUE(m.steps.empty());
                 },
                 {}, {MessageType::InputData}},
        HostCase{"input_ahead_catches_up",
                 [] { return makeMessage<net::InputDataMsg>(1, [](auto& m) { m.time = 112; }); },
                 [](const FakeMatch& m) {
                     // From 100 to 112 are 12 steps, made up in chunks of 5, 5 and 2.
                     EXPECT_EQ(m.steps.size(), 3u);
                     EXPECT_EQ(m.step, 112);
                 },
                 {}, {MessageType::InputData}},
        HostCase{"input_axes_kept_within_full_deflection",
                 [] {
                     return makeMessage<net::InputDataMsg>(1, [](auto& m) {
                         m.time = 100;
                         // Both values lie past full deflection, which is 1000 either way: 1023
                         // becomes 1000 and -1024 becomes -1000. The message is kept and relayed,
                         // not dropped.
                         m.aileron = 1023;
                         m.elevator = -1024;
                     });
                 },
                 [](const FakeMatch& m) {
                     EXPECT_EQ(m.craft(1).channels, (std::array<std::int32_t, 4>{1000, -1000, 0, 0}));
                 },
                 {}, {MessageType::InputData}},
        HostCase{"input_beyond_the_match_dropped",
                 [] { return makeMessage<net::InputDataMsg>(1, [](auto& m) { m.time = 30001; m.aileron = 5; }); },
                 expectNothingChanged, {}, {}},
        HostCase{"position_of_its_own_craft_applied_not_relayed",
                 [] {
                     return makeMessage<net::PosDataMsg>(1, [](auto& m) {
                         // Stamped with the current step, so nothing is re-simulated and the
                         // position can be compared exactly.
                         m.time = 100;
                         m.aircraftSlot = 1;
                         m.position = {1.0f, 2.0f, 3.0f};
                         m.orientation = {0.0f, 0.0f, 0.0f, 1.0f};
                     });
                 },
                 [](const FakeMatch& m) {
                     EXPECT_EQ(m.craft(1).state.position, (d3dx::Vector3{1.0f, 2.0f, 3.0f}));
                     // Being set to 100 shows that the state went through the correction path and
                     // did not just overwrite the craft.
                     EXPECT_EQ(m.newestCorrection, 100);
                 },
                 {}, {}},
        HostCase{"position_of_another_slot_refused",
                 [] {
                     return makeMessage<net::PosDataMsg>(1, [](auto& m) {
                         m.time = 100;
                         // Client 1 names the craft of client 2. A client may report just the
                         // craft it flies.
                         m.aircraftSlot = 2;
                         m.position = {1.0f, 2.0f, 3.0f};
                     });
                 },
                 [](const FakeMatch& m) {
                     EXPECT_EQ(m.craft(2).state.position, (d3dx::Vector3{20.0f, 100.0f, 0.0f}));
                     // Still 0: the refusal comes before the step is noted, so a refused message
                     // cannot make later corrections look old.
                     EXPECT_EQ(m.newestCorrection, 0);
                 },
                 {}, {}},
        HostCase{"chat_shown_with_its_sound",
                 [] { return makeMessage<net::ChatMsg>(1, [](auto& m) { m.setText("hello"); }); },
                 [](const FakeMatch& m) {
                     EXPECT_TRUE(m.hasChat(1, "hello"));
                     // One sound for the one line received; the end mark the host sends adds none
                     // here.
                     EXPECT_EQ(m.chatSounds, 1);
                 },
                 {}, {MessageType::Chat}},
        HostCase{"gun_burst_pending",
                 [] { return makeMessage<net::FireWeaponMsg>(1, [](auto& m) { m.weapon = 0; }); },
                 [](const FakeMatch& m) {
                     // Weapon 0 starts a burst and weapon 1 fires a missile. Each case also checks
                     // that the other counter stays at 0.
                     EXPECT_EQ(m.craft(1).gunBursts, 1);
                     EXPECT_EQ(m.craft(1).missilesFired, 0);
                 },
                 {}, {MessageType::FireWeapon}},
        HostCase{"missile_fired_at_once",
                 [] { return makeMessage<net::FireWeaponMsg>(1, [](auto& m) { m.weapon = 1; }); },
                 [](const FakeMatch& m) {
                     EXPECT_EQ(m.craft(1).missilesFired, 1);
                     EXPECT_EQ(m.craft(1).gunBursts, 0);
                 },
                 {}, {MessageType::FireWeapon}},
        HostCase{"player_data_ignored",
                 [] { return makeMessage<net::InitPlayerDataMsg>(1, [](auto& m) { m.playerSlot = 2; }); },
                 expectNothingChanged, {}, {}},
        HostCase{"respawn_after_the_host_shot_it_down",
                 [] {
                     return makeMessage<net::RespawnMsg>(1, [](auto& m) {
                         m.kind = net::RespawnMsg::kShotDown;
                         // The killer is the host itself, slot 0, which is why the kill is
                         // credited here as well as scored.
                         m.killerSlot = 0;
                     });
                 },
                 [](const FakeMatch& m) {
                     EXPECT_EQ(m.craft(1).placedAtStart, 1);
                     // The victim loses what the killer gains. The kill list holds the victim's
                     // slot, not the killer's.
                     EXPECT_EQ(m.scoreTable[1], -50);
                     EXPECT_EQ(m.scoreTable[0], 50);
                     EXPECT_EQ(m.kills, std::vector<int>{1});
                 },
                 {}, {MessageType::Respawn}},
        HostCase{"respawn_killer_outside_the_match_dropped",
                 [] {
                     return makeMessage<net::RespawnMsg>(1, [](auto& m) {
                         m.kind = net::RespawnMsg::kShotDown;
                         // The match has slots 0 to 2. The message is dropped whole: no restart,
                         // no score, no relay.
                         m.killerSlot = 5;
                     });
                 },
                 expectNothingChanged, {}, {}},
        HostCase{"crash_by_missile",
                 [] {
                     return makeMessage<net::CrashedMsg>(1, [](auto& m) {
                         m.ownerSlot = 2;
                         // Object 7 is the missile from addObjects. It explodes, and the sender's
                         // craft breaks up with slot 2 as the shooter.
                         m.missileIndex = 7;
                     });
                 },
                 [](const FakeMatch& m) {
                     EXPECT_EQ(m.craft(1).brokenUpBy, 2);
                     EXPECT_EQ(m.exploded, std::vector<std::int32_t>{7});
                 },
                 {}, {MessageType::Crashed}},
        HostCase{"crash_naming_no_missile_dropped",
                 [] {
                     return makeMessage<net::CrashedMsg>(1, [](auto& m) {
                         m.ownerSlot = 2;
                         // Object 3 exists but is a pickup. The kind is checked before anything
                         // happens, so the craft does not break up either.
                         m.missileIndex = 3;
                     });
                 },
                 [](const FakeMatch& m) {
                     expectNothingChanged(m);
                     // Checked here because expectNothingChanged does not look at the exploded
                     // missiles.
                     EXPECT_TRUE(m.exploded.empty());
                 },
                 {}, {}},
        HostCase{"fuel_pickup_scores_and_goes_to_all",
                 [] { return makeMessage<net::PickupMsg>(1, [](auto& m) { m.objectIndex = 3; }); },
                 [](const FakeMatch& m) {
                     // The host decides who gets an object. Its answer goes to the sender too,
                     // which learns in this way that the pickup counted; for object 4, already
                     // taken, nobody is told anything.
                     EXPECT_EQ(m.takenBy.at(3), 1);
                     EXPECT_EQ(m.scoreTable[1], 5);
                 },
                 {MessageType::Pickup}, {MessageType::Pickup}},
        HostCase{"pickup_taken_already_changes_nothing",
                 [] { return makeMessage<net::PickupMsg>(1, [](auto& m) { m.objectIndex = 4; }); },
                 expectNothingChanged, {}, {}},
        HostCase{"missile_pickup_mounted",
                 [] { return makeMessage<net::PickupMsg>(1, [](auto& m) { m.objectIndex = 7; }); },
                 [](const FakeMatch& m) {
                     EXPECT_EQ(m.takenBy.at(7), 1);
                     // A missile brings 10 points, where the fuel pickup and the medal bring 5.
                     EXPECT_EQ(m.scoreTable[1], 10);
                 },
                 {MessageType::Pickup}, {MessageType::Pickup}},
        HostCase{"medal_of_a_client_counted_here_too",
                 [] { return makeMessage<net::PickupMsg>(1, [](auto& m) { m.objectIndex = 8; }); },
                 [](const FakeMatch& m) {
                     EXPECT_EQ(m.takenBy.at(8), 1);
                     // The host counts a client's medal when the message arrives. On the client's
                     // own machine the returning message adds nothing, as
                     // own_medal_coming_back_not_counted_twice shows.
                     EXPECT_EQ(m.scoreTable[1], 5);
                 },
                 {MessageType::Pickup}, {MessageType::Pickup}},
        HostCase{"pickup_naming_no_object_dropped",
                 [] { return makeMessage<net::PickupMsg>(1, [](auto& m) { m.objectIndex = 99; }); },
                 expectNothingChanged, {}, {}},
        HostCase{"time_stamp_does_nothing",
                 [] { return makeMessage<net::TimeStampMsg>(1, [](auto& m) { m.time = 5; }); },
                 expectNothingChanged, {}, {}},
        HostCase{"avatar_line_stored",
                 [] {
                     return makeMessage<net::AvatarLineMsg>(1, [](auto& m) {
                         m.lineNumber = 5;
                         // One value for the whole line, since the fake match keeps the first
                         // pixel alone.
                         m.pixels.fill(0xFF123456u);
                     });
                 },
                 [](const FakeMatch& m) { EXPECT_EQ(m.avatarLines.at({1, 5}), 0xFF123456u); },
                 {}, {MessageType::AvatarLine}},
        HostCase{"clock_behind_changes_nothing",
                 [] { return makeMessage<net::SynchMsg>(1, [](auto& m) { m.time = 5000; }); },
                 [](const FakeMatch& m) { EXPECT_EQ(m.clockMs, 20000); },
                 {}, {MessageType::Synch}},
        HostCase{"scores_of_a_client_ignored",
                 [] { return makeMessage<net::ScoresMsg>(1, [](auto& m) { m.scores.fill(100); }); },
                 expectNothingChanged, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- on a client ----------------------------------------------------------------------

struct ClientCase {
    const char* name;
    std::function<std::unique_ptr<net::NetMessage>()> message;  // as the host sends it
    // Takes the network too, because some effects lie there and not in the match: the role as
    // host, the input history and the correction poses.
    std::function<void(const FakeMatch&, const MatchNetwork&)> effect;
    // The two cases that expect the clock to move start at 5000, still inside the intro; the
    // others start past it.
    std::int32_t clockMs = 20000;
    // Changes what exchange waits for, as the connection to the host is gone after its farewell.
    bool hostLeaves = false;  // the client stops being one
};

void PrintTo(const ClientCase& c, std::ostream* out) { *out << c.name; }

class ClientMessageTest : public gametest::LoopbackStar, public ::testing::WithParamInterface<ClientCase> {
protected:
    // The roles are turned round from HostMessageTest: the machine under test joins as client 1,
    // and a recording peer takes over the room's host end.
    void SetUp() override {
        LoopbackStar::SetUp();
        network.startMatch(connectClient(), {3, 3, 600000});
        host.adoptConnections(hostRoom);
        match.step = 100;
        // Set after startMatch, so the case's own clock value is the one in force when the message
        // arrives.
        match.clockMs = GetParam().clockMs;
        addObjects(match);
    }

    // The host's end needs no waiting here, as the cases check nothing that the client sends. The
    // message may carry slot 2, as when a host passes on what another client sent.
    void exchange(const net::NetMessage& message) {
        ASSERT_TRUE(host.netPeerSendTo(0, message));
        ASSERT_TRUE(host.netPeerSendTo(0, *sentinel(0)));
        ASSERT_TRUE(waitFor([&] {
            network.networkFrame(0);
            // Once the client has become host it may not read the end mark sent behind the
            // farewell, so the change of role ends the wait.
            return GetParam().hostLeaves ? network.isHost : match.avatarLines.count({0, kSentinelLine}) > 0;
        }));
    }

    FakeMatch match{3};
    MatchNetwork network{match};
    RecordingPeer host;
};

TEST_P(ClientMessageTest, HasItsEffect) {
    exchange(*GetParam().message());
    GetParam().effect(match, network);
}

// Adds the role: a dropped message must not make the client play on as host.
void expectClientUnchanged(const FakeMatch& m, const MatchNetwork& n) {
    expectNothingChanged(m);
    EXPECT_FALSE(n.isHost);
}

INSTANTIATE_TEST_SUITE_P(
    Types, ClientMessageTest,
    ::testing::Values(
        ClientCase{"host_leaving_makes_it_play_on_as_host",
                   [] { return makeMessage<net::DisconnectMsg>(0, [](auto&) {}); },
                   [](const FakeMatch& m, const MatchNetwork& n) {
                       EXPECT_TRUE(m.hasChat(0, game::kLeftTheGame));
                       // With the host gone the star has no centre, so each client goes on alone:
                       // it becomes host, has no host connection, and lets computer pilots fly all
                       // crafts but its own. That includes craft 2, whose player can no longer be
                       // heard.
                       EXPECT_TRUE(n.isHost);
                       EXPECT_EQ(n.hostConnection, net::kInvalidSocket);
                       EXPECT_TRUE(m.craft(0).computerPiloted);
                       EXPECT_FALSE(m.craft(1).computerPiloted);
                       EXPECT_TRUE(m.craft(2).computerPiloted);
                   },
                   20000, true},
        ClientCase{"another_client_leaving_is_only_told",
                   [] { return makeMessage<net::DisconnectMsg>(2, [](auto&) {}); },
                   [](const FakeMatch& m, const MatchNetwork& n) {
                       EXPECT_TRUE(m.hasChat(2, game::kLeftTheGame));
                       EXPECT_FALSE(n.isHost);
                       // The host flies that craft from now on, so the client leaves the flag
                       // alone; its input and positions still come from the host.
                       EXPECT_FALSE(m.craft(2).computerPiloted);
                   }},
        ClientCase{"input_for_the_host_craft_applied",
                   [] {
                       return makeMessage<net::InputDataMsg>(0, [](auto& m) {
                           m.time = 100;
                           m.aileron = -400;
                           m.throttle = 1000;
                       });
                   },
                   [](const FakeMatch& m, const MatchNetwork& n) {
                       // The fields the message leaves unset arrive as 0, and their channels are
                       // set to it.
                       EXPECT_EQ(m.craft(0).channels, (std::array<std::int32_t, 4>{-400, 0, 1000, 0}));
                       // The input is also kept in the history of the craft's slot under its
                       // stamp.
                       EXPECT_EQ(n.play().inputHistory(0).newestStep(), 100);
                   }},
        ClientCase{"input_for_its_own_craft_ignored",
                   [] { return makeMessage<net::InputDataMsg>(1, [](auto& m) { m.time = 100; m.aileron = 9; }); },
                   expectClientUnchanged},
        ClientCase{"position_of_another_craft_applied",
                   [] {
                       return makeMessage<net::PosDataMsg>(0, [](auto& m) {
                           m.time = 100;
                           // The sender is slot 0 but the craft is 2: a client takes positions for
                           // the other crafts from the host, whereas the host lets a client report
                           // its own craft only.
                           m.aircraftSlot = 2;
                           m.position = {4.0f, 5.0f, 6.0f};
                           m.orientation = {0.0f, 0.0f, 0.0f, 0.0f};  // no rotation to take
                       });
                   },
                   [](const FakeMatch& m, const MatchNetwork& n) {
                       EXPECT_EQ(m.craft(2).state.position, (d3dx::Vector3{4.0f, 5.0f, 6.0f}));
                       // A quaternion of zeros has no direction to normalise. Taking it would make
                       // w 0; the position is used all the same.
                       EXPECT_FLOAT_EQ(m.craft(2).state.orientation.w, 1.0f);
                       // The step is noted for craft 2, the one corrected, and not for the
                       // sender's slot.
                       EXPECT_EQ(n.play().correctionPoses(2).lastCorrectionStep, 100);
                   }},
        ClientCase{"position_of_its_own_craft_ignored",
                   [] {
                       return makeMessage<net::PosDataMsg>(0, [](auto& m) {
                           m.time = 100;
                           // Craft 1 is the client's own. Its player's machine decides where it
                           // flies, so the craft stays at its starting place.
                           m.aircraftSlot = 1;
                           m.position = {4.0f, 5.0f, 6.0f};
                       });
                   },
                   [](const FakeMatch& m, const MatchNetwork&) {
                       EXPECT_EQ(m.craft(1).state.position, (d3dx::Vector3{10.0f, 100.0f, 0.0f}));
                   }},
        ClientCase{"chat_of_another_client",
                   [] { return makeMessage<net::ChatMsg>(2, [](auto& m) { m.setText("hi"); }); },
                   [](const FakeMatch& m, const MatchNetwork&) { EXPECT_TRUE(m.hasChat(2, "hi")); }},
        ClientCase{"scores_taken",
                   [] {
                       return makeMessage<net::ScoresMsg>(0, [](auto& m) { m.scores = {1, 2, 3, 0, 0, 0}; });
                   },
                   [](const FakeMatch& m, const MatchNetwork&) {
                       // The table is taken over as it stands, not added to; on the host the same
                       // message from a client changes nothing.
                       EXPECT_EQ(m.scoreTable, (std::array<std::int32_t, 6>{1, 2, 3, 0, 0, 0}));
                   }},
        ClientCase{"clock_ahead_taken",
                   [] { return makeMessage<net::SynchMsg>(0, [](auto& m) { m.time = 11000; }); },
                   [](const FakeMatch& m, const MatchNetwork&) { EXPECT_EQ(m.clockMs, 11000); }, 5000},
        ClientCase{"clock_at_most_the_end_of_the_intro",
                   [] { return makeMessage<net::SynchMsg>(0, [](auto& m) { m.time = 99999; }); },
                   [](const FakeMatch& m, const MatchNetwork&) { EXPECT_EQ(m.clockMs, game::kIntroMs); }, 5000},
        ClientCase{"own_kill_credited",
                   [] {
                       return makeMessage<net::RespawnMsg>(2, [](auto& m) {
                           m.kind = net::RespawnMsg::kShotDown;
                           // Slot 1 is this client, so the kill goes into its own list. The scores
                           // move by 50 either way, as on the host.
                           m.killerSlot = 1;
                       });
                   },
                   [](const FakeMatch& m, const MatchNetwork&) {
                       EXPECT_EQ(m.scoreTable[2], -50);
                       EXPECT_EQ(m.scoreTable[1], 50);
                       EXPECT_EQ(m.kills, std::vector<int>{2});
                       EXPECT_EQ(m.craft(2).placedAtStart, 1);
                   }},
        ClientCase{"medal_of_the_host_counted",
                   [] { return makeMessage<net::PickupMsg>(0, [](auto& m) { m.objectIndex = 8; }); },
                   [](const FakeMatch& m, const MatchNetwork&) {
                       // The host took it, so both the taker and the 5 points belong to slot 0.
                       EXPECT_EQ(m.takenBy.at(8), 0);
                       EXPECT_EQ(m.scoreTable[0], 5);
                   }},
        ClientCase{"own_medal_coming_back_not_counted_twice",
                   [] { return makeMessage<net::PickupMsg>(1, [](auto& m) { m.objectIndex = 8; }); },
                   [](const FakeMatch& m, const MatchNetwork&) {
                       // The object is marked as taken, which the client must not do before the
                       // host has agreed, but the score stays 0.
                       EXPECT_EQ(m.takenBy.at(8), 1);
                       EXPECT_EQ(m.scoreTable[1], 0);
                   }},
        ClientCase{"sender_beyond_the_players_dropped",
                   [] { return makeMessage<net::ChatMsg>(4, [](auto& m) { m.setText("ghost"); }); },
                   expectClientUnchanged},
        ClientCase{"crash_owner_beyond_the_players_dropped",
                   [] { return makeMessage<net::CrashedMsg>(2, [](auto& m) { m.ownerSlot = 4; }); },
                   expectClientUnchanged},
        ClientCase{"start_game_does_nothing",
                   [] { return makeMessage<net::StartGameMsg>(0, [](auto& m) { m.humanCount = 3; }); },
                   expectClientUnchanged}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// ---- the debug display --------------------------------------------------------------

TEST(MatchNetworkDebug, DescribesWhatArrivesAndMeasuresTheWatchedCraftsCorrection) {
    // Feeds messages straight into a MatchNetworkPlay, with no sockets and no frames, so each
    // debug line can be read right after the message that wrote it.
    FakeMatch match{3};
    match.debug = true;
    net::NetPeer peer;  // a client without connections: nothing is sent anywhere
    // Slot 1 makes this machine a client, which decides whose craft is watched further down.
    peer.ownSlot = 1;
    game::MatchNetworkPlay play(peer, match);
    play.setup({3, 3, 600000});

    // A null message must not crash: it is described as unknown and goes no further.
    play.handleGameMessage(nullptr);
    EXPECT_EQ(match.debugLines[gametest::NetDebugLine::General], game::kUnknownMessage);
    const auto chat = makeMessage<net::ChatMsg>(2, [](auto& m) { m.setText("x"); });
    play.handleGameMessage(chat.get());
    EXPECT_NE(match.debugLines[gametest::NetDebugLine::General].find("Chat"), std::string::npos);
    // Stamped 0, which is the fake match's starting step, so no catching up comes into it.
    const auto input = makeMessage<net::InputDataMsg>(2, [](auto& m) { m.time = 0; });
    play.handleGameMessage(input.get());
    EXPECT_NE(match.debugLines[gametest::NetDebugLine::Input].find("Input"), std::string::npos);
    // Input has a line of its own, so the frequent input messages do not wipe out the last chat
    // shown on the general line.
    EXPECT_NE(match.debugLines[gametest::NetDebugLine::General].find("Chat"), std::string::npos);

    // A client watches the host's craft: where it was at each step, and how far the
    // host's position for that step lies from it.
    match.step = 40;
    match.craft(0).state.position = {0.0f, 100.0f, 0.0f};
    // Stores the place under step 40. The counter then moves to 41, so that the correction below
    // arrives one step late.
    play.recordPositionHistory();
    match.step = 41;
    const auto pos = makeMessage<net::PosDataMsg>(0, [](auto& m) {
        m.time = 40;
        m.aircraftSlot = 0;
        m.position = {3.0f, 104.0f, 0.0f};
        m.orientation = {0.0f, 0.0f, 0.0f, 1.0f};
    });
    play.handleGameMessage(pos.get());
    // From (0, 100, 0) to (3, 104, 0) the difference is 3 and 4, which gives a distance of 5.
    EXPECT_FLOAT_EQ(play.positionRecord().lastErrorM(), 5.0f);
    // The lag is the current step less the stamp: 41 - 40.
    EXPECT_EQ(play.lag(), 1);
    EXPECT_NE(match.debugLines[gametest::NetDebugLine::Position].find("Pos"), std::string::npos);

    // Without the debug flag nothing is recorded, so a later correction finds no step.
    match.debug = false;
    match.step = 42;
    match.craft(0).state.position = {0.0f, 0.0f, 0.0f};
    play.recordPositionHistory();
    // Switched on again before the message comes, so that the missing record for step 42, and not
    // the flag, is what prevents the measurement.
    match.debug = true;
    const auto later = makeMessage<net::PosDataMsg>(0, [](auto& m) {
        m.time = 42;
        m.aircraftSlot = 0;
        m.position = {0.0f, 0.0f, 1.0f};
    });
    play.handleGameMessage(later.get());
    // Had step 42 been recorded at the origin, the error would now be 1. It keeps the 5 of the
    // last measurement.
    EXPECT_FLOAT_EQ(play.positionRecord().lastErrorM(), 5.0f);
}

}  // namespace
