/*
 * Checks shadow textures on a recording device, from creation to the texels that land in them. The
 * size tests compare each texture level with the raster level made from the same request, because
 * an upload leaves a texture smaller than its raster untouched. The upload tests fill a texture
 * with a marker byte, upload a raster and read 16-bit texels back, so a surviving marker shows
 * what the upload did not write. The last test rasterises a mesh and reads one of its triangles
 * back as a shadow receiver.
 */
#include "world/shadows/shadow_texture_set.h"

#include "platform/base/log.h"
#include "platform/d3dx/mesh.h"
#include "platform/gfx/recording_device.h"
#include "world/shadows/shadow_column.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using gfx::Format;
using world::ShadowRaster;

// The 16 by 16 back buffer sets no bound on the textures: the size cases create edges up to 256 on
// a device made with it.
gfx::PresentParameters backBuffer() {
    gfx::PresentParameters p;
    p.backBufferWidth = 16;
    p.backBufferHeight = 16;
    p.backBufferFormat = Format::X8R8G8B8;
    return p;
}

// GoogleTest finds the friend PrintTo through the argument's type and prints the case name on
// failure. It is not a data member, so the initialisers still run in the order name, requested,
// edges.
struct TextureSizeCase {
    const char* name;
    friend void PrintTo(const TextureSizeCase& c, std::ostream* os) { *os << c.name; }
    int requested;
    std::array<std::uint32_t, 4> edges;
};

class ShadowTextureSetSizeTest : public ::testing::TestWithParam<TextureSizeCase> {};

TEST_P(ShadowTextureSetSizeTest, LevelsMatchTheRastersOfTheSameSize) {
    gfx::RecordingSystem system;
    gfx::RecordingDevice device{backBuffer()};
    const auto set = world::createShadowTextures(system, Format::X8R8G8B8, device, GetParam().requested);
    ASSERT_NE(set, nullptr);
    const auto rasters = world::createShadowRasters(GetParam().requested);
    for (int level = 0; level < 4; ++level) {
        ASSERT_NE(set->levelTextures[level], nullptr);
        EXPECT_EQ(set->levelTextures[level]->textureWidth(), static_cast<int>(GetParam().edges[level]));
        gfx::Texture& texture = set->levelTextures[level]->textureInterface();
        gfx::SurfaceDesc desc;
        ASSERT_EQ(texture.levelDesc(0, desc), S_OK);
        EXPECT_EQ(desc.width, GetParam().edges[level]) << "level " << level;
        EXPECT_EQ(desc.height, GetParam().edges[level]) << "level " << level;
        EXPECT_EQ(desc.format, Format::A8L8);
        EXPECT_EQ(desc.pool, gfx::Pool::Managed);
        EXPECT_EQ(texture.levelCount(), 1u);
        // Both sets must round a request the same way. For 100, level 0 has to be 128 in the
        // textures and in the rasters alike.
        EXPECT_EQ(static_cast<std::uint32_t>(rasters->levelRasters[level]->size()), desc.width);
    }
}

// The edges follow one rule: round the request up to a power of two, halve it per level, and stop
// at 32. So 100 gives 128, 64, 32, 32, while 16 is raised to 32 at once and stays there.
INSTANTIATE_TEST_SUITE_P(Sizes, ShadowTextureSetSizeTest,
                         ::testing::Values(TextureSizeCase{"s256", 256, {256, 128, 64, 32}},
                                           TextureSizeCase{"s64", 64, {64, 32, 32, 32}},
                                           TextureSizeCase{"s16_raised", 16, {32, 32, 32, 32}},
                                           TextureSizeCase{"s100_next_power", 100, {128, 64, 32, 32}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShadowTextureSetTest, NoSetWithoutSizeSupportOrTextures) {
    gfx::RecordingSystem system;
    gfx::RecordingDevice device{backBuffer()};
    EXPECT_TRUE(world::shadowTexturesSupported(system, Format::X8R8G8B8));
    EXPECT_EQ(world::createShadowTextures(system, Format::X8R8G8B8, device, 0), nullptr);
    EXPECT_EQ(world::createShadowTextures(system, Format::X8R8G8B8, device, -32), nullptr);

    gfx::RecordingSystem noA8L8;
    noA8L8.unavailableFormats.insert(Format::A8L8);
    EXPECT_FALSE(world::shadowTexturesSupported(noA8L8, Format::X8R8G8B8));
    // Drops the calls recorded so far, so the check below sees only what this attempt does.
    // Without A8L8 support, creation must give up before it asks the device for a texture.
    device.clearCalls();
    EXPECT_EQ(world::createShadowTextures(noA8L8, Format::X8R8G8B8, device, 64), nullptr);
    EXPECT_TRUE(device.callsStartingWith("createTexture").empty());

    gfx::Caps small = gfx::standardCaps();
    small.maxTextureWidth = 64;
    small.maxTextureHeight = 64;
    gfx::RecordingDevice smallDevice{backBuffer(), small};
    int warnings = 0;
    // The sink holds a reference to the local counter, so the previous sink has to go back before
    // the test ends. It counts only warnings tagged "shadows", and the refused size must log
    // exactly one.
    const auto previous = qxlog::setSink([&](qxlog::Level level, std::string_view tag, std::string_view) {
        warnings += level == qxlog::Level::Warning && tag == "shadows" ? 1 : 0;
    });
    EXPECT_EQ(world::createShadowTextures(system, Format::X8R8G8B8, smallDevice, 128), nullptr);
    qxlog::setSink(previous);
    EXPECT_EQ(warnings, 1);
    // The device limit is inclusive: with a maximum of 64, a request for 64 still succeeds where
    // 128 failed.
    EXPECT_NE(world::createShadowTextures(system, Format::X8R8G8B8, smallDevice, 64), nullptr);
}

// ---------------------------------------------------------------------------------------
// Uploads into device textures

class ShadowTextureUploadTest : public ::testing::Test {
protected:
    // EXPECT is used because a fatal ASSERT cannot return from a function that yields a value. The
    // wrapper takes over the new texture.
    std::unique_ptr<image::Texture> texture(std::uint32_t edge, Format format = Format::A8L8) {
        std::unique_ptr<gfx::Texture> t;
        EXPECT_EQ(device.createTexture(edge, edge, 1, 0, format, gfx::Pool::Managed, t), S_OK);
        return std::make_unique<image::Texture>(std::move(t), device);
    }
    // Level 0 as 16-bit texels, read back through a lock.
    static std::vector<std::uint16_t> texels(image::Texture& texture) {
        gfx::Texture& t = texture.textureInterface();
        gfx::SurfaceDesc desc;
        EXPECT_EQ(t.levelDesc(0, desc), S_OK);
        gfx::LockedRect locked;
        EXPECT_EQ(t.lockRect(0, locked), S_OK);
        std::vector<std::uint16_t> out(static_cast<std::size_t>(desc.width) * desc.height);
        // Copies row by row because the pitch may exceed the row's own bytes. Two bytes per texel
        // are read whatever the format, so a 64-wide A8R8G8B8 row yields its first 128 of 256
        // bytes.
        for (std::uint32_t y = 0; y < desc.height; ++y) {
            std::memcpy(out.data() + y * desc.width, static_cast<const std::byte*>(locked.bits) + y * locked.pitch,
                        desc.width * 2);
        }
        EXPECT_EQ(t.unlockRect(0), S_OK);
        return out;
    }
    // Sets pitch times height bytes, so row padding is covered too. A failed ASSERT leaves only
    // this helper, not the test that called it.
    static void fill(image::Texture& texture, std::uint8_t byte) {
        gfx::Texture& t = texture.textureInterface();
        gfx::SurfaceDesc desc;
        ASSERT_EQ(t.levelDesc(0, desc), S_OK);
        gfx::LockedRect locked;
        ASSERT_EQ(t.lockRect(0, locked), S_OK);
        std::memset(locked.bits, byte, static_cast<std::size_t>(locked.pitch) * desc.height);
        ASSERT_EQ(t.unlockRect(0), S_OK);
    }

    gfx::RecordingDevice device{backBuffer()};
};

TEST_F(ShadowTextureUploadTest, EachUploadLandsMirroredInLevelZero) {
    auto raster = ShadowRaster::shadowRasterCreate(32);
    raster->shadowRasterClear();
    raster->setRasterDarkness(90);
    // Three equal corners cover the single texel (6, 9), so the upload has one known source point.
    // Mirroring in x moves it to column 31 - 6 = 25, and the row stays 9.
    raster->rasterizeTriangle({6, 9}, {6, 9}, {6, 9});
    const int column = 31 - 6;
    // The expected centres equal 90, 90 / 9 = 10, and 90 / 25 = 3.6 cut to 3. Darkness sits in the
    // high byte, which is alpha in A8L8, so 90 reads back as 0x5A00 with zero luminance.
    for (auto [quality, centre] : {std::pair{world::ShadowUpload::Coarse, 90}, std::pair{world::ShadowUpload::Medium, 10},
                                   std::pair{world::ShadowUpload::Fine, 3}}) {
        auto t = texture(32);
        fill(*t, 0xEE);
        ASSERT_EQ(raster->upload(quality, *t), S_OK);
        const auto got = texels(*t);
        EXPECT_EQ(got[9 * 32 + column], centre << 8);
        // The unmirrored column must be empty. The two corners must be zero rather than 0xEEEE,
        // which shows that the upload also overwrites texels without shadow.
        EXPECT_EQ(got[9 * 32 + 6], 0);
        EXPECT_EQ(got[0], 0);
        EXPECT_EQ(got[31 * 32 + 31], 0);
    }
}

TEST_F(ShadowTextureUploadTest, TexturesThatCannotTakeTheRasterAreLeftAlone) {
    auto raster = ShadowRaster::shadowRasterCreate(64);
    raster->shadowRasterClear();
    raster->rasterizeTriangle({1, 1}, {60, 1}, {1, 60});

    // A texture too small for the raster is no error: each quality returns S_OK and writes
    // nothing, so the marker is the only evidence of the skip.
    auto smaller = texture(32);
    fill(*smaller, 0xEE);
    EXPECT_EQ(raster->shadowRasterUploadFine(*smaller), S_OK);
    EXPECT_EQ(raster->shadowRasterUploadMedium(*smaller), S_OK);
    EXPECT_EQ(raster->shadowRasterUploadCoarse(*smaller), S_OK);
    for (std::uint16_t t : texels(*smaller)) ASSERT_EQ(t, 0xEEEE);

    auto otherFormat = texture(64, Format::A8R8G8B8);
    fill(*otherFormat, 0xEE);
    EXPECT_EQ(raster->shadowRasterUploadCoarse(*otherFormat), S_OK);
    for (std::uint16_t t : texels(*otherFormat)) ASSERT_EQ(t, 0xEEEE);

    // The test already holds the lock, so the upload cannot take its own and must pass the failure
    // on. The unlock afterwards must still succeed, so the failed upload may not release the
    // caller's lock.
    auto locked = texture(64);
    ASSERT_EQ(locked->lockTexture(), S_OK);
    EXPECT_EQ(raster->shadowRasterUploadCoarse(*locked), D3DERR_INVALIDCALL);
    ASSERT_EQ(locked->unlockTexture(), S_OK);
}

TEST_F(ShadowTextureUploadTest, LargerTextureTakesTheRasterInItsTopLeft) {
    auto raster = ShadowRaster::shadowRasterCreate(32);
    raster->shadowRasterClear();
    raster->rasterizeTriangle({1, 1}, {30, 1}, {30, 30});
    // With the triangle before it, this fills the square from 1 to 30 and leaves a one-texel
    // border. No darkness is set, so the value 64 expected below is the raster's default.
    raster->rasterizeTriangle({1, 1}, {30, 30}, {1, 30});
    auto t = texture(64);
    fill(*t, 0xEE);
    ASSERT_EQ(raster->shadowRasterUploadCoarse(*t), S_OK);
    const auto got = texels(*t);
    // Rows are 64 texels apart here, the texture's width. Mirroring still runs across the raster's
    // 32 columns: column 5 comes from raster column 26, and column 31 from the empty column 0.
    EXPECT_EQ(got[5 * 64 + 5], 64 << 8);
    EXPECT_EQ(got[5 * 64 + 31], 0);      // the raster's own border
    EXPECT_EQ(got[5 * 64 + 40], 0xEEEE);  // beyond the raster
    EXPECT_EQ(got[40 * 64 + 5], 0xEEEE);
}

// ---------------------------------------------------------------------------------------
// Mesh containers

TEST(ShadowRasterMeshTest, DrawModelRasterisesEveryFaceOfTheMesh) {
    const std::vector<d3dx::MeshVertex> vertices{
        {{2, 2, 0}}, {{12, 2, 0}}, {{2, 12, 0}}, {{20, 20, 0}}, {{25, 20, 0}}, {{20, 25, 0}}};
    // Two triangles that share no vertex, so a loop that stops after the first face leaves (20,
    // 25) uncovered.
    const std::vector<std::uint16_t> indices{0, 1, 2, 3, 4, 5};
    std::unique_ptr<d3dx::Mesh> mesh;
    ASSERT_EQ(d3dx::createMeshFromArrays(vertices, indices, {}, mesh), S_OK);
    auto raster = ShadowRaster::shadowRasterCreate(32);
    raster->shadowRasterClear();
    raster->shadowRasterDrawModel(*mesh, d3dx::matrixIdentity(), false);
    // With the identity matrix, vertex x and y are raster coordinates directly, and isCovered is
    // not mirrored. Corners count as covered, (13, 2) lies one step past a corner, and (15, 15)
    // lies between the triangles.
    EXPECT_TRUE(raster->isCovered(2, 2));
    EXPECT_TRUE(raster->isCovered(12, 2));
    EXPECT_TRUE(raster->isCovered(20, 25));
    EXPECT_FALSE(raster->isCovered(13, 2));
    EXPECT_FALSE(raster->isCovered(15, 15));

    // The receiver keeps the index order: triangle 1 uses indices 3, 4 and 5, so its middle corner
    // is vertex 4 at (25, 20, 0).
    const world::ShadowReceiverMesh receiver = world::shadowReceiverOf(*mesh);
    EXPECT_EQ(receiver.triangleCount, 2u);
    d3dx::Vector3 corners[3];
    ASSERT_TRUE(world::shadowTriangleAt(receiver, 1, corners));
    EXPECT_EQ(corners[1], (d3dx::Vector3{25, 20, 0}));
}

}  // namespace
