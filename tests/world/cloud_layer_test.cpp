// The cloud layer on the recording device: its record, the cone it builds, the drift of
// its texture over driven time, its sort key, and the states its two draws set and undo.

#include "world/sky/cloud_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/world/sky_object_rig.h"

namespace world {
namespace {

using gfx::RenderState;

// The separators matter as much as the values: the writer test compares its output with this text
// character by character, trailing tab included.
constexpr const char* kDefaultRecord =
    "clouds.qxi  \tSIZE 1000 \tRES 25 \tPOS 500 600 \tTEX 1 0 0 \tVEL 15 15  \tFOG 200 1000  \t";

class CloudLayerTest : public ::testing::Test {
protected:
    // The text starts at the texture name, because readObjectRecord expects the words TYPE CLOUDS
    // to have been taken off already.
    Status read(const std::string& text, std::string& error) {
        sys::TokenReader in(text);
        return clouds.readObjectRecord(in, scene, error);
    }
    // An ASSERT in a helper ends the helper and not the test that called it, so tests that look
    // into the mesh assert that it exists before using it.
    void readOk(const std::string& text) {
        std::string error;
        ASSERT_EQ(read(text, error), S_OK) << error;
    }

    testrig::DrawRig rig;
    testrig::AskedTextures textures;
    testrig::FakeScene scene;
    // The layer refers to these four values instead of copying them, so that a draw follows a
    // later change of fogStart. They are declared ahead of clouds so that they are built before it
    // and destroyed after it.
    std::uint32_t backgroundColour = 0xFF102030u;
    float fogStart = 3000.0f;
    float fogEnd = 9000.0f;
    std::uint32_t fogColour = 0xFFCCCCEEu;
    CloudLayer clouds{{backgroundColour, fogStart, fogEnd, fogColour}, *rig.device, textures};
};

TEST_F(CloudLayerTest, StartsVisibleEverywhereBlendedAndWithoutCollisionOrShadows) {
    EXPECT_EQ(clouds.type, ObjectType::Clouds);
    EXPECT_TRUE(clouds.alphaBlend);
    EXPECT_TRUE(clouds.visible);
    EXPECT_TRUE(clouds.reflectionVisible);
    EXPECT_FALSE(clouds.collidable);
    EXPECT_FALSE(clouds.receivesShadows);
    EXPECT_FALSE(clouds.castsShadows);
    EXPECT_FALSE(clouds.dynamic);
    EXPECT_EQ(clouds.mesh, nullptr);

    // Culling never hides it, in the view or in the reflection.
    clouds.visible = clouds.reflectionVisible = false;
    const CullFrustum away = testrig::frustumLooking(rig, {0, 0, 0}, {0, -1, 0});
    // Both flags were switched off first, so the checks below pass only if the cull calls turn
    // them on again; leaving them alone would not be enough.
    clouds.frustumCull(away);
    clouds.reflectionCull(away, d3dx::matrixReflect({0, 1, 0, 0}), {0, 1, 0, 0});
    EXPECT_TRUE(clouds.visible);
    EXPECT_TRUE(clouds.reflectionVisible);
}

TEST_F(CloudLayerTest, DefaultRecordBuildsAConeOfTwentyFourTriangles) {
    readOk(kDefaultRecord);
    ASSERT_NE(clouds.mesh, nullptr);
    const d3dx::Mesh& cone = clouds.mesh->meshInterface();
    // RES 25 gives one apex and 25 ring vertices. The last ring vertex repeats the first, so the
    // ring has 24 sides and 24 triangles.
    ASSERT_EQ(cone.vertexCount(), 26u);
    ASSERT_EQ(cone.faceCount(), 24u);
    EXPECT_EQ(cone.vertices()[0].position, (d3dx::Vector3{0, 600, 0}));
    EXPECT_EQ(cone.vertices()[0].texCoord, (d3dx::Vector2{0.5f, 0.5f}));
    for (std::size_t i = 1; i < cone.vertexCount(); ++i) {
        const d3dx::MeshVertex& v = cone.vertices()[i];
        SCOPED_TRACE("ring vertex " + std::to_string(i));
        EXPECT_FLOAT_EQ(v.position.y, 500.0f);
        EXPECT_NEAR(std::hypot(v.position.x, v.position.z), 1000.0f, 0.01f);
        // The texture lies flat over the cone as seen from above: x = -1000 maps to 0 and x = 1000
        // to 1. The TEX scale is not baked in here; it comes in with the texture matrix.
        EXPECT_NEAR(v.texCoord.x, (v.position.x + 1000.0f) / 2000.0f, 1e-6f);
        EXPECT_NEAR(v.texCoord.y, (v.position.z + 1000.0f) / 2000.0f, 1e-6f);
        // Recomputed from the faces: the cone's normals all lean up or all lean down.
        EXPECT_GT(std::fabs(v.normal.y), 0.5f);
    }
    // Vertex 1 sits one step round; the last closes the ring onto it.
    const float step = 2.0f * 3.14159265f / 24.0f;
    // The step is 15 degrees, so vertex 1 lies near (965.9, 258.8). Vertex 25 is at 25 steps, or
    // 375 degrees, which is the same place up to rounding; hence the tolerance.
    EXPECT_NEAR(cone.vertices()[1].position.x, 1000.0f * std::cos(step), 0.01f);
    EXPECT_NEAR(cone.vertices()[1].position.z, 1000.0f * std::sin(step), 0.01f);
    EXPECT_NEAR(cone.vertices()[25].position.x, cone.vertices()[1].position.x, 0.01f);
    EXPECT_NEAR(cone.vertices()[25].position.z, cone.vertices()[1].position.z, 0.01f);
    const std::vector<std::uint16_t> indices(cone.indices().begin(), cone.indices().end());
    // Triangles fan out from the apex at index 0. The last one, k = 23, joins vertices 24 and 25,
    // so the fan closes without an index that wraps back to 1.
    for (std::uint16_t k = 0; k < 24; ++k) {
        EXPECT_EQ(indices[3 * k], 0);
        EXPECT_EQ(indices[3 * k + 1], k + 1);
        EXPECT_EQ(indices[3 * k + 2], k + 2);
    }
    ASSERT_EQ(clouds.mesh->materialCount(), 1);
    const d3dx::MeshMaterial& material = clouds.mesh->meshMaterials()[0];
    EXPECT_EQ(material.diffuse.a, 1.0f);
    EXPECT_EQ(material.emissive.r, 0.0f);
    EXPECT_EQ(material.specular.r, 0.0f);
    EXPECT_FLOAT_EQ(material.power, 50.0f);
    // One name in the list also shows that the texture was asked for a single time.
    EXPECT_EQ(textures.names, (std::vector<std::string>{"clouds.qxi"}));
    EXPECT_EQ(clouds.modelName, "clouds.qxi");
}

TEST_F(CloudLayerTest, RecordValuesShapeTheConeAndStartTheOffsets) {
    readOk("sky/c.qxi SIZE 250 RES 5 POS 100 300 TEX 2 0.25 0.5 VEL -3 4 FOG 50 700");
    EXPECT_FLOAT_EQ(clouds.cloudTexScale, 2.0f);
    EXPECT_FLOAT_EQ(clouds.driftU, -3.0f);
    EXPECT_FLOAT_EQ(clouds.driftV, 4.0f);
    EXPECT_FLOAT_EQ(clouds.cloudFogStart, 50.0f);
    EXPECT_FLOAT_EQ(clouds.cloudFogEnd, 700.0f);
    // TEX holds the scale and then the start offsets. Reading a record copies those into the
    // running offsets, so the clouds begin already shifted.
    EXPECT_FLOAT_EQ(clouds.texOffsetU, 0.25f);
    EXPECT_FLOAT_EQ(clouds.texOffsetV, 0.5f);
    ASSERT_NE(clouds.mesh, nullptr);
    const d3dx::Mesh& cone = clouds.mesh->meshInterface();
    // RES 5 leaves four sides of 90 degrees each. Vertex 1 therefore lies on the z axis and vertex
    // 2 opposite the starting direction.
    EXPECT_EQ(cone.vertexCount(), 6u);
    EXPECT_EQ(cone.faceCount(), 4u);
    EXPECT_EQ(cone.vertices()[0].position, (d3dx::Vector3{0, 300, 0}));
    EXPECT_FLOAT_EQ(cone.vertices()[2].position.y, 100.0f);
    EXPECT_NEAR(cone.vertices()[1].position.x, 0.0f, 0.01f);  // a quarter turn
    EXPECT_NEAR(cone.vertices()[1].position.z, 250.0f, 0.01f);
}

// The word NULL stands for an untextured layer and is kept as an empty modelName. Writing has to
// turn it back into NULL, or the reader would take SIZE for the texture name.
TEST_F(CloudLayerTest, WithoutATextureTheConeIsUntexturedAndWritesNull) {
    readOk("NULL SIZE 1000 RES 25 POS 500 600 TEX 1 0 0 VEL 15 15 FOG 200 1000");
    ASSERT_NE(clouds.mesh, nullptr);
    EXPECT_TRUE(clouds.modelName.empty());
    EXPECT_FALSE(clouds.mesh->meshMaterials()[0].textureFilename.has_value());
    EXPECT_TRUE(textures.names.empty());
    RecordWriter out;
    clouds.writeObjectRecord(out);
    // rfind from position 0 can match only at the start, so this compares the beginning of the
    // record and leaves the rest open.
    EXPECT_EQ(out.text().rfind("TYPE CLOUDS  \tNULL  \tSIZE 1000 \t", 0), 0u) << out.text();
}

TEST_F(CloudLayerTest, WrittenRecordKeepsItsSeparatorsAndReadsBackTheSameValues) {
    readOk(kDefaultRecord);
    RecordWriter written;
    clouds.writeObjectRecord(written);
    EXPECT_EQ(written.text(), std::string("TYPE CLOUDS  \t") + kDefaultRecord);

    clouds.modelName = "high.qxi";
    clouds.cloudRadius = 1234.5f;
    clouds.cloudResolution = 7;
    clouds.rimHeight = -20.25f;
    // Values such as 0.1, 0.3 and -0.7 have no exact binary form, yet the copies are compared for
    // equality below. The writer must therefore print enough digits for a float to read back
    // unchanged.
    clouds.centreHeight = 0.1f;
    clouds.cloudTexScale = 3.0f;
    // The start offsets are changed while the running ones stay at 0, which shows that the record
    // holds the start and not how far the clouds have drifted.
    clouds.startOffsetU = 0.3f;
    clouds.startOffsetV = -0.7f;
    clouds.driftU = -1.0f;
    clouds.driftV = 2.5f;
    clouds.cloudFogStart = 10.0f;
    clouds.cloudFogEnd = 20000.0f;
    RecordWriter changed;
    clouds.writeObjectRecord(changed);

    CloudLayer copy{{backgroundColour, fogStart, fogEnd, fogColour}, *rig.device, textures};
    sys::TokenReader in(changed.text());
    std::string typeWord, type, error;
    ASSERT_TRUE(in.word(typeWord) && in.word(type));
    EXPECT_EQ(type, "CLOUDS");
    ASSERT_EQ(copy.readObjectRecord(in, scene, error), S_OK) << error;
    // The reader must use up the whole record, trailing separators included, so that whatever
    // follows in a scene text starts at the right word.
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(copy.modelName, clouds.modelName);
    EXPECT_EQ(copy.cloudRadius, clouds.cloudRadius);
    EXPECT_EQ(copy.cloudResolution, clouds.cloudResolution);
    EXPECT_EQ(copy.rimHeight, clouds.rimHeight);
    EXPECT_EQ(copy.centreHeight, clouds.centreHeight);
    EXPECT_EQ(copy.cloudTexScale, clouds.cloudTexScale);
    EXPECT_EQ(copy.startOffsetU, clouds.startOffsetU);
    EXPECT_EQ(copy.startOffsetV, clouds.startOffsetV);
    EXPECT_EQ(copy.driftU, clouds.driftU);
    EXPECT_EQ(copy.driftV, clouds.driftV);
    EXPECT_EQ(copy.cloudFogStart, clouds.cloudFogStart);
    EXPECT_EQ(copy.cloudFogEnd, clouds.cloudFogEnd);

    // An object with writesRecord off leaves no text behind, not even its TYPE words.
    clouds.writesRecord = false;
    RecordWriter none;
    clouds.writeObjectRecord(none);
    EXPECT_TRUE(none.text().empty());
}

// errorPart ties a refusal to the field that caused it, so a case cannot pass because some other
// part of its record was rejected.
struct HostileRecord {
    const char* name;
    const char* text;
    const char* errorPart;
};

class CloudHostileRecordTest : public CloudLayerTest, public ::testing::WithParamInterface<HostileRecord> {};

// The records name a texture and mostly give POS 5 6, unlike the defaults. A reader that stored
// fields as it went would fail here, above all in ends_in_fog, where the bad field comes last; so
// the record has to be checked in full before anything is stored or a texture is asked for.
TEST_P(CloudHostileRecordTest, IsRefusedAndChangesNothing) {
    std::string error;
    EXPECT_EQ(read(GetParam().text, error), E_FAIL);
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
    EXPECT_EQ(clouds.mesh, nullptr);
    EXPECT_TRUE(clouds.modelName.empty());
    EXPECT_FLOAT_EQ(clouds.cloudRadius, 1000.0f);
    EXPECT_EQ(clouds.cloudResolution, 25);
    EXPECT_FLOAT_EQ(clouds.rimHeight, 500.0f);
    EXPECT_TRUE(textures.names.empty());
}

// The limits follow from the mesh. One ring vertex makes no triangle, and 65536 ring vertices plus
// the apex would need index 65536, one more than 16 bits can hold. Common float parsers accept the
// word nan, so a number has to be finite as well as readable.
INSTANTIATE_TEST_SUITE_P(
    Records, CloudHostileRecordTest,
    ::testing::Values(
        HostileRecord{"empty", "", "texture name"},
        HostileRecord{"absolute_texture", "/etc/passwd SIZE 1000 RES 25 POS 5 6 TEX 1 0 0 VEL 1 1 FOG 2 3",
                      "texture name"},
        HostileRecord{"texture_leaving_folder", "../x.qxi SIZE 1000 RES 25 POS 5 6 TEX 1 0 0 VEL 1 1 FOG 2 3",
                      "texture name"},
        HostileRecord{"zero_radius", "c.qxi SIZE 0 RES 25 POS 5 6 TEX 1 0 0 VEL 1 1 FOG 2 3", "SIZE"},
        HostileRecord{"one_ring_vertex", "c.qxi SIZE 1000 RES 1 POS 5 6 TEX 1 0 0 VEL 1 1 FOG 2 3", "RES"},
        HostileRecord{"negative_resolution", "c.qxi SIZE 1000 RES -4 POS 5 6 TEX 1 0 0 VEL 1 1 FOG 2 3", "RES"},
        HostileRecord{"too_many_for_16_bit_indices", "c.qxi SIZE 1000 RES 65536 POS 5 6 TEX 1 0 0 VEL 1 1 FOG 2 3",
                      "RES"},
        HostileRecord{"word_for_resolution", "c.qxi SIZE 1000 RES many POS 5 6 TEX 1 0 0 VEL 1 1 FOG 2 3",
                      "RES"},
        HostileRecord{"nan_drift", "c.qxi SIZE 1000 RES 25 POS 5 6 TEX 1 0 0 VEL nan 1 FOG 2 3", "VEL"},
        HostileRecord{"ends_in_fog", "c.qxi SIZE 1000 RES 25 POS 5 6 TEX 1 0 0 VEL 1 1 FOG 2", "FOG"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloudLayerTest, AnOverLongTextureNameIsRefused) {
    std::string error;
    // The name is 304 characters long and otherwise well formed, so length is the sole ground for
    // refusal. The test does not fix where the limit lies.
    const std::string text = std::string(300, 'a') + ".qxi SIZE 1000 RES 25 POS 5 6 TEX 1 0 0 VEL 1 1 FOG 2 3";
    EXPECT_EQ(read(text, error), E_FAIL);
    EXPECT_NE(error.find("over-long"), std::string::npos) << error;
    EXPECT_EQ(clouds.mesh, nullptr);
}

TEST_F(CloudLayerTest, ALargeRingStillFitsSixteenBitIndices) {
    // This is the largest ring that fits: with the apex it makes 65536 vertices, so the last index
    // is 65535.
    readOk("c.qxi SIZE 1000 RES 65535 POS 5 6 TEX 1 0 0 VEL 1 1 FOG 2 3");
    ASSERT_NE(clouds.mesh, nullptr);
    EXPECT_EQ(clouds.mesh->meshInterface().vertexCount(), 65536u);
    EXPECT_EQ(clouds.mesh->meshInterface().indices().back(), 65535);
}

TEST_F(CloudLayerTest, OffsetsDriftTogetherAndDropBackBySixteenInTheSameFrame) {
    readOk(kDefaultRecord);
    // k = 1 / 2000 per metre: 15 x k = 0.0075 per second on both axes.
    for (int i = 0; i < 100; ++i) clouds.animate(0.02f);
    // 100 steps of 0.02 s are 2 s, and 2 x 0.0075 = 0.015. The tolerance allows for rounding that
    // builds up over the small additions.
    EXPECT_NEAR(clouds.texOffsetU, 0.015f, 1e-5f);
    EXPECT_FLOAT_EQ(clouds.texOffsetU, clouds.texOffsetV);

    clouds.texOffsetU = 15.999f;
    clouds.texOffsetV = 15.999f;
    // 15.999 + 0.0075 = 16.0065, which drops to 0.0065. Mirrored addressing repeats every 2 units,
    // so with a whole-number texture scale a shift of 16 leaves the picture unchanged and the
    // clouds do not jump.
    clouds.animate(1.0f);
    EXPECT_NEAR(clouds.texOffsetU, 0.0065f, 1e-4f);
    EXPECT_FLOAT_EQ(clouds.texOffsetU, clouds.texOffsetV);

    // Only one axis passing still pulls both back.
    clouds.driftV = 0.0f;
    clouds.texOffsetU = 15.999f;
    clouds.texOffsetV = 3.0f;
    clouds.animate(1.0f);
    EXPECT_NEAR(clouds.texOffsetU, 0.0065f, 1e-4f);
    // V does not drift here, so 3 - 16 = -13 comes from the drop alone.
    EXPECT_FLOAT_EQ(clouds.texOffsetV, -13.0f);
}

TEST_F(CloudLayerTest, NegativeDriftFallsWithoutWrapping) {
    // -2000 x 1 / 2000 is -1 per second, so 40 steps of one second reach -40. The drop by 16 has
    // no counterpart at the lower end.
    readOk("c.qxi SIZE 1000 RES 25 POS 500 600 TEX 1 0 0 VEL -2000 -2000 FOG 200 1000");
    for (int i = 0; i < 40; ++i) clouds.animate(1.0f);
    EXPECT_FLOAT_EQ(clouds.texOffsetU, -40.0f);
    EXPECT_FLOAT_EQ(clouds.texOffsetV, -40.0f);
}

// With the ring at 500, an eye at 100 gives (100 - 500) squared = 160000, and one at 900 gives the
// same from above. The eye's x and z do not enter, so moving sideways cannot change the drawing
// order of the layer.
TEST_F(CloudLayerTest, SortKeyIsTheEyeHeightOverTheRingSquared) {
    readOk(kDefaultRecord);
    scene.ratio = 1.0f;
    clouds.updateDistanceKey({0, 100, 0});
    EXPECT_FLOAT_EQ(clouds.distanceKey, 160000.0f);
    clouds.updateDistanceKey({90000, 100, -70000});
    EXPECT_FLOAT_EQ(clouds.distanceKey, 160000.0f);
    clouds.updateDistanceKey({0, 900, 0});
    EXPECT_FLOAT_EQ(clouds.distanceKey, 160000.0f);
    EXPECT_TRUE(clouds.visible);
}

class CloudDrawTest : public CloudLayerTest {
protected:
    // Fog is switched on so that the tests can see it stay on. The call log is cleared last, so it
    // holds nothing but what the draw does. A fatal failure in here, even inside readOk, keeps the
    // test body from running.
    void SetUp() override {
        readOk("c.qxi SIZE 1000 RES 25 POS 500 600 TEX 2 0 0 VEL 15 15 FOG 200 1000");
        clouds.texOffsetU = 0.25f;
        clouds.texOffsetV = -0.5f;
        ASSERT_EQ(rig.states->fogOn(), S_OK);
        rig.device->clearCalls();
    }
    // These are the states in force at the draw call, not after it. Without depth writes the
    // blended layer does not block what is drawn behind it later, and culling is off so the cone
    // shows from either side.
    void expectDrawStates(const testrig::DrawStates& d) const {
        EXPECT_EQ(d.at("Lighting"), "0");
        EXPECT_EQ(d.at("CullMode"), std::to_string(gfx::cull::None));
        EXPECT_EQ(d.at("ZWriteEnable"), "0");
        EXPECT_EQ(d.at("AlphaBlendEnable"), "1");
        EXPECT_EQ(d.at("stage0.TextureTransformFlags"), std::to_string(gfx::ttff::Count2));
        EXPECT_EQ(d.at("stage0.AddressU"), std::to_string(gfx::address::Mirror));
        EXPECT_EQ(d.at("stage0.AddressV"), std::to_string(gfx::address::Mirror));
    }
    // Stage 0 is shared with whatever is drawn next. A matrix or mirrored addressing left behind
    // would shift or flip the textures of other objects, so the draw has to undo both.
    void expectTextureStageReset() const {
        std::uint32_t v = 0;
        ASSERT_EQ(rig.device->getTextureStageState(0, gfx::StageState::TextureTransformFlags, v), S_OK);
        EXPECT_EQ(v, gfx::ttff::Disable);
        ASSERT_EQ(rig.device->getTextureStageState(0, gfx::StageState::AddressU, v), S_OK);
        EXPECT_EQ(v, gfx::address::Wrap);
        ASSERT_EQ(rig.device->getTextureStageState(0, gfx::StageState::AddressV, v), S_OK);
        EXPECT_EQ(v, gfx::address::Wrap);
        d3dx::Matrix texture{};
        ASSERT_EQ(rig.device->getTransform(gfx::textureTransform(0), texture), S_OK);
        EXPECT_TRUE(d3dx::matrixIsIdentity(texture));
        EXPECT_EQ(rig.renderState(RenderState::AlphaBlendEnable), 0u);
        EXPECT_EQ(rig.renderState(RenderState::Lighting), 1u);
        EXPECT_EQ(rig.renderState(RenderState::ZWriteEnable), 1u);
    }
};

TEST_F(CloudDrawTest, DrawsOverItsOwnFogRangeTowardTheBackgroundAndPutsTheSceneFogBack) {
    clouds.drawGeometry(*rig.layer);
    const std::vector<testrig::DrawStates> draws = testrig::statesAtDraws(*rig.device);
    ASSERT_EQ(draws.size(), 1u);
    expectDrawStates(draws[0]);
    // The device keeps float states as raw bits in a 32-bit integer, so the expected value is the
    // bit pattern of 200.0f in decimal and not the number 200.
    EXPECT_EQ(draws[0].at("FogStart"), std::to_string(gfx::floatBits(200.0f)));
    EXPECT_EQ(draws[0].at("FogEnd"), std::to_string(gfx::floatBits(1000.0f)));
    EXPECT_EQ(draws[0].at("FogColor"), std::to_string(0xFF102030u));
    EXPECT_EQ(draws[0].count("FogEnable"), 0u);  // fog stays as the frame switched it

    expectTextureStageReset();
    EXPECT_EQ(rig.renderState(RenderState::CullMode), gfx::cull::Ccw);
    EXPECT_EQ(rig.renderState(RenderState::FogEnable), 1u);
    // The scene's own range must be back after the draw; otherwise later objects would fade out
    // between 200 and 1000.
    EXPECT_EQ(gfx::bitsFloat(rig.renderState(RenderState::FogStart)), 3000.0f);
    EXPECT_EQ(gfx::bitsFloat(rig.renderState(RenderState::FogEnd)), 9000.0f);
    EXPECT_EQ(rig.renderState(RenderState::FogColor), 0xFFCCCCEEu);
    d3dx::Matrix world{};
    ASSERT_EQ(rig.device->getTransform(gfx::TransformState::World, world), S_OK);
    EXPECT_EQ(world, clouds.worldMatrix);

    // The scene's fog is read at each draw, not when the layer was made.
    fogStart = 1500.0f;
    clouds.drawGeometry(*rig.layer);
    EXPECT_EQ(gfx::bitsFloat(rig.renderState(RenderState::FogStart)), 1500.0f);
}

TEST_F(CloudDrawTest, ReflectionIsMirroredKeepsTheFogAndLeavesClockwiseCulling) {
    const d3dx::Plane water{0, 1, 0, -10};
    clouds.drawReflected(*rig.layer, water);
    const std::vector<testrig::DrawStates> draws = testrig::statesAtDraws(*rig.device);
    ASSERT_EQ(draws.size(), 1u);
    expectDrawStates(draws[0]);
    EXPECT_EQ(draws[0].count("FogStart"), 0u);
    EXPECT_EQ(draws[0].count("FogColor"), 0u);
    expectTextureStageReset();
    // Mirroring reverses the winding of triangles, so the reflected pass culls the opposite way.
    // The draw restores that setting, not the Ccw of the main view.
    EXPECT_EQ(rig.renderState(RenderState::CullMode), gfx::cull::Cw);
    d3dx::Matrix world{};
    ASSERT_EQ(rig.device->getTransform(gfx::TransformState::World, world), S_OK);
    // Vectors are rows, so the left matrix applies first: the cone is placed in the world and then
    // mirrored in the plane y = 10. The other order would mirror it before placing it.
    EXPECT_EQ(world, clouds.worldMatrix * d3dx::matrixReflect(water));
}

TEST_F(CloudDrawTest, TextureCoordinatesAreShiftedByTheOffsetsThenScaled) {
    const d3dx::Matrix m = clouds.textureMatrix();
    for (const d3dx::Vector2 uv : {d3dx::Vector2{0, 0}, d3dx::Vector2{1, 0.5f}, d3dx::Vector2{0.3f, 1}}) {
        // A 2D texture coordinate enters the matrix as (u, v, 1), so the shift has to sit in the
        // third row, not in the fourth as for positions. For u = 1 the result is 2 x (1 + 0.25) =
        // 2.5.
        const d3dx::Vector4 out = d3dx::vec4Transform({uv.x, uv.y, 1, 0}, m);
        EXPECT_FLOAT_EQ(out.x, 2.0f * (uv.x + 0.25f));
        EXPECT_FLOAT_EQ(out.y, 2.0f * (uv.y - 0.5f));
    }
    // The draw sets it before the mesh and the identity after.
    clouds.drawGeometry(*rig.layer);
    std::vector<std::string> order;
    for (const std::string& call : rig.device->calls()) {
        if (call == "setTransform(Texture0)" || call.rfind("drawIndexedPrimitive(", 0) == 0) order.push_back(call);
    }
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], "setTransform(Texture0)");
    EXPECT_EQ(order[1].rfind("drawIndexedPrimitive(", 0), 0u);
    EXPECT_EQ(order[2], "setTransform(Texture0)");
}

TEST_F(CloudLayerTest, WithoutAMeshNothingIsDrawn) {
    // The log is emptied so that calls made while the rig was set up do not count. Without a mesh
    // the draws must return before they touch a state, since there would be nothing to undo it
    // for.
    rig.device->clearCalls();
    clouds.drawGeometry(*rig.layer);
    clouds.drawReflected(*rig.layer, d3dx::Plane{0, 1, 0, 0});
    EXPECT_TRUE(rig.device->calls().empty());
}

}  // namespace
}  // namespace world
