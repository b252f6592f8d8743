// Requests the stand-in refuses: each gets its failure text, 400 or 404, and leaves the
// database exactly as it was.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "game/stats_upload.h"
#include "net/service_requests.h"
#include "tests/service/service_fixture.h"

namespace {

using servicetest::readFile;
using servicetest::ServiceProcess;

// Each case starts its own service on a seeded database, dumps the tables, sends one request and
// dumps them again, and the two dumps must match. Requests that should get 400 or 404 go over a
// raw socket, which shows the HTTP status code itself. Those refused with a message go through the
// client's own request class, whose failure text is compared. The cases lean on this seed: Raven5
// owns the game Duel, while Crow6 has a valid password but no game.
constexpr const char* kSeed =
    "pilot Raven5 rightpw games=7 wins=2 points=27\n"
    "pilot Crow6 crowpw\n"
    "chat Raven5> first\n"
    "game Duel Meadow 010.000.000.001 4 Raven5\n";

// Takes the data field already laid out, so a case can pass lengths and digits that a builder such
// as loginUrl would not produce. value() throws if no URL comes back, which fails the case instead
// of sending something else.
std::string stats(net::ServiceAction action, std::string_view data) {
    return net::statsRequestUrl(action, data).value();
}

// The 99 games differ from the 7 in the seed, so an upload accepted by mistake would show up in
// the second dump.
std::string uploadWithPassword(const std::string& password) {
    game::PilotStats record;
    record.userName = "Raven5";
    record.password = password;
    record.games = 99;
    return game::uploadStatsUrl(record).value();
}

struct RefusalCase {
    // Becomes part of the gtest name, so it must be unique in the list and hold only letters,
    // digits and underscores.
    const char* name;
    // Called inside the test body, not while the cases are listed, so a builder that yields no URL
    // fails one case alone.
    std::function<std::string()> path;
    int status;               // 200 for a refusal the client shows
    // Must be set when status is 200, because it is compared as a string; for other codes it stays
    // null and is not read.
    const char* failureText;  // with status 200
};
// gtest finds this by argument type; without it a failure would print the raw bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {
protected:
    testsupport::TempFolder folder;
};

TEST_P(RefusalTest, AnswersAsTheProtocolSaysAndChangesNothing) {
    ServiceProcess service(folder.path(), {"--seed", folder.write("seed.txt", kSeed).string()});
    ASSERT_TRUE(service.start()) << readFile(service.logPath());
    const std::string before = servicetest::databaseDump(service.databasePath());
    // Guards the comparison at the end: if the database could not be read, both dumps would hold
    // the same error text and match without proving anything.
    ASSERT_NE(before.find("Raven5"), std::string::npos);

    const RefusalCase& refusal = GetParam();
    const std::string path = refusal.path();
    if (refusal.status == 200) {
        const servicetest::Answer answer = servicetest::fetch(service.port(), path);
        EXPECT_TRUE(answer.failed);
        EXPECT_EQ(answer.status, refusal.failureText);
    } else {
        EXPECT_EQ(servicetest::rawStatus(service.port(), path), refusal.status);
    }
    // Read while the service still runs; a change to a pilot, chat or game row makes the texts
    // differ.
    EXPECT_EQ(servicetest::databaseDump(service.databasePath()), before);
}

using net::ServiceAction;
// An unknown pilot gets the same text as a wrong password, so the reply does not tell which of the
// two was at fault.
constexpr const char* kWrong = "Wrong user name or password.";

// The login data is a two-digit length before each text. In 06Raven520rightpw the 20 promises more
// than the 7 characters left; in 06Raven507rightpwX both lengths fit and one byte remains. The
// name in 06Rav n507rightpw does fill its 6 characters, so the space alone is what gets it
// refused.
INSTANTIATE_TEST_SUITE_P(
    Requests, RefusalTest,
    ::testing::Values(
        RefusalCase{"length_prefix_longer_than_the_rest", [] { return stats(ServiceAction::Login, "06Raven520rightpw"); },
                    400, nullptr},
        RefusalCase{"letter_in_a_fixed_width_number",
                    [] { return stats(ServiceAction::HighScores, "00000a000015"); }, 400, nullptr},
        RefusalCase{"letter_in_an_uploaded_counter",
                    [] {
                        std::string path = uploadWithPassword("rightpw");
                        // The 99 games are written as 000099, which turns into x00099. The length
                        // stays the same and the password is right, so the letter is the one thing
                        // wrong.
                        path[path.find("000099")] = 'x';
                        return path;
                    },
                    400, nullptr},
        RefusalCase{"bytes_after_the_last_field", [] { return stats(ServiceAction::Login, "06Raven507rightpwX"); },
                    400, nullptr},
        RefusalCase{"data_on_a_request_without_fields", [] { return stats(ServiceAction::FetchChat, "1"); }, 400,
                    nullptr},
        RefusalCase{"broken_escape", [] { return std::string(net::kStatsScriptPath) + "action=52&data=06Raven%5"; },
                    400, nullptr},
        RefusalCase{"missing_data", [] { return std::string(net::kStatsScriptPath) + "action=31"; }, 400, nullptr},
        RefusalCase{"user_name_with_a_space", [] { return stats(ServiceAction::Login, "06Rav n507rightpw"); }, 400,
                    nullptr},
        RefusalCase{"unknown_action", [] { return stats(static_cast<ServiceAction>(99), ""); }, 404, nullptr},
        RefusalCase{"path_outside_the_protocol", [] { return std::string("/cgi-bin/other.cgi?action=1&data=1"); }, 404,
                    nullptr},
        RefusalCase{"pairing_without_an_address",
                    [] { return std::string(net::kGameConnectScriptPath) + "addr=10.0.0.1&id=quarvel&players=6&time=40"; },
                    400, nullptr},
        RefusalCase{"login_wrong_password", [] { return net::loginUrl("Raven5", "wrongpw").value(); }, 200, kWrong},
        RefusalCase{"upload_wrong_password", [] { return uploadWithPassword("wrongpw"); }, 200, kWrong},
        RefusalCase{"upload_unknown_pilot",
                    [] {
                        game::PilotStats record;
                        // Absent from the seed. A first login registers a new name, but an upload
                        // must not, and a row created here would change the dump.
                        record.userName = "Nobody9";
                        record.password = "rightpw";
                        return game::uploadStatsUrl(record).value();
                    },
                    200, kWrong},
        RefusalCase{"post_chat_wrong_password",
                    [] { return net::postChatUrl("Raven5", "wrongpw", "Raven5> hi").value(); }, 200, kWrong},
        RefusalCase{"create_game_wrong_password",
                    [] { return net::createGameUrl("Raven5", "wrongpw", "New", "Hills", "010.000.000.002", 4).value(); },
                    200, kWrong},
        RefusalCase{"remove_game_wrong_password", [] { return net::removeGameUrl("Raven5", "wrongpw", "Duel").value(); },
                    200, kWrong},
        RefusalCase{"game_list_wrong_password", [] { return net::gameListUrl("Raven5", "wrongpw", 1, 12).value(); },
                    200, kWrong},
        RefusalCase{"remove_game_of_another_pilot", [] { return net::removeGameUrl("Crow6", "crowpw", "Duel").value(); },
                    200, "Only the pilot who created a game can remove it."},
        RefusalCase{"player_info_unknown_pilot", [] { return net::playerInfoUrl("Nobody9").value(); }, 200,
                    "Unknown pilot."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
