/*
 * Checks how a WorldCatchUp brings the stub world to the step a message is stamped with, and how
 * it takes in a craft state stamped earlier or later than the world. The fixture starts at step
 * 100 with a fresh frame budget; a test asks for a step or applies a state, then reads the
 * recorded physics steps, the step counter and the newest correction step. One world step is 0.02
 * s, so the expected dt lists convert straight into steps: 0.1 s is five of them.
 */
#include "game/match_network_catch_up.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "tests/game/match_network_fakes.h"

namespace {

using game::CorrectionResult;
using game::WorldCatchUp;
using gametest::FakeMatch;

// At 0.02 s a step, 600 s end at step 30000; that step is still accepted as a target, 30001 is
// not.
constexpr std::int32_t kLastStep = 30000;  // a 600 s match

std::vector<float> dts(const FakeMatch& match) {
    std::vector<float> out;
    for (const auto& s : match.steps) out.push_back(s.dtSeconds);
    return out;
}

// The size check is an ASSERT, so a wrong count leaves this helper before the loop can index past
// the shorter list. The calling test itself goes on.
void expectDts(const FakeMatch& match, const std::vector<float>& expected) {
    const std::vector<float> got = dts(match);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_FLOAT_EQ(got[i], expected[i]) << "step " << i;
    }
}

class WorldCatchUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        match.step = 100;
        catchUp.setLastStep(kLastStep);
        // Opens the budget of simulated steps for one frame; a test that needs a second frame
        // calls it again itself.
        catchUp.beginFrame();
    }
    FakeMatch match{3};
    int recorded = 0;
    // Has to stay below match and recorded: members are built in order of declaration, and this
    // one takes the match and a callback that counts into recorded.
    WorldCatchUp catchUp{match, [this] { ++recorded; }};
};

struct LeadCase {
    const char* name;
    std::int32_t lead;
    std::vector<float> dts;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in ::testing::Test a
// second time beside the fixture's own base.
class CatchUpLeadTest : public WorldCatchUpTest, public ::testing::WithParamInterface<LeadCase> {};

TEST_P(CatchUpLeadTest, MakesUpTheLeadInChunksOfATenthAndEndsAtTheTarget) {
    const LeadCase& c = GetParam();
    ASSERT_TRUE(catchUp.catchUpToStep(100 + c.lead, game::kCatchUpChunkS));
    expectDts(match, c.dts);
    // A lead of -7 leaves the counter at 100 and still returns true: a target in the past is no
    // error, and it does not turn the world back.
    EXPECT_EQ(match.step, 100 + std::max(0, c.lead));
    EXPECT_EQ(match.cameraUpdates, static_cast<int>(c.dts.size()));
    EXPECT_EQ(recorded, static_cast<int>(c.dts.size()));
}

// Twelve steps are 0.24 s: two chunks of five steps and a rest of two, 0.04 s. Five steps fill one
// chunk exactly and leave no empty step behind.
INSTANTIATE_TEST_SUITE_P(Leads, CatchUpLeadTest,
                         ::testing::Values(LeadCase{"twelve_steps", 12, {0.1f, 0.1f, 0.04f}},
                                           LeadCase{"one_step", 1, {0.02f}},
                                           LeadCase{"exactly_one_chunk", 5, {0.1f}},
                                           LeadCase{"none", 0, {}},
                                           LeadCase{"behind", -7, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// One frame simulates at most 250 steps. Of this lead of 10000 the counter skips the other 9750
// without any physics, so the step stays right although the crafts have not flown the whole way.
TEST_F(WorldCatchUpTest, ALongLeadSimulatesTheFramesBudgetAndMovesTheCounterToTheTarget) {
    ASSERT_TRUE(catchUp.catchUpToStep(100 + 10000, game::kCatchUpChunkS));
    const std::vector<float> got = dts(match);
    EXPECT_EQ(got.size(), 50u);  // 250 steps in 0.1 s chunks
    EXPECT_NEAR(std::accumulate(got.begin(), got.end(), 0.0f), 5.0f, 1e-3f);
    EXPECT_EQ(match.step, 10100);

    // The budget is spent for this frame; the next frame has its own.
    match.steps.clear();
    ASSERT_TRUE(catchUp.catchUpToStep(10110, game::kCatchUpChunkS));
    EXPECT_TRUE(match.steps.empty());
    EXPECT_EQ(match.step, 10110);
    catchUp.beginFrame();
    ASSERT_TRUE(catchUp.catchUpToStep(10115, game::kCatchUpChunkS));
    EXPECT_EQ(match.steps.size(), 1u);
}

TEST_F(WorldCatchUpTest, AStampBeyondTheMatchIsRefused) {
    EXPECT_FALSE(catchUp.catchUpToStep(kLastStep + 1, game::kCatchUpChunkS));
    // The stamp is far past the last step, and the refusal leaves neither a physics step nor a
    // newest correction step, which would otherwise shut out later, valid corrections.
    EXPECT_EQ(catchUp.applyRemoteState(1, (1 << 24) - 1, match.craftState(1)), CorrectionResult::Refused);
    EXPECT_TRUE(match.steps.empty());
    EXPECT_EQ(match.step, 100);
    EXPECT_EQ(match.newestCorrection, 0);
    EXPECT_TRUE(catchUp.catchUpToStep(kLastStep, game::kCatchUpChunkS));
}

TEST_F(WorldCatchUpTest, AnOldCorrectionReSimulatesOnlyThatCraftAndPutsTheCounterBack) {
    // Gives craft 2 a speed, so that it would drift from x 20 to 20.5 in the 0.5 s if the
    // re-simulation moved it too.
    match.craft(2).state.linearVelocity = {1.0f, 0.0f, 0.0f};
    game::CraftState corrected = match.craftState(1);
    corrected.position = {500.0f, 50.0f, 0.0f};
    corrected.linearVelocity = {10.0f, 0.0f, 0.0f};

    EXPECT_EQ(catchUp.applyRemoteState(1, 75, corrected), CorrectionResult::Applied);

    // From step 75 to 100 are 25 steps, 0.5 s, replayed in chunks of up to 0.2 s, twice the length
    // of a catch-up chunk.
    expectDts(match, {0.2f, 0.2f, 0.1f});
    for (const auto& s : match.steps) {
        EXPECT_TRUE(s.resimulating);
        EXPECT_EQ(s.movedSlots, std::vector<int>{1});
    }
    EXPECT_EQ(match.step, 100);
    EXPECT_EQ(match.newestCorrection, 75);
    EXPECT_EQ(match.resimulations, 1);
    EXPECT_FALSE(match.resimulating);
    EXPECT_TRUE(match.craft(0).awake && match.craft(2).awake);
    // The corrected craft has flown the 0.5 s since its stamp; the others stayed put.
    EXPECT_NEAR(match.craft(1).state.position.x, 505.0f, 1e-3f);
    EXPECT_FLOAT_EQ(match.craft(2).state.position.x, 20.0f);
}

TEST_F(WorldCatchUpTest, ACorrectionAheadCatchesUpFirstThenSetsTheState) {
    game::CraftState corrected = match.craftState(1);
    corrected.position = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(catchUp.applyRemoteState(1, 112, corrected), CorrectionResult::Applied);
    // The 12 steps are simulated before the state is set, so the corrected position is not flown
    // on from.
    expectDts(match, {0.1f, 0.1f, 0.04f});
    EXPECT_EQ(match.step, 112);
    EXPECT_EQ(match.craft(1).state.position, (d3dx::Vector3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(match.newestCorrection, 112);
}

TEST_F(WorldCatchUpTest, TheNewestCorrectionStepIsOneValueForTheWholeScene) {
    game::CraftState moved = match.craftState(1);
    moved.position = {7.0f, 7.0f, 7.0f};
    ASSERT_EQ(catchUp.applyRemoteState(1, 100, moved), CorrectionResult::Applied);
    EXPECT_TRUE(match.steps.empty());  // the current step: nothing to re-simulate

    game::CraftState other = match.craftState(2);
    other.position = {9.0f, 9.0f, 9.0f};
    // Step 99 is older than the 100 that craft 1 set, so craft 2 is turned down although it had no
    // correction yet. An equal step passes.
    EXPECT_EQ(catchUp.applyRemoteState(2, 99, other), CorrectionResult::Ignored);
    EXPECT_EQ(match.craft(2).state.position, (d3dx::Vector3{20.0f, 100.0f, 0.0f}));
    EXPECT_EQ(catchUp.applyRemoteState(2, 100, other), CorrectionResult::Applied);
    EXPECT_EQ(match.newestCorrection, 100);
}

TEST_F(WorldCatchUpTest, ACorrectionThatTheFrameCannotAffordIsIgnored) {
    match.step = 1000;
    game::CraftState corrected = match.craftState(1);
    corrected.position = {1.0f, 1.0f, 1.0f};
    // Replaying 251 steps is one more than the budget. The correction is dropped whole, not
    // replayed in part, and the newest correction step stays 0.
    EXPECT_EQ(catchUp.applyRemoteState(1, 1000 - 251, corrected), CorrectionResult::Ignored);
    EXPECT_TRUE(match.steps.empty());
    EXPECT_EQ(match.newestCorrection, 0);

    // 200 steps in chunks of ten make 20 physics steps and leave 50 of the budget.
    EXPECT_EQ(catchUp.applyRemoteState(1, 1000 - 200, corrected), CorrectionResult::Applied);
    EXPECT_EQ(match.steps.size(), 20u);
    // 50 steps of budget are left: a second correction 60 old waits for a later one.
    EXPECT_EQ(catchUp.applyRemoteState(2, 940, corrected), CorrectionResult::Ignored);
    EXPECT_EQ(match.steps.size(), 20u);
    EXPECT_EQ(match.step, 1000);
}

}  // namespace
