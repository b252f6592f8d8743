/*
 * Pins the results of the matrix, vector, quaternion, plane and colour functions to values worked
 * out by hand or to identities between two ways of computing the same thing. Vectors are rows
 * multiplied from the left, so in a product of matrices the leftmost one acts first, and the
 * quaternion product follows the same order. Tables drive the point transforms and the normalising
 * rule, while the other tests build their inputs in place. Results that pass through trigonometry
 * or division are mostly compared within a tolerance, whereas values that binary floats hold
 * exactly are often compared for equality.
 */
#include "platform/d3dx/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>

namespace d3dx {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTol = 1e-5f;

void expectNear(Vector3 actual, Vector3 expected, float tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

void expectNear(const Matrix& actual, const Matrix& expected, float tol = kTol) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tol) << "element " << i << "," << j;
        }
    }
}

// Same rotation: q and -q describe one orientation.
void expectSameRotation(Quaternion a, Quaternion b, float tol = kTol) {
    // For unit quaternions the dot product is the cosine of half the angle between the two
    // rotations, and fabs makes q and -q count alike. Both arguments must have unit length, or the
    // value 1 means nothing. Near 1 the cosine is flat, so a tolerance of 1e-5 corresponds to
    // about 0.009 radians.
    EXPECT_NEAR(std::fabs(quaternionDot(a, b)), 1.0f, tol);
}

// ---- points through known matrices ------------------------------------------------

struct PointCase {
    const char* name;
    Matrix matrix;
    Vector3 point;
    Vector3 expected;
};

void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class TransformCoordTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(TransformCoordTest, MapsPointAsDirect3DDoes) {
    expectNear(vec3TransformCoord(GetParam().point, GetParam().matrix), GetParam().expected);
}

// A 90 degree field of view with aspect 1 leaves x and y unscaled, and w becomes the view depth.
// Depth maps to (100z - 100) / 99 before the divide, so z = 2 gives 100/99, and dividing by w = 2
// gives the 100/198 used below.
const Matrix kProjection = matrixPerspectiveFovLH(kPi / 2.0f, 1.0f, 1.0f, 100.0f);

// Each row can be checked by hand. The plane {0, 2, 0, -4} is y = 2, so y = 5 mirrors to 2 * 2 - 5
// = -1. Scaling (1, 1, 1) by (2, 3, 4) and then adding 1 gives (3, 4, 5). Translating the origin
// to (1, 0, 0) before a quarter turn about z gives (0, 1, 0), while the opposite order would leave
// it at (1, 0, 0). The off-centre projection passes bottom = 600 and top = 0, which turns y
// downwards as on a screen.
INSTANTIATE_TEST_SUITE_P(
    KnownResults, TransformCoordTest,
    ::testing::Values(
        PointCase{"look_at_along_z", matrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0}), {1, 2, 3}, {1, 2, 13}},
        // Looking down -X in a left-handed frame, world +Z lies to the right.
        PointCase{"look_at_along_minus_x", matrixLookAtLH({5, 0, 0}, {0, 0, 0}, {0, 1, 0}), {0, 0, 1}, {1, 0, 5}},
        PointCase{"perspective_near_plane_is_depth_0", kProjection, {0, 0, 1}, {0, 0, 0}},
        PointCase{"perspective_far_plane_is_depth_1", kProjection, {0, 0, 100}, {0, 0, 1}},
        PointCase{"perspective_divides_by_depth", kProjection, {1, 0.5f, 2}, {0.5f, 0.25f, 100.0f / 198.0f}},
        PointCase{"perspective_aspect_scales_x",
                  matrixPerspectiveFovLH(kPi / 2.0f, 2.0f, 1.0f, 100.0f), {2, 2, 2}, {0.5f, 1, 100.0f / 198.0f}},
        PointCase{"ortho_corner", matrixOrthoLH(800, 600, 0, 10), {400, 300, 5}, {1, 1, 0.5f}},
        PointCase{"ortho_off_centre_screen_top_left",
                  matrixOrthoOffCenterLH(0, 800, 600, 0, 0, 1), {0, 0, 0}, {-1, 1, 0}},
        PointCase{"ortho_off_centre_screen_bottom_right",
                  matrixOrthoOffCenterLH(0, 800, 600, 0, 0, 1), {800, 600, 1}, {1, -1, 1}},
        PointCase{"yaw_turns_nose_to_plus_x", matrixRotationYawPitchRoll(kPi / 2, 0, 0), {0, 0, 1}, {1, 0, 0}},
        PointCase{"pitch_turns_nose_down", matrixRotationYawPitchRoll(0, kPi / 2, 0), {0, 0, 1}, {0, -1, 0}},
        PointCase{"roll_turns_right_wing_up", matrixRotationYawPitchRoll(0, 0, kPi / 2), {1, 0, 0}, {0, 1, 0}},
        PointCase{"reflect_ground_plane", matrixReflect({0, 1, 0, 0}), {1, 2, 3}, {1, -2, 3}},
        PointCase{"reflect_unnormalised_plane_y_2", matrixReflect({0, 2, 0, -4}), {0, 5, 0}, {0, -1, 0}},
        PointCase{"reflect_diagonal_plane", matrixReflect({1, 1, 0, 0}), {1, 0, 0}, {0, -1, 0}},
        PointCase{"scale_then_translate", matrixScaling(2, 3, 4) * matrixTranslation(1, 1, 1), {1, 1, 1}, {3, 4, 5}},
        PointCase{"translate_then_rotate", matrixTranslation(1, 0, 0) * matrixRotationZ(kPi / 2), {0, 0, 0}, {0, 1, 0}},
        PointCase{"axis_rotation_about_y", matrixRotationAxis({0, 5, 0}, kPi / 2), {0, 0, 1}, {1, 0, 0}},
        PointCase{"zero_axis_is_identity", matrixRotationAxis({0, 0, 0}, 1.0f), {1, 2, 3}, {1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each triple is yaw, pitch, roll, the parameter order of the combined functions, whereas the
// product applies them in reverse: roll about z, pitch about x, then yaw about y. The quaternion
// route is held to the same product, so the two constructions cannot drift apart.
TEST(MatrixTest, YawPitchRollIsRollThenPitchThenYaw) {
    const float angles[][3] = {{0.3f, -0.7f, 1.1f}, {2.5f, 0.4f, -2.0f}, {-1.2f, 1.4f, 0.05f}};
    for (const auto& a : angles) {
        const Matrix product = matrixRotationZ(a[2]) * matrixRotationX(a[1]) * matrixRotationY(a[0]);
        expectNear(matrixRotationYawPitchRoll(a[0], a[1], a[2]), product);
        expectNear(matrixRotationQuaternion(quaternionRotationYawPitchRoll(a[0], a[1], a[2])), product);
    }
}

TEST(MatrixTest, AxisRotationAgreesWithPrincipalRotationsAndQuaternion) {
    expectNear(matrixRotationAxis({1, 0, 0}, 0.8f), matrixRotationX(0.8f));
    expectNear(matrixRotationAxis({0, 1, 0}, 0.8f), matrixRotationY(0.8f));
    expectNear(matrixRotationAxis({0, 0, 1}, 0.8f), matrixRotationZ(0.8f));
    // This axis has length of about 2.29, so the quaternion and matrix builders only agree if both
    // take account of the axis not being a unit vector.
    const Vector3 axis{1, -2, 0.5f};
    expectNear(matrixRotationQuaternion(quaternionRotationAxis(axis, 1.3f)), matrixRotationAxis(axis, 1.3f));
}

TEST(MatrixTest, InverseTimesMatrixIsIdentityAndGivesDeterminant) {
    // The projection makes the last column differ from (0, 0, 0, 1), so an inverse that assumes an
    // affine matrix would fail here. The determinant is the product of the factors' determinants:
    // 4 for the scaling, 1 each for the rotation and translation, and about 1.118 for the
    // projection, roughly 4.47 in all.
    const Matrix m = matrixScaling(2, 0.5f, 4) * matrixRotationYawPitchRoll(0.4f, -0.3f, 1.2f) *
                     matrixTranslation(10, -20, 5) * matrixPerspectiveFovLH(1.0f, 1.5f, 0.5f, 500.0f);
    float det = 0;
    const auto inv = matrixInverse(m, &det);
    ASSERT_TRUE(inv.has_value());
    EXPECT_NEAR(det, matrixDeterminant(m), 1e-6f);
    // Both orders are multiplied out, with a looser tolerance because rounding grows with the
    // large translation and the wide depth range.
    expectNear(*inv * m, matrixIdentity(), 1e-4f);
    expectNear(m * *inv, matrixIdentity(), 1e-4f);

    float scaleDet = 0;
    ASSERT_TRUE(matrixInverse(matrixScaling(2, 3, 4), &scaleDet).has_value());
    EXPECT_FLOAT_EQ(scaleDet, 24.0f);
}

TEST(MatrixTest, SingularOrNonFiniteMatrixHasNoInverse) {
    // Starting from 99 shows that the call itself writes 0 to the determinant even though it
    // returns no inverse.
    float det = 99;
    EXPECT_FALSE(matrixInverse(matrixScaling(1, 0, 1), &det).has_value());
    EXPECT_EQ(det, 0.0f);

    Matrix dependentRows = matrixIdentity();
    // Row 1 becomes twice row 0 plus row 2, that is (2, 0, 1, 0). No row is zero, so the
    // dependence has to show up in the elimination or the determinant. This call also leaves out
    // the determinant pointer, which is optional.
    for (int j = 0; j < 4; ++j) dependentRows.m[1][j] = 2.0f * dependentRows.m[0][j] + dependentRows.m[2][j];
    EXPECT_FALSE(matrixInverse(dependentRows).has_value());

    Matrix withNan = matrixIdentity();
    // Comparisons with NaN are false, so a bare check for a determinant equal to zero would let
    // this matrix through.
    withNan.m[2][1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(matrixInverse(withNan).has_value());
}

TEST(MatrixTest, TransposeAndMultiplyOrder) {
    const Matrix a = matrixRotationX(0.5f) * matrixTranslation(1, 2, 3);
    const Matrix b = matrixRotationY(-0.9f) * matrixScaling(1, 2, 3);
    // Transposing a product reverses its factors, so this fails if operator* takes its operands
    // the wrong way round.
    expectNear(matrixTranspose(a * b), matrixTranspose(b) * matrixTranspose(a));
    // With row vectors the translation sits in the bottom row, so the x offset in m[3][0] moves to
    // m[0][3] when transposed.
    EXPECT_EQ(matrixTranspose(matrixTranslation(1, 2, 3)).m[0][3], 1.0f);
    EXPECT_TRUE(matrixIsIdentity(matrixIdentity()));
    EXPECT_FALSE(matrixIsIdentity(a));
}

TEST(MatrixTest, LookAtViewAxesAreOrthonormal) {
    const Matrix view = matrixLookAtLH({3, 4, -7}, {-1, 0.5f, 2}, {0, 1, 0});
    // Forward is the unit vector from eye to target. The view matrix must send it to +z and the
    // eye to the origin, which fixes the left-handed convention.
    const Vector3 forward = vec3Normalize(Vector3{-1, 0.5f, 2} - Vector3{3, 4, -7});
    expectNear(vec3TransformNormal(forward, view), {0, 0, 1});
    expectNear(vec3TransformCoord({3, 4, -7}, view), {0, 0, 0});
    const auto inv = matrixInverse(view);
    ASSERT_TRUE(inv.has_value());
    expectNear(vec3TransformCoord({0, 0, 0}, *inv), {3, 4, -7}, 1e-4f);
    // The inverse view takes the camera's up axis back to world space. The requested up (0, 1, 0)
    // is not perpendicular to forward, so the expected axis is rebuilt from it: right is up cross
    // forward, and the true up is forward cross right, normalised.
    expectNear(vec3TransformNormal({0, 1, 0}, *inv), vec3Normalize(vec3Cross(forward, vec3Cross({0, 1, 0}, forward))));
}

// ---- vector transforms ----------------------------------------------------------

TEST(VectorTest, TransformVariantsTreatTranslationAndWAsDocumented) {
    // (1, 1, 1) scales to (2, 2, 2) and the translation then gives (3, 4, 5). A normal, or a
    // four-component vector with w = 0, must stop at (2, 2, 2). All these values are small
    // integers that floats hold exactly, so equality is used for the four-component results.
    const Matrix m = matrixScaling(2, 2, 2) * matrixTranslation(1, 2, 3);
    expectNear(vec3TransformNormal({1, 1, 1}, m), {2, 2, 2});
    const Vector4 full = vec3Transform({1, 1, 1}, m);
    EXPECT_EQ(full, (Vector4{3, 4, 5, 1}));
    EXPECT_EQ(vec4Transform({1, 1, 1, 0}, m), (Vector4{2, 2, 2, 0}));

    // A point on the projection's eye plane has w = 0 and must not turn into infinities.
    const Vector3 onEyePlane = vec3TransformCoord({1, 1, 0}, kProjection);
    EXPECT_TRUE(std::isfinite(onEyePlane.x) && std::isfinite(onEyePlane.y) && std::isfinite(onEyePlane.z));
}

struct NormalizeCase {
    const char* name;
    Vector3 in;
    Vector3 expected;
};

void PrintTo(const NormalizeCase& c, std::ostream* os) { *os << c.name; }

class NormalizeTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeTest, DividesSafelyAndFlushesTinyComponents) {
    // The tolerance is tighter than kTol because the inputs are tiny: a component of 0.00001 left
    // in place would be within 1e-5 of the expected 0 and go unnoticed.
    expectNear(vec3Normalize(GetParam().in), GetParam().expected, 1e-6f);
}

// The rows bracket a length threshold near 1e-4. A vector of length 0.000092 comes back as zero,
// while (0.00008, 0.00008, 0), of length 0.000113, is divided to unit length. Small components are
// flushed on their own too: in (1, 0.00001, 0) the length is ample, yet y still becomes 0.
INSTANTIATE_TEST_SUITE_P(
    SafeRule, NormalizeTest,
    ::testing::Values(NormalizeCase{"ordinary", {3, 0, 4}, {0.6f, 0, 0.8f}},
                      NormalizeCase{"zero_stays_zero", {0, 0, 0}, {0, 0, 0}},
                      NormalizeCase{"tiny_is_not_scaled_up", {0.00005f, 0, 0}, {0, 0, 0}},
                      NormalizeCase{"tiny_but_kept_below_threshold", {0, 0.00009f, 0.00002f}, {0, 0, 0}},
                      NormalizeCase{"just_above_threshold_is_divided", {0.00008f, 0.00008f, 0},
                                    {0.70710678f, 0.70710678f, 0}},
                      NormalizeCase{"tiny_component_flushed", {1, 0.00001f, 0}, {1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VectorTest, ExactNormalizeScalesShortVectorsToUnitLength) {
    // The length is 0.00005, which vec3Normalize would turn into zero. The exact variant divides
    // anyway, and only a zero vector stays as it is.
    expectNear(vec3NormalizeExact({0.00003f, 0, 0.00004f}), {0.6f, 0, 0.8f}, 1e-6f);
    EXPECT_EQ(vec3NormalizeExact({0, 0, 0}), (Vector3{0, 0, 0}));
    expectNear(vec3NormalizeExact({0, -7, 0}), {0, -1, 0}, 1e-6f);
}

TEST(VectorTest, CrossLerpAndBounds) {
    // Left-handed: x cross y is z, as in the right-handed formula; only the pictures differ.
    EXPECT_EQ(vec3Cross({1, 0, 0}, {0, 1, 0}), (Vector3{0, 0, 1}));
    EXPECT_EQ(vec3Lerp({0, 0, 0}, {2, 4, 6}, 0.25f), (Vector3{0.5f, 1, 1.5f}));
    EXPECT_EQ(vec3Minimize({1, -2, 3}, {0, 5, 3}), (Vector3{0, -2, 3}));
    EXPECT_EQ(vec3Maximize({1, -2, 3}, {0, 5, 3}), (Vector3{1, 5, 3}));
    EXPECT_FLOAT_EQ(vec2Length(vec2Normalize({3, 4})), 1.0f);
    // The squares add up to 1 + 4 + 4 + 16 = 25, so the divisor is exactly 5.
    EXPECT_FLOAT_EQ(vec4Length(vec4Normalize({1, 2, 2, 4})), 1.0f);
}

// ---- quaternions ----------------------------------------------------------------

TEST(QuaternionTest, SlerpHalfwayIsHalfTheAngle) {
    const Quaternion a = quaternionIdentity();
    const Quaternion b = quaternionRotationAxis({0, 1, 0}, kPi / 2);
    expectSameRotation(quaternionSlerp(a, b, 0.5f), quaternionRotationAxis({0, 1, 0}, kPi / 4));
    expectSameRotation(quaternionSlerp(a, b, 0.0f), a);
    expectSameRotation(quaternionSlerp(a, b, 1.0f), b);
    // -b is the same rotation; the interpolation must still take the short way round.
    const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    // The dot product of a and negB is negative. Without flipping a sign, halfway would be a 135
    // degree turn the other way, and its dot product with the expected 45 degree turn would be 0.
    expectSameRotation(quaternionSlerp(a, negB, 0.5f), quaternionRotationAxis({0, 1, 0}, kPi / 4));
    // Slerp between unit quaternions has to stay on the unit sphere, where a plain linear blend
    // would come out shorter.
    EXPECT_NEAR(quaternionLength(quaternionSlerp(a, b, 0.3f)), 1.0f, kTol);
    // Nearly equal inputs take the blend path and stay finite.
    const Quaternion close = quaternionSlerp(a, quaternionRotationAxis({1, 0, 0}, 1e-4f), 0.5f);
    EXPECT_TRUE(std::isfinite(close.w));
    EXPECT_NEAR(quaternionLength(close), 1.0f, kTol);
}

TEST(QuaternionTest, MultiplyAppliesLeftOperandFirst) {
    const Quaternion a = quaternionRotationAxis({1, 0, 0}, 0.7f);
    const Quaternion b = quaternionRotationAxis({0, 0, 1}, -1.1f);
    // The same factor order on both sides means a * b turns by a first and then by b, just as the
    // matrix product does.
    expectNear(matrixRotationQuaternion(a * b), matrixRotationQuaternion(a) * matrixRotationQuaternion(b));
    // The conjugate undoes a rotation only for unit quaternions, which quaternionRotationAxis
    // supplies here.
    expectSameRotation(a * quaternionConjugate(a), quaternionIdentity());
}

TEST(QuaternionTest, FromMatrixRoundTripsIncludingHalfTurns) {
    // The trace of a rotation matrix is 1 + 2cos(angle), so a half turn gives -1 and w = 0, and a
    // conversion that divides by w breaks down. The half turns about x, y and z each make a
    // different diagonal element the largest, which exercises each alternative way of extracting
    // the components. The last two rotations come close to a half turn without reaching it.
    const Quaternion rotations[] = {
        quaternionRotationYawPitchRoll(0.3f, 0.2f, -0.4f), quaternionRotationAxis({1, 0, 0}, kPi),
        quaternionRotationAxis({0, 1, 0}, kPi), quaternionRotationAxis({0, 0, 1}, kPi),
        quaternionRotationAxis({1, 1, 0}, 3.0f), quaternionRotationAxis({0.2f, -1, 0.4f}, -2.9f)};
    for (const Quaternion& q : rotations) {
        const Quaternion back = quaternionRotationMatrix(matrixRotationQuaternion(q));
        expectSameRotation(back, q, 1e-4f);
    }
}

TEST(QuaternionTest, NormalizeLeavesTinyQuaternionAlone) {
    EXPECT_NEAR(quaternionLength(quaternionNormalize({1, 2, 3, 4})), 1.0f, kTol);
    // At length 0.00001 the quaternion comes back unchanged, unlike vec3Normalize, which returns
    // zero for a vector this short.
    const Quaternion tiny{0.00001f, 0, 0, 0};
    EXPECT_EQ(quaternionNormalize(tiny).x, tiny.x);
}

// ---- planes ---------------------------------------------------------------------

TEST(PlaneTest, ThroughThreePointsHasUnitNormalByWinding) {
    // The normal is (p2 - p1) cross (p3 - p1) = (0, 0, 1) cross (1, 0, 0) = (0, 1, 0), and d =
    // -normal . p1 = -2. The point (5, 7, -3) is therefore 7 - 2 = 5 above the plane, while
    // planeDotNormal leaves out d and gives 7.
    const Plane ground = planeFromPoints({0, 2, 0}, {0, 2, 1}, {1, 2, 0});
    EXPECT_NEAR(ground.a, 0, kTol);
    EXPECT_NEAR(ground.b, 1, kTol);
    EXPECT_NEAR(ground.c, 0, kTol);
    EXPECT_NEAR(ground.d, -2, kTol);
    EXPECT_NEAR(planeDotCoord(ground, {5, 7, -3}), 5, kTol);
    EXPECT_NEAR(planeDotNormal(ground, {5, 7, -3}), 7, kTol);

    // Swapping the last two points reverses the winding and with it the normal.
    const Plane flipped = planeFromPoints({0, 2, 0}, {1, 2, 0}, {0, 2, 1});
    EXPECT_NEAR(flipped.b, -1, kTol);

    // The raw cross product here is (1, 1, 1), of length sqrt(3), so the unit length checked below
    // shows that the plane is normalised.
    const Plane slanted = planeFromPoints({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    for (Vector3 p : {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}}) {
        EXPECT_NEAR(planeDotCoord(slanted, p), 0, kTol);
    }
    EXPECT_NEAR(vec3Length({slanted.a, slanted.b, slanted.c}), 1, kTol);
}

TEST(PlaneTest, PointNormalAndNormalize) {
    // The normal is stored as given, with length 2, so d = -(2 * 3) = -6. Normalising divides all
    // four numbers by 2, which leaves the same plane z = 3.
    const Plane p = planeFromPointNormal({0, 0, 3}, {0, 0, 2});
    EXPECT_EQ(p.c, 2.0f);
    EXPECT_EQ(p.d, -6.0f);
    const Plane n = planeNormalize(p);
    EXPECT_FLOAT_EQ(n.c, 1.0f);
    EXPECT_FLOAT_EQ(n.d, -3.0f);
    // A plane without a normal has length 0. The coefficients must come through as they are, not
    // as the result of a division by zero.
    const Plane degenerate = planeNormalize({0, 0, 0, 5});
    EXPECT_EQ(degenerate.d, 5.0f);
}

TEST(PlaneTest, IntersectLineMeetsInfiniteLineOrReportsParallel) {
    const Plane y1{0, 1, 0, -1};
    const auto crossing = planeIntersectLine(y1, {0, 0, 0}, {0, 2, 2});
    ASSERT_TRUE(crossing.has_value());
    expectNear(*crossing, {0, 1, 1});
    // Both points lie above y = 1, so the crossing is one step back beyond the first of them. The
    // function treats its two points as an infinite line, not a segment.
    const auto beyond = planeIntersectLine(y1, {3, 2, 0}, {3, 3, 0});
    ASSERT_TRUE(beyond.has_value());
    expectNear(*beyond, {3, 1, 0});
    EXPECT_FALSE(planeIntersectLine(y1, {0, 0, 0}, {5, 0, 5}).has_value());
    // Two equal points give no direction, so there is no result even though this point lies on the
    // plane.
    EXPECT_FALSE(planeIntersectLine(y1, {1, 1, 1}, {1, 1, 1}).has_value());
}

// ---- colours --------------------------------------------------------------------

TEST(ColorTest, ArgbRoundTripClampsAndRejectsNan) {
    EXPECT_EQ(colorToArgb(colorFromArgb(0x80FF4010u)), 0x80FF4010u);
    const Color c = colorFromArgb(0xFF000080u);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    EXPECT_NEAR(c.b, 128.0f / 255.0f, 1e-6f);
    // The fields run r, g, b, a. Red 2.0 clamps to FF, green -1.0 clamps to 00, the NaN in blue
    // becomes 00, and alpha 0.5 * 255 = 127.5 rounds up to 80 in hexadecimal.
    EXPECT_EQ(colorToArgb({2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f}), 0x80FF0000u);
    EXPECT_EQ(colorLerp({0, 0, 0, 0}, {1, 1, 1, 1}, 0.5f), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(colorModulate({0.5f, 1, 0, 1}, {0.5f, 0.5f, 1, 1}), (Color{0.25f, 0.5f, 0, 1}));
}

}  // namespace
}  // namespace d3dx
