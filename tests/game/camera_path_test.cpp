/*
 * Checks the timed camera flight: how a time becomes an eased fraction between two keys, how that
 * fraction blends the keys, and the four-key intro flight over the own aircraft. Keys go into the
 * path through addCameraKey or buildIntroPath, and evaluateCameraPath then writes position,
 * direction and up for a time in milliseconds. The fixture keeps one path and one set of output
 * vectors, so every evaluate replaces the result of the last one. The intro fixture builds its
 * flight in its constructor, so its tests start with a ready path.
 */
#include "game/camera_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using d3dx::Vector3;

// The tolerance bounds each component on its own, not the distance. Checks on coordinates in the
// hundreds pass 1e-3, because float rounding grows with the size of the values.
void expectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct EaseCase {
    const char* name;
    int easing;
    // The eased fraction half way through the interval: the square gives 0.5 x 0.5 = 0.25 and its
    // inverse 1 - 0.25 = 0.75.
    float atHalf;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EaseCase; a failing case then prints its name instead of raw bytes.
void PrintTo(const EaseCase& c, std::ostream* out) { *out << c.name; }

class EaseFractionTest : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseFractionTest, ShapesTheMiddleAndClampsOutsideTheInterval) {
    const EaseCase& c = GetParam();
    // The arguments are time, start and length: (1500 - 1000) / 1000 = 0.5 before the easing.
    EXPECT_NEAR(game::easeFraction(1500, 1000, 1000, c.easing), c.atHalf, 1e-6f);
    // Both ends are compared exactly, not nearly: a key must be reached without rounding error
    // whatever the curve, and the intro test at 3000 ms checks exact equality too.
    EXPECT_EQ(game::easeFraction(1000, 1000, 1000, c.easing), 0.0f);
    EXPECT_EQ(game::easeFraction(999, 1000, 1000, c.easing), 0.0f);
    EXPECT_EQ(game::easeFraction(-50000, 1000, 1000, c.easing), 0.0f);
    EXPECT_EQ(game::easeFraction(2000, 1000, 1000, c.easing), 1.0f);
    EXPECT_EQ(game::easeFraction(900000, 1000, 1000, c.easing), 1.0f);
    // An empty interval has passed whole: a segment of two keys at one time gives the later.
    EXPECT_EQ(game::easeFraction(500, 1000, 0, c.easing), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Types, EaseFractionTest,
                         ::testing::Values(EaseCase{"linear", 0, 0.5f}, EaseCase{"cosine", 1, 0.5f},
                                           EaseCase{"square", 2, 0.25f}, EaseCase{"inverse_square", 3, 0.75f},
                                           EaseCase{"linear_too", 4, 0.5f}, EaseCase{"double_cosine", 5, 0.5f},
                                           EaseCase{"fourth", 6, 0.0625f}, EaseCase{"inverse_fourth", 7, 0.9375f},
                                           EaseCase{"unknown_is_linear", 42, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EaseFraction, CurvesDifferAwayFromTheMiddle) {
    // At a quarter of the interval the cosine gives 1 - (0.7071 + 1) / 2 = 0.1464, well below the
    // linear 0.25.
    const float cosineQuarter = 1.0f - (std::cos(0.25f * 3.14159265f) + 1.0f) / 2.0f;
    EXPECT_NEAR(game::easeFraction(250, 0, 1000, game::kEaseCosine), cosineQuarter, 1e-6f);
    // The double cosine sends the first result through the same curve again: 0.1464 becomes about
    // 0.0520.
    EXPECT_NEAR(game::easeFraction(250, 0, 1000, game::kEaseDoubleCosine),
                1.0f - (std::cos(cosineQuarter * 3.14159265f) + 1.0f) / 2.0f, 1e-6f);
}

class CameraPathTest : public ::testing::Test {
protected:
    void evaluate(int t) { path.evaluateCameraPath(t, position, direction, up); }
    game::CameraPath path;
    // The outputs start at 7, a value no key uses, so a test can see whether evaluate wrote to
    // them at all.
    Vector3 position{7, 7, 7};
    Vector3 direction{7, 7, 7};
    Vector3 up{7, 7, 7};
};

// Position on a cosine, look point and up linearly: the direction follows both.
TEST_F(CameraPathTest, SegmentEasesPositionAndDirectionEachByItsOwnType) {
    // A key holds position, look point, up, time, and the easing types of position and direction.
    // The segment uses the types of the key it starts from, so the square types of the second key
    // must have no effect here.
    path.addCameraKey({0, 0, 0}, {0, 0, 10}, {0, 1, 0}, 1000, game::kEaseCosine, game::kEaseLinear);
    path.addCameraKey({10, 0, 0}, {10, 0, 30}, {1, 0, 0}, 2000, game::kEaseSquare, game::kEaseSquare);
    evaluate(1250);
    const float f = game::easeFraction(1250, 1000, 1000, game::kEaseCosine);
    expectNear(position, {10 * f, 0, 0});
    // The look point is blended linearly at 0.25, to x = 2.5 and z = 10 + 20 x 0.25 = 15. The
    // direction is then taken from the eased position to that point, not blended between the
    // directions of the two keys.
    expectNear(direction, d3dx::vec3Normalize(Vector3{2.5f, 0, 15} - position));
    expectNear(up, {0.25f, 0.75f, 0});  // blended, not normalised

    evaluate(0);  // before the first key: its start holds
    expectNear(position, {0, 0, 0});
    expectNear(direction, {0, 0, 1});
    evaluate(5000);  // after the last: the last key holds
    expectNear(position, {10, 0, 0});
    expectNear(up, {1, 0, 0});
}

TEST_F(CameraPathTest, ChoosesTheSegmentThatEndsAtOrAfterTheTime) {
    path.addCameraKey({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0, 0, 0);
    path.addCameraKey({10, 0, 0}, {10, 0, 1}, {0, 1, 0}, 100, 0, 0);
    path.addCameraKey({10, 20, 0}, {10, 20, 1}, {0, 1, 0}, 300, 0, 0);
    evaluate(100);
    expectNear(position, {10, 0, 0});
    // 200 ms lies half way between the keys at 100 and 300, so y is 10; the first segment, already
    // over, would hold y at 0.
    evaluate(200);
    expectNear(position, {10, 10, 0});
}

TEST_F(CameraPathTest, WithoutKeysTheCameraStaysAsItWas) {
    evaluate(500);
    expectNear(position, {7, 7, 7});
    expectNear(direction, {7, 7, 7});
    expectNear(up, {7, 7, 7});
}

TEST_F(CameraPathTest, OneKeyHoldsAtEveryTime) {
    // With a single key there is no segment to blend. The direction still comes out with length 1,
    // while the up vector keeps its length of 2.
    path.addCameraKey({1, 2, 3}, {1, 2, 13}, {0, 2, 0}, 4000, game::kEaseCosine, game::kEaseCosine);
    for (const int t : {0, 4000, 90000}) {
        evaluate(t);
        expectNear(position, {1, 2, 3});
        expectNear(direction, {0, 0, 1});
        expectNear(up, {0, 2, 0});
    }
}

TEST_F(CameraPathTest, KeysSharingATimeGiveTheLaterKey) {
    path.addCameraKey({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 500, 0, 0);
    path.addCameraKey({4, 0, 0}, {4, 0, 1}, {0, 1, 0}, 500, 0, 0);
    for (const int t : {0, 500, 1000}) {
        evaluate(t);
        // A division by the zero length of the segment would give NaN or infinity here. The
        // fraction of an empty interval is 1 instead, so the later key shows even at time 0,
        // before both keys.
        EXPECT_TRUE(std::isfinite(position.x));
        expectNear(position, {4, 0, 0});
        expectNear(direction, {0, 0, 1});
    }
}

TEST_F(CameraPathTest, AFullPathTakesNoMoreKeys) {
    // Only the count matters here, so the keys are all zero and the path is never evaluated.
    for (int i = 0; i < game::CameraPath::kMaxKeys; ++i) EXPECT_TRUE(path.addCameraKey({}, {}, {}, i, 0, 0));
    EXPECT_FALSE(path.addCameraKey({}, {}, {}, 999, 0, 0));
    EXPECT_EQ(path.keyCount(), game::CameraPath::kMaxKeys);
}

// The own aircraft at (100, 5, 200) facing +x (its right axis is -z), three players.
class IntroPathTest : public CameraPathTest {
protected:
    IntroPathTest() {
        // The turn comes first and the move second; the other way round, the rotation would also
        // swing the root away from (100, 5, 200).
        inputs.ownRootWorld = d3dx::matrixRotationY(3.14159265f / 2.0f) * d3dx::matrixTranslation(100, 5, 200);
        inputs.playerRootPositions = players;
        inputs.ownChaseEye = {90, 7, 200};
        // The flight length in ms. EXPECT is used since ASSERT returns from the function, which a
        // constructor does not allow.
        EXPECT_EQ(game::buildIntroPath(path, inputs), 12000);
    }
    const Vector3 own{100, 5, 200};
    const Vector3 high{100, 255, 200};
    // The mean of the three player positions, z = (200 + 200 + 500) / 3 = 300, not the centre of
    // their bounds, which would be z = 350.
    const Vector3 middle{200, 5, 300};
    // Subtracting three times the right axis moves left, which gives (105, 5, 203).
    const Vector3 beside = own + Vector3{5, 0, 0} - Vector3{0, 0, -3};  // 5 ahead, 3 to the left
    std::vector<Vector3> players{{100, 5, 200}, {300, 5, 200}, {200, 5, 500}};
    game::IntroPathInputs inputs;
};

TEST_F(IntroPathTest, StartsHighOverTheOwnAircraftLookingAtThePlayersMiddle) {
    // The first two keys share one position and look point, so the camera stands still for 3000
    // ms.
    for (const int t : {0, 1500, 3000}) {
        evaluate(t);
        expectNear(position, high, 1e-3f);
        expectNear(direction, d3dx::vec3Normalize(middle - high));
        expectNear(up, {0, 1, 0});
    }
    evaluate(3000);
    EXPECT_EQ(position, high);  // exactly the second key
}

TEST_F(IntroPathTest, DescendsBesideTheAircraftThenRunsToTheChaseEye) {
    evaluate(5500);  // half way down, both eased on the cosine
    // 5500 is the middle of 3000 to 8000, where the cosine gives 0.5, so plain averages serve as
    // the expected values.
    expectNear(position, (high + beside) * 0.5f, 1e-3f);
    expectNear(direction, d3dx::vec3Normalize((middle + own) * 0.5f - position));
    evaluate(8000);
    expectNear(position, beside, 1e-3f);
    expectNear(direction, d3dx::vec3Normalize(own - beside));

    // From 8000 ms the look point stays on the aircraft while the position eases in.
    const float f = game::easeFraction(9000, 8000, 4000, game::kEaseCosine);
    evaluate(9000);
    // A quarter of the last segment eases to 0.1464, so x goes from 105 to about 102.8 on its way
    // to 90.
    expectNear(position, beside + (inputs.ownChaseEye - beside) * f, 1e-3f);
    expectNear(direction, d3dx::vec3Normalize(own - position));
    evaluate(12000);
    expectNear(position, inputs.ownChaseEye, 1e-3f);
    evaluate(20000);
    expectNear(position, inputs.ownChaseEye, 1e-3f);
}

TEST_F(IntroPathTest, BuildingAgainReplacesTheFlight) {
    inputs.ownChaseEye = {0, 0, 0};
    game::buildIntroPath(path, inputs);
    // The fixture has already built four keys; a build that added to them would leave eight.
    EXPECT_EQ(path.keyCount(), 4);
    evaluate(12000);
    expectNear(position, {0, 0, 0});
}

}  // namespace
