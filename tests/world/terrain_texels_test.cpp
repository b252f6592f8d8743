// The texel tests over terrain tiles: the rectangle a set of coordinates covers, alpha
// read by the texture's own format, and the sub-mesh of the faces over visible alpha.

#include "world/terrain/terrain_texels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/world/scene_object_rig.h"
#include "tests/world/terrain_rig.h"

namespace world {
namespace {

using testrig::filledTexture;

struct RectCase {
    const char* name;
    UvBounds uv;
    TexelRect expected;
};

class TexelRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(TexelRectTest, CoversTheTexelsUnderTheCoordinatesInsideTheTexture) {
    const std::optional<TexelRect> rect = texelRectOf(GetParam().uv, 8, 8);
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(*rect, GetParam().expected);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Rectangles, TexelRectTest,
    ::testing::Values(
        RectCase{"interior", {{0.3f, 0.3f}, {0.55f, 0.4f}}, {2, 2, 4, 3}},
        RectCase{"single_texel", {{0.3f, 0.3f}, {0.3f, 0.3f}}, {2, 2, 2, 2}},
        // Largest coordinates on a texel border take in the texel right of and below it.
        RectCase{"along_texel_borders", {{0.125f, 0.25f}, {0.25f, 0.5f}}, {1, 2, 2, 4}},
        // A coordinate of 1 would name column 8, past the last one.
        RectCase{"coordinate_one_held_at_last_texel", {{0.5f, 0.5f}, {1.0f, 1.0f}}, {4, 4, 7, 7}},
        RectCase{"outside_the_texture", {{-0.5f, -3.0f}, {2.0f, 1e30f}}, {0, 0, 7, 7}},
        RectCase{"not_a_number", {{kNaN, kNaN}, {kNaN, 0.25f}}, {0, 0, 0, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TexelRect, ATextureWithoutTexelsHasNoRectangle) {
    EXPECT_FALSE(texelRectOf({{0, 0}, {1, 1}}, 0, 8).has_value());
    EXPECT_FALSE(texelRectOf({{0, 0}, {1, 1}}, 8, -1).has_value());
}

class TexelFixture : public ::testing::Test {
protected:
    gfx::RecordingDevice device{gfx::PresentParameters{}};
    testrig::NoTextures textures;
};

// A texture whose every texel holds the same bytes; a texture the device cannot make is
// reported as null.
std::unique_ptr<image::Texture> uniformTexture(gfx::Device& device, gfx::Format format, std::vector<std::uint8_t> bytes) {
    return filledTexture(device, 4, 4, format, [&](int, int, std::uint8_t* t) {
        std::copy(bytes.begin(), bytes.end(), t);
    });
}

struct FormatCase {
    const char* name;
    gfx::Format format;
    std::vector<std::uint8_t> texel;
    bool covered;
};

class TexelAlphaFormatTest : public TexelFixture, public ::testing::WithParamInterface<FormatCase> {};

// The maps come in the loader's colour format: read as two-byte texels every one of these
// would count as covered.
TEST_P(TexelAlphaFormatTest, CoverageIsAlphaAboveZeroInTheTexturesOwnFormat) {
    const FormatCase& c = GetParam();
    std::unique_ptr<image::Texture> texture = uniformTexture(device, c.format, c.texel);
    ASSERT_NE(texture, nullptr);
    std::unique_ptr<mesh::Mesh> tile = testrig::tileMesh(device, textures, 1, 0, 10, 0, 10, {0, 0}, {1, 1});
    EXPECT_EQ(tileHasAlpha(*tile, &texture->textureInterface()), c.covered);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TexelAlphaFormatTest,
    ::testing::Values(FormatCase{"argb_white_clear", gfx::Format::A8R8G8B8, {255, 255, 255, 0}, false},
                      FormatCase{"argb_faint_alpha", gfx::Format::A8R8G8B8, {0, 0, 0, 1}, true},
                      FormatCase{"argb4444_white_clear", gfx::Format::A4R4G4B4, {0xFF, 0x0F}, false},
                      FormatCase{"argb4444_some_alpha", gfx::Format::A4R4G4B4, {0x00, 0x10}, true},
                      FormatCase{"a8l8_clear", gfx::Format::A8L8, {255, 0}, false},
                      FormatCase{"a8l8_alpha", gfx::Format::A8L8, {0, 7}, true},
                      FormatCase{"a1r5g5b5_clear", gfx::Format::A1R5G5B5, {0xFF, 0x7F}, false},
                      FormatCase{"no_alpha_is_opaque", gfx::Format::X8R8G8B8, {0, 0, 0, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TexelFixture, OnlyTheTexelsUnderTheTileCount) {
    // 8 x 8 clear texels with one of alpha 1 at column 6, row 1.
    std::unique_ptr<image::Texture> map = filledTexture(device, 8, 8, gfx::Format::A8R8G8B8, [](int x, int y, auto* t) {
        testrig::whiteWithAlpha(t, x == 6 && y == 1 ? 1 : 0);
    });
    gfx::Texture* texture = &map->textureInterface();
    auto over = testrig::tileMesh(device, textures, 1, 0, 10, 0, 10, {0.75f, 0.0f}, {1.0f, 0.25f});
    auto beside = testrig::tileMesh(device, textures, 1, 0, 10, 0, 10, {0.0f, 0.5f}, {0.5f, 1.0f});
    EXPECT_TRUE(tileHasAlpha(*over, texture));
    EXPECT_FALSE(tileHasAlpha(*beside, texture));
    EXPECT_FALSE(tileHasAlpha(*over, nullptr)) << "no map: nothing covered";
}

// A tile of 2 x 2 cells over the whole texture, 8 faces.
class SubMeshTest : public TexelFixture {
protected:
    std::unique_ptr<mesh::Mesh> tile = testrig::tileMesh(device, textures, 2, 0, 20, 0, 20, {0, 0}, {1, 1});
    std::unique_ptr<mesh::Mesh> out;
};

TEST_F(SubMeshTest, KeepsTheFacesOverVisibleAlphaEachTestedOnItsOwnTexels) {
    // Alpha only in the texel at column 3, row 3 of 4 x 4: under the far cell alone.
    std::unique_ptr<image::Texture> map = filledTexture(device, 4, 4, gfx::Format::A8R8G8B8, [](int x, int y, auto* t) {
        testrig::whiteWithAlpha(t, x == 3 && y == 3 ? 200 : 0);
    });
    buildMaskedSubMesh(out, *tile, &map->textureInterface(), device, textures);
    ASSERT_NE(out, nullptr);
    const d3dx::Mesh& sub = out->meshInterface();
    ASSERT_EQ(sub.faceCount(), 2u);
    for (const d3dx::MeshVertex& v : sub.vertices()) {
        EXPECT_GE(v.position.x, 10.0f);
        EXPECT_GE(v.position.z, 10.0f);
        EXPECT_NEAR(d3dx::vec3Length(v.normal), 1.0f, 1e-4f) << "normals recomputed";
    }
    EXPECT_EQ(out->materialCount(), tile->materialCount());
    EXPECT_EQ(out->texture(0), nullptr) << "sub-meshes draw with the pass's textures";
}

TEST_F(SubMeshTest, NoCoveredFaceLeavesTheOutputAsItWas) {
    std::unique_ptr<image::Texture> clear =
        filledTexture(device, 4, 4, gfx::Format::A8R8G8B8, [](int, int, auto* t) { testrig::whiteWithAlpha(t, 0); });
    out = testrig::tileMesh(device, textures, 1, 0, 1, 0, 1, {0, 0}, {1, 1});
    const mesh::Mesh* before = out.get();
    buildMaskedSubMesh(out, *tile, &clear->textureInterface(), device, textures);
    EXPECT_EQ(out.get(), before);
    buildMaskedSubMesh(out, *tile, nullptr, device, textures);
    EXPECT_EQ(out.get(), before);
}

TEST_F(SubMeshTest, AnOpaqueFormatKeepsEveryFace) {
    std::unique_ptr<image::Texture> opaque = uniformTexture(device, gfx::Format::R5G6B5, {0, 0});
    ASSERT_NE(opaque, nullptr);
    buildMaskedSubMesh(out, *tile, &opaque->textureInterface(), device, textures);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->meshInterface().faceCount(), 8u);
    EXPECT_EQ(out->meshInterface().vertexCount(), 9u) << "the tile's vertices, each once";
}

// Block-compressed texels cannot be read one by one: nothing under such a map is left out.
TEST_F(SubMeshTest, ACompressedMapCountsAsCoveredEverywhere) {
    std::unique_ptr<gfx::Texture> compressed;
    ASSERT_EQ(device.createTexture(8, 8, 1, 0, gfx::Format::DXT1, gfx::Pool::Managed, compressed), S_OK);
    EXPECT_TRUE(tileHasAlpha(*tile, compressed.get()));
    buildMaskedSubMesh(out, *tile, compressed.get(), device, textures);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->meshInterface().faceCount(), 8u);
}

}  // namespace
}  // namespace world
