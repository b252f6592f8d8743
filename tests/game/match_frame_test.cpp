// The match's frame on the generated landscape and aircraft with the scripted keyboard:
// the 50 ms control samples, the look-around freeze, the range limit, the restart, firing,
// the time left, the intro's fade and sounds, and the quit prompt.

#include <gtest/gtest.h>

#include <set>

#include "tests/game/match_rig.h"

namespace {

using matchtest::MatchRig;
using net::MessageType;

// Tests set keys on the scripted keyboard, advance the match with matchFrame and then read the
// match's fields and its log of sent messages. A key stays as set until it is changed, so a held
// key acts in all the frames that follow.
class MatchFrameRig : public MatchRig {
protected:
    void hold(int key, bool down = true) { this->keys->setKey(key, down); }
    // A key down for one frame, then up for one.
    void tap(int key, std::uint32_t ms = 20) {
        // The release gets a frame of its own, so a second tap of the same key counts as a new
        // press. A tap therefore moves time on by two frames, 40 ms by default.
        hold(key);
        matchFrame(ms);
        hold(key, false);
        matchFrame(ms);
    }
    // Dereferences slot 0's aircraft, so the match must be loaded first.
    flight::Aircraft& own() { return *match->players[0].aircraft; }
};

TEST_F(MatchFrameRig, ControlsChangeEvery50MsWhileKeyboardFlyingChangesEveryFrame) {
    loadedMatch();
    pastIntro();
    matchFrame(20);  // keyboard flying moves by the last frame's simulated time
    hold(matchtest::kKeyLeft);
    std::set<float> keyboardValues;
    std::set<std::int32_t> samples;
    int sampleChanges = 0;
    // Read before the loop, so only changes within the six frames are counted.
    std::int32_t last = match->players[0].sampledChannels[0];
    for (int frame = 0; frame < 6; ++frame) {
        matchFrame(20);
        // A set keeps distinct values, so six entries after six frames mean that no frame repeated
        // an earlier value.
        keyboardValues.insert(app::globalSettings().controllers[0].channelValue(4));
        const std::int32_t now = match->players[0].sampledChannels[0];
        if (now != last) ++sampleChanges;
        last = now;
        EXPECT_EQ(own().controlBlock.channel(0).rawValue, now) << "the aircraft got the sampled value";
    }
    EXPECT_EQ(keyboardValues.size(), 6u) << "the keyboard's record moves every frame";
    // Six frames of 20 ms span 120 ms, which holds two whole periods of 50 ms.
    EXPECT_EQ(sampleChanges, 2) << "one sample per 50 ms of frames of 20 ms";
}

TEST_F(MatchFrameRig, LookingAroundFreezesTheMainChannelsButNotTheGear) {
    app::globalSettings().singlePilot.toggleGear = true;
    loadedMatch();
    pastIntro();
    hold(matchtest::kKeyLeft);
    // 100 ms is long enough for a 50 ms sample to carry the deflection to the aircraft, so the
    // frozen value is not 0.
    for (int i = 0; i < 5; ++i) matchFrame(20);
    const std::int32_t frozen = own().controlBlock.channel(0).rawValue;
    ASSERT_NE(frozen, 0);
    // The left key stays down as well: without the freeze the channel would go on following it.
    hold(matchtest::kKeyV);
    const std::int32_t gearBefore = own().controlBlock.channel(4).rawValue;
    tap(matchtest::kKeyG);
    for (int i = 0; i < 6; ++i) matchFrame(20);
    EXPECT_EQ(own().controlBlock.channel(0).rawValue, frozen);
    EXPECT_TRUE(match->gearFlag);
    EXPECT_NE(own().controlBlock.channel(4).rawValue, gearBefore) << "the gear follows its key";
    hold(matchtest::kKeyV, false);
    // 80 ms is longer than one sample period, so the still held left key reaches the aircraft
    // again.
    for (int i = 0; i < 4; ++i) matchFrame(20);
    EXPECT_NE(own().controlBlock.channel(0).rawValue, frozen);
}

TEST_F(MatchFrameRig, BeyondTheFieldAnAircraftRollsWithClosedThrottleAndCannotFire) {
    loadedMatch();
    pastIntro();
    // moveCraft takes an offset, not a position. With an edge at 1000 and the aircraft at 200 the
    // offset is 950, which puts it at 1150, 150 m past the edge.
    const float beyond = scene().groundGrid()->maxX() + 150.0f - own().craftPosition().x;
    own().moveCraft({beyond, 0.0f, 0.0f});
    hold(matchtest::kKeyRightCtrl);
    match->sent.clear();
    for (int i = 0; i < 5; ++i) matchFrame(20);
    EXPECT_TRUE(match->players[0].outOfRange);
    EXPECT_LT(match->distanceInsideField(0), game::kOutOfRangeM);
    EXPECT_EQ(match->players[0].sampledChannels[0], -1000);
    EXPECT_EQ(match->players[0].sampledChannels[2], -1000);
    // The held fire key must leave no trace at any stage: no message, no rounds waiting and no
    // shot.
    EXPECT_EQ(match->sentOf(MessageType::FireWeapon), 0);
    EXPECT_EQ(match->players[0].pendingRounds, 0);
    EXPECT_EQ(match->ownShots, 0);

    // Without a ground grid there is no field to leave.
    scene().setGroundGrid(nullptr);
    // Called directly, without a frame. The flag is still set from the checks above, so this call
    // has to clear it.
    match->updateOutOfRange();
    EXPECT_FALSE(match->players[0].outOfRange);
    EXPECT_EQ(match->distanceInsideField(0), game::kNoEdgeDistanceM);
}

struct RestartCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    bool stopped;
    bool chatting;
    bool gameOver;
    // The expected outcome; the three flags before it are the state in which the key is pressed.
    bool restarts;
};

class MatchRestartTest : public MatchFrameRig, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(MatchRestartTest, ResetAircraftOnlyWhileStoppedCostingTen) {
    const RestartCase& c = GetParam();
    loadedMatch();
    pastIntro();
    match->players[0].score = 30;
    match->chatEntryOpen = c.chatting;
    match->gameOver = c.gameOver;
    match->mayLeave = false;
    match->sent.clear();
    // From here the test calls keys and poll itself instead of running a whole frame. The first
    // keys call comes before the press, so the second one sees R as newly pressed.
    own().stopped = c.stopped;
    match->keys();  // the key goes down in this frame's poll
    hold(matchtest::kKeyR);
    match->poll();
    match->keys();
    // A restart takes 10 points, 30 to 20; a refused one leaves the score alone and sends nothing.
    EXPECT_EQ(match->players[0].score, c.restarts ? 20 : 30);
    EXPECT_EQ(match->sentOf(MessageType::Respawn), c.restarts ? 1 : 0);
}

// Each refused case differs from the first in a single flag, which shows that this flag alone
// prevents the restart.
INSTANTIATE_TEST_SUITE_P(Cases, MatchRestartTest,
                         ::testing::Values(RestartCase{"stopped", true, false, false, true},
                                           RestartCase{"moving", false, false, false, false},
                                           RestartCase{"chatting", true, true, false, false},
                                           RestartCase{"after_game_over", true, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchFrameRig, BothFireKeysFireAMissileNotABurst) {
    loadedMatch();
    pastIntro();
    match->sent.clear();
    hold(matchtest::kKeyRightCtrl);
    hold(matchtest::kKeySpace);
    matchFrame(20);
    ASSERT_EQ(match->sentOf(MessageType::FireWeapon), 1);
    // The last message sent may be of any type, so the cast below also confirms that it is the
    // shot.
    const auto decoded = net::netMessageDecode(match->sent.back().bytes);
    const auto* fire = dynamic_cast<const net::FireWeaponMsg*>(decoded.get());
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->weapon, net::FireWeaponMsg::kMissile);
    EXPECT_EQ(match->players[0].pendingRounds, 0);
}

TEST_F(MatchFrameRig, AHeldCannonFiresEveryFifthStepAndAtMostFiveMoreAfterRelease) {
    loadedMatch();
    pastIntro();
    match->sent.clear();
    hold(matchtest::kKeyRightCtrl);
    for (int i = 0; i < 50; ++i) matchFrame(20);  // 1 s: 50 steps
    // One round every 5 steps gives 10 in 50 steps, or 9 when the first falls later in the count.
    EXPECT_GE(match->ownShots, 9);
    EXPECT_LE(match->ownShots, 10);
    // The burst is renewed every 250 ms.
    EXPECT_GE(match->sentOf(MessageType::FireWeapon), 4);
    // A renewal every 250 ms gives 4 messages in a second, and one more when both ends of the
    // second are hit.
    EXPECT_LE(match->sentOf(MessageType::FireWeapon), 5);
    hold(matchtest::kKeyRightCtrl, false);
    // Rounds of the last burst are still waiting at the release. Five of them at 5 steps each need
    // 25 steps, so the 50 frames below are enough to fire them all.
    const int atRelease = match->ownShots;
    for (int i = 0; i < 50; ++i) matchFrame(20);
    EXPECT_LE(match->ownShots - atRelease, 5);
    EXPECT_GE(match->ownShots - atRelease, 1);
}

TEST_F(MatchFrameRig, TheTimeLeftFollowsTheWorldStepsNotTheClock) {
    loadedMatch();
    pastIntro();
    const std::int32_t before = match->timeLeftMs;
    for (int i = 0; i < 10; ++i) matchFrame(300);
    EXPECT_EQ(before - match->timeLeftMs, 1000) << "frames of 300 ms count 100 ms of match time each";
    // Checks the absolute value too: the full six minutes less 20 ms for each world step so far.
    EXPECT_EQ(match->timeLeftMs, 360000 - scene().worldStepCount * 20);
}

struct FadeCase {
    const char* name;
    std::int32_t clockMs;
    // The expected top byte of the fade colour; the comparison also requires the other 24 bits to
    // be 0. Halfway, at 8000 ms, 1000 of 2000 ms give 127.5, cut to 127.
    std::uint32_t alpha;
};

class MatchFadeTest : public MatchFrameRig, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(MatchFadeTest, TheDisplayFadesInFromSevenToNineSeconds) {
    loadedMatch();
    // Set one frame short, so the 20 ms frame below lands exactly on the wanted clock.
    match->matchClockMs = GetParam().clockMs - 20;
    matchFrame(20);
    ASSERT_EQ(match->matchClockMs, GetParam().clockMs);
    EXPECT_EQ(match->hudFadeColour, GetParam().alpha << 24);
}

INSTANTIATE_TEST_SUITE_P(Clocks, MatchFadeTest,
                         ::testing::Values(FadeCase{"before", 6999, 0}, FadeCase{"halfway", 8000, 127},
                                           FadeCase{"opaque", 9000, 255}, FadeCase{"later", 11000, 255}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchFrameRig, TheAlarmSoundsStrictlyBetweenTwoAndSevenSecondsThenTheHorn) {
    loadedMatch();
    const sound::Sound* alarm = match->display().sound(game::HudSound::Alarm);
    const sound::Sound* horn = match->display().sound(game::HudSound::AirHorn);
    ASSERT_NE(alarm, nullptr);
    ASSERT_NE(horn, nullptr);
    // The calls below build on each other: the alarm heard at 7000 ms is the one started at 2020
    // ms, so their order matters.
    const auto at = [&](std::int32_t clockMs) {
        match->matchClockMs = clockMs - 20;
        matchFrame(20);
    };
    at(2000);
    EXPECT_FALSE(alarm->isSoundPlaying());
    at(2020);
    EXPECT_TRUE(alarm->isSoundPlaying());
    at(7000);
    EXPECT_TRUE(alarm->isSoundPlaying()) << "at 7000 ms nothing changes";
    EXPECT_FALSE(horn->isSoundPlaying());
    at(7020);
    EXPECT_FALSE(alarm->isSoundPlaying());
    EXPECT_TRUE(horn->isSoundPlaying());
}

TEST_F(MatchFrameRig, EscapeThenAnyKeyResumesAndEscapeThenQLeaves) {
    loadedMatch();
    pastIntro();
    tap(matchtest::kKeyEscape);
    EXPECT_TRUE(match->quitPromptShown);
    // Any key other than Q would do here; Q is the one that leaves.
    tap(matchtest::kKeySpace);
    EXPECT_FALSE(match->quitPromptShown);
    EXPECT_FALSE(match->isDone());

    tap(matchtest::kKeyEscape);
    ASSERT_TRUE(match->quitPromptShown);
    // Cleared so that the disconnect counted below can only come from the Q key.
    match->sent.clear();
    tap(matchtest::kKeyQ);
    EXPECT_TRUE(match->isDone());
    EXPECT_EQ(match->sentOf(MessageType::Disconnect), 1);
}

TEST_F(MatchFrameRig, AfterTheGameIsOverOnlyEscapeCountsOnceLeavingIsAllowed) {
    loadedMatch();
    // Shortens the match to 20 steps of 20 ms, before its running time begins.
    match->matchLengthMs = 400;
    pastIntro();
    while (!match->gameOver) matchFrame(20);
    EXPECT_FALSE(match->running());
    EXPECT_EQ(match->endOfMatchRuns, 1);
    // No service address: nothing is uploaded and leaving is allowed at once.
    EXPECT_TRUE(match->mayLeave);
    tap(matchtest::kKeyR);
    EXPECT_FALSE(match->isDone());
    // Further frames after the game over, in which the end of the match could run a second time.
    for (int i = 0; i < 20; ++i) matchFrame(20);
    EXPECT_EQ(match->endOfMatchRuns, 1) << "the end of the match acts once";
    tap(matchtest::kKeyEscape);
    EXPECT_TRUE(match->isDone());
}

}  // namespace

namespace {

TEST_F(MatchFrameRig, ReturnOpensTheChatEntryAndAClosingReturnSendsWhatWasTyped) {
    loadedMatch();
    pastIntro();
    match->sent.clear();
    tap(matchtest::kKeyReturn);
    EXPECT_TRUE(match->chatEntryOpen);
    tap(matchtest::kKeyReturn);
    EXPECT_FALSE(match->chatEntryOpen);
    EXPECT_TRUE(match->sent.empty()) << "an empty entry sends nothing";

    tap(matchtest::kKeyReturn);
    // Stands in for typing: the text goes straight into the entry, and the next Return sends it.
    match->display().chatEntry()->setText("hello there");
    ASSERT_STREQ(match->display().chatEntry()->getText(), "hello there");
    const int lines = match->display().chatLineCount();
    tap(matchtest::kKeyReturn);
    EXPECT_FALSE(match->chatEntryOpen);
    ASSERT_EQ(match->sentOf(MessageType::Chat), 1);
    const auto decoded = net::netMessageDecode(match->sent.back().bytes);
    const auto* chat = dynamic_cast<const net::ChatMsg*>(decoded.get());
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->textView(), "hello there");
    EXPECT_EQ(match->display().chatLineCount(), lines + 1) << "the own line is shown";
    // Sending empties the entry, so the next opening does not begin with the old text.
    EXPECT_STREQ(match->display().chatEntry()->getText(), "");
}

TEST_F(MatchFrameRig, FramesOf100MsOrMoreAddUpToTheLowFrameRateNotice) {
    loadedMatch();
    pastIntro();
    // 50 frames of 100 ms add up to exactly 5000 ms, and the notice needs more than that.
    for (int i = 0; i < 50; ++i) matchFrame(100);
    EXPECT_EQ(match->slowFrameTimeMs, 5000);
    EXPECT_FALSE(match->matchState().lowFrameRate) << "5000 ms is the limit itself";
    matchFrame(250);
    EXPECT_EQ(match->slowFrameTimeMs, 5250) << "the raw time counts, not the time cut to 100 ms";
    EXPECT_TRUE(match->matchState().lowFrameRate);
    // A single frame under 100 ms sets the sum back to 0, so only an unbroken run of slow frames
    // can reach the limit.
    matchFrame(99);
    EXPECT_EQ(match->slowFrameTimeMs, 0);
}

}  // namespace
