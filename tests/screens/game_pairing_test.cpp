/*
 * Tests the pairing step of an instant match from its small parts up to whole rooms. Table-driven
 * cases first pin down the pure helpers: padding an address, picking the local one and parsing the
 * service's line-based reply into a verdict, a role and a host. The later tests run waiting rooms
 * frame by frame against a silent service, canned HTTP answers and a service process that really
 * pairs. They show both outcomes: a usable reply makes a room host or client, while a timeout, bad
 * answer or failed connection leaves it hosting alone.
 */
#include "screens/game_pairing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "net/service_requests.h"
#include "tests/screens/service_stub.h"
#include "tests/screens/waiting_room_rig.h"
#include "tests/service/service_fixture.h"

namespace {

using namespace screenstest;
using screens::GameConnectReply;
using Verdict = GameConnectReply::Verdict;

struct PadCase {
    const char* name;
    const char* address;
    // Holds nullopt when the input must be refused, as for "1.2.3" with three groups or 256 in a
    // group.
    std::optional<std::string> padded;
};

// GoogleTest finds this by argument-dependent lookup, so a failure prints the row's name instead
// of the raw bytes of the struct.
void PrintTo(const PadCase& c, std::ostream* out) { *out << c.name; }

class PadIpAddressTest : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadIpAddressTest, EveryGroupGetsThreeDigits) {
    EXPECT_EQ(screens::padIpAddress(GetParam().address), GetParam().padded);
}

// The lambda turns each row's name into part of the test name, so names must be unique within the
// table and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Addresses, PadIpAddressTest,
    ::testing::Values(PadCase{"short_groups", "10.0.0.1", "010.000.000.001"},
                      PadCase{"mixed_groups", "192.168.1.5", "192.168.001.005"},
                      PadCase{"already_fifteen", "010.000.000.001", "010.000.000.001"},
                      PadCase{"all_one_digit", "1.1.1.1", "001.001.001.001"},
                      PadCase{"three_groups", "1.2.3", std::nullopt},
                      PadCase{"group_too_large", "256.1.1.1", std::nullopt},
                      PadCase{"with_a_port", "10.0.0.1:4001", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// One reply text with the result it must parse to. For the missing-line verdicts the test compares
// the verdict alone, so humans, host and stamp in those rows have no effect.
struct ReplyCase {
    const char* name;
    const char* reply;
    Verdict verdict;
    int humans;
    const char* host;
    int stamp;
};

void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }

class GameConnectReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(GameConnectReplyTest, TheReplyGivesTheRoleAndTheHostOrItsFault) {
    const ReplyCase& c = GetParam();
    const GameConnectReply reply = screens::parseGameConnectReply(c.reply, 6);
    EXPECT_EQ(reply.verdict, c.verdict);
    // WrongCount is included because the count is judged without dropping the rest: a reply with 7
    // players still yields its host address and stamp.
    if (c.verdict == Verdict::Valid || c.verdict == Verdict::WrongCount) {
        EXPECT_EQ(reply.humanCount, c.humans);
        EXPECT_EQ(reply.hostAddress, c.host);
        EXPECT_EQ(reply.stamp, c.stamp);
    }
    if (c.verdict == Verdict::Valid) {
        // Slots count from 0 while the reply counts players from 1, so a reply of 3 gives slot 2,
        // and a reply of 1 gives slot 0 and the host role.
        EXPECT_EQ(reply.ownSlot(), c.humans - 1);
        EXPECT_EQ(reply.isHost(), c.humans == 1);
        EXPECT_TRUE(screens::gameConnectReplyError(reply.verdict).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, GameConnectReplyTest,
    ::testing::Values(
        ReplyCase{"none_paired", "1\n0\n010.000.000.001\n77\n", Verdict::WrongCount, 0, "010.000.000.001", 77},
        ReplyCase{"first_is_host", "1\n1\n010.000.000.001\n77\n", Verdict::Valid, 1, "010.000.000.001", 77},
        ReplyCase{"third_is_a_client", "1\n3\n010.000.000.009\n78\n", Verdict::Valid, 3, "010.000.000.009", 78},
        ReplyCase{"sixth_fills_the_match", "1\n6\n010.000.000.001\n79\n", Verdict::Valid, 6, "010.000.000.001", 79},
        ReplyCase{"seventh_has_no_place", "1\n7\n010.000.000.001\n80\n", Verdict::WrongCount, 7, "010.000.000.001",
                  80},
        ReplyCase{"count_not_a_number", "1\nmany\n010.000.000.001\n81\n", Verdict::WrongCount, 0, "010.000.000.001",
                  81},
        ReplyCase{"no_line_feed", "1", Verdict::MissingLine2, 0, "", 0},
        ReplyCase{"one_line_feed", "1\n2", Verdict::MissingLine3, 0, "", 0},
        ReplyCase{"two_line_feeds", "1\n2\n010.000.000.001", Verdict::MissingLine4, 0, "", 0},
        ReplyCase{"carriage_returns", "1\r\n2\r\n010.000.000.001\r\n82\r\n", Verdict::Valid, 2, "010.000.000.001",
                  82}),
    [](const auto& info) { return std::string(info.param.name); });

// The texts are compared exactly, including the line feed that only the wrong-count message starts
// with.
TEST(GameConnectReplyErrors, EachMissingLineIsNamed) {
    EXPECT_EQ(screens::gameConnectReplyError(Verdict::MissingLine2), "Error in data (L2) - check script integrity!");
    EXPECT_EQ(screens::gameConnectReplyError(Verdict::MissingLine3), "Error in data (L3) - check script integrity!");
    EXPECT_EQ(screens::gameConnectReplyError(Verdict::MissingLine4), "Error in data (L4) - check script integrity!");
    EXPECT_EQ(screens::gameConnectReplyError(Verdict::WrongCount), "\nGame data invalid - wrong number of players");
}

TEST(GameConnectReplyLimits, AHostAddressIsCutAt255Characters) {
    // The 300 digits are no real address; they only exceed the limit, so the parser must cut the
    // line and not reject it for its form.
    const std::string reply = "1\n2\n" + std::string(300, '7') + "\n5\n";
    EXPECT_EQ(screens::parseGameConnectReply(reply, 6).hostAddress.size(), 255u);
}

struct InterfaceCase {
    const char* name;
    std::vector<net::NetInterface> interfaces;
    const char* address;
};

void PrintTo(const InterfaceCase& c, std::ostream* out) { *out << c.name; }

class LocalAddressTest : public ::testing::TestWithParam<InterfaceCase> {};

TEST_P(LocalAddressTest, TheFirstUpInterfaceBesidesTheLoopbackGivesTheAddress) {
    const net::FixedInterfaceList list(GetParam().interfaces);
    EXPECT_EQ(screens::localIpAddress(list), GetParam().address);
}

const net::NetInterface kLoopback{"lo", 0x7F000001u, true, true};
const net::NetInterface kDown{"eth0", 0xC0A80105u, false, false};
const net::NetInterface kUp{"wlan0", 0x0A000007u, true, false};
const net::NetInterface kSecondUp{"eth1", 0x0A000008u, true, false};

INSTANTIATE_TEST_SUITE_P(
    Lists, LocalAddressTest,
    ::testing::Values(InterfaceCase{"loopback_only", {kLoopback}, "127.0.0.1"},
                      InterfaceCase{"nothing_readable", {}, "127.0.0.1"},
                      InterfaceCase{"a_down_one_first", {kLoopback, kDown, kUp}, "10.0.0.7"},
                      InterfaceCase{"one_up", {kUp}, "10.0.0.7"},
                      InterfaceCase{"two_up", {kLoopback, kUp, kSecondUp}, "10.0.0.7"}),
    [](const auto& info) { return std::string(info.param.name); });

screens::WaitingRoomSetup instantSetup(std::string name, std::string aircraft) {
    screens::WaitingRoomSetup s;
    s.mode = screens::WaitingMode::Instant;
    s.userName = std::move(name);
    s.aircraftName = std::move(aircraft);
    s.rank = 3;
    return s;
}

class InstantRoomTest : public WaitingRoomFixture {
protected:
    const net::FixedInterfaceList interfaces{{kLoopback, kUp}};
};

TEST_F(InstantRoomTest, ASilentServiceTimesOutAfterFifteenSecondsWhileTheRoomGoesOn) {
    testsupport::TempFolder folder;
    servicetest::ServiceProcess silent(folder.path(), {"--test-never-answer"});
    ASSERT_TRUE(silent.start());
    Room& room = addRoom(instantSetup("Ann", "Fokker"), {"127.0.0.1", silent.port()}, &interfaces);
    // The clock stands still until the request has gone out: its limit counts from connecting.
    ASSERT_TRUE(framesUntil([&] { return room->consoleHistory.find("\nRetrieving data...") != std::string::npos; },
                            0, 5000));
    // Taken before the clock moves again, so it marks the moment the request went out.
    const std::uint32_t asked = sys::timeMs();

    // 147 frames of 100 ms make 14.7 seconds, just short of the 15-second limit, so the pairing
    // must still be running.
    for (int i = 0; i < 147; ++i) frame(100);
    EXPECT_TRUE(room->pairingRunning());
    EXPECT_EQ(room->consoleHistory.find("Timed out."), std::string::npos);
    // rfind with position 0 can match only at the start, which makes this a prefix test; the next
    // check then requires something after the prefix.
    EXPECT_EQ(room->statusText().rfind(screens::WaitingScreen::kWaitingText, 0), 0u) << room->statusText();
    EXPECT_NE(room->statusText(), screens::WaitingScreen::kWaitingText) << "the count goes on";

    ASSERT_TRUE(framesUntil([&] { return !room->pairingRunning(); }, 100, 5000));
    EXPECT_GE(sys::elapsedMs(asked, sys::timeMs()), 15000u);
    EXPECT_NE(room->consoleHistory.find("\nTimed out."), std::string::npos);
    EXPECT_TRUE(room->peer().isHost) << "without a partner the room hosts alone";
    EXPECT_TRUE(room->peer().active);
    EXPECT_NE(room->peer().listeningSocket, net::kInvalidSocket);
}

struct FallbackCase {
    const char* name;
    std::string reply;  // the whole HTTP reply; "%PORT%" becomes the room's game port
};

void PrintTo(const FallbackCase& c, std::ostream* out) { *out << c.name; }

class InstantFallbackTest : public InstantRoomTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(InstantFallbackTest, AnUnusableAnswerOrConnectionMakesTheRoomHostAlone) {
    // Declared before the stub because the handler captures it by reference, so it outlives the
    // stub.
    std::string reply = GetParam().reply;
    ServiceStub service([&](const std::string&) { return reply; });
    ASSERT_TRUE(service.ready());
    Room& room = addRoom(instantSetup("Ann", "Fokker"), {"127.0.0.1", service.serverPort()}, &interfaces);
    ASSERT_TRUE(framesUntil(
        [&] {
            // Being set up is not enough here: the host_unreachable reply first names the room as
            // second player, so the wait also demands the host role and an open listening socket.
            return room->isSetUp() && room->peer().isHost && room->peer().listeningSocket != net::kInvalidSocket;
        },
        20, 5000));
    EXPECT_TRUE(room->peer().active);
    EXPECT_EQ(room->peer().ownSlot, 0);
    EXPECT_EQ(room->peer().humanPlayers, 1);
    EXPECT_EQ(room->player(0).userName, "Ann");
    EXPECT_EQ(room->waitLengthMs(), screens::WaitingScreen::kHostWaitMs);
    // Comparing the whole list also proves that the room asked just once and did not retry after
    // the bad answer. The address is the padded form of 10.0.0.7.
    EXPECT_EQ(service.paths(), (std::vector<std::string>{*net::gameConnectUrl("010.000.000.007", "quarvel", 6, 40)}));
}

// The rows fail at different stages: 7 players exceed the limit, "1\n2\n" stops before the host
// line, the 500 status is an HTTP failure, and the last reply is well formed but leads to a
// refused connection.
INSTANTIATE_TEST_SUITE_P(
    Answers, InstantFallbackTest,
    ::testing::Values(FallbackCase{"too_many_players", okReply("1\n7\n127.000.000.001\n5\n")},
                      FallbackCase{"missing_lines", okReply("1\n2\n")},
                      FallbackCase{"service_failure", "HTTP/1.0 500 Oops\r\n\r\n"},
                      // Nothing listens at the address the service names: the connection fails.
                      FallbackCase{"host_unreachable", okReply("1\n2\n127.000.000.001\n5\n")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstantRoomTest, TheServiceStandInPairsTwoRoomsIntoOneInstantMatch) {
    testsupport::TempFolder folder;
    servicetest::ServiceProcess service(folder.path());
    ASSERT_TRUE(service.start());
    const screens::ServiceAddress address{"127.0.0.1", service.port()};
    const net::FixedInterfaceList loopbackOnly{{kLoopback}};
    Room& first = addRoom(instantSetup("Ann", "Fokker"), address, &loopbackOnly);
    // The first room must be hosting before the second is added; this order gives Ann slot 0 and
    // Ben slot 1.
    ASSERT_TRUE(framesUntil([&] { return first->isSetUp(); }, 20, 5000));
    ASSERT_TRUE(first->peer().isHost);
    Room& second = addRoom(instantSetup("Ben", "Camel"), address, &loopbackOnly);
    // Waiting on the host's slot 1 shows that the second room has not only been paired but has
    // also reached the host.
    ASSERT_TRUE(framesUntil([&] { return first->player(1).filled; }, 20, 5000));
    EXPECT_FALSE(second->peer().isHost);
    EXPECT_EQ(second->joinAddress(), "127.000.000.001");
    EXPECT_GT(second->pairingStamp(), 0);
    ASSERT_TRUE(framesUntil([&] { return allDone(); }, 100, 600));

    const screens::MatchHandOver& host = first.record->handOver;
    const screens::MatchHandOver& client = second.record->handOver;
    EXPECT_TRUE(host.network.isHost);
    EXPECT_EQ(host.humanCount, 2);
    EXPECT_EQ(host.playerCount, 6);
    EXPECT_EQ(host.matchLengthMs, screens::kInstantMatchLengthMs);
    EXPECT_EQ(client.network.ownSlot, 1);
    EXPECT_EQ(client.humanCount, 2);
    EXPECT_EQ(client.matchLengthMs, screens::kInstantMatchLengthMs);
    // Both sides must hand over equal slots, so the name checks on the host's slots below hold for
    // the client as well.
    EXPECT_EQ(client.slots, host.slots);
    EXPECT_EQ(host.slots[0].userName, "Ann");
    EXPECT_EQ(host.slots[1].userName, "Ben");
}

}  // namespace
