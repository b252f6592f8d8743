// The end of a short match against a stand-in of the service on 127.0.0.1: the record is
// updated once and uploaded, Escape waits for the upload, and a silent service ends in the
// request's time-out text after 20 s with leaving allowed.

// Before X11's or any other header whose macros could break the service client's names.
#include "tests/service/service_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/game/match_rig.h"
#include "net/service_requests.h"
#include "tests/screens/service_stub.h"

namespace {

using matchtest::MatchRig;

class MatchEndRig : public MatchRig {
protected:
    MatchEndRig() {
        game::PilotStats& stats = game::globalPilotStats();
        stats = {};
        stats.userName = "ace";
        stats.password = "pw";
        stats.games = 4;
    }
    ~MatchEndRig() override { game::globalPilotStats() = {}; }

    void startShortMatch(std::uint16_t port) {
        game::MatchServices given = services();
        given.serviceHost = "127.0.0.1";
        given.servicePort = port;
        makeMatch(1, 1, true, 0, std::move(given));
        ASSERT_EQ(match->load(), S_OK);
        match->matchLengthMs = 400;
        pastIntro();
        while (!match->gameOver) matchFrame(20);
    }
    std::string status() const {
        const char* text = match->display().elements().uploadStatus->getText();
        return text != nullptr ? text : "";
    }
    // Frames until leaving is allowed, the worker running in real time meanwhile.
    void framesUntilLeavingIsAllowed(std::uint32_t ms = 20) {
        for (int i = 0; i < 500 && !match->mayLeave; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            matchFrame(ms);
        }
    }
    static bool requestReached(screenstest::ServiceStub& service) {
        for (int i = 0; i < 2500 && service.paths().empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return service.paths().size() == 1u;
    }
    void tapEscape() {
        keys->setKey(matchtest::kKeyEscape, true);
        matchFrame(20);
        keys->setKey(matchtest::kKeyEscape, false);
    }
};

TEST_F(MatchEndRig, EscapeWaitsForTheUploadAndTheServiceGetsTheRecord) {
    std::atomic<bool> answer{false};
    screenstest::ServiceStub service([&](const std::string&) {
        while (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return screenstest::okReply("1\n");
    });
    ASSERT_TRUE(service.ready());
    startShortMatch(service.serverPort());
    EXPECT_EQ(match->endOfMatchRuns, 1);
    EXPECT_EQ(game::globalPilotStats().games, 5);
    EXPECT_EQ(game::globalPilotStats().wins, 1) << "alone in a match the pilot wins";
    EXPECT_STREQ(match->display().elements().placing->getText(), "1st");

    for (int i = 0; i < 5; ++i) matchFrame(20);
    EXPECT_EQ(status(), "Saving player statistics...");
    tapEscape();
    EXPECT_FALSE(match->isDone()) << "Escape waits for the upload";

    answer = true;
    framesUntilLeavingIsAllowed();
    ASSERT_TRUE(match->mayLeave);
    EXPECT_EQ(status(), "Saving player statistics...complete.\nPress ESCAPE to exit.");
    EXPECT_EQ(match->uploadReply, "1\n");
    const std::vector<std::string> paths = service.paths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_NE(paths[0].find("action=53"), std::string::npos) << paths[0];
    EXPECT_NE(paths[0].find("ace"), std::string::npos) << paths[0];
    tapEscape();
    EXPECT_TRUE(match->isDone());
}

TEST_F(MatchEndRig, ASilentServiceEndsInTheTimeOutTextAfterTwentySeconds) {
    screenstest::ServiceStub service([](const std::string&) { return std::string(); });
    ASSERT_TRUE(service.ready());
    startShortMatch(service.serverPort());
    // The time-out counts from the connection, taken on the worker's own time: the clock
    // moves only once the request has reached the service.
    ASSERT_TRUE(requestReached(service)) << "the request reached the service";
    for (int i = 0; i < 10; ++i) matchFrame(1000);  // 10 s
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    matchFrame(20);
    EXPECT_FALSE(match->mayLeave) << "still waiting after 10 s";
    for (int i = 0; i < 11; ++i) matchFrame(1000);
    framesUntilLeavingIsAllowed(0);
    ASSERT_TRUE(match->mayLeave);
    EXPECT_EQ(status(), "Request timed out.\nPress ESCAPE to exit.");
    EXPECT_EQ(game::globalPilotStats().games, 5) << "the record stays updated in memory";
    tapEscape();
    EXPECT_TRUE(match->isDone());
}

TEST_F(MatchEndRig, TheServicesStandInHoldsTheUploadedRecord) {
    testsupport::TempFolder folder;
    servicetest::ServiceProcess standIn(
        folder.path(), {"--seed", folder.write("seed.txt", "pilot ace pw games=4 wins=1 points=14\n").string()});
    ASSERT_TRUE(standIn.start()) << servicetest::readFile(standIn.logPath());
    game::globalPilotStats().wins = 1;
    startShortMatch(standIn.port());
    framesUntilLeavingIsAllowed();
    ASSERT_TRUE(match->mayLeave);
    EXPECT_EQ(status(), "Saving player statistics...complete.\nPress ESCAPE to exit.")
        << servicetest::readFile(standIn.logPath());

    const servicetest::Answer answer = servicetest::fetch(standIn.port(), net::playerInfoUrl("ace"));
    game::PilotStats kept;
    ASSERT_TRUE(game::parsePilotStats(kept, answer.body)) << answer.body;
    EXPECT_EQ(kept.games, 5);
    EXPECT_EQ(kept.wins, 2);
    EXPECT_EQ(kept.firstStreak, 1);
    EXPECT_EQ(kept.secondStreak, 1);
}

// Destroying the match while the upload still waits for the service cancels and joins it.
TEST_F(MatchEndRig, DestroyingTheMatchCancelsARunningUpload) {
    screenstest::ServiceStub service([](const std::string&) { return std::string(); });
    ASSERT_TRUE(service.ready());
    startShortMatch(service.serverPort());
    ASSERT_NE(match->uploadRequest, nullptr);
    ASSERT_TRUE(requestReached(service)) << "the request reached the service";
    EXPECT_EQ(service.finished(), 0);
    match.reset();
    // The cancelled request closed its connection before the destruction returned.
    for (int i = 0; i < 1000 && service.finished() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(service.finished(), 1);
}

// A network side whose closing exchange runs for some frames and whose closing scores put
// the other player ahead in its last frame.
class ClosingScores final : public game::MatchNetworkSide {
public:
    explicit ClosingScores(int frames) : framesLeft(frames) {}
    [[nodiscard]] bool closingFrame(game::MatchScreen& match, std::int32_t) override {
        ++framesSeen;
        if (--framesLeft > 0) return true;
        match.setPlayerScore(1, 100);
        return false;
    }
    int framesLeft;
    int framesSeen = 0;
};

// The placing and the record wait for the closing scores, so every machine ends on one table.
TEST_F(MatchEndRig, TheEndOfTheMatchWaitsForTheClosingScores) {
    game::MatchServices given = services();
    auto side = std::make_unique<ClosingScores>(10);
    ClosingScores& closing = *side;
    given.networkSide = std::move(side);
    makeMatch(2, 1, true, 0, std::move(given));
    ASSERT_EQ(match->load(), S_OK);
    match->matchLengthMs = 400;
    match->setPlayerScore(0, 50);
    pastIntro();
    while (!match->gameOver) matchFrame(20);
    for (int i = 0; i < 8; ++i) matchFrame(20);
    EXPECT_EQ(match->endOfMatchRuns, 0) << "the closing exchange still runs";
    EXPECT_FALSE(match->mayLeave);
    for (int i = 0; i < 5; ++i) matchFrame(20);
    EXPECT_EQ(closing.framesSeen, 10) << "the closing exchange is not run again once done";
    EXPECT_EQ(match->endOfMatchRuns, 1);
    EXPECT_STREQ(match->display().elements().placing->getText(), "2nd") << "placed by the closing scores";
    EXPECT_EQ(game::globalPilotStats().games, 5);
    EXPECT_EQ(game::globalPilotStats().wins, 0);
}

}  // namespace
