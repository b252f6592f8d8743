/*
 * Checks the text of the request paths sent to the statistics and game connection services, and
 * which inputs yield no path. Two tables drive most of it: one pairs a builder call with the exact
 * path it must return, the other lists calls that must return an empty optional. The builders are
 * stored as callables and run inside the test body, so a table entry only describes its call. Two
 * further tests go below the builders, to the escaping of single characters and to the way a
 * failed field spoils a whole request.
 */
#include "net/service_requests.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace net {
namespace {

// The common start of the statistics paths; the cases append the action number and the data to it.
const std::string kStats = "/cgi-bin/quarvelind2.cgi?";

struct PathCase {
    const char* name;
    std::function<std::optional<std::string>()> build;
    std::string expected;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }


class RequestPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(RequestPathTest, FormatsThePathTheServiceReads) {
    const auto path = GetParam().build();
    // Has to be an ASSERT: the next line dereferences the optional.
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, GetParam().expected);
}

// Text fields carry their length in two digits, so "ab" becomes 02ab and an empty name 00. The
// length is counted before escaping: "hi & bye" has 8 characters and gives 08, though it is longer
// once escaped. Numbers are padded with zeros to a fixed width, as in places 1 and 20, which
// become 000001000020. The local address in create_game has no length in front and is followed
// directly by the player count 04.
INSTANTIATE_TEST_SUITE_P(
    Builders, RequestPathTest,
    ::testing::Values(
        PathCase{"version", [] { return versionCheckUrl(106); }, kStats + "action=1&data=106"},
        PathCase{"login_two_letters", [] { return loginUrl("ab", "cd"); }, kStats + "action=13&data=02ab02cd"},
        PathCase{"chat_escapes_after_counting",
                 [] { return postChatUrl("ab", "cd", "hi & bye"); },
                 kStats + "action=30&data=02ab02cd08hi%20%26%20bye"},
        PathCase{"fetch_chat_has_empty_data", [] { return fetchChatUrl(); }, kStats + "action=31&data="},
        PathCase{"create_game",
                 [] { return createGameUrl("ab", "cd", "duel", "Mars", "010.000.000.001", 4); },
                 kStats + "action=40&data=02ab02cd04duel04Mars010.000.000.00104"},
        PathCase{"remove_game", [] { return removeGameUrl("ab", "cd", "duel"); },
                 kStats + "action=41&data=02ab02cd04duel"},
        PathCase{"game_list", [] { return gameListUrl("ab", "cd", 1, 20); },
                 kStats + "action=42&data=02ab02cd000001000020"},
        PathCase{"pilot_ranking", [] { return pilotRankingUrl("maverick"); }, kStats + "action=50&data=08maverick"},
        PathCase{"high_scores_twelve_digits", [] { return highScoresUrl(1, 15); },
                 kStats + "action=51&data=000001000015"},
        PathCase{"player_info_empty_name", [] { return playerInfoUrl(""); }, kStats + "action=52&data=00"},
        PathCase{"high_bytes_unchanged", [] { return playerInfoUrl("J\xF6rg"); }, kStats + "action=52&data=04J\xF6rg"},
        PathCase{"escaped_data_at_its_limit",
                 [] { return statsRequestUrl(ServiceAction::FetchChat, std::string(170, '&') + "a"); },
                 kStats + "action=31&data=" + [] {
                     // The expected text is spelled out here rather than taken from urlEscape, so
                     // that the check stays independent of it. 170 ampersands at 3 characters each
                     // plus one letter make 511, the longest escaped data accepted.
                     std::string s;
                     for (int i = 0; i < 170; ++i) s += "%26";
                     return s + "a";
                 }()},
        PathCase{"game_connect", [] { return gameConnectUrl("010.000.000.001", kGameConnectId, 6, 40); },
                 "/cgi-bin/gameconnect.cgi?addr=010.000.000.001&id=quarvel&players=6&time=40"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::function<std::optional<std::string>()> build;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }


class RefusedRequestTest : public ::testing::TestWithParam<RefusedCase> {};

// An input that does not fit must give no path at all, since a shortened field would still read as
// a valid but different request.
TEST_P(RefusedRequestTest, IsNotCutIntoAnotherRequest) { EXPECT_FALSE(GetParam().build().has_value()); }

// Several cases lie just past a limit: a text of 100 characters needs a third length digit, 170
// escaped ampersands plus two letters make 512, and 1000000 has seven digits where six fit. The
// NUL case passes the length 3 explicitly, because a string built from the bare literal would end
// at the NUL. A local address must have the padded form of 15 characters, as it carries no length
// of its own.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedRequestTest,
    ::testing::Values(
        RefusedCase{"text_of_100_characters", [] { return playerInfoUrl(std::string(100, 'a')); }},
        RefusedCase{"escaped_data_one_past_limit",
                    [] { return statsRequestUrl(ServiceAction::FetchChat, std::string(170, '&') + "ab"); }},
        RefusedCase{"chat_escaping_past_limit",
                    [] { return postChatUrl("ab", "cd", std::string(99, ' ') + std::string(99, '?')); }},
        RefusedCase{"line_break_in_chat", [] { return postChatUrl("ab", "cd", "hi\r\nHost: elsewhere"); }},
        RefusedCase{"nul_in_name", [] { return playerInfoUrl(std::string("a\0b", 3)); }},
        RefusedCase{"negative_place", [] { return highScoresUrl(-1, 15); }},
        RefusedCase{"place_past_six_digits", [] { return highScoresUrl(1, 1000000); }},
        RefusedCase{"player_count_past_two_digits",
                    [] { return createGameUrl("ab", "cd", "duel", "Mars", "010.000.000.001", 100); }},
        RefusedCase{"local_address_not_padded",
                    [] { return createGameUrl("ab", "cd", "duel", "Mars", "10.0.0.1", 4); }},
        RefusedCase{"local_address_one_too_long",
                    [] { return createGameUrl("ab", "cd", "duel", "Mars", "010.000.000.0011", 4); }},
        // As long as a padded address, but it would put a field of its own into the game list.
        RefusedCase{"local_address_with_an_ampersand",
                    [] { return createGameUrl("ab", "cd", "duel", "Mars", "010.000.00&a=12", 4); }},
        RefusedCase{"local_address_of_letters",
                    [] { return createGameUrl("ab", "cd", "duel", "Mars", "abc.def.ghi.jkl", 4); }},
        RefusedCase{"empty_local_address", [] { return createGameUrl("ab", "cd", "duel", "Mars", "", 4); }},
        RefusedCase{"connect_address_with_query", [] { return gameConnectUrl("1.2.3.4&id=x", "quarvel", 6, 40); }},
        RefusedCase{"connect_id_with_space", [] { return gameConnectUrl("010.000.000.001", "a b", 6, 40); }},
        RefusedCase{"connect_id_with_line_break", [] { return gameConnectUrl("010.000.000.001", "a\n", 6, 40); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UrlEscapeTest, EscapesExactlyTheQueryCharactersInLowerCaseHex) {
    EXPECT_EQ(urlEscape(" \"#$%&'+,/:;<=>?@[\\]^`{|}~"),
              "%20%22%23%24%25%26%27%2b%2c%2f%3a%3b%3c%3d%3e%3f%40%5b%5c%5d%5e%60%7b%7c%7d%7e");
    std::string untouched;
    for (int c = 0; c < 256; ++c) {
        if (std::string_view(" \"#$%&'+,/:;<=>?@[\\]^`{|}~").find(static_cast<char>(c)) == std::string_view::npos) {
            untouched += static_cast<char>(c);
        }
    }
    // 256 byte values less the 26 escaped ones leave 230. Control characters and bytes above 127
    // are among them, so urlEscape itself lets line breaks through; refusing those is the work of
    // the request builders.
    EXPECT_EQ(untouched.size(), 230u);
    EXPECT_EQ(urlEscape(untouched), untouched);
}

TEST(RequestDataTest, AFailedFieldFailsTheWholeRequest) {
    RequestData data;
    // The 120 characters do not fit a two-digit length. The valid field after them must not clear
    // the failure, which then also keeps url() from returning a path.
    data.text("ok").number(5, 2).text(std::string(120, 'x')).text("later");
    EXPECT_FALSE(data.ok());
    EXPECT_FALSE(data.url(ServiceAction::Login).has_value());
}

}  // namespace
}  // namespace net
