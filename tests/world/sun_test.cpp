// The sun's glare on the recording device: its record, the square it builds, the view
// and occlusion tests, growing and turning over driven time, and the states its draw
// sets and undoes.

#include "world/sky/sun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "tests/world/sky_object_rig.h"

namespace world {
namespace {

using testrig::rowOf;

// Holds the values a newly constructed sun has, in the exact form it writes them, including the
// doubled space and the tabs. The writing test compares the text character by character, so the
// separators matter. The speed is pi / 256.
constexpr const char* kDefaultRecord =
    "SIZE 1000 4000  \tPOS 5000 5000 -5000 \tSPD 0.012271847 \tCOL1 1 1 1 \tCOL2 0 0 0 \t";

// Shared setup for the sun tests. The sun is built over eye and environmentPass, and tests change
// those two afterwards and expect the next call to follow, so they act as the frame's inputs.
class SunTest : public ::testing::Test {
protected:
    // Returns the status instead of asserting it, so tests of bad records can examine both the
    // failure and its message.
    Status read(const std::string& text, std::string& error) {
        sys::TokenReader in(text);
        return sun.readObjectRecord(in, scene, error);
    }
    // For records that must parse. ASSERT_EQ needs a void function and leaves only this helper
    // when it fails, with the reader's message in the output.
    void readOk(const std::string& text) {
        std::string error;
        ASSERT_EQ(read(text, error), S_OK) << error;
    }
    // One frame as the frame renderer runs it: view test, occlusion test, growth.
    void frame(const CullFrustum& frustum, float dtSeconds) {
        // The order matters: the view test decides onScreen, the occlusion test can then only
        // clear it, and animate grows or shrinks the glare by the result.
        sun.frustumCull(frustum);
        sun.sunOcclusionTest(scene.objects, eye);
        sun.animate(dtSeconds);
    }
    // Row 0 is where the world matrix sends the local x axis. Rotation does not change its length,
    // so the length is the scale. The square reaches from -1 to 1, so this is half its edge.
    float outerSize() const { return d3dx::vec3Length(rowOf(sun.worldMatrix, 0)); }

    testrig::DrawRig rig;
    testrig::AskedTextures textures;
    testrig::FakeScene scene;
    d3dx::Vector3 eye{0, 0, 0};
    bool environmentPass = false;
    // Declared last because it is constructed from the members above and must be destroyed before
    // them.
    Sun sun{eye, environmentPass, *rig.device, textures};
};

// No record is read here, so these are the constructor's values. The mesh stays null until a
// record has been read, and visible stays false until a view test has run.
TEST_F(SunTest, StartsAsAnUnculledBlendedObjectThatNeverCollidesOrShadows) {
    EXPECT_EQ(sun.type, ObjectType::Sun);
    EXPECT_TRUE(sun.dynamic);
    EXPECT_TRUE(sun.alphaBlend);
    EXPECT_FALSE(sun.collidable);
    EXPECT_FALSE(sun.visible);
    EXPECT_FALSE(sun.receivesShadows);
    EXPECT_FALSE(sun.castsShadows);
    EXPECT_EQ(sun.position, (d3dx::Vector3{5000, 5000, -5000}));
    EXPECT_FLOAT_EQ(sun.spinSpeed, 3.14159265f / 256.0f);
    EXPECT_EQ(sun.mesh, nullptr);
}

TEST_F(SunTest, RecordBuildsTheTexturedSquareAndPlacesTheBoundingSphere) {
    // A translation is put in first so that the identity check below shows that reading resets the
    // matrix.
    sun.worldMatrix = d3dx::matrixTranslation(1, 2, 3);
    // Every number differs from the default of its field, so a field that was skipped or swapped
    // would show.
    readOk("SIZE 500 2500  \tPOS 100 200 300 \tSPD 0.5 \tCOL1 1 0.5 0.25 \tCOL2 0.1 0.2 0.3 \t");
    EXPECT_FLOAT_EQ(sun.sizeMin, 500);
    EXPECT_FLOAT_EQ(sun.sizeMax, 2500);
    EXPECT_EQ(sun.position, (d3dx::Vector3{100, 200, 300}));
    EXPECT_FLOAT_EQ(sun.spinSpeed, 0.5f);
    EXPECT_EQ(sun.colour1, (d3dx::Vector3{1, 0.5f, 0.25f}));
    EXPECT_EQ(sun.colour2, (d3dx::Vector3{0.1f, 0.2f, 0.3f}));
    EXPECT_TRUE(d3dx::matrixIsIdentity(sun.worldMatrix));
    EXPECT_EQ(sun.boundCentre, sun.position);
    // The sphere is a unit one around the position, independent of SIZE. The glare's extent comes
    // from the matrices that animate builds.
    EXPECT_FLOAT_EQ(sun.boundRadius, 1.0f);
    EXPECT_FLOAT_EQ(sun.boundRadiusSq, 1.0f);

    ASSERT_NE(sun.mesh, nullptr);
    const d3dx::Mesh& square = sun.mesh->meshInterface();
    ASSERT_EQ(square.vertexCount(), 4u);
    ASSERT_EQ(square.faceCount(), 2u);
    // Clockwise from the top left as seen from the -z side, which is the side the normals point
    // to.
    const d3dx::Vector3 corners[4] = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
    // The coordinates stay 1/256 inside each edge of the texture instead of running from 0 to 1.
    const d3dx::Vector2 uvs[4] = {{1 / 256.f, 1 / 256.f}, {255 / 256.f, 1 / 256.f}, {255 / 256.f, 255 / 256.f},
                                  {1 / 256.f, 255 / 256.f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(square.vertices()[i].position, corners[i]) << i;
        EXPECT_EQ(square.vertices()[i].normal, (d3dx::Vector3{0, 0, -1})) << i;
        EXPECT_EQ(square.vertices()[i].texCoord, uvs[i]) << i;
    }
    // Two triangles sharing the diagonal from corner 0 to corner 2. Both run clockwise seen from
    // -z, like the corners, so they face the same way.
    EXPECT_EQ(std::vector<std::uint16_t>(square.indices().begin(), square.indices().end()),
              (std::vector<std::uint16_t>{0, 2, 3, 1, 2, 0}));
    ASSERT_EQ(sun.mesh->materialCount(), 1);
    EXPECT_FLOAT_EQ(sun.mesh->meshMaterials()[0].power, 50.0f);
    EXPECT_EQ(textures.names, (std::vector<std::string>{"sun.qxi"}));

    // Reading again replaces the square rather than adding to it.
    readOk(kDefaultRecord);
    ASSERT_NE(sun.mesh, nullptr);
    // Four vertices again, not eight.
    EXPECT_EQ(sun.mesh->meshInterface().vertexCount(), 4u);
}

TEST_F(SunTest, WrittenRecordKeepsItsSeparatorsAndReadsBackTheSameValues) {
    RecordWriter written;
    sun.writeObjectRecord(written);
    EXPECT_EQ(written.text(), std::string("TYPE SUN  \t") + kDefaultRecord);

    // Values such as 0.1 and -0.3 have no exact binary form, and the comparisons below are exact.
    // The writer must therefore print enough digits for each float to come back unchanged.
    sun.sizeMin = 12.5f;
    sun.sizeMax = 99.25f;
    sun.position = {-1.5f, 7000, 0.1f};
    sun.spinSpeed = -0.3f;
    sun.colour1 = {0.9f, 0.8f, 0.7f};
    sun.colour2 = {0.3f, 0.2f, 0.1f};
    RecordWriter changed;
    sun.writeObjectRecord(changed);

    bool pass = false;
    // A second sun with its own pass flag. It starts from the defaults, so whatever matches the
    // changed sun can only have come through the text.
    Sun copy{eye, pass, *rig.device, textures};
    sys::TokenReader in(changed.text());
    std::string typeWord, type, error;
    // The writer puts TYPE and SUN first, but readObjectRecord starts at SIZE, so these two words
    // have to be consumed beforehand.
    ASSERT_TRUE(in.word(typeWord) && in.word(type));
    EXPECT_EQ(type, "SUN");
    ASSERT_EQ(copy.readObjectRecord(in, scene, error), S_OK) << error;
    EXPECT_EQ(copy.sizeMin, sun.sizeMin);
    EXPECT_EQ(copy.sizeMax, sun.sizeMax);
    EXPECT_EQ(copy.position, sun.position);
    EXPECT_EQ(copy.spinSpeed, sun.spinSpeed);
    EXPECT_EQ(copy.colour1, sun.colour1);
    EXPECT_EQ(copy.colour2, sun.colour2);
    // The reader has to take the whole record, leaving nothing for whatever would be read next.
    EXPECT_TRUE(in.atEnd());

    // With the flag off not even the TYPE prefix is written.
    sun.writesRecord = false;
    RecordWriter none;
    sun.writeObjectRecord(none);
    EXPECT_TRUE(none.text().empty());
}

// One bad record. The name becomes the test's suffix, so it may contain only letters, digits and
// underscores; errorPart is the label that the message must mention.
struct HostileRecord {
    const char* name;
    const char* text;
    const char* errorPart;
};

class SunHostileRecordTest : public SunTest, public ::testing::WithParamInterface<HostileRecord> {};

// Reading is all or nothing. In "ends_in_position" the sizes 1 and 2 parse correctly before POS
// fails, yet the sun must still hold 1000 and 4000. No mesh may be built and no texture requested
// for a refused record.
TEST_P(SunHostileRecordTest, IsRefusedAndChangesNothing) {
    std::string error;
    EXPECT_EQ(read(GetParam().text, error), E_FAIL);
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
    EXPECT_EQ(sun.mesh, nullptr);
    EXPECT_FLOAT_EQ(sun.sizeMin, 1000);
    EXPECT_FLOAT_EQ(sun.sizeMax, 4000);
    EXPECT_EQ(sun.position, (d3dx::Vector3{5000, 5000, -5000}));
    EXPECT_EQ(sun.colour1, (d3dx::Vector3{1, 1, 1}));
    EXPECT_TRUE(textures.names.empty());
}

// Each case breaks one place: no text at all, a field cut short, a word where a number belongs,
// 1e39 which exceeds the largest float (about 3.4e38), a nan, and a last colour lacking one
// component after everything else was valid.
INSTANTIATE_TEST_SUITE_P(
    Records, SunHostileRecordTest,
    ::testing::Values(HostileRecord{"empty", "", "SIZE"},
                      HostileRecord{"ends_in_position", "SIZE 1 2 POS 1 2", "POS"},
                      HostileRecord{"word_for_number", "SIZE 1 big POS 1 2 3 SPD 1 COL1 1 1 1 COL2 0 0 0", "SIZE"},
                      HostileRecord{"overflowing_size", "SIZE 1 1e39 POS 1 2 3 SPD 1 COL1 1 1 1 COL2 0 0 0", "SIZE"},
                      HostileRecord{"nan_speed", "SIZE 1 2 POS 1 2 3 SPD nan COL1 1 1 1 COL2 0 0 0", "SPD"},
                      HostileRecord{"ends_in_last_colour", "SIZE 1 2 POS 1 2 3 SPD 1 COL1 1 1 1 COL2 0 0", "COL2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SunTest, ViewTestIgnoresTheFarPlaneAndABackwardSunIsNotOnScreen) {
    readOk(kDefaultRecord);
    // Looking at the sun: on screen although it lies far beyond the far plane.
    sun.frustumCull(testrig::frustumLooking(rig, eye, sun.position));
    EXPECT_TRUE(sun.visible);
    EXPECT_TRUE(sun.onScreen);
    // Looking away: still visible (it is drawn small) but not on screen.
    sun.visible = false;
    // visible was cleared just before, so the call itself has to set it again. With the eye at the
    // origin, the negated position is the point directly behind a camera that faces the sun.
    sun.frustumCull(testrig::frustumLooking(rig, eye, -1.0f * sun.position));
    EXPECT_TRUE(sun.visible);
    EXPECT_FALSE(sun.onScreen);
}

TEST_F(SunTest, GrowsFullyWithinATenthOfASecondInViewAndShrinksBehindTheCamera) {
    readOk(kDefaultRecord);
    // Starts from a known size. Fade then rises by 10 per second, so 0.05 s gives 0.5 and a size
    // of 1000 + 0.5 * (4000 - 1000) = 2500.
    sun.fade = 0.0f;
    const CullFrustum toward = testrig::frustumLooking(rig, eye, sun.position);
    const CullFrustum away = testrig::frustumLooking(rig, eye, -1.0f * sun.position);

    frame(toward, 0.05f);
    EXPECT_NEAR(sun.fade, 0.5f, 1e-6f);
    EXPECT_NEAR(outerSize(), 2500.0f, 0.05f);
    frame(toward, 0.05f);
    EXPECT_FLOAT_EQ(sun.fade, 1.0f);
    EXPECT_NEAR(outerSize(), 4000.0f, 0.05f);
    // The inner square is nine tenths of the outer one: 0.9 * 4000 = 3600.
    EXPECT_NEAR(d3dx::vec3Length(rowOf(sun.innerMatrix, 0)), 3600.0f, 0.05f);
    // A whole second would add 10 to the fade; it must stop at 1.
    frame(toward, 1.0f);
    EXPECT_FLOAT_EQ(sun.fade, 1.0f);

    // Three frames make 0.12 s, slightly more than the tenth of a second a full change takes, so
    // the fade has to stop at 0 and not go negative. The size then rests at its minimum of 1000.
    for (int i = 0; i < 3; ++i) frame(away, 0.04f);
    EXPECT_FLOAT_EQ(sun.fade, 0.0f);
    EXPECT_NEAR(outerSize(), 1000.0f, 0.05f);
}

// An eye far from the origin, where the glare point (eye + position) and the position
// itself lie in quite different directions.
constexpr d3dx::Vector3 kFarEye{10000, 10000, -10000};

TEST_F(SunTest, SquaresSitAtTheEyePlusThePositionFacingTheEyeAndTurnOppositeWays) {
    readOk(kDefaultRecord);
    eye = kFarEye;
    // Set by hand because no view test runs here; animate works from this flag alone.
    sun.onScreen = true;
    // Two seconds at pi / 256 per second turn the squares by about 0.0245 radians and are more
    // than enough to grow them fully.
    sun.animate(2.0f);
    EXPECT_FLOAT_EQ(sun.spinAngle, 2.0f * sun.spinSpeed);

    const d3dx::Vector3 expected = eye + sun.position;
    for (const d3dx::Matrix* m : {&sun.worldMatrix, &sun.innerMatrix}) {
        // Transforming the local origin yields the square's centre in the world, here (15000,
        // 15000, -15000).
        const d3dx::Vector3 centre = d3dx::vec3TransformCoord({0, 0, 0}, *m);
        EXPECT_NEAR(centre.x, expected.x, 0.01f);
        EXPECT_NEAR(centre.y, expected.y, 0.01f);
        EXPECT_NEAR(centre.z, expected.z, 0.01f);
        // The squares' -z face points from the glare straight back at the eye.
        const d3dx::Vector3 face = d3dx::vec3NormalizeExact(d3dx::vec3TransformNormal({0, 0, -1}, *m));
        const d3dx::Vector3 back = d3dx::vec3NormalizeExact(eye - expected);
        // A dot product above 0.9999 means the two directions are less than one degree apart.
        EXPECT_GT(d3dx::vec3Dot(face, back), 0.9999f);
    }
    EXPECT_EQ(sun.boundCentre, expected);
    // The outer square's x axis is turned by +angle, the inner one's by -angle, about the
    // same facing: the angle between them is twice the spin.
    const d3dx::Vector3 outerX = d3dx::vec3NormalizeExact(rowOf(sun.worldMatrix, 0));
    const d3dx::Vector3 innerX = d3dx::vec3NormalizeExact(rowOf(sun.innerMatrix, 0));
    // Rounding can push the dot product of two unit vectors just past 1, where acos returns nan,
    // hence the clamp. The expected angle is about 0.049 radians.
    EXPECT_NEAR(std::acos(std::clamp(d3dx::vec3Dot(outerX, innerX), -1.0f, 1.0f)), 2.0f * sun.spinAngle, 1e-3f);
}

TEST_F(SunTest, FromAFarEyeTheGlarePointDecidesWhetherTheSunIsOnScreen) {
    readOk(kDefaultRecord);
    eye = kFarEye;
    // The target is the glare point (15000, 15000, -15000), straight ahead of this eye.
    sun.frustumCull(testrig::frustumLooking(rig, eye, eye + sun.position));
    EXPECT_TRUE(sun.onScreen);
    // Looking at the position itself from there is looking away from the glare.
    sun.frustumCull(testrig::frustumLooking(rig, eye, sun.position));
    EXPECT_FALSE(sun.onScreen);
    // The glare point mirrored through the eye, so the camera faces exactly the other way. The sun
    // remains visible, since off screen it is still drawn, only small.
    sun.frustumCull(testrig::frustumLooking(rig, eye, eye - sun.position));
    EXPECT_FALSE(sun.onScreen);
    EXPECT_TRUE(sun.visible);
}

// The line of sight runs along the y axis. A cross product with that axis is zero there, and
// normalising it would fill the matrix with non-finite values, so each element is checked before
// the direction is.
TEST_F(SunTest, ASunStraightOverheadStillFacesTheEye) {
    readOk("SIZE 1000 4000 POS 0 5000 0 SPD 0 COL1 1 1 1 COL2 0 0 0");
    eye = {0, 10, 0};
    sun.onScreen = true;
    sun.animate(0.1f);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) ASSERT_TRUE(std::isfinite(sun.worldMatrix.m[r][c])) << r << c;
    }
    const d3dx::Vector3 face = d3dx::vec3NormalizeExact(d3dx::vec3TransformNormal({0, 0, -1}, sun.worldMatrix));
    // The glare hangs at (0, 5010, 0) above an eye at (0, 10, 0), so the face has to point
    // straight down.
    EXPECT_NEAR(face.y, -1.0f, 1e-4f);
    // A tenth of a second is enough to reach full size from any starting fade.
    EXPECT_NEAR(outerSize(), 4000.0f, 0.05f);
}

TEST_F(SunTest, SortKeyPutsTheSunOnScreenLastAmongBlendedObjects) {
    readOk(kDefaultRecord);
    scene.ratio = 1.0f;  // the sun is never hidden by the cull ratio
    sun.visible = true;
    sun.onScreen = true;
    sun.updateDistanceKey({0, 0, 0});
    // Blended objects are drawn from the largest key to the smallest. Squared distances are never
    // negative, so this key puts the sun after all of them.
    EXPECT_FLOAT_EQ(sun.distanceKey, -100000000.0f);
    sun.onScreen = false;
    sun.updateDistanceKey({0, 0, 0});
    // Off screen it gets the ordinary squared distance: 3 * 5000 * 5000 = 75000000.
    EXPECT_FLOAT_EQ(sun.distanceKey, 75000000.0f);
    EXPECT_TRUE(sun.visible);
}

// Each test starts with a readable sun already on screen, because the occlusion test does nothing
// for one that is not. The eye is at the origin unless a test moves it.
class SunOcclusionTest : public SunTest {
protected:
    void SetUp() override {
        readOk(kDefaultRecord);
        sun.onScreen = true;
    }
    // A box of half-size 10 around `centre`, placed by its world matrix.
    SceneObject& blocker(d3dx::Vector3 centre, ObjectType type = ObjectType::Standard) {
        // The box is built around its own origin and moved by the world matrix, so a hit also
        // depends on the occlusion test applying that matrix.
        auto object = std::make_unique<SceneObject>(&rig.box({-10, -10, -10}, {10, 10, 10}));
        object->position = centre;
        // Must follow the position, which otherwise would not be in the matrix.
        object->updateWorldMatrix();
        object->type = type;
        // The scene holds plain pointers and owned keeps the objects alive. Moving the unique_ptr
        // does not move the object, so the pointer stays valid, and clearing the scene's list
        // destroys nothing.
        scene.objects.push_back(object.get());
        owned.push_back(std::move(object));
        return *owned.back();
    }
    std::vector<std::unique_ptr<SceneObject>> owned;
};

TEST_F(SunOcclusionTest, AMeshOnTheLineHidesTheSunEvenBeyondIt) {
    // Well off the line to the sun, which runs along (1, 1, -1), so the ray misses it.
    blocker({100, 100, 100});
    sun.sunOcclusionTest(scene.objects, eye);
    EXPECT_TRUE(sun.onScreen);

    blocker(sun.position * 0.5f);
    sun.sunOcclusionTest(scene.objects, eye);
    EXPECT_FALSE(sun.onScreen);

    sun.onScreen = true;
    scene.objects.clear();
    // Twice as far away as the sun's position. It still hides the sun, so the ray is not cut off
    // at the glare's distance.
    blocker(sun.position * 2.0f);
    sun.sunOcclusionTest(scene.objects, eye);
    EXPECT_FALSE(sun.onScreen);
}

TEST_F(SunOcclusionTest, SkyWaterParticlesAndProjectilesAndMeshlessObjectsHideNothing) {
    // Each of these sits where the previous test showed that a standard object hides the sun, so
    // only the type can make the difference.
    for (ObjectType type : {ObjectType::Sun, ObjectType::Clouds, ObjectType::SkyDome, ObjectType::SkyBox,
                            ObjectType::Water, ObjectType::WaterRef, ObjectType::Part, ObjectType::PartEmit,
                            ObjectType::ThermalObject, ObjectType::Bullet}) {
        blocker(sun.position * 0.5f, type);
    }
    // A standard type that would count if it had a mesh. Together with the null entry added next,
    // it checks that both are skipped without being dereferenced.
    blocker(sun.position * 0.5f).mesh = nullptr;
    scene.objects.push_back(nullptr);
    sun.sunOcclusionTest(scene.objects, eye);
    EXPECT_TRUE(sun.onScreen);

    // Every other type does.
    for (ObjectType type : {ObjectType::TerSquare, ObjectType::Tree, ObjectType::Body, ObjectType::Windmill}) {
        // Removes the previous blocker so that each type is judged alone. onScreen is set again
        // below because the last pass cleared it.
        scene.objects.clear();
        blocker(sun.position * 0.5f, type);
        sun.onScreen = true;
        sun.sunOcclusionTest(scene.objects, eye);
        EXPECT_FALSE(sun.onScreen) << typeName(type);
    }
}

TEST_F(SunOcclusionTest, FromAFarEyeABoxBeforeTheGlareHidesItAndOneOffThatLineDoesNot) {
    eye = kFarEye;
    // On the line from the eye toward the position itself, which is not where the glare is.
    blocker(eye + (sun.position - eye) * 0.5f);
    // The box is at (7500, 7500, -7500), behind an eye that looks out toward (15000, 15000,
    // -15000).
    sun.sunOcclusionTest(scene.objects, eye);
    EXPECT_TRUE(sun.onScreen);

    // At (12500, 12500, -12500), halfway to the glare. The first box stays in the scene, so the
    // change can only come from this one.
    blocker(eye + sun.position * 0.5f);
    sun.sunOcclusionTest(scene.objects, eye);
    EXPECT_FALSE(sun.onScreen);
}

TEST_F(SunOcclusionTest, RaysStartAtTheGivenEyeAndOnlyOnScreenSunsAreTested) {
    // A box that hides the sun from the origin but not from an eye beside it.
    blocker(sun.position * 0.5f);
    // From 500 units higher the ray passes the box by far more than its half-size of 10. The eye
    // passed in differs from the member eye, which shows that the argument sets where the ray
    // starts.
    sun.sunOcclusionTest(scene.objects, {0, 500, 0});
    EXPECT_TRUE(sun.onScreen);
    // An off-screen sun must stay off screen: the test may clear the flag but never raises it.
    sun.onScreen = false;
    sun.sunOcclusionTest(scene.objects, eye);
    EXPECT_FALSE(sun.onScreen);
}

TEST_F(SunTest, EnvironmentPassLeavesCullGrowthDrawingAndOcclusionAlone) {
    readOk(kDefaultRecord);
    // A middle value, so that either growing or shrinking would be noticed.
    sun.fade = 0.5f;
    environmentPass = true;
    const d3dx::Matrix before = sun.worldMatrix;
    sun.frustumCull(testrig::frustumLooking(rig, eye, sun.position));
    EXPECT_FALSE(sun.visible);
    EXPECT_FALSE(sun.onScreen);
    // Set by hand so that the flag itself does not keep the occlusion test from running. The wall
    // below stands on the line and would hide the sun in a normal pass.
    sun.onScreen = true;
    SceneObject wall(&rig.box({-10, -10, -10}, {10, 10, 10}));
    wall.position = sun.position * 0.5f;
    wall.updateWorldMatrix();
    scene.objects.push_back(&wall);
    sun.sunOcclusionTest(scene.objects, eye);
    EXPECT_TRUE(sun.onScreen);
    sun.animate(1.0f);
    EXPECT_FLOAT_EQ(sun.fade, 0.5f);
    EXPECT_FLOAT_EQ(sun.spinAngle, 0.0f);
    EXPECT_EQ(sun.worldMatrix, before);
    // Drops the calls made during setup, so an empty list means that drawGeometry issued none.
    rig.device->clearCalls();
    sun.drawGeometry(*rig.layer);
    EXPECT_TRUE(rig.device->calls().empty());
}

// One draw setup and what is expected of it. zEnable is text because the states gathered at each
// draw are compared as strings.
struct SunDrawCase {
    const char* name;
    float fade;
    d3dx::Vector3 colour1;
    // Depth testing while the squares are drawn.
    const char* zEnable;
    int draws;
};

class SunDrawTest : public SunTest, public ::testing::WithParamInterface<SunDrawCase> {};

TEST_P(SunDrawTest, DrawsAdditivelyAndUndoesEveryState) {
    const SunDrawCase& c = GetParam();
    readOk(kDefaultRecord);
    sun.colour1 = c.colour1;
    sun.colour2 = {0.25f, 0.5f, 0.75f};
    sun.onScreen = true;
    // Zero seconds still builds both matrices. The fade is assigned afterwards, so the case's
    // exact value is what the draw sees.
    sun.animate(0.0f);
    sun.fade = c.fade;
    // Ambient gets an unusual value and fog is switched on, so that restoring a fixed default
    // instead of the earlier state would fail the checks at the end.
    ASSERT_EQ(rig.states->setAmbient(0xFF334455u), S_OK);
    ASSERT_EQ(rig.states->fogOn(), S_OK);
    rig.device->clearCalls();

    sun.drawGeometry(*rig.layer);

    const std::vector<testrig::DrawStates> draws = testrig::statesAtDraws(*rig.device);
    ASSERT_EQ(static_cast<int>(draws.size()), c.draws);
    for (const testrig::DrawStates& d : draws) {
        EXPECT_EQ(d.at("FogEnable"), "0");
        EXPECT_EQ(d.at("light0"), "0");
        EXPECT_EQ(d.at("AlphaBlendEnable"), "1");
        EXPECT_EQ(d.at("Ambient"), std::to_string(0xFFFFFFFFu));
        EXPECT_EQ(d.at("SrcBlend"), std::to_string(gfx::blend::One));
        EXPECT_EQ(d.at("DestBlend"), std::to_string(gfx::blend::InvSrcColor));
        EXPECT_EQ(d.at("ZWriteEnable"), "0");
        // A draw without a ZEnable entry had no such call before it since the list was cleared, so
        // it counts as 1, depth testing on.
        EXPECT_EQ(d.count("ZEnable") ? d.at("ZEnable") : "1", c.zEnable);
    }
    // The outer square in the outer colour, then the inner square in the inner colour.
    char inner[96];
    // %g prints six significant digits, so 0.9f widened to double still comes out as 0.9 and
    // matches the recorded text.
    std::snprintf(inner, sizeof inner, "setMaterial(diffuse %g %g %g 1)", static_cast<double>(c.colour1.x),
                  static_cast<double>(c.colour1.y), static_cast<double>(c.colour1.z));
    // The inner square is the last draw in every case, also when it is the only one.
    EXPECT_EQ(draws.back().at("material"), inner);
    if (c.draws == 2) {
        EXPECT_EQ(draws.front().at("material"), "setMaterial(diffuse 0.25 0.5 0.75 1)");
    }
    d3dx::Matrix world{};
    ASSERT_EQ(rig.device->getTransform(gfx::TransformState::World, world), S_OK);
    // The world transform is not put back: the inner square's matrix is still set after the draw.
    EXPECT_EQ(world, sun.innerMatrix);

    using gfx::RenderState;
    // From here on the checks read the device after the draw. Fog and ambient must equal what was
    // set above, and blending, depth and light 0 must be back to their usual values.
    EXPECT_EQ(rig.renderState(RenderState::FogEnable), 1u);
    EXPECT_EQ(rig.renderState(RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(rig.renderState(RenderState::Ambient), 0xFF334455u);
    EXPECT_EQ(rig.renderState(RenderState::SrcBlend), gfx::blend::SrcAlpha);
    EXPECT_EQ(rig.renderState(RenderState::DestBlend), gfx::blend::InvSrcAlpha);
    EXPECT_EQ(rig.renderState(RenderState::ZEnable), 1u);
    EXPECT_EQ(rig.renderState(RenderState::ZWriteEnable), 1u);
    bool light0 = false;
    ASSERT_EQ(rig.device->getLightEnable(0, light0), S_OK);
    EXPECT_TRUE(light0);
}

// Any fade above 0 turns depth testing off, so the glare covers whatever is in front; at 0 it
// stays on and nearer geometry can hide the small sun. In the last case colour1 has a blue of 0,
// which leaves out the outer square and gives one draw.
INSTANTIATE_TEST_SUITE_P(Fades, SunDrawTest,
                         ::testing::Values(SunDrawCase{"grown_over_everything", 1.0f, {1, 1, 1}, "0", 2},
                                           SunDrawCase{"growing_over_everything", 0.25f, {1, 0.9f, 0.8f}, "0", 2},
                                           SunDrawCase{"shrunk_depth_tested", 0.0f, {1, 1, 1}, "1", 2},
                                           SunDrawCase{"inner_colour_without_blue_inner_only", 1.0f, {1, 0.8f, 0},
                                                       "0", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SunTest, WithoutItsSquareTheSunDrawsNothingAndItIsNeverReflected) {
    // Visible and fully grown, so the missing mesh is the only thing left to stop the draw.
    sun.visible = true;
    sun.fade = 1.0f;
    rig.device->clearCalls();
    sun.drawGeometry(*rig.layer);
    EXPECT_TRUE(rig.device->calls().empty());

    readOk(kDefaultRecord);
    rig.device->clearCalls();
    // The square exists by now, so it is the reflected path itself that draws nothing. The plane
    // is y = 0.
    sun.drawReflected(*rig.layer, d3dx::Plane{0, 1, 0, 0});
    EXPECT_TRUE(rig.device->calls().empty());
}

}  // namespace
}  // namespace world
