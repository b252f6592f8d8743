/*
 * Checks collision models: groups of shapes that move together and remember both their current and
 * their previous transform. Direct queries look at the current pose, while the swept query samples
 * poses between the two transforms, looks for the first touch and carries the contact to the end
 * of the step. A test therefore sets a transform twice to describe a movement. The sweep changes
 * the models' poses while it works, so the tests also check that both transforms come back.
 */
#include "world/collision/collision_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace world {
namespace {

using d3dx::Matrix;
using d3dx::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;

void expectNear(Vector3 a, Vector3 b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void expectNear(const Matrix& a, const Matrix& b, float tol = 1e-5f) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << i << "," << j;
    }
}

Matrix at(float x, float y, float z) { return d3dx::matrixTranslation(x, y, z); }

// A model placed at `from` and then at `to`, as after one physics step.
std::unique_ptr<CollisionModel> moved(std::unique_ptr<CollisionModel> model, const Matrix& from, const Matrix& to) {
    // setTransform turns the current pose into the previous one, so two calls fix both ends of the
    // step whatever the model held before.
    model->setTransform(from);
    model->setTransform(to);
    return model;
}

std::unique_ptr<CollisionModel> sphereModel(float radius) {
    return collisionModelFromMeshKind(MeshBounds{{-radius, -radius, -radius}, {radius, radius, radius}, {}, radius},
                                      kShapeKindSphere);
}

std::unique_ptr<CollisionModel> boxModel(Vector3 lo, Vector3 hi) { return collisionModelFromMesh(MeshBounds::fromBox(lo, hi)); }

TEST(CollisionModelTest, BuildsFromMeshKinds) {
    const MeshBounds bounds{{-1, -2, -3}, {1, 2, 3}, {0, 0.5f, 0}, 3.5f};
    const auto box = collisionModelFromMesh(bounds);
    ASSERT_EQ(box->shapeCount(), 1);
    EXPECT_EQ(box->localShape(0).type(), ShapeType::Generic);
    // The radius is taken from the bounds as given; computed from the box corner it would be about
    // 3.74.
    EXPECT_FLOAT_EQ(box->radius(), 3.5f);
    expectNear(box->worldCentre(), {0, 0.5f, 0});
    EXPECT_TRUE(d3dx::matrixIsIdentity(box->previousTransform()));

    const auto sphere = collisionModelFromMeshKind(bounds, kShapeKindSphere);
    ASSERT_EQ(sphere->shapeCount(), 1);
    EXPECT_EQ(sphere->localShape(0).type(), ShapeType::Sphere);
    EXPECT_FLOAT_EQ(sphere->localShape(0).radius(), 3.5f);
    EXPECT_EQ(collisionModelFromMeshKind(bounds, kShapeKindNone)->shapeCount(), 0);
    // An unknown kind gives a null pointer, unlike kShapeKindNone, which gives a model without
    // shapes. Callers have to tell the two apart.
    EXPECT_EQ(collisionModelFromMeshKind(bounds, 2), nullptr);
}

TEST(CollisionModelTest, SetTransformKeepsPreviousAndMovesWorldShapes) {
    auto model = boxModel({-1, -1, -1}, {1, 1, 1});
    model->setTransform(at(1, 2, 3));
    model->setTransform(d3dx::matrixRotationY(kPi / 2) * at(4, 2, 3));
    expectNear(model->lastTranslation(), {3, 0, 0});
    expectNear(model->worldCentre(), {4, 2, 3});
    EXPECT_TRUE(model->containsPoint({4.9f, 2.9f, 3.9f}));
    EXPECT_FALSE(model->containsPoint({1, 2, 3}));
    // The top face is at y = 3, so a sphere centred at 3.4 is 0.4 away and touches with radius
    // 0.5, while one at 3.6 does not.
    EXPECT_TRUE(model->touchesSphere({4, 3.4f, 3}, 0.5f));
    EXPECT_FALSE(model->touchesSphere({4, 3.6f, 3}, 0.5f));
}

TEST(CollisionModelTest, ScaleGrowsShapesAndBoundingSphere) {
    auto model = boxModel({-1, -1, -1}, {1, 1, 1});
    model->scale({3, 1, 1});
    // The bounding sphere grows by the largest of the three factors, so it still encloses the
    // stretched box, which spans x from 7 to 13 once moved.
    EXPECT_NEAR(model->radius(), 3 * std::sqrt(3.0f), 1e-5f);
    model->setTransform(at(10, 0, 0));
    EXPECT_TRUE(model->containsPoint({12.9f, 0, 0}));
    EXPECT_FALSE(model->containsPoint({13.1f, 0, 0}));
}

TEST(CollisionModelTest, BoundingSpheresTouchingExactlyPassTheEarlyRejection) {
    auto a = sphereModel(1);
    auto b = sphereModel(1);
    a->setTransform(at(2, 0, 0));
    CollisionContacts out;
    // The centres are exactly 1 + 1 apart. The early rejection has to use a strict comparison, or
    // this contact of depth 0 would be lost.
    EXPECT_TRUE(a->overlaps(*b));
    EXPECT_TRUE(a->contacts(*b, out));
    ASSERT_EQ(out.count, 1);
    EXPECT_FLOAT_EQ(out.depths[0], 0.0f);

    a->setTransform(at(2.001f, 0, 0));
    EXPECT_FALSE(a->overlaps(*b));
    EXPECT_FALSE(a->contacts(*b, out));
    // out still held one contact from the query above, so a miss has to reset the count.
    EXPECT_EQ(out.count, 0);
}

TEST(CollisionModelTest, ContactsStopAfterThePairThatPassesEight) {
    // Three boxes standing on a floor: each pair gives five contacts.
    auto stack = std::make_unique<CollisionModel>(MeshBounds::fromBox({-10, -10, -10}, {10, 10, 10}));
    for (float x : {-6.0f, 0.0f, 6.0f}) {
        auto shape = std::make_unique<GenericShape>();
        shape->setBox({x - 1, 0, -1}, {x + 1, 1, 1});
        ASSERT_TRUE(stack->addShape(std::move(shape)));
    }
    stack->setTransform(d3dx::matrixIdentity());
    auto floor = boxModel({-20, -1, -20}, {20, 0.05f, 20});
    CollisionContacts out;
    EXPECT_TRUE(stack->contacts(*floor, out));
    // The limit is checked between pairs: 5 contacts do not reach it, 10 pass it, and the third
    // box is left out. The arrays therefore need room for a full pair beyond the limit.
    EXPECT_EQ(out.count, 10);
}

TEST(CollisionModelTest, HoldsAtMost128Shapes) {
    CollisionModel model(MeshBounds::fromBox({-1, -1, -1}, {1, 1, 1}));
    for (int i = 0; i < kMaxCollisionShapes; ++i) ASSERT_TRUE(model.addShape(std::make_unique<SphereShape>()));
    EXPECT_FALSE(model.addShape(std::make_unique<SphereShape>()));
    EXPECT_EQ(model.shapeCount(), kMaxCollisionShapes);
}

struct InterpolateCase {
    const char* name;
    float t;
    Matrix expected;
};

// GoogleTest finds this by argument lookup and prints the name; without it a failure would show
// the struct's raw bytes.
void PrintTo(const InterpolateCase& c, std::ostream* os) { *os << c.name; }

class InterpolateTransformTest : public ::testing::TestWithParam<InterpolateCase> {};

TEST_P(InterpolateTransformTest, SlerpsRotationAndLerpsTranslation) {
    const Matrix from = at(0, 0, 0);
    const Matrix to = d3dx::matrixRotationY(kPi / 2) * at(10, -4, 2);
    expectNear(interpolateTransform(from, to, GetParam().t), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    QuarterTurn, InterpolateTransformTest,
    ::testing::Values(InterpolateCase{"start", 0.0f, at(0, 0, 0)},
                      InterpolateCase{"end", 1.0f, d3dx::matrixRotationY(kPi / 2) * at(10, -4, 2)},
                      InterpolateCase{"halfway", 0.5f, d3dx::matrixRotationY(kPi / 4) * at(5, -2, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InterpolateTransformTest, DropsScale) {
    const Matrix scaled = d3dx::matrixScaling(3, 3, 3) * d3dx::matrixRotationX(0.5f) * at(1, 2, 3);
    // The scale of 3 is in both ends and still absent from the result, so a scaled transform
    // cannot be passed through here unchanged.
    expectNear(interpolateTransform(scaled, scaled, 0.5f), d3dx::matrixRotationX(0.5f) * at(1, 2, 3));
}

// ---- swept test -------------------------------------------------------------------

void expectRestored(const CollisionModel& m, const Matrix& previous, const Matrix& current) {
    expectNear(m.previousTransform(), previous);
    expectNear(m.currentTransform(), current);
    expectNear(m.lastTranslation(), {current.m[3][0] - previous.m[3][0], current.m[3][1] - previous.m[3][1],
                                     current.m[3][2] - previous.m[3][2]});
}

TEST(SweptCollideTest, FastSphereThroughThinWallIsCaught) {
    auto ball = moved(sphereModel(0.5f), at(-10, 0, 0), at(10, 0, 0));
    auto wall = boxModel({-0.05f, -5, -5}, {0.05f, 5, 5});
    CollisionContacts direct;
    // The ball ends with its near side at 9.5, well past the wall, so the contact below can come
    // only from a pose within the step.
    EXPECT_FALSE(ball->contacts(*wall, direct));

    CollisionContacts out;
    EXPECT_TRUE(ball->sweptCollide(*wall, out));
    ASSERT_GE(out.count, 1);
    // The wall pushes the ball back the way it came, by more than it passed through.
    EXPECT_NEAR(out.normals[0].x, -1.0f, 1e-4f);
    EXPECT_GT(out.depths[0], 10.0f);
    expectRestored(*ball, at(-10, 0, 0), at(10, 0, 0));
}

TEST(SweptCollideTest, SlidingPastIsRefinedToFirstTouch) {
    // Overlaps only around the middle sample: |x| < sqrt(4 - 1.5^2).
    auto a = moved(sphereModel(1), at(-50, 0, 0), at(50, 0, 0));
    auto b = sphereModel(1);
    b->setTransform(at(0, 1.5f, 0));
    // Setting the pose twice makes the previous one equal to it. After a single call the previous
    // pose would be the identity, and b would count as moving up from the origin.
    b->setTransform(at(0, 1.5f, 0));
    CollisionContacts out;
    ASSERT_TRUE(a->sweptCollide(*b, out));
    ASSERT_EQ(out.count, 1);
    // The spheres touch when their centres are 2 apart, at x = -1.323. The normal is then about
    // (-0.66, -0.75, 0), whereas the middle sample, with a straight below b, would give (0, -1,
    // 0).
    const float touchX = -std::sqrt(4.0f - 1.5f * 1.5f);
    const Vector3 expectedNormal = d3dx::vec3Normalize({touchX, -1.5f, 0});
    expectNear(out.normals[0], expectedNormal, 0.01f);
    expectRestored(*a, at(-50, 0, 0), at(50, 0, 0));
    expectRestored(*b, at(0, 1.5f, 0), at(0, 1.5f, 0));
}

TEST(SweptCollideTest, BothMovingHeadOnMeetWhereTheyFirstTouch) {
    // The centres are 20 - 40t apart, which comes down to 2 at t = 0.45.
    auto a = moved(sphereModel(1), at(-10, 0, 0), at(10, 0, 0));
    auto b = moved(sphereModel(1), at(10, 0, 0), at(-10, 0, 0));
    CollisionContacts out;
    ASSERT_TRUE(a->sweptCollide(*b, out));
    ASSERT_EQ(out.count, 1);
    expectNear(out.normals[0], {-1, 0, 0});
    // Touching at t = 0.45 (a at -1); the point then rides with a to the end of the step.
    EXPECT_NEAR(out.points[0].x, 0.0f + 20.0f * 0.55f, 0.05f);
    expectRestored(*a, at(-10, 0, 0), at(10, 0, 0));
    expectRestored(*b, at(10, 0, 0), at(-10, 0, 0));
}

TEST(SweptCollideTest, OverlapBetweenSamplesIsMissed) {
    auto a = moved(sphereModel(0.1f), at(-1, 0, 0), at(1, 0, 0));
    auto b = sphereModel(0.1f);
    b->setTransform(at(0.25f, 0, 0));
    b->setTransform(at(0.25f, 0, 0));
    CollisionContacts out;
    // The spheres overlap while a is between x = 0.05 and 0.45, that is for t from 0.525 to 0.725.
    // The middle sample at x = 0 falls short of that, so the sweep reports nothing.
    EXPECT_FALSE(a->sweptCollide(*b, out));
    EXPECT_EQ(out.count, 0);
    expectRestored(*a, at(-1, 0, 0), at(1, 0, 0));
}

TEST(SweptCollideTest, OverlapAtPreviousPoseIsCarriedByTheWholeStep) {
    auto a = moved(sphereModel(1), at(0, 0, 0), at(0.2f, 0, 0));
    auto b = sphereModel(1);
    b->setTransform(at(1.5f, 0, 0));
    b->setTransform(at(1.5f, 0, 0));
    CollisionContacts out;
    ASSERT_TRUE(a->sweptCollide(*b, out));
    ASSERT_EQ(out.count, 1);
    expectNear(out.normals[0], {-1, 0, 0});
    // At the previous pose b's surface is at x = 0.5 and the overlap is 0.5 deep. The step of 0.2
    // is added to both, giving 0.7.
    expectNear(out.points[0], {0.7f, 0, 0});
    EXPECT_NEAR(out.depths[0], 0.7f, 1e-5f);
}

TEST(SweptCollideTest, ModelsAtRestGiveTheirCurrentContacts) {
    auto a = boxModel({-1, 0, -1}, {1, 1, 1});
    auto floor = boxModel({-2, -1, -2}, {2, 0.05f, 2});
    CollisionContacts direct;
    ASSERT_TRUE(a->contacts(*floor, direct));
    CollisionContacts swept;
    ASSERT_TRUE(a->sweptCollide(*floor, swept));
    ASSERT_EQ(swept.count, direct.count);
    for (int k = 0; k < direct.count; ++k) {
        const auto i = static_cast<std::size_t>(k);
        expectNear(swept.points[i], direct.points[i]);
        EXPECT_FLOAT_EQ(swept.depths[i], direct.depths[i]);
    }
}

TEST(SweptCollideTest, RunawayTransformsEndWithoutContacts) {
    const float inf = std::numeric_limits<float>::infinity();
    auto b = sphereModel(1);
    CollisionContacts out;

    auto blownUp = moved(sphereModel(1), at(0, 0, 0), at(inf, 0, 0));
    // Both models start at the origin, where they overlap, yet no contact is reported: one
    // infinite end rules out the whole sweep, whichever model is asked.
    EXPECT_FALSE(blownUp->sweptCollide(*b, out));
    EXPECT_EQ(out.count, 0);
    EXPECT_FALSE(b->sweptCollide(*blownUp, out));

    // Finite but absurd: the sampled middle pose meets b and the refinement must stop.
    auto hurled = moved(sphereModel(1), at(-1e18f, 0, 0), at(1e18f, 0, 0));
    EXPECT_TRUE(hurled->sweptCollide(*b, out));
    // Neighbouring floats of this size lie about 7e10 apart, so the small tolerance accepts
    // nothing but an exact restore. The poses have to be saved and put back, not computed back.
    expectRestored(*hurled, at(-1e18f, 0, 0), at(1e18f, 0, 0));
}

}  // namespace
}  // namespace world
