/*
 * Checks a single scene object from its defaults through placement, culling and its text record to
 * its collision model. Position, rotation and scale take effect when updateWorldMatrix builds the
 * world matrix and moves the bounding sphere, and the distance, shadow level and cull checks then
 * work on that sphere. The fake scene supplies the cull ratio, the panorama switch, the mesh cache
 * and the content folder; without a scene the distance checks leave the object alone. Reading a
 * record runs the whole chain: parse, fetch the mesh, place it, build the collision model. The
 * cull flags last for one frame and have to be cleared by the caller before the next.
 */
#include "world/objects/scene_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/world/scene_object_rig.h"
#include "world/culling/cull_tree_frustum.h"
#include "world/collision/shape_file.h"

namespace world {
namespace {

constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2;

// Compares with a tolerance because the sine and cosine of a float quarter turn leave tiny
// remainders where the exact answer is 0.
void expectNear(d3dx::Vector3 actual, d3dx::Vector3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(SceneObject, NewObjectHasTheDefaultsOthersRelyOn) {
    const SceneObject o;
    EXPECT_EQ(o.type, ObjectType::Standard);
    EXPECT_EQ(o.mesh, nullptr);
    EXPECT_EQ(o.boundCentre, (d3dx::Vector3{0, 0, 0}));
    // The unit sphere at the origin stands in while there is no mesh, and removing a mesh brings
    // it back.
    EXPECT_EQ(o.boundRadius, 1.0f);
    EXPECT_EQ(o.boundRadiusSq, 1.0f);
    EXPECT_EQ(o.objectIndex, -1);
    EXPECT_EQ(o.movingIndex, -1);
    EXPECT_TRUE(o.collidable && o.lit && o.receivesShadows && o.castsShadows && o.terFlag && o.writesRecord);
    // An object starts out invisible and is seen only once a view cull has accepted it.
    EXPECT_FALSE(o.dynamic || o.alphaBlend || o.alphaTest || o.faceSorted || o.visible || o.twoSided ||
                 o.specular || o.hidden || o.noCollide || o.scaled);
    EXPECT_EQ(o.shadowLod, -1);
    EXPECT_EQ(o.scale, (d3dx::Vector3{1, 1, 1}));
    EXPECT_TRUE(d3dx::matrixIsIdentity(o.worldMatrix));
    EXPECT_EQ(o.gridColMin, -1);
    EXPECT_EQ(o.gridRowMax, -1);
    EXPECT_EQ(o.scene, nullptr);
    EXPECT_FALSE(o.collisionModel || o.faceSorter || o.shadowRasters || o.shadowTextures);
}

TEST(SceneObject, TakesItsMeshBoundsAndDropsThemWithTheMesh) {
    testrig::MeshShelf shelf;
    mesh::Mesh& box = shelf.box({0, 0, 0}, {2, 4, 4});
    SceneObject o(&box);
    EXPECT_EQ(o.mesh, &box);
    // The sphere sits at the middle of the box and reaches its corners: half sizes 1, 2 and 2 give
    // sqrt(1 + 4 + 4) = 3.
    EXPECT_EQ(o.boundCentre, (d3dx::Vector3{1, 2, 2}));
    EXPECT_FLOAT_EQ(o.boundRadius, 3.0f);
    EXPECT_FLOAT_EQ(o.boundRadiusSq, 9.0f);
    EXPECT_EQ(o.meshBounds.maximum, (d3dx::Vector3{2, 4, 4}));

    o.setModel(nullptr);
    EXPECT_EQ(o.boundCentre, (d3dx::Vector3{0, 0, 0}));
    EXPECT_EQ(o.boundRadius, 1.0f);
    EXPECT_EQ(o.boundRadiusSq, 1.0f);
}

// The rotation holds yaw, pitch and roll in x, y and z, in radians.
struct PlacementCase {
    const char* name;
    d3dx::Vector3 rotation;
    d3dx::Vector3 nose;   // where the local +Z axis points
    d3dx::Vector3 right;  // where the local +X axis points
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, TurnsByYawThenPitchThenRoll) {
    SceneObject o;
    o.rotation = GetParam().rotation;
    o.position = {10, 20, 30};
    o.updateWorldMatrix();
    const d3dx::Vector3 origin{10, 20, 30};
    // Taking the position away leaves the pure direction, so the turn and the translation are
    // checked apart.
    expectNear(d3dx::vec3TransformCoord({0, 0, 1}, o.worldMatrix) - origin, GetParam().nose);
    expectNear(d3dx::vec3TransformCoord({1, 0, 0}, o.worldMatrix) - origin, GetParam().right);
    expectNear(d3dx::vec3TransformCoord({0, 0, 0}, o.worldMatrix), origin);
}

// The combined cases trace the order. Yaw takes the nose to +X and the right wing to -Z; pitch
// about that wing drops the nose to -Y and leaves the wing where it is; roll about the nose then
// brings the wing from -Z to +X. Another order would give other axes.
INSTANTIATE_TEST_SUITE_P(
    Angles, PlacementTest,
    ::testing::Values(PlacementCase{"none", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
                      PlacementCase{"yaw_turns_nose_to_plus_x", {kQuarterTurn, 0, 0}, {1, 0, 0}, {0, 0, -1}},
                      PlacementCase{"pitch_puts_nose_down", {0, kQuarterTurn, 0}, {0, -1, 0}, {1, 0, 0}},
                      PlacementCase{"roll_raises_right_wing", {0, 0, kQuarterTurn}, {0, 0, 1}, {0, 1, 0}},
                      // Pitch turns about the yawed wing axis, not the world X axis.
                      PlacementCase{"yaw_then_pitch", {kQuarterTurn, kQuarterTurn, 0}, {0, -1, 0}, {0, 0, -1}},
                      // Roll turns about the nose after yaw and pitch.
                      PlacementCase{"yaw_pitch_roll", {kQuarterTurn, kQuarterTurn, kQuarterTurn}, {0, -1, 0},
                                    {1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneObjectPlacement, IsTheYawPitchRollRotationBetweenScaleAndTranslation) {
    SceneObject o;
    o.rotation = {0.7f, -0.4f, 2.1f};
    o.position = {-3, 5, 8};
    o.scale = {2, 0.5f, 3};
    o.updateWorldMatrix();
    // Row vectors are multiplied from the left, so the scale acts first, along the model's own
    // axes, then the turn, then the move. With unequal scales a swap of the first two factors
    // would skew the object.
    const d3dx::Matrix expected = d3dx::matrixScaling(2, 0.5f, 3) * d3dx::matrixRotationYawPitchRoll(0.7f, -0.4f, 2.1f) *
                                  d3dx::matrixTranslation(-3, 5, 8);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(o.worldMatrix.m[r][c], expected.m[r][c], 1e-5f) << r << "," << c;
    }
    // The rotation matrix leaves the scale out.
    const d3dx::Matrix rigid = o.rotationMatrix();
    expectNear(d3dx::vec3TransformNormal({0, 0, 1}, rigid),
               d3dx::vec3TransformNormal({0, 0, 1}, d3dx::matrixRotationYawPitchRoll(0.7f, -0.4f, 2.1f)));
    // The matrix from rotationMatrix carries the position as well, so it is a full placement
    // without the scale.
    expectNear(d3dx::vec3TransformCoord({0, 0, 0}, rigid), {-3, 5, 8});
}

TEST(SceneObjectPlacement, MovesTheBoundingSphereWithTheMeshAndTheLargestScale) {
    testrig::MeshShelf shelf;
    SceneObject o(&shelf.box({0, -1, -1}, {2, 1, 1}));  // centre (1, 0, 0), radius sqrt(3)
    o.position = {100, 0, 0};
    o.rotation = {kQuarterTurn, 0, 0};
    o.scale = {0.5f, 3, 1};
    o.updateWorldMatrix();
    // The model centre (1, 0, 0) shrinks to (0.5, 0, 0), the quarter yaw takes it to (0, 0, -0.5),
    // and the position adds 100 in x.
    expectNear(o.boundCentre, {100, 0, -0.5f});
    EXPECT_EQ(o.shadowCentre, o.boundCentre);
    // The largest scale, 3, applies even though it acts along one axis only, so the sphere may be
    // too big but never too small for the mesh.
    EXPECT_FLOAT_EQ(o.boundRadius, std::sqrt(3.0f) * 3);
    EXPECT_FLOAT_EQ(o.boundRadiusSq, o.boundRadius * o.boundRadius);

    // Without a mesh the unit sphere stays where it is.
    SceneObject bare;
    bare.position = {5, 5, 5};
    bare.updateWorldMatrix();
    EXPECT_EQ(bare.boundCentre, (d3dx::Vector3{0, 0, 0}));
    EXPECT_EQ(bare.boundRadius, 1.0f);
}

// The stored scale is what the object holds after the update, which can differ from what was set.
struct ScaleCase {
    const char* name;
    d3dx::Vector3 scale;
    d3dx::Vector3 stored;
    bool scaled;
};

class ScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// The raised value is written back into scale itself, so a caller reads 0.05 after setting 0. A
// negative scale is raised too: -2 becomes 0.05, which means an object can't be mirrored this way.
TEST_P(ScaleTest, ComponentsAreRaisedToTheSmallestScale) {
    SceneObject o;
    o.scale = GetParam().scale;
    o.updateWorldMatrix();
    EXPECT_EQ(o.scale, GetParam().stored);
    EXPECT_EQ(o.scaled, GetParam().scaled);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaleTest,
                         ::testing::Values(ScaleCase{"unit", {1, 1, 1}, {1, 1, 1}, false},
                                           ScaleCase{"zero", {0, 1, 1}, {0.05f, 1, 1}, true},
                                           ScaleCase{"at_the_minimum", {1, 0.05f, 1}, {1, 0.05f, 1}, true},
                                           ScaleCase{"below_the_minimum", {1, 1, 0.04f}, {1, 1, 0.05f}, true},
                                           ScaleCase{"negative", {-2, 1, 1}, {0.05f, 1, 1}, true},
                                           ScaleCase{"large", {1, 7, 1}, {1, 7, 1}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Going back to a scale of one does not clear the flag. It matters beyond the matrix, since a
// scaled object is placed for collision by rotationMatrix instead of worldMatrix.
TEST(SceneObjectPlacement, ScaledStaysSetOnceScaleIsBackToOne) {
    SceneObject o;
    o.scale = {2, 1, 1};
    o.updateWorldMatrix();
    o.scale = {1, 1, 1};
    o.updateWorldMatrix();
    EXPECT_TRUE(o.scaled);
}

// An object of bounding radius 1 at the origin, in a scene with the given cull ratio.
class DistanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The mesh is assigned directly, not through setModel, so the radius can be set to 1 by
        // hand instead of the box's sqrt(3). The ratio is then simply the squared distance.
        o.mesh = &shelf.box({-1, -1, -1}, {1, 1, 1});
        o.boundRadius = 1;
        o.boundRadiusSq = 1;
        o.scene = &scene;
    }
    testrig::MeshShelf shelf;
    testrig::FakeScene scene;
    SceneObject o;
};

TEST_F(DistanceTest, HidesOnlyBeyondTheCullRatio) {
    scene.ratio = 25000;
    o.visible = true;
    // The key is the squared distance to the eye: 150 * 150 + 50 * 50 = 25000, exactly the cull
    // ratio.
    o.updateDistanceKey({150, 50, 0});
    ASSERT_EQ(o.distanceKey, 25000.0f);
    EXPECT_TRUE(o.visible) << "a ratio equal to the cull ratio stays visible";

    o.updateDistanceKey({0, 0, 158.2f});  // 25027
    EXPECT_FALSE(o.visible);

    // The ratio decides: a large object at the same distance stays.
    o.visible = true;
    // The squared radius of 4 brings the ratio down to 25027 / 4, about 6257, well under 25000.
    o.boundRadiusSq = 4;
    o.updateDistanceKey({0, 0, 158.2f});
    EXPECT_TRUE(o.visible);
}

// With no radius, any distance above zero counts as beyond the ratio, while a distance of exactly
// zero does not hide the object.
TEST_F(DistanceTest, ZeroRadiusIsFarUnlessTheEyeIsOnTheCentre) {
    o.boundRadiusSq = 0;
    o.visible = true;
    o.updateDistanceKey({0, 0, 0});
    EXPECT_TRUE(o.visible);
    o.updateDistanceKey({0, 0, 0.001f});
    EXPECT_FALSE(o.visible);
}

// The cull ratio comes from the scene, so without one there is nothing to compare with, however
// far the eye is.
TEST_F(DistanceTest, WithoutASceneNothingIsHidden) {
    o.scene = nullptr;
    o.visible = true;
    o.updateDistanceKey({0, 0, 1.0e6f});
    EXPECT_TRUE(o.visible);
}

// The expected level for one ratio; -1 means the object is too far for any shadow level.
struct LodCase {
    const char* name;
    bool panorama;
    float ratio;
    int level;
};

class ShadowLodTest : public DistanceTest, public ::testing::WithParamInterface<LodCase> {};

TEST_P(ShadowLodTest, SmallestThresholdAboveTheRatioWins) {
    scene.panorama = GetParam().panorama;
    // 7 is not a valid result, so a call that leaves the level unwritten fails in every case.
    o.shadowLod = 7;
    o.distanceKey = GetParam().ratio;
    o.selectShadowLod();
    EXPECT_EQ(o.shadowLod, GetParam().level);
}

// A threshold belongs to the next level: 31999 gives level 0 and 32000 gives level 1. The panorama
// limits are far wider, ending at 400000 against 10000, so the same object keeps its shadow much
// longer there.
INSTANTIATE_TEST_SUITE_P(Levels, ShadowLodTest,
                         ::testing::Values(LodCase{"panorama_near", true, 0, 0},
                                           LodCase{"panorama_just_below_level_0", true, 31999, 0},
                                           LodCase{"panorama_at_level_0_threshold", true, 32000, 1},
                                           LodCase{"panorama_level_2", true, 100000, 2},
                                           LodCase{"panorama_level_3", true, 399999, 3},
                                           LodCase{"panorama_too_far", true, 400000, -1},
                                           LodCase{"other_level_0", false, 499, 0},
                                           LodCase{"other_at_500", false, 500, 1},
                                           LodCase{"other_level_2", false, 4499, 2},
                                           LodCase{"other_level_3", false, 9999, 3},
                                           LodCase{"other_at_10000", false, 10000, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The old level of 2 has to stay, although a key this large is past the last threshold of both
// sets.
TEST_F(DistanceTest, ShadowLevelNeedsAScene) {
    o.scene = nullptr;
    o.shadowLod = 2;
    o.distanceKey = 1.0e9f;
    o.selectShadowLod();
    EXPECT_EQ(o.shadowLod, 2);
}

// A cube around the origin whose plane normals point inwards, the opposite of the shadow column's
// planes. For a half size of 10, a centre at x = 100 is at -100 + 10 = -90 from the right side,
// far beyond a radius of 1.
CullFrustum boxFrustum(float half) {
    return CullFrustum({d3dx::Plane{1, 0, 0, half}, d3dx::Plane{-1, 0, 0, half}, d3dx::Plane{0, -1, 0, half},
                        d3dx::Plane{0, 1, 0, half}, d3dx::Plane{0, 0, 1, half}, d3dx::Plane{0, 0, -1, half}});
}

TEST_F(DistanceTest, ViewCullRunsOncePerFrameAndNeedsAMesh) {
    o.boundCentre = {0, 0, 0};
    o.frustumCull(boxFrustum(10));
    EXPECT_TRUE(o.visible);
    EXPECT_TRUE(o.viewCulled);
    // Moved out within the same frame: the first answer stands.
    o.boundCentre = {100, 0, 0};
    o.frustumCull(boxFrustum(10));
    EXPECT_TRUE(o.visible);
    // The next frame clears the flags and the cull runs again.
    o.visible = o.viewCulled = false;
    o.frustumCull(boxFrustum(10));
    EXPECT_FALSE(o.visible);
    EXPECT_TRUE(o.viewCulled);

    SceneObject bare;
    // The flag is set beforehand to show that an object without a mesh is actively hidden rather
    // than skipped.
    bare.visible = true;
    bare.frustumCull(boxFrustum(10));
    EXPECT_FALSE(bare.visible);
}

// The sphere is mirrored before it is tested, so the object is judged where its reflection
// appears. The answer is kept for the frame through reflectionCulled, with one exception: an
// object beyond the cull ratio is left unmarked, so that a later call can still accept it.
TEST_F(DistanceTest, ReflectionCullMirrorsTheSphereAndRetriesObjectsBeyondTheRatio) {
    const d3dx::Plane water{0, 1, 0, 0};
    const d3dx::Matrix mirror = d3dx::matrixReflect(water);
    o.boundCentre = {0, 5, 0};  // mirrored to y = -5, below the clip plane's limit
    o.reflectionCull(boxFrustum(10), mirror, water);
    EXPECT_TRUE(o.reflectionVisible);
    EXPECT_TRUE(o.reflectionCulled);

    o.reflectionVisible = o.reflectionCulled = false;
    // The mirrored centre at y = -5 gives -5 + 7 = 2 above this plane, more than the radius of 1,
    // so the sphere is wholly on the rejected side. Unlike the distance case, this answer is final
    // for the frame.
    o.reflectionCull(boxFrustum(10), mirror, d3dx::Plane{0, 1, 0, 7});  // mirrored centre 2 above it
    EXPECT_FALSE(o.reflectionVisible);
    EXPECT_TRUE(o.reflectionCulled);

    o.reflectionVisible = o.reflectionCulled = false;
    o.distanceKey = 30000;
    o.reflectionCull(boxFrustum(10), mirror, water);
    EXPECT_FALSE(o.reflectionVisible);
    EXPECT_FALSE(o.reflectionCulled) << "too far: not marked done";
    // The flags are deliberately not cleared here: the object comes closer and the same frame's
    // next call has to pick it up.
    o.distanceKey = 100;
    o.reflectionCull(boxFrustum(10), mirror, water);
    EXPECT_TRUE(o.reflectionVisible);
    EXPECT_TRUE(o.reflectionCulled);
    // Once done, a later call in the frame changes nothing.
    o.boundCentre = {500, 5, 0};
    o.reflectionCull(boxFrustum(10), mirror, water);
    EXPECT_TRUE(o.reflectionVisible);
}

// Both orders are asked in each case, because either object's flag alone must decide the pair
// whichever object is asked.
TEST(SceneObject, NoCollideOnEitherSideKeepsAPairApart) {
    SceneObject a, b;
    EXPECT_TRUE(a.canCollideWith(b));
    b.noCollide = true;
    EXPECT_FALSE(a.canCollideWith(b));
    EXPECT_FALSE(b.canCollideWith(a));
    b.noCollide = false;
    a.noCollide = true;
    EXPECT_FALSE(a.canCollideWith(b));
    EXPECT_FALSE(b.canCollideWith(a));
}

// Records read with a scene that caches "Barn.x" (a 2 x 2 x 2 box) from a temporary folder.
class SceneObjectRecordTest : public ::testing::Test {
protected:
    // The scene gets the temporary folder before any record is read, so shape files written there
    // by a test are found beside the mesh names.
    void SetUp() override {
        scene.folder = sys::ContentFolder(temp.path());
        scene.addMesh("Barn.x", barn);
    }
    // The error text is cleared first, so a message always belongs to the latest read. The object
    // does not get the scene from this call; the scene only serves the lookups.
    Status read(SceneObject& o, const std::string& text) {
        sys::TokenReader in(text);
        error.clear();
        return o.readObjectRecord(in, scene, error);
    }

    testsupport::TempFolder temp;
    testrig::MeshShelf shelf;
    // Refers to a mesh made by the shelf, so the shelf has to be declared before it: members are
    // initialised in declaration order.
    mesh::Mesh& barn = shelf.box({-1, -1, -1}, {1, 1, 1});
    testrig::FakeScene scene;
    std::string error;
};

TEST_F(SceneObjectRecordTest, PreparesMeshPlacementAndTheBoxCollisionModel) {
    SceneObject o;
    ASSERT_EQ(read(o, "ALPHA 0 0 0 barn.X POS 10 2 -4 OR 1.5707964 0 0 SC 1 1 1 TER 0 2.5 MISC 0 1 1"), S_OK)
        << error;
    EXPECT_EQ(o.mesh, &barn) << "looked up without regard to case";
    EXPECT_EQ(o.modelName, "barn.X");
    // The box is centred on its own origin, so the yaw in the record does not move the sphere's
    // centre away from the position.
    expectNear(o.boundCentre, {10, 2, -4});
    EXPECT_FLOAT_EQ(o.boundRadius, std::sqrt(3.0f));
    EXPECT_TRUE(o.specular);
    EXPECT_FALSE(o.terFlag);
    EXPECT_EQ(o.terValue, 2.5f);
    EXPECT_FALSE(o.scaled);
    // Until the loader sets it, distance hiding and shadow level selection leave the object as it
    // is.
    EXPECT_EQ(o.scene, nullptr) << "the loader gives the scene";
    ASSERT_TRUE(o.collisionModel);
    // No shape file: one box of the mesh bounds, placed by the world matrix, standing still.
    EXPECT_EQ(o.collisionModel->shapeCount(), 1);
    EXPECT_EQ(o.collisionModel->localShape(0).type(), ShapeType::Generic);
    // An unscaled object uses its world matrix for both transforms. They have to start equal, or
    // the first step would see a movement from somewhere else.
    EXPECT_EQ(o.collisionModel->currentTransform(), o.worldMatrix);
    EXPECT_EQ(o.collisionModel->previousTransform(), o.worldMatrix);
    EXPECT_EQ(o.collisionModel->lastTranslation(), (d3dx::Vector3{0, 0, 0}));
    EXPECT_FALSE(o.faceSorter);
}

// The scale goes into the shape itself, where 0.5 * 2 gives a radius of 1, and the placement then
// leaves it out. Using worldMatrix here would apply the scale twice.
TEST_F(SceneObjectRecordTest, AScaledObjectCollidesThroughItsScaledShapeFileAndRigidPlacement) {
    temp.write("barn.shp", "SHAPES 1\nSPHERE 0\n    CENTER_POSITION: 0 1 0\n    RADIUS: 0.5\n");
    SceneObject o;
    ASSERT_EQ(read(o, "ALPHA 0 0 0 barn.x POS 1 2 3 OR 0 0 0.5 SC 2 2 2 TER 1 0 MISC 0 0 1"), S_OK) << error;
    EXPECT_TRUE(o.scaled);
    ASSERT_TRUE(o.collisionModel);
    ASSERT_EQ(o.collisionModel->shapeCount(), 1);
    EXPECT_EQ(o.collisionModel->localShape(0).type(), ShapeType::Sphere);
    EXPECT_FLOAT_EQ(o.collisionModel->localShape(0).radius(), 1.0f);
    EXPECT_EQ(o.collisionModel->currentTransform(), o.rotationMatrix());
    EXPECT_EQ(o.collisionModel->previousTransform(), o.rotationMatrix());
}

// Names that leave an object without a mesh, either because they say so or because the scene has
// no such mesh.
struct MeshlessName {
    const char* name;
    const char* model;
    // Whether the scene's mesh cache is asked for it.
    bool lookedUp;
};

class SceneObjectMeshlessRecordTest : public SceneObjectRecordTest,
                                      public ::testing::WithParamInterface<MeshlessName> {};

// A missing mesh is no error: the read succeeds and the object merely has nothing to show or hit.
// The word NULL, in any mix of cases, skips the lookup, whereas an unknown name is asked for once.
TEST_P(SceneObjectMeshlessRecordTest, LeavesAnObjectThatIsNeverSeenAndWritesTheNameBack) {
    const MeshlessName& c = GetParam();
    SceneObject o;
    ASSERT_EQ(read(o, std::string("ALPHA 1 1 0 ") + c.model + " POS 5 5 5 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1"),
              S_OK)
        << error;
    EXPECT_EQ(o.mesh, nullptr);
    EXPECT_FALSE(o.collisionModel);
    EXPECT_EQ(o.boundRadius, 1.0f);
    // The record places the object at (5, 5, 5), but without a mesh the bounds stay at the origin.
    EXPECT_EQ(o.boundCentre, (d3dx::Vector3{0, 0, 0}));
    EXPECT_EQ(o.modelName, c.model);
    EXPECT_EQ(scene.requests, c.lookedUp ? std::vector<std::string>{c.model} : std::vector<std::string>{});

    RecordWriter out;
    o.writeObjectRecord(out);
    // The name goes out with its original spelling, such as nuLL, so loading and saving does not
    // lose a reference to a mesh that could not be found.
    EXPECT_NE(out.text().find(std::string("\t") + c.model + "  \t"), std::string::npos) << out.text();
}

INSTANTIATE_TEST_SUITE_P(Names, SceneObjectMeshlessRecordTest,
                         ::testing::Values(MeshlessName{"null_upper", "NULL", false},
                                           MeshlessName{"null_mixed_case", "nuLL", false},
                                           MeshlessName{"missing_file", "shed.x", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sorter is built only on request: a record whose ALPHA values are all 0 ends up without one.
TEST_F(SceneObjectRecordTest, AFaceSortedRecordGetsItsSorter) {
    SceneObject o;
    ASSERT_EQ(read(o, "ALPHA 1 0 1 Barn.x POS 0 0 0 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1"), S_OK) << error;
    EXPECT_TRUE(o.faceSorted);
    EXPECT_TRUE(o.faceSorter);
}

// The record breaks off inside POS, after the ALPHA part and the mesh name have been read. The
// object must still hold its old values, so the fields may be taken over only once the whole
// record has been parsed.
TEST_F(SceneObjectRecordTest, ARefusedRecordLeavesTheObjectAsItWas) {
    SceneObject o;
    o.position = {7, 7, 7};
    o.modelName = "old.x";
    EXPECT_EQ(read(o, "ALPHA 0 0 0 barn.x POS 1 2"), E_FAIL);
    // The message names the part of the record that failed.
    EXPECT_NE(error.find("POS"), std::string::npos) << error;
    EXPECT_EQ(o.position, (d3dx::Vector3{7, 7, 7}));
    EXPECT_EQ(o.modelName, "old.x");
    EXPECT_EQ(o.mesh, nullptr);
    EXPECT_FALSE(o.collisionModel);
    EXPECT_TRUE(scene.requests.empty()) << "no mesh is fetched for a refused record";
}

// The matrices are compared exactly, not within a tolerance, so the written numbers have to read
// back to a placement with the very same floats. The scale and rotation differ in every component
// to expose swapped fields.
TEST_F(SceneObjectRecordTest, AWrittenObjectReadsBackTheSame) {
    SceneObject o;
    ASSERT_EQ(read(o, "ALPHA 1 1 0 Barn.x POS 12.25 -3.5 1000.125 OR 0.1 0.2 0.3 SC 1 3 0.5 TER 0 4.75 MISC 1 1 0"),
              S_OK)
        << error;
    o.type = ObjectType::Tree;
    RecordWriter out;
    o.writeObjectRecord(out);

    sys::TokenReader in(out.text());
    std::string word, name;
    // The writer puts the type in front, but readObjectRecord starts at ALPHA. The caller has to
    // take the TYPE word and the name off the reader first, and sets the type itself.
    ASSERT_TRUE(in.word(word) && in.word(name));
    EXPECT_EQ(word, "TYPE");
    EXPECT_EQ(typeFromName(name), static_cast<int>(ObjectType::Tree));
    SceneObject copy;
    ASSERT_EQ(copy.readObjectRecord(in, scene, error), S_OK) << error;
    EXPECT_EQ(copy.worldMatrix, o.worldMatrix);
    EXPECT_EQ(copy.modelName, o.modelName);
    EXPECT_EQ(copy.terValue, 4.75f);
    EXPECT_EQ(copy.alphaBlend, o.alphaBlend);
    EXPECT_EQ(copy.twoSided, o.twoSided);
    EXPECT_EQ(copy.lit, o.lit);

    // An object can opt out of being saved; the writer then gets nothing at all, not even the
    // type.
    o.writesRecord = false;
    RecordWriter silent;
    o.writeObjectRecord(silent);
    EXPECT_TRUE(silent.text().empty());
}

// A mesh name and the shape file that has to be found for it.
struct ShapeNameCase {
    const char* name;
    const char* model;
    const char* shapeFile;
};

class ShapeFileBesideTheMeshTest : public SceneObjectRecordTest, public ::testing::WithParamInterface<ShapeNameCase> {};

// A mesh without a shape file gets a Generic box, so finding a Sphere proves that the file was the
// one read.
TEST_P(ShapeFileBesideTheMeshTest, ReplacesTheExtensionFromTheLastPoint) {
    scene.addMesh(GetParam().model, barn);
    temp.write(GetParam().shapeFile, "SHAPES 1 SPHERE 0 CENTER_POSITION: 0 0 0 RADIUS: 0.75");
    SceneObject o;
    const std::string record =
        std::string("ALPHA 0 0 0 ") + GetParam().model + " POS 0 0 0 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1";
    ASSERT_EQ(read(o, record), S_OK) << error;
    ASSERT_TRUE(o.collisionModel);
    EXPECT_EQ(o.collisionModel->localShape(0).type(), ShapeType::Sphere);
}

// Only what follows the last point is replaced, so a.b.x keeps its a.b. A name with no point
// leaves nothing in front of the extension, giving .shp. The subfolder case also needs the file
// lookup to accept a backslash and a different letter case.
INSTANTIATE_TEST_SUITE_P(Names, ShapeFileBesideTheMeshTest,
                         ::testing::Values(ShapeNameCase{"plain", "tree.x", "tree.shp"},
                                           ShapeNameCase{"two_points", "a.b.x", "a.b.shp"},
                                           ShapeNameCase{"no_point", "model", ".shp"},
                                           ShapeNameCase{"in_a_subfolder", "trees\\Pine.qxx", "trees/pine.shp"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The caller's earlier model has to survive, neither replaced nor reset to null. Comparing the raw
// pointer taken beforehand shows that it is the same object and not an equal one.
TEST(SceneObjectCollision, WithoutAMeshTheOutPlaceIsNotWritten) {
    SceneObject o;
    auto kept = collisionModelFromMesh(MeshBounds::fromBox({0, 0, 0}, {1, 1, 1}));
    CollisionModel* before = kept.get();
    o.loadCollisionModel(kept, sys::ContentFolder(), "tree.x", nullptr);
    EXPECT_EQ(kept.get(), before);
}

}  // namespace
}  // namespace world
