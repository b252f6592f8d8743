// The stand-in answers each request of the service's protocol as the program's own client
// code builds and reads it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/pilot_stats.h"
#include "game/stats_upload.h"
#include "net/service_requests.h"
#include "screens/high_score_screen.h"
#include "tests/service/service_fixture.h"

namespace {

using namespace std::chrono_literals;
using servicetest::Answer;
using servicetest::lines;
using servicetest::readFile;
using servicetest::ServiceProcess;

class ProtocolTest : public ::testing::Test {
protected:
    // Starts the service for the test and must come before ask or okBody, which read its port. An
    // empty seed adds no --seed switch, so the service starts without pilots. The function returns
    // void because gtest's fatal assertions require it.
    void startWith(const std::string& seed, std::vector<std::string> arguments = {}) {
        if (!seed.empty()) {
            arguments.push_back("--seed");
            arguments.push_back(folder.write("seed.txt", seed).string());
        }
        service = std::make_unique<ServiceProcess>(folder.path(), arguments);
        ASSERT_TRUE(service->start()) << readFile(service->logPath()) << readFile(service->outputPath());
    }
    Answer ask(const std::optional<std::string>& path, std::int32_t timeoutMs = 10000) {
        return servicetest::fetch(service->port(), path, timeoutMs);
    }
    // The body of a request that must succeed.
    std::string okBody(const std::optional<std::string>& path) {
        // A function returning a value cannot use a fatal assertion, so a failed request is
        // recorded and its body still returned. Callers that index into the lines therefore check
        // the count first where it matters.
        const Answer answer = ask(path);
        EXPECT_FALSE(answer.failed) << answer.status;
        return answer.body;
    }

    // Declared before the service so that it is destroyed after it: the process object goes first,
    // then the folder it works in.
    testsupport::TempFolder folder;
    std::unique_ptr<ServiceProcess> service;
};

TEST_F(ProtocolTest, VersionCheckNamesTheProgramsVersionAsTheLatest) {
    startWith("");
    // With no update file offered, the reply ends after the version's line end and carries no
    // address.
    EXPECT_EQ(okBody(net::versionCheckUrl(106)), "1\n106\n");
}

TEST_F(ProtocolTest, LoginRegistersAnUnknownPilotThenHoldsItToItsPassword) {
    startWith("");
    EXPECT_EQ(okBody(net::loginUrl("Falcon1", "secret1")), "1\n");
    // Same password, other letter case: this must reach the pilot just registered rather than make
    // a second one.
    EXPECT_EQ(okBody(net::loginUrl("FALCON1", "secret1")), "1\n");

    const Answer wrong = ask(net::loginUrl("falcon1", "secret2"));
    EXPECT_TRUE(wrong.failed);
    EXPECT_EQ(wrong.status, "Wrong user name or password.");

    game::PilotStats stats;
    // A value other than zero, so that the zero expected below proves the reply was parsed into
    // the field.
    stats.games = 5;
    ASSERT_TRUE(game::parsePilotStats(stats, okBody(net::playerInfoUrl("falcon1"))));
    EXPECT_EQ(stats.games, 0);
    EXPECT_EQ(game::medalCount(stats), 0);
    // The name keeps the letter case it registered with.
    EXPECT_EQ(okBody(net::highScoresUrl(1, 1)), "1\nFalcon1=0\n");
}

TEST_F(ProtocolTest, UploadThenPlayerInfoGivesBackEveryCounterAndMedal) {
    // The pilot starts with counts of its own to show that an upload replaces them: games must
    // come back as 123456, not as 123459.
    startWith("pilot Hawk7 pw7777 games=3 wins=1\n");
    game::PilotStats sent;
    sent.userName = "Hawk7";
    sent.password = "pw7777";
    sent.games = 123456;
    sent.wins = 65432;
    sent.lastPlaces = 777;
    sent.firstStreak = 150;  // lowered to 99 by the upload
    sent.secondStreak = 42;
    sent.shots = 1234567;    // lowered to 999999
    sent.kills = 31337;
    sent.bestAccuracy = 9876;
    // Sets every third medal, so that medals shifted or swapped on the way would show in the
    // comparison.
    for (int medal = 0; medal < game::kMedalCount; medal += 3) sent.medals[static_cast<std::size_t>(medal)] = 1;
    // Must run before the upload, so that the points compared below are the ones that were sent.
    game::updateDerivedStats(sent);
    EXPECT_EQ(okBody(game::uploadStatsUrl(sent)), "1\n");

    const std::string reply = okBody(net::playerInfoUrl("hawk7"));
    // Fatal, because the next check indexes the ninth line.
    ASSERT_EQ(lines(reply).size(), 38u) << reply;
    EXPECT_EQ(lines(reply)[8], std::to_string(sent.points));  // the uploaded points, as sent

    game::PilotStats back;
    ASSERT_TRUE(game::parsePilotStats(back, reply));
    EXPECT_EQ(back.games, 123456);
    EXPECT_EQ(back.wins, 65432);
    EXPECT_EQ(back.lastPlaces, 777);
    EXPECT_EQ(back.firstStreak, 99);
    EXPECT_EQ(back.secondStreak, 42);
    EXPECT_EQ(back.shots, 999999);
    EXPECT_EQ(back.kills, 31337);
    EXPECT_EQ(back.bestAccuracy, 9876);
    EXPECT_EQ(back.medals, sent.medals);
    EXPECT_EQ(back.points, sent.points);
}

TEST_F(ProtocolTest, FetchGivesTheNewestTwentyChatLinesWithThePostedOneLast) {
    std::string seed = "pilot Owl3 hoot33\n";
    // With the posted line there are 26 in all, so the newest twenty are numbers 7 to 26. After
    // the status line, element i of the reply holds chat line i + 6.
    for (int i = 1; i <= 25; ++i) seed += "chat Seeder> line " + std::to_string(i) + "\n";
    startWith(seed);

    // Bytes a query escapes, and one above 127, arrive as they were typed.
    const std::string line = "Owl3> hello & good=day 100% \xe9t\xe9";
    EXPECT_EQ(okBody(net::postChatUrl("Owl3", "hoot33", line)), "1\n");

    const std::vector<std::string> fetched = lines(okBody(net::fetchChatUrl()));
    ASSERT_EQ(fetched.size(), 21u);
    EXPECT_EQ(fetched[0], "1");
    EXPECT_EQ(fetched[1], "7=Seeder> line 7");
    EXPECT_EQ(fetched[19], "25=Seeder> line 25");
    EXPECT_EQ(fetched[20], "26=" + line);
}

TEST_F(ProtocolTest, ChatLineMustNameItsOwnSender) {
    startWith("pilot Owl3 hoot33\n");
    const Answer forged = ask(net::postChatUrl("Owl3", "hoot33", "Eagle> I resign"));
    EXPECT_TRUE(forged.failed);
    EXPECT_EQ(forged.status, "A chat line must begin with your own user name.");
    // The lobby's word filter may have masked letters of the name itself.
    EXPECT_EQ(okBody(net::postChatUrl("Owl3", "hoot33", "O*l3> masked")), "1\n");
    // The accepted line is number 1, so the refused one neither appears nor used up a number.
    EXPECT_EQ(okBody(net::fetchChatUrl()), "1\n1=O*l3> masked\n");
}

TEST_F(ProtocolTest, OnlyTheCreatorRemovesAGameAndAnOpenNameIsNotTakenTwice) {
    startWith("pilot Host1 hostpw\npilot Guest2 guestpw\n");
    // The zero-padded form must come back in the game list exactly as it was sent.
    const std::string address = "192.168.001.005";
    EXPECT_EQ(okBody(net::createGameUrl("Host1", "hostpw", "Duel", "Meadow", address, 4)), "1\n");

    // Another pilot, another map and other letter case: the name alone decides, compared without
    // regard to case.
    const Answer taken = ask(net::createGameUrl("Guest2", "guestpw", "DUEL", "Hills", address, 3));
    EXPECT_TRUE(taken.failed);
    EXPECT_EQ(taken.status, "A game of that name is already open.");

    const Answer notTheirs = ask(net::removeGameUrl("Guest2", "guestpw", "Duel"));
    EXPECT_TRUE(notTheirs.failed);
    // The refused removal left the game open, and the refused second game was not added.
    EXPECT_EQ(okBody(net::gameListUrl("Guest2", "guestpw", 1, 12)), "1\nDuel=Meadow=192.168.001.005=4\n");

    // User name and game name are both matched without regard to case here too.
    EXPECT_EQ(okBody(net::removeGameUrl("host1", "hostpw", "duel")), "1\n");
    EXPECT_EQ(okBody(net::gameListUrl("Guest2", "guestpw", 1, 12)), "1\n");
    // The creator may remove the game, but only while it is open, so a second removal fails.
    EXPECT_TRUE(ask(net::removeGameUrl("Host1", "hostpw", "Duel")).failed);
}

// Pads to two digits: 7 gives g07 and 30 gives g30.
std::string gameName(int k) { return "g" + std::string(k < 10 ? "0" : "") + std::to_string(k); }

std::string gameLine(int k) {
    const std::string group = std::string(k < 10 ? "00" : "0") + std::to_string(k);
    return gameName(k) + "=Meadow" + std::to_string(k) + "=010.000.000." + group + "=" + std::to_string(3 + k % 4);
}

TEST_F(ProtocolTest, GameListPagesComeWithTheHighestNumberFirst) {
    // g01 is the oldest of thirty open games, g30 the newest: entry n is g(31 - n).
    std::string seed = "pilot Lobby1 lobbypw\n";
    for (int k = 1; k <= 30; ++k) {
        // The ages run from 30 for g01 down to 1 for g30, which fixes the order and keeps each
        // game well below the two minutes after which it would leave the list.
        seed += "game " + gameName(k) + " Meadow" + std::to_string(k) + " 010.000.000." +
                std::string(k < 10 ? "00" : "0") + std::to_string(k) + " " + std::to_string(3 + k % 4) +
                " Lobby1 age=" + std::to_string(31 - k) + "\n";
    }
    startWith(seed);

    for (const int first : {1, 13, 25}) {
        const std::vector<std::string> reply = lines(okBody(net::gameListUrl("Lobby1", "lobbypw", first, first + 11)));
        // Fatal, because dropping the status line from the reversed range needs at least one
        // element.
        ASSERT_FALSE(reply.empty());
        EXPECT_EQ(reply[0], "1");
        // The lobby's row i shows the i-th line from the end: entry first + i.
        std::vector<std::string> rows(reply.rbegin(), reply.rend() - 1);
        std::vector<std::string> expected;
        // Entry 13 is g18 and entry 24 is g07. The last page asks for entries 25 to 36, but only
        // thirty games exist, so it ends at entry 30, which is g01.
        for (int entry = first; entry <= std::min(first + 11, 30); ++entry) expected.push_back(gameLine(31 - entry));
        EXPECT_EQ(rows, expected) << "page from " << first;
    }
}

TEST_F(ProtocolTest, OpenGamesLeaveTheListTwoMinutesAfterTheyWereCreated) {
    // Two minutes are 120 seconds, so age 121 is already out, while age 100 leaves some twenty
    // seconds for the start and the request before Fresh would go too.
    startWith(
        "pilot Lobby1 lobbypw\n"
        "game Fresh Meadow 010.000.000.001 4 Lobby1 age=100\n"
        "game Stale Meadow 010.000.000.002 4 Lobby1 age=121\n");
    EXPECT_EQ(okBody(net::gameListUrl("Lobby1", "lobbypw", 1, 12)), "1\nFresh=Meadow=010.000.000.001=4\n");
    // An expired game no longer holds its name, so Stale can be opened again.
    EXPECT_EQ(okBody(net::createGameUrl("Lobby1", "lobbypw", "Stale", "Hills", "010.000.000.003", 6)), "1\n");
}

TEST_F(ProtocolTest, RankingAndHighScoresAgreeForFortyPilotsWithTies) {
    struct Pilot {
        std::string name;
        int points;
    };
    std::vector<Pilot> pilots;
    std::string seed;
    for (int k = 1; k <= 40; ++k) {
        // Gives 13 different scores from 0 to 1200, so forty pilots must tie. Pilots 1 and 14 both
        // get 1100, for instance, and pilot 1 has to rank first.
        pilots.push_back(Pilot{"pilot" + std::to_string(k), (k * 37) % 13 * 100});
        seed += "pilot " + pilots.back().name + " pw" + std::to_string(k) + " points=" +
                std::to_string(pilots.back().points) + "\n";
    }
    startWith(seed);
    // Most points first; equal points in the order the pilots registered.
    std::vector<Pilot> table = pilots;
    // The sort has to be stable: a plain one could reorder equal scores and lose the order of
    // registration.
    std::stable_sort(table.begin(), table.end(), [](const Pilot& a, const Pilot& b) { return a.points > b.points; });

    std::vector<screens::HighScoreRow> shown;
    // Pages of fifteen places. The last one asks for 31 to 45, where only ten pilots are left.
    for (const int first : {1, 16, 31}) {
        const screens::HighScoreRows rows = screens::highScoreRows(okBody(net::highScoresUrl(first, first + 14)));
        for (const auto& row : rows) {
            // Places without a pilot come as empty rows and are skipped, so the count below must
            // be exactly forty.
            if (row) shown.push_back(*row);
        }
    }
    ASSERT_EQ(shown.size(), table.size());
    for (std::size_t place = 0; place < table.size(); ++place) {
        EXPECT_EQ(shown[place].name, table[place].name) << "place " << place + 1;
        EXPECT_EQ(shown[place].score, std::to_string(table[place].points)) << "place " << place + 1;
        const std::string own = okBody(net::pilotRankingUrl(table[place].name));
        // Places count from 1, and this reply has no line end after the number.
        EXPECT_EQ(own, "1\n" + std::to_string(place + 1));
        EXPECT_EQ(screens::ownPositionFromReply(own), static_cast<std::int64_t>(place + 1));
    }
}

// The three lines after the status in a pairing reply, kept as text so that a group's stamps can
// be compared exactly.
struct Pairing {
    std::string count;
    std::string host;
    std::string stamp;
};

TEST_F(ProtocolTest, PairingFillsAGroupOfSixThenOpensANewOne) {
    startWith("");
    // Two program instances on one machine send the same address: two players.
    const std::vector<std::string> addresses = {"010.000.000.001", "010.000.000.002", "010.000.000.002",
                                                "010.000.000.003", "010.000.000.004", "010.000.000.005",
                                                "010.000.000.006"};
    std::vector<Pairing> answers;
    for (const std::string& address : addresses) {
        const std::vector<std::string> reply = lines(okBody(net::gameConnectUrl(address, "quarvel", 6, 40)));
        ASSERT_EQ(reply.size(), 4u);
        EXPECT_EQ(reply[0], "1");
        answers.push_back(Pairing{reply[1], reply[2], reply[3]});
    }
    // The counts run from 1 to 6, including the repeated address, which counts as 2 and again as
    // 3. Each member is given the first one's address as host and the same stamp.
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(answers[i].count, std::to_string(i + 1));
        EXPECT_EQ(answers[i].host, addresses[0]);
        EXPECT_EQ(answers[i].stamp, answers[0].stamp);
    }
    // The seventh player finds the group full, so it starts a new one as its own host.
    EXPECT_EQ(answers[6].count, "1");
    EXPECT_EQ(answers[6].host, addresses[6]);
    // Equality is allowed because the second group may open so soon after the first that both get
    // the same stamp.
    EXPECT_GE(std::stoll(answers[6].stamp), std::stoll(answers[0].stamp));
    // Another id pairs apart.
    EXPECT_EQ(lines(okBody(net::gameConnectUrl(addresses[1], "other", 6, 40)))[1], "1");
}

TEST_F(ProtocolTest, PairingGroupWhoseTimeRanOutTakesNoOneMore) {
    startWith("");
    // The last argument is the group's time in seconds: 1 here, against 40 in the test above,
    // which leaves room for all its requests.
    const auto pair = [&](const std::string& address) {
        return lines(okBody(net::gameConnectUrl(address, "quarvel", 6, 1)));
    };
    EXPECT_EQ(pair("010.000.000.001")[1], "1");
    EXPECT_EQ(pair("010.000.000.002")[1], "2");
    // The wait begins after the second player joined, so more than a second has passed since
    // either of them did.
    std::this_thread::sleep_for(1200ms);
    const std::vector<std::string> late = pair("010.000.000.003");
    // The group had four places free, so a count of 1 and the player's own address as host can
    // only come from the time having run out.
    EXPECT_EQ(late[1], "1");
    EXPECT_EQ(late[2], "010.000.000.003");
}

}  // namespace
