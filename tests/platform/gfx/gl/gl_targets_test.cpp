// Rendered scenes of the world's drawing features on llvmpipe, each checked by
// reading pixels back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../target_scenes.h"
#include "tests/support/headless_gl.h"

namespace gfx {
namespace {

using testsupport::channel;

// Base of the tests below. It adds to the device fixture the depth surface that scenes take
// together with the back buffer, and a way to read the whole frame at once.
class GlTargetTest : public testsupport::GlDeviceFixture {
protected:
    void SetUp() override {
        openDevice(scenes::kFrameEdge, scenes::kFrameEdge);
        // The device must be open before its surface can be fetched, so this stays after
        // openDevice.
        ASSERT_EQ(device->depthStencilSurface(backDepth), S_OK);
    }
    void TearDown() override {
        // The surface is let go before the base class tears down, so this fixture no longer holds
        // it by then. Keep the reset first.
        backDepth.reset();
        GlDeviceFixture::TearDown();
    }

    // The whole back buffer at once, top row first.
    std::vector<std::uint32_t> frame() {
        std::vector<std::uint32_t> out(scenes::kFrameEdge * scenes::kFrameEdge);
        LockedRect locked;
        EXPECT_EQ(back->lockRect(locked), S_OK);
        for (std::uint32_t y = 0; y < scenes::kFrameEdge; ++y) {
            // Copied row by row because the surface's pitch may be wider than the row. The result
            // has no padding, so pixel (x, y) is at y * kFrameEdge + x. EXPECT is used since a
            // function that returns a value cannot hold an ASSERT.
            std::memcpy(&out[y * scenes::kFrameEdge], static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch,
                        4 * scenes::kFrameEdge);
        }
        EXPECT_EQ(back->unlockRect(), S_OK);
        return out;
    }

    std::unique_ptr<Surface> backDepth;
};

// Drops the top byte, so that pixels and colour constants compare equal whatever alpha each
// carries.
std::uint32_t rgb(std::uint32_t argb) { return argb & 0x00FFFFFFu; }

TEST_F(GlTargetTest, BoxAboveAMirrorShowsAtItsMirroredPlaceInTheReflection) {
    scenes::MirrorScene scene;
    scene.run(*device, *back, *backDepth);
    // The eye meets the mirrored box through its top, which mirrors the real box's
    // bottom face (red); the far faces of either box are yellow, so a wrong cull
    // swap shows yellow.
    const auto mirrored = scenes::mirrorPixel({0, -1.5f, 0});
    EXPECT_EQ(rgb(pixel(mirrored[0], mirrored[1])), 0xFF0000u) << "mirrored box";
    const auto real = scenes::mirrorPixel({0, 1.5f, 0});
    EXPECT_EQ(rgb(pixel(real[0], real[1])), 0xFF0000u) << "real box";
    // The box under the water would mirror to above it: the clip plane keeps it out.
    const auto underwater = scenes::mirrorPixel({3, 1.5f, 0});
    EXPECT_EQ(rgb(pixel(underwater[0], underwater[1])), scenes::kReflectionClear & 0xFFFFFFu) << "clipped box";
    const auto open = scenes::mirrorPixel({-4, 0, 4});
    EXPECT_EQ(rgb(pixel(open[0], open[1])), scenes::kReflectionClear & 0xFFFFFFu) << "open water";
    // Both boxes are expected to be red, so the two samples must lie on different rows; otherwise
    // one box could satisfy both checks.
    EXPECT_NE(mirrored[1], real[1]);
}

// Pixel of a face image at u, v in 0..1 (v down).
std::array<std::uint32_t, 2> at(float u, float v, std::uint32_t edge) {
    // The fraction is cut off, so u = 0.7 with an edge of 16 gives 11. Both u and v must stay
    // below 1, since 1 would give the edge itself, one past the last pixel.
    return {static_cast<std::uint32_t>(u * static_cast<float>(edge)), static_cast<std::uint32_t>(v * static_cast<float>(edge))};
}

TEST_F(GlTargetTest, CubeFacesShowTheirMarkersUprightByTheCubeMapConvention) {
    scenes::CubeScene scene;
    scene.renderFaces(*device, *back, *backDepth);
    // Stops the test here, because the loop below goes through the pointer.
    ASSERT_NE(scene.cube, nullptr);
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE("face " + std::to_string(face));
        LockedRect locked;
        ASSERT_EQ(scene.cube->lockRect(static_cast<CubeFace>(face), 0, locked), S_OK);
        // Reads straight from the locked memory, so it may be called only between this face's
        // lockRect and unlockRect.
        auto texel = [&](float u, float v) {
            const auto p = at(u, v, scenes::kCubeEdge);
            std::uint32_t value = 0;
            std::memcpy(&value, static_cast<const std::uint8_t*>(locked.bits) + p[1] * locked.pitch + 4 * p[0], 4);
            return rgb(value);
        };
        // The marker sits at u 0.6..0.8, v 0.2..0.4 of its face.
        EXPECT_EQ(texel(0.7f, 0.3f), rgb(scenes::kFaceColours[static_cast<std::size_t>(face)]));
        // The other three quadrants must be black. A face flipped in u would put its marker at
        // (0.3, 0.3), one flipped in v at (0.7, 0.7), and one turned by half at (0.3, 0.7), so
        // each mistake fails at its own point.
        EXPECT_EQ(texel(0.3f, 0.3f), 0u);
        EXPECT_EQ(texel(0.7f, 0.7f), 0u);
        EXPECT_EQ(texel(0.3f, 0.7f), 0u);
        ASSERT_EQ(scene.cube->unlockRect(static_cast<CubeFace>(face), 0), S_OK);
    }
    // Looking through the cube along each axis shows the same face the same way up.
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE("look " + std::to_string(face));
        // Each call draws a new view into the back buffer, so the pixels have to be read before
        // the next face. The marker is looked for at the same fractions of the screen as on the
        // face itself.
        scene.lookThrough(*device, face);
        const auto marker = at(0.7f, 0.3f, scenes::kFrameEdge);
        EXPECT_EQ(rgb(pixel(marker[0], marker[1])), rgb(scenes::kFaceColours[static_cast<std::size_t>(face)]));
        const auto empty = at(0.3f, 0.7f, scenes::kFrameEdge);
        EXPECT_EQ(rgb(pixel(empty[0], empty[1])), 0u);
    }
}

// The matrix is listed in the order 00, 01, 10, 11: the u offset times the first row plus the v
// offset times the second. A shift in texels is that sum times 16; 127 counts as 1.0, so 1.0 *
// 0.25 * 16 = 4.
struct BumpCase {
    const char* name;
    std::int8_t du, dv;
    std::array<float, 4> matrix;
    int shiftU, shiftV;  // texels
};

class GlBumpTest : public GlTargetTest, public ::testing::WithParamInterface<BumpCase> {};

TEST_P(GlBumpTest, OffsetsThroughTheBumpMatrixShiftTheNextStagesLookup) {
    const BumpCase& c = GetParam();
    scenes::BumpScene scene;
    scene.du = c.du;
    scene.dv = c.dv;
    scene.matrix = c.matrix;
    // The scene's fields are inputs and must be set before run.
    scene.run(*device);
    const auto image = frame();
    for (std::uint32_t y = 0; y < scenes::kEnvEdge; ++y) {
        for (std::uint32_t x = 0; x < scenes::kEnvEdge; ++x) {
            // Adding 16 keeps the left side of the remainder from going negative for shifts down
            // to -16. For x = 1 and a shift of -4 it is (1 - 4 + 16) % 16 = 13, the texel that
            // wrapping addressing reaches.
            const std::uint32_t u = static_cast<std::uint32_t>(static_cast<int>(x) + c.shiftU + 16) % 16;
            const std::uint32_t v = static_cast<std::uint32_t>(static_cast<int>(y) + c.shiftV + 16) % 16;
            // Blue is the environment's 255 times the diffuse blue of one half.
            const std::uint32_t want = (scenes::envTexel(u, v) & 0x00FFFF00u) | 0x80u;
            const std::uint32_t got = rgb(image[y * scenes::kFrameEdge + x]);
            // Red and green carry the texel's position and are compared exactly; blue holds the
            // result of the multiplication and gets a margin of one step.
            ASSERT_EQ(got & 0xFFFF00u, want & 0xFFFF00u) << "pixel " << x << ", " << y;
            ASSERT_NEAR(channel(got, 0), 0x80, 1);
        }
    }
}

// The first two rows use one matrix row each, with different values for u and v, so swapped rows
// or columns would show. The last row has full offsets and a zero matrix: the lookup must not move
// at all.
INSTANTIATE_TEST_SUITE_P(
    Offsets, GlBumpTest,
    ::testing::Values(BumpCase{"u_through_first_row", 127, 0, {0.25f, -0.125f, 0.0f, 0.0f}, 4, -2},
                      BumpCase{"v_through_second_row", 0, 127, {0.0f, 0.0f, 0.125f, 0.1875f}, 2, 3},
                      BumpCase{"negative_u", -127, 0, {0.25f, 0.0f, 0.0f, 0.0f}, -4, 0},
                      BumpCase{"zero_matrix", 127, 127, {0.0f, 0.0f, 0.0f, 0.0f}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class GlProjectionTest : public GlTargetTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GlProjectionTest, CameraSpacePositionsThroughTheTextureTransform) {
    scenes::ProjectionScene scene;
    scene.projected = GetParam();
    scene.run(*device);
    const auto image = frame();
    for (std::uint32_t y = 0; y < scenes::kFrameEdge; ++y) {
        for (std::uint32_t x = 0; x < scenes::kFrameEdge; ++x) {
            // Divided: one texel every eight pixels. Not divided: u = 0.5 x + 2 on
            // the wall at z = 4, one texel every two pixels, wrapping.
            const std::uint32_t u = scene.projected ? x / 8 : (x % 8) / 2;
            const std::uint32_t v = scene.projected ? y / 8 : (y % 8) / 2;
            ASSERT_EQ(rgb(image[y * scenes::kFrameEdge + x]), rgb(scenes::gridTexel(u, v))) << "pixel " << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Divide, GlProjectionTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "projected" : "not_projected"); });

// The table has sixteen entries, each covering two pixels, so the frame may be at most 32 pixels
// wide. The struct shares its name with one in the stage tests, which is allowed because each sits
// in its own unnamed namespace.
struct AddressCase {
    const char* name;
    std::uint32_t mode;
    std::array<int, 16> texels;  // texel index under each pair of pixels
};

class GlAddressTest : public GlTargetTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(GlAddressTest, AddressingRepeatsClampsOrMirrorsTheRow) {
    scenes::AddressScene scene;
    scene.mode = GetParam().mode;
    scene.run(*device);
    const auto image = frame();
    for (std::uint32_t x = 0; x < scenes::kFrameEdge; ++x) {
        // Each texel's red is its index times 80, that is 0, 80, 160 or 240, so the red channel
        // alone tells which texel was read. Pixel 9 uses entry 4: texel 0 when wrapping, 3 when
        // clamped or mirrored.
        const int want = GetParam().texels[x / 2] * 80;
        ASSERT_EQ(channel(image[4 * scenes::kFrameEdge + x], 16), want) << "pixel " << x;
    }
}

// The row runs over the four texels four times. Clamp and mirror still agree on entry 4 and part
// at entry 5, where clamp stays at 3 and mirror turns back to 2.
INSTANTIATE_TEST_SUITE_P(
    Modes, GlAddressTest,
    ::testing::Values(AddressCase{"wrap", address::Wrap, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}},
                      AddressCase{"clamp", address::Clamp, {0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
                      AddressCase{"mirror", address::Mirror, {0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The level is the last field and is the expected result; the three before it are the scene's
// inputs, with size being the quad's edge in pixels.
struct MipCase {
    const char* name;
    float size;
    std::uint32_t mipFilter;
    std::uint32_t maxMipLevel;
    int level;
};

class GlMipTest : public GlTargetTest, public ::testing::WithParamInterface<MipCase> {};

TEST_P(GlMipTest, PointMipFilteringPicksTheLevelOfTheScale) {
    const MipCase& c = GetParam();
    scenes::MipScene scene;
    scene.size = c.size;
    scene.mipFilter = c.mipFilter;
    scene.maxMipLevel = c.maxMipLevel;
    scene.run(*device);
    // The sample moves with the size to stay inside the quad: a size of 2 reads pixel 1, a size of
    // 16 reads pixel 8.
    const auto centre = static_cast<std::uint32_t>(c.size / 2);
    EXPECT_EQ(rgb(pixel(centre, centre)), rgb(scenes::kLevelColours[static_cast<std::size_t>(c.level)]));
}

// The scale picks log2(16 / size), so 4 pixels give level 2. The maximum level then acts as a
// lower limit: 1 turns level 0 into 1 but leaves the level 3 of a 2-pixel quad alone. A limit of 9
// ends at level 4, the last in the chain, and without a mip filter level 0 is used at every size.
INSTANTIATE_TEST_SUITE_P(
    Levels, GlMipTest,
    ::testing::Values(MipCase{"full_size", 16, filter::Point, 0, 0}, MipCase{"quarter_size", 4, filter::Point, 0, 2},
                      MipCase{"half_size", 8, filter::Point, 0, 1}, MipCase{"no_mip_filter", 4, filter::None, 0, 0},
                      MipCase{"max_level_skips_the_finest", 16, filter::Point, 1, 1},
                      MipCase{"max_level_below_the_scale", 2, filter::Point, 1, 3},
                      MipCase{"max_level_past_the_chain", 16, filter::Point, 9, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlTargetTest, WorldSpaceClipPlaneRemovesExactlyItsNegativeSide) {
    scenes::ClipScene scene;
    scene.run(*device);
    const auto image = frame();
    // The whole row is checked, so a plane that is off by a single column fails, as does anything
    // drawn outside the quad.
    for (std::uint32_t x = 0; x < scenes::kFrameEdge; ++x) {
        // The quad covers columns 12..27; world x = 0 is column 20.
        const bool drawn = x >= 20 && x < 28;
        EXPECT_EQ(rgb(image[16 * scenes::kFrameEdge + x]), drawn ? 0xFFFFFFu : 0u) << "column " << x;
    }
}

struct BlendCase {
    const char* name;
    std::uint32_t dest, source;
};

class GlBlendTest : public GlTargetTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(GlBlendTest, OnePlusInverseSourceColourAddsLight) {
    scenes::BlendScene scene;
    scene.dest = GetParam().dest;
    scene.source = GetParam().source;
    scene.run(*device);
    const std::uint32_t got = pixel(8, 8);
    for (int shift : {0, 8, 16}) {
        const int s = channel(scene.source, shift);
        const int d = channel(scene.dest, shift);
        // The source is added whole and the destination is scaled by what the source leaves over.
        // For 128 over 64 that is 128 + 64 * 127 / 255 = 159, so the sum cannot pass 255. The
        // margin of one covers rounding.
        EXPECT_NEAR(channel(got, shift), s + d * (255 - s) / 255, 1) << "channel at bit " << shift;
    }
    // A point outside the quad must still hold the destination colour, which shows that the blend
    // touched only what was drawn.
    EXPECT_EQ(rgb(pixel(24, 24)), rgb(scene.dest));
}

// A black source leaves s = 0 and the destination unchanged, and a white one leaves nothing of it.
// The row with unequal channels makes sure that each channel uses its own factor: red is 192 + 32
// * 63 / 255 = 199, while blue reaches 255.
INSTANTIATE_TEST_SUITE_P(Colours, GlBlendTest,
                         ::testing::Values(BlendCase{"grey_over_grey", 0xFF404040u, 0xFF808080u},
                                           BlendCase{"channels_apart", 0xFF20C0FFu, 0xFFC0400Fu},
                                           BlendCase{"black_source_keeps_the_frame", 0xFF336699u, 0xFF000000u},
                                           BlendCase{"white_source_saturates", 0xFF336699u, 0xFFFFFFFFu}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlTargetTest, DynamicBufferDrawsWhatEachLockWrote) {
    scenes::DynamicBufferScene scene;
    scene.run(*device);
    EXPECT_EQ(rgb(pixel(4, 4)), 0xFF0000u);
    EXPECT_EQ(rgb(pixel(12, 4)), 0x00FF00u);
    EXPECT_EQ(rgb(pixel(20, 4)), 0x0000FFu);
    // Black here means that no draw reached the fourth column; the three colours before it must
    // each have kept their own place.
    EXPECT_EQ(rgb(pixel(28, 4)), 0u);
}

struct FormatCase {
    const char* name;
    Format format;
    std::uint32_t texel;  // as stored, low bytes first
    std::uint32_t colour;
    std::uint32_t alpha;
};

class GlFormatTest : public GlTargetTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(GlFormatTest, TexelsReadAsTheirColourAndAlpha) {
    const FormatCase& c = GetParam();
    // Support is asked for first, so that a format the device refuses fails here and not as a
    // wrong colour later.
    ASSERT_EQ(system->checkDeviceFormat(0, Format::X8R8G8B8, 0, ResourceType::Texture, c.format), S_OK);
    auto texture = scenes::makeTexture(*device, 1, 1, 1, c.format);
    ASSERT_NE(texture, nullptr);
    scenes::fillTexels(*texture, [&](std::uint32_t, std::uint32_t) { return c.texel; });
    ASSERT_EQ(device->clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, 0xFF000000u, 1.0f, 0), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::Lighting, 0), S_OK);
    ASSERT_EQ(device->setTexture(0, texture.get()), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg1), S_OK);
    ASSERT_EQ(device->beginScene(), S_OK);
    scenes::drawScreenQuad(*device, 0, 0, 8, 8, 0xFFFFFFFFu);
    // Changed between the two draws: the left quad shows the texel's colour, the right one its
    // alpha spread over all three channels. That makes alpha visible in a back buffer that has
    // none of its own.
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorArg1, ta::Texture | ta::AlphaReplicate), S_OK);
    scenes::drawScreenQuad(*device, 8, 0, 16, 8, 0xFFFFFFFFu);
    ASSERT_EQ(device->endScene(), S_OK);
    const std::uint32_t colour = pixel(4, 4);
    const std::uint32_t alpha = pixel(12, 4);
    for (int shift : {0, 8, 16}) {
        EXPECT_NEAR(channel(colour, shift), channel(c.colour, shift), 2) << "colour at bit " << shift;
    }
    // Red, green and blue all hold the alpha in this quad, so reading the lowest channel is
    // enough.
    EXPECT_NEAR(channel(alpha, 0), static_cast<int>(c.alpha), 2);
}

// Narrow channels are widened so that their highest value becomes 255: a four-bit alpha of 8 reads
// as 8 * 17 = 0x88. In the x formats the unused bits are stored as zero and alpha must still read
// 0xFF, while the zero alpha bit of a1r5g5b5 must read as 0.
INSTANTIATE_TEST_SUITE_P(
    Formats, GlFormatTest,
    ::testing::Values(FormatCase{"a8l8", Format::A8L8, 0x4080u, 0x808080u, 0x40u},
                      FormatCase{"r5g6b5", Format::R5G6B5, 0xF81Fu, 0xFF00FFu, 0xFFu},
                      FormatCase{"x1r5g5b5", Format::X1R5G5B5, 0x03E0u, 0x00FF00u, 0xFFu},
                      FormatCase{"a1r5g5b5", Format::A1R5G5B5, 0x001Fu, 0x0000FFu, 0x00u},
                      FormatCase{"a4r4g4b4", Format::A4R4G4B4, 0x8F00u, 0xFF0000u, 0x88u},
                      FormatCase{"x4r4g4b4", Format::X4R4G4B4, 0x00F0u, 0x00FF00u, 0xFFu}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlTargetTest, FormatChecksAnswerWhatTheWorldAsksFor) {
    const auto check = [&](std::uint32_t use, ResourceType type, Format f) {
        return system->checkDeviceFormat(0, Format::X8R8G8B8, use, type, f);
    };
    EXPECT_EQ(check(0, ResourceType::Texture, Format::V8U8), S_OK);
    EXPECT_EQ(check(usage::RenderTarget, ResourceType::Surface, Format::X8R8G8B8), S_OK);
    EXPECT_EQ(check(usage::RenderTarget, ResourceType::CubeTexture, Format::X8R8G8B8), S_OK);
    EXPECT_EQ(check(usage::DepthStencil, ResourceType::Surface, Format::D24S8), S_OK);
    EXPECT_EQ(check(usage::DepthStencil, ResourceType::Surface, Format::D16), S_OK);
    EXPECT_EQ(check(usage::RenderTarget, ResourceType::Texture, Format::V8U8), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(check(usage::RenderTarget, ResourceType::Texture, Format::A8L8), D3DERR_NOTAVAILABLE);
    std::unique_ptr<Texture> target;
    // Creation has to give the same answer as the check above it, and a refusal must leave the
    // caller's pointer empty.
    EXPECT_EQ(device->createTexture(8, 8, 1, usage::RenderTarget, Format::A8L8, Pool::Default, target),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(target, nullptr);
    const Caps& caps = device->deviceCaps();
    // These are capability bits, tested one at a time with a mask, so further bits being set does
    // no harm.
    EXPECT_NE(caps.textureCaps & texturecaps::Projected, 0u);
    EXPECT_NE(caps.textureOpCaps & texopcaps::BumpEnvMap, 0u);
    EXPECT_NE(caps.textureFilterCaps & filtercaps::MipLinear, 0u);
    EXPECT_NE(caps.textureAddressCaps & addresscaps::Mirror, 0u);
    EXPECT_GE(caps.maxTextureBlendStages, 2u);
    EXPECT_GE(caps.maxSimultaneousTextures, 2u);
}

struct NormalVertex {
    float x, y, z;
    float nx, ny, nz;
};
// Has to match the member order of NormalVertex, position and then normal, because the vertices
// are handed over as raw memory with that struct's size as the stride.
constexpr std::uint32_t kNormalFvf = fvf::Xyz | fvf::Normal;

// A quad over local x, y -2..2 at z 0, facing -z, drawn with normals.
void drawNormalQuad(Device& d) {
    const NormalVertex v[4] = {{-2, -2, 0, 0, 0, -1}, {-2, 2, 0, 0, 0, -1}, {2, -2, 0, 0, 0, -1}, {2, 2, 0, 0, 0, -1}};
    // Leaves this format selected on the device. The caller opens and closes the scene and sets
    // the transforms and texture states beforehand.
    ASSERT_EQ(d.setVertexShader(kNormalFvf), S_OK);
    ASSERT_EQ(d.drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(NormalVertex)), S_OK);
}

TEST_F(GlTargetTest, ReflectionVectorsOfAFacingMirrorShowTheCubeBehindTheEyeMirrored) {
    scenes::CubeScene scene;
    scene.renderFaces(*device, *back, *backDepth);
    ASSERT_NE(scene.cube, nullptr);
    // Rendering the faces used the device first, so target and depth are cleared again. The grey
    // matters as well: black at the last check then means an empty part of the face, not a pixel
    // that was missed.
    ASSERT_EQ(device->clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, 0xFF808080u, 1.0f, 0), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::Lighting, 0), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::CullMode, cull::None), S_OK);
    ASSERT_EQ(device->setTransform(TransformState::World, d3dx::matrixTranslation(0, 0, 2)), S_OK);
    // The angle is 90 degrees, so at z = 2 the view reaches 2 to each side and the quad just fills
    // the screen.
    ASSERT_EQ(device->setTransform(TransformState::Projection,
                                   d3dx::matrixPerspectiveFovLH(1.5707964f, 1.0f, 0.25f, 100.0f)),
              S_OK);
    ASSERT_EQ(device->setTexture(0, scene.cube.get()), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg1), S_OK);
    scenes::pointSampling(*device, 0);
    ASSERT_EQ(device->setTextureStageState(0, StageState::TexCoordIndex, tci::CameraSpaceReflectionVector), S_OK);
    // A cube lookup needs a direction of three components, so three are passed on.
    ASSERT_EQ(device->setTextureStageState(0, StageState::TextureTransformFlags, ttff::Count3), S_OK);
    ASSERT_EQ(device->beginScene(), S_OK);
    drawNormalQuad(*device);
    ASSERT_EQ(device->endScene(), S_OK);
    // The -z face's marker, upper right on its face, shows upper left in the mirror.
    const auto marker = at(0.3f, 0.3f, scenes::kFrameEdge);
    // At (0.3, 0.3) the eye looks along (-0.4, 0.4, 1), which the facing mirror turns into (-0.4,
    // 0.4, -1). On the -z face that is u = (0.4 + 1) / 2 = 0.7 and v = 0.3, the middle of the
    // marker.
    EXPECT_EQ(rgb(pixel(marker[0], marker[1])), rgb(scenes::kFaceColours[5]));
    const auto other = at(0.7f, 0.3f, scenes::kFrameEdge);
    EXPECT_EQ(rgb(pixel(other[0], other[1])), 0u);
}

TEST_F(GlTargetTest, CameraSpaceNormalsLookUpThroughTheViewPassTransform) {
    auto texture = scenes::makeTexture(*device, 4, 4, 1, Format::X8R8G8B8);
    ASSERT_NE(texture, nullptr);
    scenes::fillTexels(*texture, scenes::gridTexel);
    ASSERT_EQ(device->clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, 0xFFFFFFFFu, 1.0f, 0), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::Lighting, 0), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::CullMode, cull::None), S_OK);
    // Turned so that the quad's normal (0, 0, -1) becomes (0.6, 0, -0.8) in camera space.
    ASSERT_EQ(device->setTransform(TransformState::World,
                                   d3dx::matrixRotationY(-std::asin(0.6f)) * d3dx::matrixTranslation(0, 0, 4)),
              S_OK);
    ASSERT_EQ(device->setTransform(TransformState::Projection,
                                   d3dx::matrixPerspectiveFovLH(1.5707964f, 1.0f, 0.25f, 100.0f)),
              S_OK);
    d3dx::Matrix toUnit = d3dx::matrixIdentity();
    toUnit.m[0][0] = 0.5f;
    toUnit.m[1][1] = -0.5f;
    // Generated normals have three components with a one after them, so the fourth row is the
    // offset here. The two-component coordinates in the next test take theirs from the third row.
    toUnit.m[3][0] = 0.5f;
    toUnit.m[3][1] = 0.5f;
    ASSERT_EQ(device->setTransform(TransformState::Texture0, toUnit), S_OK);
    ASSERT_EQ(device->setTexture(0, texture.get()), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg1), S_OK);
    scenes::pointSampling(*device, 0);
    ASSERT_EQ(device->setTextureStageState(0, StageState::TexCoordIndex, tci::CameraSpaceNormal), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::TextureTransformFlags, ttff::Count2), S_OK);
    ASSERT_EQ(device->beginScene(), S_OK);
    drawNormalQuad(*device);
    ASSERT_EQ(device->endScene(), S_OK);
    // u = 0.5 * 0.6 + 0.5 = 0.8, v = 0.5: texel (3, 2).
    EXPECT_EQ(rgb(pixel(16, 16)), rgb(scenes::gridTexel(3, 2)));
}

TEST_F(GlTargetTest, TwoDimensionalCoordinatesTakeTheirOffsetFromTheThirdRow) {
    auto texture = scenes::makeTexture(*device, 4, 4, 1, Format::X8R8G8B8);
    ASSERT_NE(texture, nullptr);
    scenes::fillTexels(*texture, scenes::gridTexel);
    ASSERT_EQ(device->clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, 0xFF000000u, 1.0f, 0), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::Lighting, 0), S_OK);
    // (u, v, 1, 0): the third row shifts by one texel right and two down; the fourth
    // row meets the padding's zero and must change nothing.
    d3dx::Matrix shift = d3dx::matrixIdentity();
    // The two rows hold different offsets to tell them apart. If the fourth row were added as
    // well, the shift would be 0.75 in both directions, three texels each way, and the diagonal
    // below would fail.
    shift.m[2][0] = 0.25f;
    shift.m[2][1] = 0.5f;
    shift.m[3][0] = 0.5f;
    shift.m[3][1] = 0.25f;
    ASSERT_EQ(device->setTransform(TransformState::Texture0, shift), S_OK);
    ASSERT_EQ(device->setTexture(0, texture.get()), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg1), S_OK);
    scenes::pointSampling(*device, 0);
    ASSERT_EQ(device->setTextureStageState(0, StageState::TextureTransformFlags, ttff::Count2), S_OK);
    ASSERT_EQ(device->beginScene(), S_OK);
    scenes::drawScreenQuad(*device, 0, 0, 16, 16, 0xFFFFFFFFu);
    ASSERT_EQ(device->endScene(), S_OK);
    for (std::uint32_t texel = 0; texel < 4; ++texel) {
        // Each texel covers four pixels, so this is a pixel inside the texel's square: 2, 6, 10
        // and 14. Texel 3 is expected to read (0, 1), since the shifted coordinates wrap round.
        const std::uint32_t p = texel * 4 + 2;
        EXPECT_EQ(rgb(pixel(p, p)), rgb(scenes::gridTexel((texel + 1) % 4, (texel + 2) % 4))) << "texel " << texel;
    }
}

TEST_F(GlTargetTest, LinearMipFilteringBlendsTheTwoNearestLevels) {
    scenes::MipScene scene;
    // Between 16 and 8 pixels by the square root of two: half way from level 0 to 1.
    scene.size = 11.3137f;
    scene.mipFilter = filter::Linear;
    scene.run(*device);
    const std::uint32_t got = pixel(5, 5);
    // An even mix of red level 0 and green level 1 gives about 128 in both channels. A margin of
    // 40 still rules out point filtering, which would read 255 in one and 0 in the other, and zero
    // blue shows that no third colour took part.
    EXPECT_NEAR(channel(got, 16), 128, 40);
    EXPECT_NEAR(channel(got, 8), 128, 40);
    EXPECT_EQ(channel(got, 0), 0);
}

}  // namespace
}  // namespace gfx
