/*
 * Drives the high score screen against a stub HTTP service on the loopback address and checks the
 * labels it shows and the requests it sends. A typical test opens the screen, lets the first page
 * load, clicks buttons and advances the manual clock, then compares label texts, colours and the
 * paths the stub recorded. Scripted time, moved by the step given to frame(), drives the delays
 * and time-outs, while real time passes in short sleeps so the stub can answer. Two parameterised
 * suites leave the screen out and feed reply strings straight to the parsing functions.
 */
#include "screens/high_score_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "net/service_requests.h"
#include "tests/screens/screens_fixture.h"
#include "tests/screens/service_stub.h"

namespace {

using screens::HighScoreRow;
using screens::HighScoreRows;
using screens::HighScoreScreen;
using screenstest::ServiceStub;
using screenstest::okReply;

// Mixed case on purpose of the comparison: replies below write the name as "ACE" or "ace", so
// finding the pilot's own row has to ignore case.
constexpr const char* kPilot = "Ace";

// A page is fifteen places with both ends included, so first 16 asks for 16 to 30. The path comes
// from the same function the program offers, so the tests pin which range is asked for, not how
// the URL is spelled.
std::string pagePath(int first) { return net::highScoresUrl(first, first + 14).value(); }
std::string ownPath() { return net::pilotRankingUrl(kPilot).value(); }

// The table as the service would serve it: place N is "pilotN" with N x 10 points, the
// pilot's own place written "ACE", and the own-position script answering ownPlace.
ServiceStub::Handler tableService(int ownPlace) {
    // The place is captured by value because the handler is called long after this function has
    // returned.
    return [ownPlace](const std::string& path) {
        if (path == ownPath()) return okReply("1\n" + std::to_string(ownPlace) + "\n");
        const std::size_t data = path.find("&data=");
        // A reply that starts with 0 is a refusal, and the text after the 0 is its message. A
        // wrongly built request therefore shows up as a failed one rather than as an empty page.
        if (path.find("action=51") == std::string::npos || data == std::string::npos) return okReply("0Unknown.");
        // The value after "&data=" is two fields of six characters with nothing between them. The
        // marker itself is six characters long, so the first place starts at data + 6 and the last
        // at data + 12.
        const int first = std::stoi(path.substr(data + 6, 6));
        const int last = std::stoi(path.substr(data + 12, 6));
        std::string body = "1";
        // The line feed goes in front of each row, so the rows start on line two, after the "1",
        // and the body has no trailing line feed.
        for (int place = first; place <= last; ++place) {
            const std::string name = place == ownPlace ? "ACE" : "pilot" + std::to_string(place);
            body += "\n" + name + "=" + std::to_string(place * 10);
        }
        return okReply(body);
    };
}

// Real time until the stub has been asked `count` times.
void waitUntilAsked(ServiceStub& stub, std::size_t count) {
    // The limit runs on the real clock, since the manual one stands still here. A request that
    // never arrives fails the test after ten seconds instead of hanging it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (stub.paths().size() < count && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Fails on too many requests as well as too few. A fatal failure leaves just this helper; the
    // calling test carries on.
    ASSERT_EQ(stub.paths().size(), count);
}

// Gives a missing element and a label without text different markers, so neither can be mistaken
// for a label whose text is the empty string.
std::string text(const gui::ScreenElement* element) {
    if (element == nullptr) return "<no element>";
    const char* t = element->getText();
    return t == nullptr ? "<none>" : t;
}

// The screen driven frame by frame: poll, keys, update and render as its loop runs them,
// the manual clock advancing before each frame. While a request is in flight the clock
// stands and real time passes, so the stub's answer never races the scripted time.
class HighScoreTest : public screenstest::ScreensFixture {
protected:
    // The picture has to exist before a screen loads, because the buttons share one texture and
    // the load test expects it to be there.
    HighScoreTest() { writePicture("button.tga"); }

    std::unique_ptr<HighScoreScreen> open(const ServiceStub& stub, std::string pilot = kPilot) {
        // EXPECT is used here because ASSERT needs a function returning void. A failed load is
        // recorded and the screen is still handed back.
        EXPECT_TRUE(stub.ready());
        auto screen = std::make_unique<HighScoreScreen>(screens::ServiceAddress{"127.0.0.1", stub.serverPort()},
                                                        std::move(pilot));
        EXPECT_EQ(screen->load(), S_OK);
        return screen;
    }

    // A step of 0 runs a whole frame without moving scripted time, which settle() and drain() rely
    // on to read replies without using up any delay.
    void frame(HighScoreScreen& screen, std::uint32_t stepMs = 20) {
        sys::advanceManualClock(stepMs);
        screen.poll();
        screen.keys();
        screen.update();
        screen.render();
    }

    void pass(HighScoreScreen& screen, int ms) {
        // Time moves in whole frames of 20 ms, so a length that is no multiple of 20 is rounded
        // up: 1400 gives 70 frames, 1410 gives 71.
        for (int t = 0; t < ms; t += 20) frame(screen);
    }

    // Frames with the clock standing until the request in flight has been read.
    void settle(HighScoreScreen& screen) {
        // With scripted time standing, the screen's own time-out cannot run out in this loop. A
        // request that gets no answer must be timed out by the caller beforehand, or the ten real
        // seconds end the wait and the assertion fails.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (screen.requestInFlight() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frame(screen, 0);
        }
        ASSERT_FALSE(screen.requestInFlight()) << "the request did not end";
    }

    // Every request that is due now is sent and read, one after another, the clock standing.
    void drain(HighScoreScreen& screen) {
        // One request can lead to the next: the answer to an own-position request makes a page
        // request due. The bound of ten rounds turns an endless chain into a failure.
        for (int i = 0; i < 10; ++i) {
            frame(screen, 0);
            settle(screen);
            // Pending alone is not enough to go on. A request still waiting out its delay cannot
            // start while the clock stands, so it is left for the caller, who has to pass the time
            // first.
            const bool due = screen.requestPending() && screen.delayCounterMs() >= HighScoreScreen::kRefreshDelayMs;
            if (!due) return;
        }
        ADD_FAILURE() << "requests kept coming";
    }

    // The first update starts the first page; its reply is read.
    void showFirstPage(HighScoreScreen& screen) {
        // An ordinary 20 ms frame is enough, since load() leaves the delay counter already full.
        frame(screen);
        settle(screen);
        ASSERT_FALSE(screen.requestPending());
    }

    // Pressed for one frame, released the next.
    void click(HighScoreScreen& screen, const gui::ScreenElement& element) {
        // The button acts in the frame that sees it pressed; the second frame lets the screen see
        // the release, so a later click counts as a new press. Together they take 40 ms of
        // scripted time, which the timing tests include in their sums.
        clickOn(element);
        frame(screen);
        keys->setMouseButton(0, false);
        frame(screen);
    }
};

TEST_F(HighScoreTest, LoadLaysOutFifteenEmptyRowsAndAsksForTheFirstPageAtOnce) {
    ServiceStub stub(tableService(1));
    HighScoreScreen screen({"127.0.0.1", stub.serverPort()}, kPilot);
    EXPECT_EQ(screen.backgroundFile(), ".\\highscorescreen.jpg");
    ASSERT_EQ(screen.load(), S_OK);
    // The ordinary OK and back buttons are absent; this screen leaves through its own
    // leaveButton().
    EXPECT_EQ(screen.okButton(), nullptr);
    EXPECT_EQ(screen.backButton(), nullptr);
    EXPECT_STREQ(screen.titleLabel()->getText(), "");
    for (int i = 0; i < screens::kHighScoreRows; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(screen.positionLabel(i), nullptr);
        EXPECT_EQ(text(screen.positionLabel(i)), std::to_string(i + 1) + ".");
        // Empty rows have no text at all, which is not the same as an empty string.
        EXPECT_EQ(text(screen.nameLabel(i)), "<none>");
        EXPECT_EQ(text(screen.scoreLabel(i)), "<none>");
        // Rows stand 0.03 apart from 0.27 down, which puts the fifteenth at 0.69.
        EXPECT_FLOAT_EQ(screen.nameLabel(i)->y(), 0.27f + 0.03f * static_cast<float>(i));
        EXPECT_EQ(screen.positionLabel(i)->horizontalAlign(), gui::align::Right);
        EXPECT_EQ(screen.nameLabel(i)->horizontalAlign(), gui::align::Left);
        EXPECT_EQ(screen.scoreLabel(i)->horizontalAlign(), gui::align::Right);
    }
    // An index one past the last row gives null, not a failure.
    EXPECT_EQ(screen.positionLabel(15), nullptr);
    ASSERT_NE(screen.buttonTexture(), nullptr);
    for (gui::Button* b : {screen.upButton(), screen.downButton(), screen.ownPositionButton(), screen.leaveButton()}) {
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->texture(), screen.buttonTexture());
        EXPECT_EQ(b->getText(), nullptr);
    }
    EXPECT_LT(screen.upButton()->y(), screen.downButton()->y());
    EXPECT_GT(screen.ownPositionButton()->x(), screen.leaveButton()->x()) << "own position right, back left";
    ASSERT_NE(screen.statusLabel(), nullptr);
    EXPECT_EQ(screen.statusLabel()->textColour(), 0xFFFF0000u);
    EXPECT_EQ(screen.statusLabel()->shadowColour(), 0u);
    EXPECT_TRUE(screen.requestPending());
    EXPECT_TRUE(screen.wantsList());
    // The counter starts full, so the first page does not wait out the delay that follows a page
    // change.
    EXPECT_EQ(screen.delayCounterMs(), HighScoreScreen::kRefreshDelayMs);
    EXPECT_FALSE(screen.requestInFlight()) << "the request starts at the first update";
    screen.render();
    screen.release();
    // After release() the accessors return null, so a pointer taken before it must not be used
    // again.
    EXPECT_EQ(screen.nameLabel(0), nullptr);
    EXPECT_EQ(screen.upButton(), nullptr);
    EXPECT_EQ(screen.statusLabel(), nullptr);
}

// The reply covers an own name in other case, a line without a score and fewer rows than the page
// holds. The rows left over must stay without text.
TEST_F(HighScoreTest, FirstPageShowsNamesAndScoresWithThePilotsOwnRowInGreen) {
    ServiceStub stub([](const std::string&) {
        return okReply("1\nalpha=900\nace=850\nwithout score\nlast=10");
    });
    auto screen = open(stub);
    showFirstPage(*screen);

    EXPECT_EQ(stub.paths(), std::vector<std::string>{pagePath(1)});
    EXPECT_EQ(text(screen->statusLabel()), "Retrieving data...complete");
    EXPECT_EQ(text(screen->nameLabel(0)), "alpha");
    EXPECT_EQ(text(screen->scoreLabel(0)), "900");
    EXPECT_EQ(text(screen->nameLabel(1)), "ace");
    EXPECT_EQ(text(screen->scoreLabel(1)), "850");
    EXPECT_EQ(text(screen->nameLabel(2)), "without score");
    EXPECT_EQ(text(screen->scoreLabel(2)), "<none>");
    EXPECT_EQ(text(screen->nameLabel(3)), "last");
    for (int i = 4; i < screens::kHighScoreRows; ++i) {
        EXPECT_EQ(text(screen->nameLabel(i)), "<none>") << i;
        EXPECT_EQ(text(screen->scoreLabel(i)), "<none>") << i;
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const bool own = i == 1;
        // Name and score are coloured together: the own row is green with a dark green shadow, the
        // others white with none.
        for (const gui::TextLabel* label : {screen->nameLabel(i), screen->scoreLabel(i)}) {
            EXPECT_EQ(label->textColour(), own ? 0xFF00FF00u : 0xFFFFFFFFu);
            EXPECT_EQ(label->shadowColour(), own ? 0xFF003300u : 0u);
        }
    }
}

// The rows that stand past the first 4096 bytes of a reply are not read.
TEST_F(HighScoreTest, OnlyTheStartOfALongReplyIsRead) {
    // Declared before the stub because the handler holds a reference to it and must not outlive
    // it.
    const std::string head = "1\nbob=7\n" + std::string(HighScoreScreen::kMaxReplyBytes, 'x');
    ServiceStub stub([&head](const std::string&) { return okReply(head + "\nlate=1"); });
    auto screen = open(stub);
    showFirstPage(*screen);
    EXPECT_EQ(text(screen->nameLabel(0)), "bob");
    // "1\nbob=7\n" takes 8 bytes, so of the 4096 that are read 4088 are left for the second row.
    // The row "late" lies beyond them.
    EXPECT_EQ(text(screen->nameLabel(1)).size(), HighScoreScreen::kMaxReplyBytes - 8) << "cut at the limit";
    EXPECT_EQ(text(screen->nameLabel(2)), "<none>");
}

// The labels are reused from page to page, so the colour of row 0 has to be set again when another
// pilot takes the place, not just when the own name is found.
TEST_F(HighScoreTest, ANewPageTurnsTheOldGreenRowWhite) {
    ServiceStub stub([](const std::string& path) {
        return okReply(path == pagePath(1) ? "1\nAce=5" : "1\nother=4");
    });
    auto screen = open(stub);
    showFirstPage(*screen);
    ASSERT_EQ(screen->nameLabel(0)->textColour(), 0xFF00FF00u);
    click(*screen, *screen->downButton());
    // A page change is sent only after the refresh delay, so the time has to pass before drain()
    // finds the request due.
    pass(*screen, HighScoreScreen::kRefreshDelayMs);
    drain(*screen);
    EXPECT_EQ(text(screen->nameLabel(0)), "other");
    EXPECT_EQ(screen->nameLabel(0)->textColour(), 0xFFFFFFFFu);
    EXPECT_EQ(screen->nameLabel(0)->shadowColour(), 0u);
}

struct RowsCase {
    const char* name;
    std::string reply;
    HighScoreRows rows;
};
// googletest prints the parameter through this when a case fails, so the message shows the case's
// name, not its raw bytes. It is found by argument-dependent lookup and has to stay in the
// namespace of its type.
void PrintTo(const RowsCase& c, std::ostream* out) { *out << c.name; }

// Fills the rows from the top and leaves the others empty, so a comparison also proves that no
// extra rows were read. An std::nullopt in the list stands for an empty line. The list must not be
// longer than the page.
HighScoreRows rowsOf(std::initializer_list<std::optional<HighScoreRow>> first) {
    HighScoreRows rows;
    std::size_t i = 0;
    for (const auto& row : first) rows[i++] = row;
    return rows;
}

// The first line is "header" instead of a status digit: the row parser skips that line whatever it
// says.
std::string manyRows(int count) {
    std::string reply = "header";
    for (int i = 0; i < count; ++i) reply += "\nn" + std::to_string(i) + "=" + std::to_string(i);
    return reply;
}

// What manyRows(20) must give: n0 to n14 are kept, n15 to n19 are dropped.
HighScoreRows fifteenRows() {
    HighScoreRows rows;
    for (int i = 0; i < 15; ++i) rows[static_cast<std::size_t>(i)] = HighScoreRow{"n" + std::to_string(i), std::to_string(i)};
    return rows;
}

class HighScoreRowsTest : public ::testing::TestWithParam<RowsCase> {};

TEST_P(HighScoreRowsTest, SplitsTheReplyIntoRows) { EXPECT_EQ(screens::highScoreRows(GetParam().reply), GetParam().rows); }

// A name runs to the first "=" of its line and the score from there to the next "=" or the line's
// end, so "bob=12=7" gives 12. A missing "=" gives no score, while "bob=" gives an empty one. The
// reply with a NUL inside passes its length, 14, because the string would otherwise be built only
// up to the NUL.
INSTANTIATE_TEST_SUITE_P(
    Replies, HighScoreRowsTest,
    ::testing::Values(
        RowsCase{"name_and_score", "1\nbob=120", rowsOf({HighScoreRow{"bob", "120"}})},
        RowsCase{"no_equals_is_a_name_without_score", "1\nbob 120\nann=3",
                 rowsOf({HighScoreRow{"bob 120", std::nullopt}, HighScoreRow{"ann", "3"}})},
        RowsCase{"second_equals_ends_the_score", "1\nbob=12=7", rowsOf({HighScoreRow{"bob", "12"}})},
        RowsCase{"equals_of_a_later_line_is_not_this_lines_score", "1\nbob\nann=3",
                 rowsOf({HighScoreRow{"bob", std::nullopt}, HighScoreRow{"ann", "3"}})},
        RowsCase{"empty_score", "1\nbob=", rowsOf({HighScoreRow{"bob", ""}})},
        RowsCase{"trailing_line_feed_adds_no_row", "1\nbob=1\n", rowsOf({HighScoreRow{"bob", "1"}})},
        RowsCase{"empty_line_in_the_middle_is_an_empty_row", "1\nbob=1\n\nann=2",
                 rowsOf({HighScoreRow{"bob", "1"}, std::nullopt, HighScoreRow{"ann", "2"}})},
        RowsCase{"no_line_feed_no_rows", "1bob=1", HighScoreRows{}},
        RowsCase{"empty_reply", "", HighScoreRows{}},
        RowsCase{"nul_ends_the_reply", std::string("1\nbob=1\0\nann=2", 14), rowsOf({HighScoreRow{"bob", "1"}})},
        RowsCase{"rows_past_fifteen_are_not_read", manyRows(20), fifteenRows()}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty place means the reply has no second line to read; a second line without a number gives
// 0 instead.
struct PositionCase {
    const char* name;
    std::string reply;
    std::optional<std::int64_t> place;
};
void PrintTo(const PositionCase& c, std::ostream* out) { *out << c.name; }

class OwnPositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(OwnPositionTest, ReadsTheNumberAtTheStartOfLineTwo) {
    EXPECT_EQ(screens::ownPositionFromReply(GetParam().reply), GetParam().place);
}

// Leading blanks are skipped and text after the number is ignored. A number too large stops at
// 2147483647, although the result type is 64 bits wide. In the last case the NUL ends the reply
// before its line feed, so there is no line two.
INSTANTIATE_TEST_SUITE_P(
    Replies, OwnPositionTest,
    ::testing::Values(PositionCase{"number", "1\n42\n", 42}, PositionCase{"number_then_text", "1\n 42 of 900", 42},
                      PositionCase{"negative", "1\n-3", -3}, PositionCase{"no_number_is_zero", "1\nnobody", 0},
                      PositionCase{"empty_line_two", "1\n", 0},
                      PositionCase{"past_the_int32_range", "1\n99999999999999999999", 2147483647},
                      PositionCase{"no_line_feed", "142", std::nullopt},
                      PositionCase{"nul_before_the_line_feed", std::string("1\0\n42", 5), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Each arrow press restarts the delay, so of the pages 16, 31 and 16 again just the one left at
// the end is fetched.
TEST_F(HighScoreTest, PagingWaitsForTheLastChangeAndSendsOneRequest) {
    ServiceStub stub(tableService(1));
    auto screen = open(stub);
    showFirstPage(*screen);

    click(*screen, *screen->downButton());
    EXPECT_TRUE(clicked());
    EXPECT_EQ(screen->firstRow(), 16);
    EXPECT_EQ(text(screen->positionLabel(0)), "16.");
    EXPECT_EQ(text(screen->positionLabel(14)), "30.");
    EXPECT_EQ(text(screen->nameLabel(0)), "<none>") << "the old page is cleared at once";
    pass(*screen, 1000);
    click(*screen, *screen->downButton());
    pass(*screen, 1000);
    click(*screen, *screen->upButton());
    EXPECT_EQ(screen->firstRow(), 16);
    // With the 20 ms of the click's release frame, this makes 1420 ms since the last press. The
    // next 100 ms take it to 1520, by when the request must be due.
    pass(*screen, 1400);
    EXPECT_FALSE(screen->requestInFlight()) << "1400 ms after the last change";
    EXPECT_EQ(stub.paths().size(), 1u);
    pass(*screen, 100);
    drain(*screen);
    EXPECT_EQ(stub.paths(), (std::vector<std::string>{pagePath(1), pagePath(16)}));
    EXPECT_EQ(text(screen->nameLabel(0)), "pilot16");
    // Row 14 of the page from 16 is place 30, and the stub gives 30 x 10 points.
    EXPECT_EQ(text(screen->scoreLabel(14)), "300");
}

struct EndCase {
    const char* name;
    std::int32_t start;
    bool down;
    std::int32_t first;
};
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

// HighScoreTest is already a googletest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class HighScoreEndsTest : public HighScoreTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(HighScoreEndsTest, PagingStopsAtTheEndsOfTheTable) {
    ServiceStub stub(tableService(1));
    auto screen = open(stub);
    showFirstPage(*screen);
    // Sets the starting row directly instead of clicking through thousands of pages.
    screen->setFirstRow(GetParam().start);
    click(*screen, GetParam().down ? *screen->downButton() : *screen->upButton());
    EXPECT_EQ(screen->firstRow(), GetParam().first);
    EXPECT_EQ(text(screen->positionLabel(0)), std::to_string(GetParam().first) + ".");
    pass(*screen, HighScoreScreen::kRefreshDelayMs);
    drain(*screen);
    // Compares the last path and not the whole list, so going up from page 1 passes whether or not
    // that page is fetched again.
    EXPECT_EQ(stub.paths().back(), pagePath(GetParam().first));
}

// The last page starts at 49986 because 49986 + 14 = 50000. Going up from 10 would reach -5 and
// stops at 1; going down from 49980 would reach 49995 and stops at 49986. In the last case start +
// 15 does not fit in 32 bits, so the limit must hold without relying on that sum.
INSTANTIATE_TEST_SUITE_P(Ends, HighScoreEndsTest,
                         ::testing::Values(EndCase{"up_from_the_first_page", 1, false, 1},
                                           EndCase{"up_from_near_the_top", 10, false, 1},
                                           EndCase{"down_from_the_last_page", 49986, true, 49986},
                                           EndCase{"down_to_the_last_page", 49980, true, 49986},
                                           EndCase{"a_row_past_the_end_comes_back", 2147483647, true, 49986}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HighScoreTest, HoldingAnArrowPagesOnWithoutARequestPerPage) {
    ServiceStub stub(tableService(1));
    auto screen = open(stub);
    showFirstPage(*screen);
    // Pressed without a release, unlike click(), so that the button's auto-repeat starts.
    clickOn(*screen->downButton());
    pass(*screen, 1200);  // the first repeat after 600 ms, then every 60 ms
    keys->setMouseButton(0, false);
    // Read before another frame runs, so the value is the page on which the button was let go. The
    // exact number of repeats is left open; the checks ask for more than one further page and a
    // start that is a multiple of 15 past place 1.
    const std::int32_t first = screen->firstRow();
    EXPECT_GT(first, 16 + 15) << "auto-repeat paged on";
    EXPECT_EQ((first - 1) % 15, 0);
    EXPECT_EQ(stub.paths().size(), 1u);
    pass(*screen, HighScoreScreen::kRefreshDelayMs);
    drain(*screen);
    EXPECT_EQ(stub.paths(), (std::vector<std::string>{pagePath(1), pagePath(first)}));
}

struct OwnPlaceCase {
    const char* name;
    int place;
    std::int32_t first;
    int ownRow;  // -1: not on the page
};
void PrintTo(const OwnPlaceCase& c, std::ostream* out) { *out << c.name; }

class HighScoreOwnPlaceTest : public HighScoreTest, public ::testing::WithParamInterface<OwnPlaceCase> {};

// One drain() covers both steps: the position is asked for, then its answer sets the first row and
// makes that page due. No scripted time has to pass, because the button does not start a new
// delay.
TEST_P(HighScoreOwnPlaceTest, OwnPositionFetchesThePageAroundThePilot) {
    ServiceStub stub(tableService(GetParam().place));
    auto screen = open(stub);
    showFirstPage(*screen);
    click(*screen, *screen->ownPositionButton());
    EXPECT_TRUE(clicked());
    drain(*screen);
    EXPECT_EQ(screen->firstRow(), GetParam().first);
    EXPECT_EQ(stub.paths(), (std::vector<std::string>{pagePath(1), ownPath(), pagePath(GetParam().first)}));
    EXPECT_EQ(text(screen->positionLabel(0)), std::to_string(GetParam().first) + ".");
    for (int i = 0; i < screens::kHighScoreRows; ++i) {
        const bool own = i == GetParam().ownRow;
        EXPECT_EQ(text(screen->nameLabel(i)), own ? "ACE" : "pilot" + std::to_string(GetParam().first + i)) << i;
        EXPECT_EQ(screen->nameLabel(i)->textColour(), own ? 0xFF00FF00u : 0xFFFFFFFFu) << i;
    }
}

// The page starts seven places above the pilot, putting the pilot in the middle row: 100 - 7 = 93,
// row 7. Place 3 would give -4, so the page starts at 1 and the pilot is in row 2. Place 49999
// would give 49992, past the last page, so it starts at 49986 with the pilot in row 13.
INSTANTIATE_TEST_SUITE_P(Places, HighScoreOwnPlaceTest,
                         ::testing::Values(OwnPlaceCase{"middle_of_the_page", 100, 93, 7},
                                           OwnPlaceCase{"near_the_top_clamps_to_one", 3, 1, 2},
                                           OwnPlaceCase{"near_the_end_clamps_to_the_last_page", 49999, 49986, 13}),
                         [](const auto& info) { return std::string(info.param.name); });

// The own-position button replaces the page request still waiting but keeps the delay the arrow
// started. Press to press is 20 + 960 + 20 = 1000 ms; the release frame and 400 ms more make 1420,
// too early, and another 100 ms make 1520.
TEST_F(HighScoreTest, OwnPositionAfterAnArrowWaitsOutTheRestOfTheDelay) {
    ServiceStub stub(tableService(100));
    auto screen = open(stub);
    showFirstPage(*screen);
    click(*screen, *screen->downButton());
    pass(*screen, 960);
    click(*screen, *screen->ownPositionButton());  // 1000 ms after the arrow
    pass(*screen, 400);
    EXPECT_FALSE(screen->requestInFlight());
    pass(*screen, 100);
    // The stub answers in real time, so the request may already be over by now; either state shows
    // that it was sent.
    ASSERT_TRUE(screen->requestInFlight() || stub.paths().size() > 1) << "500 ms after the button";
    drain(*screen);
    EXPECT_EQ(stub.paths(), (std::vector<std::string>{pagePath(1), ownPath(), pagePath(93)}))
        << "the own position, not page 16, then the page around it";
}

TEST_F(HighScoreTest, OwnPositionPressedDuringAPageRequestReadsThatReplyAsAPage) {
    // Atomic because the handler waits on it in another thread while the test runs on. It is
    // declared before the stub so that it outlives the handler.
    std::atomic<bool> release{false};
    ServiceStub stub([&release, table = tableService(100)](const std::string& path) {
        while (path == pagePath(1) && !release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return table(path);
    });
    auto screen = open(stub);
    frame(*screen);
    ASSERT_TRUE(screen->requestInFlight());
    // Unlike an arrow, this button leaves the page request running, and the position request has
    // to wait until that one has ended.
    click(*screen, *screen->ownPositionButton());
    release = true;
    settle(*screen);
    EXPECT_EQ(screen->firstRow(), 1) << "page 1's second row is no position";
    // Line two of this reply is "pilot1=10", which read as a position would count as 0. The filled
    // row shows that a reply is read as what its request asked for, not as what the screen wants
    // by the time it arrives.
    EXPECT_EQ(text(screen->nameLabel(0)), "pilot1");
    drain(*screen);
    EXPECT_EQ(stub.paths(), (std::vector<std::string>{pagePath(1), ownPath(), pagePath(93)}));
}

TEST_F(HighScoreTest, APageChangeDropsTheRequestInFlight) {
    ServiceStub stub([table = tableService(1)](const std::string& path) {
        return path == pagePath(1) ? std::string() : table(path);  // the first page never answers
    });
    auto screen = open(stub);
    frame(*screen);
    // Without this wait the click could drop the request before the stub had recorded it, and the
    // list of paths at the end would vary from run to run.
    waitUntilAsked(stub, 1);
    pass(*screen, 100);
    ASSERT_TRUE(screen->requestInFlight());
    EXPECT_EQ(text(screen->statusLabel()), "Retrieving data...");
    click(*screen, *screen->downButton());
    // The old request ends in the same click, while the new page stays pending until its delay is
    // over.
    EXPECT_FALSE(screen->requestInFlight());
    EXPECT_TRUE(screen->requestPending());
    pass(*screen, HighScoreScreen::kRefreshDelayMs);
    drain(*screen);
    EXPECT_EQ(stub.paths(), (std::vector<std::string>{pagePath(1), pagePath(16)}));
    EXPECT_EQ(text(screen->nameLabel(0)), "pilot16");
    EXPECT_EQ(text(screen->statusLabel()), "Retrieving data...complete");
}

TEST_F(HighScoreTest, ClosingWhileARequestHangsDoesNotWaitForIt) {
    ServiceStub stub([](const std::string&) { return std::string(); });
    {
        auto screen = open(stub);
        frame(*screen);
        // Makes sure the connection has reached the stub, so that there is one for finished() to
        // count later.
        waitUntilAsked(stub, 1);
        ASSERT_TRUE(screen->requestInFlight());
        // Leaving marks the screen done; the end of this block then destroys it with the request
        // still open.
        click(*screen, *screen->leaveButton());
        EXPECT_TRUE(screen->isDone());
    }
    // The request was cancelled and its connection closed, so the stub let it go.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (stub.finished() < 1 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(stub.finished(), 1);
}

enum class Failure { NotFound, Refusal, Stall };

struct FailureCase {
    const char* name;
    Failure failure;
    const char* status;
};
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class HighScoreFailureTest : public HighScoreTest, public ::testing::WithParamInterface<FailureCase> {};

// The first page comes; the own-position request then fails and the page stays as it was.
TEST_P(HighScoreFailureTest, AFailedRequestShowsItsStatusInRedAndKeepsTheRows) {
    // The handler captures nothing: GetParam() is a static member, so it can be called without the
    // test object.
    ServiceStub stub([](const std::string& path) {
        if (path == pagePath(1)) return okReply("1\nbob=7");
        switch (GetParam().failure) {
            case Failure::NotFound: return std::string("HTTP/1.0 404 Not Found\r\n\r\n");
            case Failure::Refusal: return okReply("0No such pilot.");
            case Failure::Stall: break;
        }
        return std::string();
    });
    auto screen = open(stub);
    showFirstPage(*screen);
    click(*screen, *screen->ownPositionButton());
    waitUntilAsked(stub, 2);
    // The time-out counts on the program's clock, from the start of connecting.
    for (int t = 0; t <= HighScoreScreen::kRequestTimeoutMs && screen->requestInFlight(); t += 500) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        frame(*screen, 500);
    }
    settle(*screen);
    EXPECT_EQ(text(screen->statusLabel()), GetParam().status);
    EXPECT_EQ(screen->statusLabel()->textColour(), 0xFFFF0000u);
    EXPECT_EQ(screen->firstRow(), 1);
    EXPECT_EQ(text(screen->nameLabel(0)), "bob");
    EXPECT_EQ(text(screen->scoreLabel(0)), "7");
    // One more frame gives the screen the chance to send again, which it must not take.
    frame(*screen);
    EXPECT_FALSE(screen->requestPending()) << "a failed request is not sent again by itself";
    EXPECT_EQ(stub.paths(), (std::vector<std::string>{pagePath(1), ownPath()}));
}

// The refusal is shown without its leading 0: "0No such pilot." becomes "No such pilot."
INSTANTIATE_TEST_SUITE_P(
    Failures, HighScoreFailureTest,
    ::testing::Values(FailureCase{"not_found", Failure::NotFound, "Server replied with status 404."},
                      FailureCase{"service_refusal", Failure::Refusal, "No such pilot."},
                      FailureCase{"no_answer_times_out", Failure::Stall, "Request timed out."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HighScoreTest, NoServiceIsASystemErrorAndTheRowsStayEmpty) {
    // A port nothing listens on any more.
    ASSERT_TRUE(net::nlInit());
    // Port 0 lets the system pick a free port. Closing the probe then leaves a port number that
    // was valid a moment ago and has no listener.
    const net::Socket probe = net::nlOpen(0, net::kTcpStream);
    net::Address local;
    ASSERT_TRUE(net::nlGetLocalAddr(probe, local));
    (void)net::nlClose(probe);
    net::nlShutdown();
    HighScoreScreen screen({"127.0.0.1", local.port}, kPilot);
    ASSERT_EQ(screen.load(), S_OK);
    showFirstPage(screen);
    // Only the start is compared, because the rest of the message comes from the system.
    EXPECT_TRUE(text(screen.statusLabel()).starts_with("System error: ")) << text(screen.statusLabel());
    EXPECT_EQ(text(screen.nameLabel(0)), "<none>");
    EXPECT_EQ(text(screen.positionLabel(0)), "1.");
}

// The first page still loads, as its request carries places and no name. The own-position request
// cannot be built from 100 characters, so it ends with a message and is no longer pending;
// otherwise it would be tried again in later frames.
TEST_F(HighScoreTest, ANameTheRequestCannotCarrySendsNothing) {
    ServiceStub stub(tableService(1));
    auto screen = open(stub, std::string(100, 'n'));
    showFirstPage(*screen);
    click(*screen, *screen->ownPositionButton());
    frame(*screen);
    EXPECT_FALSE(screen->requestInFlight());
    EXPECT_FALSE(screen->requestPending());
    EXPECT_EQ(text(screen->statusLabel()), "Invalid request.");
    EXPECT_EQ(stub.paths(), std::vector<std::string>{pagePath(1)});
}

enum class Leave { BackButton, Escape };
struct LeaveCase {
    const char* name;
    Leave how;
};
void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }

class HighScoreLeaveTest : public HighScoreTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(HighScoreLeaveTest, LeavesWithAClick) {
    ServiceStub stub(tableService(1));
    // This test runs the screen's own loop instead of calling frame(), so it also covers how the
    // loop ends.
    screenstest::Scripted<HighScoreScreen> screen(screens::ServiceAddress{"127.0.0.1", stub.serverPort()}, kPilot);
    screen.onFrame = [&](int frame) {
        // Acts in the third frame, once the screen has been running for a while.
        if (frame != 3) return;
        if (GetParam().how == Leave::BackButton) {
            clickOn(*screen.leaveButton());
        } else {
            holdKeys({screenstest::kEscape});
        }
    };
    EXPECT_EQ(screen.run(), 0);
    EXPECT_EQ(screen.frames, 3) << "ended by the next frame's keys";
    // Checked for both ways out: Escape has to click just as the button does.
    EXPECT_TRUE(clicked());
}

INSTANTIATE_TEST_SUITE_P(Ways, HighScoreLeaveTest,
                         ::testing::Values(LeaveCase{"back_button", Leave::BackButton},
                                           LeaveCase{"escape", Leave::Escape}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first row survives release() and load(), but the names do not. Loading fills the delay
// counter again, so the same page is fetched without passing any time, and page 16 appears twice
// in the list.
TEST_F(HighScoreTest, ADeviceRebuildKeepsThePageAndFetchesItAgain) {
    ServiceStub stub(tableService(1));
    auto screen = open(stub);
    showFirstPage(*screen);
    click(*screen, *screen->downButton());
    pass(*screen, HighScoreScreen::kRefreshDelayMs);
    drain(*screen);
    screen->release();
    ASSERT_EQ(screen->load(), S_OK);
    EXPECT_EQ(text(screen->positionLabel(0)), "16.");
    drain(*screen);
    EXPECT_EQ(stub.paths(), (std::vector<std::string>{pagePath(1), pagePath(16), pagePath(16)}));
    EXPECT_EQ(text(screen->nameLabel(0)), "pilot16");
}

}  // namespace
