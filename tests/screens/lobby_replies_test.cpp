/*
 * Feeds literal service replies to the lobby's parsing functions and compares the texts they
 * return; no screen, clock or connection takes part. The chat cases cover how messages are laid
 * out over twelve labels, two for a named line and one for a line without a name, filled from the
 * bottom. The game cases go from a single line's fields up to the list cut from a whole reply. The
 * replies start with a status line, which is not an entry itself.
 */
#include "screens/lobby_replies.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using screens::ChatLabelTexts;

// A chat reply as the service writes it: "1", then one "<n>=<line>" per message.
std::string chatReply(int messages) {
    std::string reply = "1\n";
    for (int i = 1; i <= messages; ++i) reply += std::to_string(i) + "=pilot" + std::to_string(i) + "> text " + std::to_string(i) + "\n";
    return reply;
}

TEST(LobbyChatLabels, EightMessagesShowTheLastSixOldestOnTop) {
    const ChatLabelTexts labels = screens::chatLabelTexts(chatReply(8));
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        // Messages 1 and 2 drop out: k = 0 is message 3 in labels 0 and 1, k = 5 is message 8 in
        // labels 10 and 11.
        const int message = k + 3;
        EXPECT_EQ(labels[static_cast<std::size_t>(2 * k)], "pilot" + std::to_string(message) + ">");
        EXPECT_EQ(labels[static_cast<std::size_t>(2 * k + 1)], " text " + std::to_string(message));
    }
}

TEST(LobbyChatLabels, ALineWithoutANameTakesOneLabelAndLinesWithoutEqualsAreSkipped) {
    const ChatLabelTexts labels =
        screens::chatLabelTexts("1\n1=ann> hello\nno separator here\n2=system notice\n\n3=bob> hi\n");
    // Two named lines and one notice need 2 + 1 + 2 = 5 labels, so labels 0 to 6 stay empty above
    // them.
    const ChatLabelTexts expected{"", "", "", "", "", "", "", "ann>", " hello", "system notice", "bob>", " hi"};
    EXPECT_EQ(labels, expected);
}

TEST(LobbyChatLabels, NoMoreMessagesThanTheReplyHasLineFeedsLessOne) {
    // The last line has no line feed: of two lines only the last one is shown.
    ChatLabelTexts expected{};
    // Two line feeds less one allow one message, counted from the end, so bob's line wins over
    // ann's.
    expected[10] = "bob>";
    expected[11] = " hi";
    EXPECT_EQ(screens::chatLabelTexts("1\n1=ann> hello\n2=bob> hi"), expected);
    // Without a line feed nothing is a message, the first line included.
    EXPECT_EQ(screens::chatLabelTexts("1=ann> hello"), ChatLabelTexts{});
    EXPECT_EQ(screens::chatLabelTexts(""), ChatLabelTexts{});
}

TEST(LobbyChatLabels, TwelveSingleLabelMessagesStopAtSix) {
    std::string reply = "1\n";
    // Nothing stands before the equals sign; the line still counts as a message. The twelve would
    // fit the twelve labels, so this shows that the limit of six counts messages, not labels.
    for (int i = 0; i < 12; ++i) reply += "=notice " + std::to_string(i) + "\n";
    const ChatLabelTexts labels = screens::chatLabelTexts(reply);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(labels[static_cast<std::size_t>(i)], "") << i;
    for (int i = 6; i < 12; ++i) EXPECT_EQ(labels[static_cast<std::size_t>(i)], "notice " + std::to_string(i)) << i;
}

struct GameLineCase {
    const char* name;
    std::string line;
    std::string gameName;
    std::string landscape;
    std::string address;
    std::int32_t players;
};
// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const GameLineCase& c, std::ostream* out) { *out << c.name; }

class GameLineTest : public ::testing::TestWithParam<GameLineCase> {};

TEST_P(GameLineTest, FieldsAreReadBetweenTheSeparators) {
    const GameLineCase& c = GetParam();
    EXPECT_EQ(screens::gameLineName(c.line), c.gameName);
    EXPECT_EQ(screens::gameLineLandscape(c.line), c.landscape);
    EXPECT_EQ(screens::gameLineAddress(c.line), c.address);
    EXPECT_EQ(screens::gameLinePlayers(c.line), c.players);
}

// A missing or non-numeric player count reads as 0 and one past the 32-bit range as its maximum,
// while a negative one is passed on. In the long case 70 characters and the separator use 71 of
// the line's 127, which leaves 56 for the landscape.
INSTANTIATE_TEST_SUITE_P(
    Lines, GameLineTest,
    ::testing::Values(
        GameLineCase{"Whole", "duel=Mars=192.168.001.005=3", "duel", "Mars", "192.168.001.005", 3},
        GameLineCase{"NameOnly", "solo", "solo", "", "", 0},
        GameLineCase{"NoPlayers", "duel=Mars=010.000.000.001", "duel", "Mars", "010.000.000.001", 0},
        GameLineCase{"PlayersNotANumber", "duel=Mars=010.000.000.001=x4", "duel", "Mars", "010.000.000.001", 0},
        GameLineCase{"PlayersPastInt32", "a=b=c=99999999999", "a", "b", "c", 2147483647},
        GameLineCase{"NegativePlayers", "a=b=c=-2", "a", "b", "c", -2},
        // Fields are cut to 63 characters, the line to 127: the players behind the cut are lost.
        GameLineCase{"LongFieldsCut", std::string(70, 'n') + "=" + std::string(70, 'l') + "=addr=4",
                     std::string(63, 'n'), std::string(56, 'l'), "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LobbyGameList, ThreeGamesAreKeptInReplyOrder) {
    const screens::GameListLines list = screens::gameListLines("1\ng3=A=1=3\ng2=B=2=4\ng1=C=3=5\n");
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.lines[0], "g3=A=1=3");
    EXPECT_EQ(list.lines[1], "g2=B=2=4");
    EXPECT_EQ(list.lines[2], "g1=C=3=5");
}

TEST(LobbyGameList, AtMostTwelveGamesTheLastOfTheReply) {
    std::string reply = "1\n";
    for (int i = 1; i <= 14; ++i) reply += "game" + std::to_string(i) + "=Mars=127.000.000.001=6\n";
    const screens::GameListLines list = screens::gameListLines(reply);
    ASSERT_EQ(list.count, 12);
    // Of fourteen games the first two give way, so place 0 holds game3.
    EXPECT_EQ(list.lines[0], "game3=Mars=127.000.000.001=6");
    EXPECT_EQ(list.lines[11], "game14=Mars=127.000.000.001=6");
}

TEST(LobbyGameList, EmptyLinesArePassedOverAndLongLinesCut) {
    const std::string longLine = std::string(200, 'x');
    const screens::GameListLines list = screens::gameListLines("1\na=M=1=3\n\n" + longLine + "\n");
    // The empty line is still counted: three places for two texts. The texts are placed at the
    // back, which leaves place 0 empty.
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.lines[0], "");
    EXPECT_EQ(list.lines[1], "a=M=1=3");
    EXPECT_EQ(list.lines[2], std::string(127, 'x'));
    EXPECT_EQ(screens::gameListLines("1").count, 0);
}

TEST(LobbyReplyText, EndsAtTheFirstNulAndAt4095Characters) {
    // The explicit length of 7 keeps the NUL and "cd" in the string; built from the literal alone
    // it would already end at "ab".
    EXPECT_EQ(screens::lobbyReplyText(std::string("1\nab\0cd", 7)), "1\nab");
    EXPECT_EQ(screens::lobbyReplyText(std::string(5000, 'r')).size(), 4095u);
}

}  // namespace
