/*
 * Checks the calculations behind the display's dials, radar, map, fade and score marks against
 * numbers worked out by hand. Each function gets its result from its arguments alone, so the tests
 * need no renderer, scene or match and share nothing that changes. Attitudes and score lists come
 * as case tables that feed parameterised tests, and the other tests concentrate on limits: the
 * last value accepted, the first refused, and inputs that would divide by zero.
 */
#include "game/hud_geometry.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace {

using d3dx::Matrix;

// The matrix functions take radians, so an angle in degrees is multiplied by this.
constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;

struct AttitudeCase {
    const char* name;
    Matrix rootWorld;
    float pitch;
    float roll;
};
// GoogleTest finds this through the struct's namespace and prints the case name on failure in
// place of the struct's raw bytes.
void PrintTo(const AttitudeCase& c, std::ostream* out) { *out << c.name; }

class AttitudeTest : public ::testing::TestWithParam<AttitudeCase> {};

TEST_P(AttitudeTest, DialsReadPitchAndRollInDegrees) {
    // The comparison does not wrap around: a level craft that read 359.999 instead of 0 would
    // fail.
    EXPECT_NEAR(game::pitchDegrees(GetParam().rootWorld), GetParam().pitch, 1e-3f);
    EXPECT_NEAR(game::rollDegrees(GetParam().rootWorld), GetParam().roll, 1e-3f);
}

// Row vectors are multiplied from the left, so the turn applies first and the move second. A
// heading and a position must not affect pitch or roll.
const Matrix kTurned = d3dx::matrixRotationY(40 * kDeg) * d3dx::matrixTranslation(300, 80, -20);

// Readings run from 0 to 360, so 10 degrees nose up is 350. Pitch goes on past the vertical:
// inverted with the nose 10 down reads 180 - 10 = 170, not 10, together with a roll of 180.
INSTANTIATE_TEST_SUITE_P(
    Attitudes, AttitudeTest,
    ::testing::Values(AttitudeCase{"level", d3dx::matrixIdentity(), 0, 0},
                      AttitudeCase{"level_on_another_heading", kTurned, 0, 0},
                      AttitudeCase{"nose_10_down", d3dx::matrixRotationX(10 * kDeg), 10, 0},
                      AttitudeCase{"nose_10_up", d3dx::matrixRotationX(-10 * kDeg), 350, 0},
                      AttitudeCase{"nose_10_down_on_another_heading", d3dx::matrixRotationX(10 * kDeg) * kTurned, 10, 0},
                      AttitudeCase{"inverted_nose_10_down",
                                   d3dx::matrixRotationZ(180 * kDeg) * d3dx::matrixRotationX(10 * kDeg), 170, 180},
                      AttitudeCase{"right_wing_10_down", d3dx::matrixRotationZ(-10 * kDeg), 0, 10},
                      AttitudeCase{"right_wing_10_up", d3dx::matrixRotationZ(10 * kDeg), 0, 350}),
    [](const auto& info) { return std::string(info.param.name); });

// The lengths 5 and 3 show that the direction need not be a unit vector.
TEST(HudGeometry, HeadingCountsFromPlusZTowardMinusX) {
    EXPECT_NEAR(game::headingDegrees({0, 0, 1}), 0.0f, 1e-3f);
    EXPECT_NEAR(game::headingDegrees({-1, 0, 0}), 90.0f, 1e-3f);
    EXPECT_NEAR(game::headingDegrees({0, 0, -5}), 180.0f, 1e-3f);
    EXPECT_NEAR(game::headingDegrees({3, 0, 0}), 270.0f, 1e-3f);
}

TEST(HudGeometry, FadeRisesFromSevenToNineSeconds) {
    // Between 7000 and 9000 ms the alpha is (clock - 7000) * 255 / 2000, rounded down: 8000 gives
    // 127.5 and so 127. Outside that span it stays at 0 or 255.
    for (const auto& [clock, alpha] : {std::pair{0, 0}, {6999, 0}, {7000, 0}, {8000, 127}, {9000, 255}, {600000, 255}}) {
        EXPECT_EQ(game::hudFadeAlpha(clock), alpha) << clock;
    }
}

TEST(HudGeometry, EdgeDistanceIsTheNearestSideAndNeedsAGrid) {
    // The field runs from -500 to 500 in x and from 0 to 2000 in z. Height plays no part.
    const game::GroundExtent extent{-500, 0, 1000, 2000};
    // Nearest sides: -450 is 50 from x = -500, 1990 is 10 from z = 2000, and -120 lies 120 outside
    // z = 0, hence the minus sign.
    EXPECT_FLOAT_EQ(game::distanceInsideField({-450, 9, 1000}, extent), 50);
    EXPECT_FLOAT_EQ(game::distanceInsideField({100, 9, 1990}, extent), 10);
    EXPECT_FLOAT_EQ(game::distanceInsideField({100, 9, -120}, extent), -120);
    // The nearest side is 999000 away, and a field that large is answered like having no grid at
    // all.
    EXPECT_FLOAT_EQ(game::distanceInsideField({0, 0, 1000}, game::GroundExtent{-1e6f, -1e6f, 2e6f, 2e6f}),
                    game::kNoEdgeDistance);
    EXPECT_FLOAT_EQ(game::distanceInsideField({0, 0, 0}, game::GroundExtent{}), game::kNoEdgeDistance);
    float u = -1;
    float v = -1;
    // An extent without width or depth is refused, since the fraction divides by both.
    EXPECT_FALSE(game::mapFraction({0, 0, 0}, game::GroundExtent{0, 0, 0, 0}, u, v));
    ASSERT_TRUE(game::mapFraction({0, 0, 500}, extent, u, v));
    // u = (0 + 500) / 1000 and v = (500 - 0) / 2000, both counted from the minimum corner.
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FLOAT_EQ(v, 0.25f);
}

// crown and spoon are indices into scores, with -1 for nobody.
struct HoldersCase {
    const char* name;
    std::vector<std::int32_t> scores;
    int crown;
    int spoon;
};
void PrintTo(const HoldersCase& c, std::ostream* out) { *out << c.name; }

class ScoreHoldersTest : public ::testing::TestWithParam<HoldersCase> {};

TEST_P(ScoreHoldersTest, CrownAndSpoonGoOnlyToAStrictLeaderAndLast) {
    const game::ScoreHolders h = game::scoreHolders(GetParam().scores);
    EXPECT_EQ(h.crown, GetParam().crown);
    EXPECT_EQ(h.spoon, GetParam().spoon);
}

// A tie removes only the mark it concerns: {5, 5, 3} has no crown but still a spoon. A single
// player is both first and last and holds both. Scores above 100000 must not upset the search for
// the lowest.
INSTANTIATE_TEST_SUITE_P(Scores, ScoreHoldersTest,
                         ::testing::Values(HoldersCase{"tie_at_the_top", {5, 5, 3}, -1, 2},
                                           HoldersCase{"tie_everywhere", {4, 4}, -1, -1},
                                           HoldersCase{"alone", {7}, 0, 0},
                                           HoldersCase{"spread", {3, 9, 1, 4}, 1, 2},
                                           HoldersCase{"tie_at_the_bottom", {0, 8, 0}, 1, -1},
                                           HoldersCase{"beyond_a_hundred_thousand", {150000, 200000}, 1, 0},
                                           HoldersCase{"nobody", {}, -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HudGeometry, RadarShowsBlipsOutToFiveHundredUnits) {
    float x = 0;
    float y = 0;
    // Exactly 500 units still counts. The face is centred on (0.5, 0.867) with radius 0.08,
    // stretched by 1.33 in height, and the result is the blip's corner, so half a blip (0.006 by
    // 0.00798) is subtracted.
    ASSERT_TRUE(game::radarBlipCorner(0, 500, x, y));  // straight ahead: the top of the face
    EXPECT_FLOAT_EQ(x, 0.5f - 0.006f);
    EXPECT_FLOAT_EQ(y, 0.867f - 0.08f * 1.33f - 0.00798f);
    ASSERT_TRUE(game::radarBlipCorner(-500, 0, x, y));  // to the left
    EXPECT_FLOAT_EQ(x, 0.5f - 0.08f - 0.006f);
    EXPECT_FALSE(game::radarBlipCorner(500.1f, 0, x, y));
    // The range is a circle, not a square: 360 each way is about 509 units off.
    EXPECT_FALSE(game::radarBlipCorner(360, 360, x, y));
}

TEST(HudGeometry, RangeBlinkQuickensTowardTheEdge) {
    // The period is (100 + distance) * 10 / 3, rounded down: 0 gives 333 and 49 gives 496. At -100
    // that would be 0, so 1 is the floor, and it also holds for a distance too large for an int.
    EXPECT_EQ(game::rangeBlinkPeriodMs(0), 333);
    EXPECT_EQ(game::rangeBlinkPeriodMs(49), 496);
    EXPECT_EQ(game::rangeBlinkPeriodMs(-100), 1);
    EXPECT_EQ(game::rangeBlinkPeriodMs(-1e30f), 1);
}

TEST(HudGeometry, ProjectionGivesScreenFractionsAndRefusesPointsBehind) {
    const Matrix view = d3dx::matrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    const Matrix projection = d3dx::matrixPerspectiveFovLH(std::numbers::pi_v<float> / 4, 4.0f / 3.0f, 1, 1000);
    const gfx::Viewport viewport{0, 0, 800, 600, 0, 1};
    const game::ScreenPoint ahead = game::projectToScreen({0, 0, 100}, view, projection, viewport, 800, 600);
    EXPECT_FLOAT_EQ(ahead.x, 0.5f);
    EXPECT_FLOAT_EQ(ahead.y, 0.5f);
    EXPECT_GT(ahead.depth, 0.0f);
    EXPECT_LT(ahead.depth, 1.0f);
    const game::ScreenPoint upRight = game::projectToScreen({10, 10, 100}, view, projection, viewport, 800, 600);
    EXPECT_GT(upRight.x, 0.5f);
    // Screen y grows downward, so a point above the view axis has a y below one half.
    EXPECT_LT(upRight.y, 0.5f);
    EXPECT_EQ(game::projectToScreen({0, 0, -100}, view, projection, viewport, 800, 600).depth, -1.0f);
    // At the eye itself the perspective divisor is zero. This point, one behind the camera and one
    // past the far plane at 1000 each give depth -1.
    EXPECT_EQ(game::projectToScreen({0, 0, 0}, view, projection, viewport, 800, 600).depth, -1.0f);
    EXPECT_EQ(game::projectToScreen({0, 0, 5000}, view, projection, viewport, 800, 600).depth, -1.0f);
}

}  // namespace
