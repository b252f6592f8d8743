/*
 * Draws small quads into a 16 by 16 back buffer and reads single pixels back, to check how the
 * device combines texture stages, blends, clips, tests depth, makes texture coordinates and draws
 * from buffers. GlStageFixture opens the device, fills a one-texel texture, turns lighting off,
 * selects a vertex format and clears to blue, so blue marks what no draw has covered. A test then
 * changes the states it is about, draws between beginScene and endScene, and compares pixels with
 * values worked out by hand. States, colour and depth carry over between the draws of one test, so
 * the order of calls matters.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "tests/support/headless_gl.h"

namespace gfx {
namespace {

using testsupport::channel;
using testsupport::ScreenVertex;


constexpr std::uint32_t kTexel = 0x80FF4020u;     // alpha 0.5
// Half grey with full alpha. Modulating kTexel by it halves each channel: 255 * 128/255 = 128, 64
// becomes 32 and 32 becomes 16, which is the 0x802010 of the modulate case.
constexpr std::uint32_t kDiffuse = 0xFF808080u;
// Each colour channel differs from the same channel of kTexel and kDiffuse, so a stage that reads
// the wrong source cannot pass select_factor by chance.
constexpr std::uint32_t kFactor = 0x40102030u;

class GlStageFixture : public testsupport::GlDeviceFixture {
protected:
    void SetUp() override {
        openDevice(16, 16);
        ASSERT_EQ(device->createTexture(1, 1, 1, 0, Format::A8R8G8B8, Pool::Managed, texel), S_OK);
        LockedRect locked;
        ASSERT_EQ(texel->lockRect(0, locked), S_OK);
        // The texture is a single texel, so four bytes fill it and the row pitch plays no part.
        std::memcpy(locked.bits, &kTexel, 4);
        ASSERT_EQ(texel->unlockRect(0), S_OK);
        // With lighting off, the vertices' own diffuse colour reaches the stages. The tests that
        // switch to fvf::Xyz vertices depend on this; they set up no light or material.
        ASSERT_EQ(device->setRenderState(RenderState::Lighting, 0), S_OK);
        ASSERT_EQ(device->setRenderState(RenderState::TextureFactor, kFactor), S_OK);
        // This format has to describe ScreenVertex: position with rhw, colour, one coordinate
        // pair. A test with its own vertex struct selects another format and passes that struct's
        // size as the stride, and the three must be changed together.
        ASSERT_EQ(device->setVertexShader(fvf::XyzRhw | fvf::Diffuse | fvf::Tex1), S_OK);
        // Depth starts at 1, the far end, so the first draw of a test passes the depth test. No
        // draw helper clears again: later draws in the same test meet the depth and colour of the
        // earlier ones.
        ASSERT_EQ(device->clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, 0xFF0000FFu, 1.0f, 0), S_OK);
    }
    // Covers the whole target. Pixel centres lie at whole coordinates, so edges at -0.5 and 15.5
    // enclose pixels 0 to 15 exactly, and pixel p samples u = (p + 0.5) / 16; pixel 3 gets
    // 0.21875. The positions carry rhw and so skip the world, view and projection transforms. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void drawQuad(std::uint32_t colour) {
        const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, colour, 0, 0}, {15.5f, -0.5f, 0.5f, 1, colour, 1, 0},
                                      {-0.5f, 15.5f, 0.5f, 1, colour, 0, 1}, {15.5f, 15.5f, 0.5f, 1, colour, 1, 1}};
        ASSERT_EQ(device->beginScene(), S_OK);
        ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex)), S_OK);
        ASSERT_EQ(device->endScene(), S_OK);
    }
    // Compares red, green and blue and ignores alpha. The margin of 2 steps absorbs rounding, such
    // as 255 * 0.5 + 128 * 0.5 = 191.5 against an expected 0xC0.
    void expectRgb(std::uint32_t got, std::uint32_t want) {
        EXPECT_NEAR(channel(got, 16), channel(want, 16), 2);
        EXPECT_NEAR(channel(got, 8), channel(want, 8), 2);
        EXPECT_NEAR(channel(got, 0), channel(want, 0), 2);
    }
    // Filled in SetUp but not bound there. A test that samples it passes the raw pointer to
    // setTexture, while ownership stays here.
    std::unique_ptr<Texture> texel;
};

// One row of the table: an operation, its two arguments, whether stage 0 has a texture, and the
// colour that must come out. The name becomes the suffix of the test's name, so it has to be
// unique in the suite and made of letters, digits and underscores.
struct StageCase {
    const char* name;
    std::uint32_t op;
    std::uint32_t arg1;
    std::uint32_t arg2;
    bool bound;
    std::uint32_t expected;  // RGB of the result
};

class GlStageTest : public GlStageFixture, public ::testing::WithParamInterface<StageCase> {};

TEST_P(GlStageTest, ColourOperationCombinesItsArguments) {
    const StageCase& c = GetParam();
    // A null texture empties the stage. In unbound_reads_white the modulate then has to return the
    // diffuse colour unchanged, which happens only if the missing texture counts as one in every
    // channel.
    ASSERT_EQ(device->setTexture(0, c.bound ? texel.get() : nullptr), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, c.op), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorArg1, c.arg1), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorArg2, c.arg2), S_OK);
    drawQuad(kDiffuse);
    // A pixel near the middle is enough, since both the texture and the vertex colour are constant
    // over the quad.
    expectRgb(pixel(8, 8), c.expected);
}

// The saturating cases are chosen on purpose to pass the limit: modulate2x gives red 2 * 128 = 256
// and add gives 255 + 128, both held at 0xFF. The texture blend weighs by the texel's alpha of one
// half, so green is (64 + 128) / 2 = 96 = 0x60. The complement is 255 minus the channel, so 0x40
// becomes 0xBF.
INSTANTIATE_TEST_SUITE_P(
    Operations, GlStageTest,
    ::testing::Values(StageCase{"modulate", top::Modulate, ta::Texture, ta::Diffuse, true, 0x802010},
                      StageCase{"modulate2x", top::Modulate2x, ta::Texture, ta::Diffuse, true, 0xFF4020},
                      StageCase{"add", top::Add, ta::Texture, ta::Diffuse, true, 0xFFC0A0},
                      StageCase{"select_factor", top::SelectArg1, ta::TFactor, ta::Diffuse, true, 0x102030},
                      StageCase{"select_diffuse", top::SelectArg2, ta::Texture, ta::Diffuse, true, 0x808080},
                      StageCase{"blend_texture_alpha", top::BlendTextureAlpha, ta::Texture, ta::Diffuse, true, 0xC06050},
                      StageCase{"complement", top::SelectArg1, ta::Texture | ta::Complement, ta::Diffuse, true, 0x00BFDF},
                      StageCase{"alpha_replicate", top::SelectArg1, ta::Texture | ta::AlphaReplicate, ta::Diffuse, true,
                                0x808080},
                      StageCase{"unbound_reads_white", top::Modulate, ta::Texture, ta::Diffuse, false, 0x808080}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlStageFixture, AlphaBlendingUsesTheBlendFactors) {
    // The second argument is left at its default, the current colour, which at stage 0 is the
    // diffuse colour. The alpha operation needs the same choice, because the blend factors below
    // take their weight from the alpha that leaves the stages.
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg2), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::AlphaOp, top::SelectArg2), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::AlphaBlendEnable, 1), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::SrcBlend, blend::SrcAlpha), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::DestBlend, blend::InvSrcAlpha), S_OK);
    // Over the blue clear colour, the source alpha of 128/255 gives red 255 * 128/255 = 128 and
    // leaves blue 255 * 127/255 = 127, hence 0x80007F.
    drawQuad(0x80FF0000u);
    expectRgb(pixel(8, 8), 0x80007F);
    // The destination is now kept whole: red 128 + 128 is held at 255, and blue stays at 127
    // instead of being halved again.
    ASSERT_EQ(device->setRenderState(RenderState::DestBlend, blend::One), S_OK);
    drawQuad(0x80FF0000u);  // adds half red again
    expectRgb(pixel(8, 8), 0xFF007F);
}

// How the X8R8G8B8 back buffer's pixels were given an alpha of zero, which its format
// does not have.
enum class ZeroAlphaWrite { Draw, Clear, Lock };

// Pairs a way of writing with the name shown for the test. Adding a value to ZeroAlphaWrite needs
// a branch in the switch below as well as a row in the table.
struct MissingAlphaCase {
    const char* name;
    ZeroAlphaWrite write;
};

class GlMissingAlphaTest : public GlStageFixture, public ::testing::WithParamInterface<MissingAlphaCase> {};

TEST_P(GlMissingAlphaTest, TheBackBuffersAlphaReadsAndBlendsAsOne) {
    // The top byte is zero, so any path that kept the source's alpha would read back as 0x00FF0000
    // rather than the 0xFFFF0000 expected below.
    constexpr std::uint32_t kRedWithoutAlpha = 0x00FF0000u;
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg2), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::AlphaOp, top::SelectArg2), S_OK);
    switch (GetParam().write) {
    case ZeroAlphaWrite::Draw: drawQuad(kRedWithoutAlpha); break;
    case ZeroAlphaWrite::Clear:
        // A count of zero with null rectangles clears the whole target. Depth is left as SetUp
        // cleared it.
        ASSERT_EQ(device->clear(0, nullptr, clearflag::Target, kRedWithoutAlpha, 1.0f, 0), S_OK);
        break;
    case ZeroAlphaWrite::Lock: {
        LockedRect locked;
        ASSERT_EQ(back->lockRect(locked), S_OK);
        for (std::uint32_t y = 0; y < 16; ++y) {
            // Rows are found through the pitch, which may be larger than the 64 bytes that 16
            // pixels take.
            auto* row = static_cast<std::uint8_t*>(locked.bits) + y * static_cast<std::uint32_t>(locked.pitch);
            for (std::uint32_t x = 0; x < 16; ++x) std::memcpy(row + 4 * x, &kRedWithoutAlpha, 4);
        }
        ASSERT_EQ(back->unlockRect(), S_OK);
        break;
    }
    }
    // Compared exactly, alpha included, unlike expectRgb: the alpha byte is what this test is
    // about.
    EXPECT_EQ(pixel(8, 8), 0xFFFF0000u);
    // Green weighed by the destination's alpha, and none of the red underneath.
    ASSERT_EQ(device->setRenderState(RenderState::AlphaBlendEnable, 1), S_OK);
    // With a destination alpha of one the factors are 1 and 0, so green replaces red. Were the
    // written zero used instead, the factors would be 0 and 1 and the pixel would stay red, so the
    // final check tells the two apart.
    ASSERT_EQ(device->setRenderState(RenderState::SrcBlend, blend::DestAlpha), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::DestBlend, blend::InvDestAlpha), S_OK);
    drawQuad(0x0000FF00u);
    expectRgb(pixel(8, 8), 0x00FF00);
}

INSTANTIATE_TEST_SUITE_P(Writes, GlMissingAlphaTest,
                         ::testing::Values(MissingAlphaCase{"draw", ZeroAlphaWrite::Draw},
                                           MissingAlphaCase{"clear", ZeroAlphaWrite::Clear},
                                           MissingAlphaCase{"lock", ZeroAlphaWrite::Lock}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fixture's screen-space format is replaced by untransformed vertices, since the plane is
// tested against positions that have gone through the world matrix.
TEST_F(GlStageFixture, ClipPlaneCutsInWorldSpace) {
    struct V {
        float x, y, z;
        std::uint32_t c;
    };
    const V quad[4] = {{-4, 4, 5, 0xFFFFFFFFu}, {4, 4, 5, 0xFFFFFFFFu}, {-4, -4, 5, 0xFFFFFFFFu}, {4, -4, 5, 0xFFFFFFFFu}};
    // The field of view is 1.5 radians, so at z = 5 the view reaches 5 * tan(0.75), about 4.66,
    // above and below the centre. The quad, at world y -3 to 5, therefore spans both sampled rows
    // before clipping.
    ASSERT_EQ(device->setTransform(TransformState::Projection, d3dx::matrixPerspectiveFovLH(1.5f, 1.0f, 1.0f, 50.0f)), S_OK);
    ASSERT_EQ(device->setTransform(TransformState::World, d3dx::matrixTranslation(0, 1, 0)), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::CullMode, cull::None), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg2), S_OK);
    // The four numbers are a, b, c, d of a*x + b*y + c*z + d >= 0, here y - 1 >= 0.
    ASSERT_EQ(device->setClipPlane(0, {0, 1, 0, -1}), S_OK);  // keeps world y >= 1: the quad's upper half
    // The value is a bit mask, one bit per plane, so 1 enables plane 0 alone.
    ASSERT_EQ(device->setRenderState(RenderState::ClipPlaneEnable, 1), S_OK);
    ASSERT_EQ(device->setVertexShader(fvf::Xyz | fvf::Diffuse), S_OK);
    ASSERT_EQ(device->beginScene(), S_OK);
    ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(V)), S_OK);
    ASSERT_EQ(device->endScene(), S_OK);
    // The quad is moved up by 1, so world y = 1 is its local y = 0: the screen's middle row.
    EXPECT_EQ(pixel(8, 3) & 0xFFFFFFu, 0xFFFFFFu);
    // Row 12 looks at world y of about -2.3, inside the quad but under the plane, so the blue
    // clear colour must still be there. Row 3 above looks at about 2.9 and keeps the white quad.
    EXPECT_EQ(pixel(8, 12) & 0xFFFFFFu, 0x0000FFu);
}

}  // namespace
}  // namespace gfx

namespace gfx {
namespace {

class GlDepthTest : public GlStageFixture {
protected:
    // The same full-screen quad as drawQuad, but at a depth the caller picks. Depth is not cleared
    // between calls, so successive calls compete with each other.
    void drawAt(float z, std::uint32_t colour) {
        const ScreenVertex quad[4] = {{-0.5f, -0.5f, z, 1, colour, 0, 0}, {15.5f, -0.5f, z, 1, colour, 1, 0},
                                      {-0.5f, 15.5f, z, 1, colour, 0, 1}, {15.5f, 15.5f, z, 1, colour, 1, 1}};
        ASSERT_EQ(device->beginScene(), S_OK);
        ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex)), S_OK);
        ASSERT_EQ(device->endScene(), S_OK);
    }
};

TEST_F(GlDepthTest, ZBiasPullsACoplanarDrawInFront) {
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg2), S_OK);
    // The default comparison also accepts equal depth, which would let the second draw through and
    // leave nothing for the bias to prove.
    ASSERT_EQ(device->setRenderState(RenderState::ZFunc, cmp::Less), S_OK);
    drawAt(0.5f, 0xFFFF0000u);
    drawAt(0.5f, 0xFF00FF00u);  // same depth, not less: hidden
    expectRgb(pixel(8, 8), 0xFF0000);
    // Position and comparison stay the same; only the bias changes, so green can appear only if
    // the bias moves the draw nearer than the stored 0.5.
    ASSERT_EQ(device->setRenderState(RenderState::ZBias, 1), S_OK);
    drawAt(0.5f, 0xFF00FF00u);
    expectRgb(pixel(8, 8), 0x00FF00);
}

TEST_F(GlDepthTest, ViewportDepthRangeScalesDepth) {
    struct V {
        float x, y, z;
        std::uint32_t c;
    };
    // The corners at -1 and 1 match the 2 by 2 orthographic volume set below, so the quad fills
    // the viewport whatever its z.
    auto quad = [](float z, std::uint32_t c) {
        return std::array<V, 4>{V{-1, 1, z, c}, V{1, 1, z, c}, V{-1, -1, z, c}, V{1, -1, z, c}};
    };
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg2), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::CullMode, cull::None), S_OK);
    // With near 0 and far 1 this projection passes z through unchanged, so the depth written
    // depends on the viewport's range alone.
    ASSERT_EQ(device->setTransform(TransformState::Projection, d3dx::matrixOrthoLH(2, 2, 0, 1)), S_OK);
    ASSERT_EQ(device->setVertexShader(fvf::Xyz | fvf::Diffuse), S_OK);
    // Far away in the range 0.5..1, then near in the range 0..0.5: the second wins
    // although its z is larger.
    ASSERT_EQ(device->setViewport({0, 0, 16, 16, 0.5f, 1.0f}), S_OK);
    const auto far = quad(0.2f, 0xFFFF0000u);
    ASSERT_EQ(device->beginScene(), S_OK);
    ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, far.data(), sizeof(V)), S_OK);
    // Changed between two draws of one scene: the first draw must keep the old range. It lands at
    // 0.5 + 0.2 * 0.5 = 0.6 and the second at 0.8 * 0.5 = 0.4, so green is nearer. Without the
    // scaling, 0.8 would lie behind 0.2 and red would stay.
    ASSERT_EQ(device->setViewport({0, 0, 16, 16, 0.0f, 0.5f}), S_OK);
    const auto near = quad(0.8f, 0xFF00FF00u);
    ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, near.data(), sizeof(V)), S_OK);
    ASSERT_EQ(device->endScene(), S_OK);
    expectRgb(pixel(8, 8), 0x00FF00);
}

TEST_F(GlStageFixture, TextureTransformMovesCoordinatesAndUnlitVerticesWithoutColourAreWhite) {
    std::unique_ptr<Texture> twoTexels;
    ASSERT_EQ(device->createTexture(2, 1, 1, 0, Format::X8R8G8B8, Pool::Managed, twoTexels), S_OK);
    LockedRect locked;
    ASSERT_EQ(twoTexels->lockRect(0, locked), S_OK);
    const std::uint32_t texels[2] = {0xFFFF0000u, 0xFF00FF00u};
    // Both texels lie in the only row, so one copy fills the texture without using the pitch.
    std::memcpy(locked.bits, texels, sizeof texels);
    ASSERT_EQ(twoTexels->unlockRect(0), S_OK);
    struct V {
        float x, y, z, rhw;
        float u, v;
    };
    // One texel per half of the screen; the transform moves u by half the texture, so
    // the halves swap. The vertices carry no colour: unlit, that is white.
    const V quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0, 0}, {15.5f, -0.5f, 0.5f, 1, 1, 0},
                       {-0.5f, 15.5f, 0.5f, 1, 0, 1}, {15.5f, 15.5f, 0.5f, 1, 1, 1}};
    ASSERT_EQ(device->setTexture(0, twoTexels.get()), S_OK);
    // Point sampling keeps the texels from mixing, so that each half of the screen is one flat
    // colour.
    ASSERT_EQ(device->setTextureStageState(0, StageState::MinFilter, filter::Point), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::MagFilter, filter::Point), S_OK);
    // The colour operation stays at its default, modulate, so the texture shows unchanged only if
    // the missing vertex colour counts as white.
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorArg2, ta::Diffuse), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::TextureTransformFlags, ttff::Count2), S_OK);
    d3dx::Matrix shift = d3dx::matrixIdentity();
    shift.m[2][0] = 0.5f;  // 2-D coordinates are (u, v, 1, 0): the third row translates
    ASSERT_EQ(device->setTransform(textureTransform(0), shift), S_OK);
    ASSERT_EQ(device->setVertexShader(fvf::XyzRhw | fvf::Tex1), S_OK);
    ASSERT_EQ(device->beginScene(), S_OK);
    ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(V)), S_OK);
    ASSERT_EQ(device->endScene(), S_OK);
    // Pixel 3 has u = 0.21875, moved to 0.71875, the green texel. Pixel 12 has 0.78125, moved to
    // 1.28125, which wraps round to 0.28125, the red one.
    expectRgb(pixel(3, 8), 0x00FF00);
    expectRgb(pixel(12, 8), 0xFF0000);
}

}  // namespace
}  // namespace gfx

namespace gfx {
namespace {

// Two texels side by side, red then green, sampled by point.
std::unique_ptr<Texture> redGreen(Device& device) {
    // Checked with EXPECT because ASSERT returns from the function without a value, which does not
    // compile in one that returns a texture. The caller owns the result and must keep it alive
    // while it is bound and drawn.
    std::unique_ptr<Texture> t;
    EXPECT_EQ(device.createTexture(2, 1, 1, 0, Format::X8R8G8B8, Pool::Managed, t), S_OK);
    LockedRect locked;
    EXPECT_EQ(t->lockRect(0, locked), S_OK);
    const std::uint32_t texels[2] = {0xFFFF0000u, 0xFF00FF00u};
    std::memcpy(locked.bits, texels, sizeof texels);
    EXPECT_EQ(t->unlockRect(0), S_OK);
    return t;
}

TEST_F(GlStageFixture, BumpOffsetsMoveTheNextStagesLookup) {
    std::unique_ptr<Texture> offsets;
    ASSERT_EQ(device->createTexture(1, 1, 1, 0, Format::V8U8, Pool::Managed, offsets), S_OK);
    LockedRect locked;
    ASSERT_EQ(offsets->lockRect(0, locked), S_OK);
    // V8U8 keeps u in the low byte and v in the high byte, both signed, with 127 standing for 1.0.
    const std::uint16_t duDv = 0x007F;  // u +1, v 0
    std::memcpy(locked.bits, &duDv, 2);
    ASSERT_EQ(offsets->unlockRect(0), S_OK);
    auto colours = redGreen(*device);
    ASSERT_EQ(device->setTexture(0, offsets.get()), S_OK);
    ASSERT_EQ(device->setTexture(1, colours.get()), S_OK);
    // Stage 0 yields no visible colour of its own here: its texel is multiplied by the bump matrix
    // and added to the coordinates of stage 1.
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::BumpEnvMap), S_OK);
    // Stage states are 32-bit integers, so the float goes in as its bit pattern. The offset is 1.0
    // * 0.5 = half a texture in u; the v entry multiplies zero and adds nothing.
    ASSERT_EQ(device->setTextureStageState(0, StageState::BumpEnvMat00, floatBits(0.5f)), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::BumpEnvMat11, floatBits(0.5f)), S_OK);
    ASSERT_EQ(device->setTextureStageState(1, StageState::ColorOp, top::SelectArg1), S_OK);
    // By default stage 1 reads coordinate set 1, but the vertices carry only set 0, so both stages
    // are pointed at the same one.
    ASSERT_EQ(device->setTextureStageState(1, StageState::TexCoordIndex, 0), S_OK);
    for (std::uint32_t stage : {0u, 1u}) {
        ASSERT_EQ(device->setTextureStageState(stage, StageState::MinFilter, filter::Point), S_OK);
        ASSERT_EQ(device->setTextureStageState(stage, StageState::MagFilter, filter::Point), S_OK);
    }
    drawQuad(kDiffuse);
    // Half a texture to the right: the halves swap.
    expectRgb(pixel(3, 8), 0x00FF00);
    expectRgb(pixel(12, 8), 0xFF0000);
}

TEST_F(GlStageFixture, CubeMapsAreLookedUpByGeneratedCameraSpaceNormals) {
    std::unique_ptr<CubeTexture> cube;
    ASSERT_EQ(device->createCubeTexture(1, 1, 0, Format::X8R8G8B8, Pool::Managed, cube), S_OK);
    // One distinct colour per face in the order +X, -X, +Y, -Y, +Z, -Z, so the colour read back
    // names the face that was looked up.
    const std::uint32_t faceColours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
    for (int face = 0; face < 6; ++face) {
        LockedRect locked;
        ASSERT_EQ(cube->lockRect(static_cast<CubeFace>(face), 0, locked), S_OK);
        std::memcpy(locked.bits, &faceColours[face], 4);
        ASSERT_EQ(cube->unlockRect(static_cast<CubeFace>(face), 0), S_OK);
    }
    struct V {
        float x, y, z, nx, ny, nz;
    };
    // All four corners share one normal, so the quad has a single lookup direction and a single
    // colour. Repeated draws lie at the same depth and replace one another because the default
    // comparison accepts equality.
    auto drawWithNormal = [&](float nx, float ny, float nz) {
        const V quad[4] = {{-1, 1, 2, nx, ny, nz}, {1, 1, 2, nx, ny, nz}, {-1, -1, 2, nx, ny, nz}, {1, -1, 2, nx, ny, nz}};
        ASSERT_EQ(device->beginScene(), S_OK);
        ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(V)), S_OK);
        ASSERT_EQ(device->endScene(), S_OK);
    };
    ASSERT_EQ(device->setTransform(TransformState::Projection, d3dx::matrixPerspectiveFovLH(1.5f, 1.0f, 1.0f, 50.0f)), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::CullMode, cull::None), S_OK);
    ASSERT_EQ(device->setTexture(0, cube.get()), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg1), S_OK);
    // Coordinates come from the normal rather than from the vertex, which is why the format below
    // has no coordinate set. World and view are left alone, so the normal given is already the one
    // in camera space.
    ASSERT_EQ(device->setTextureStageState(0, StageState::TexCoordIndex, tci::CameraSpaceNormal), S_OK);
    ASSERT_EQ(device->setVertexShader(fvf::Xyz | fvf::Normal), S_OK);
    drawWithNormal(1, 0, 0);
    expectRgb(pixel(8, 8), 0xFF0000);  // +X
    drawWithNormal(0, -1, 0);
    expectRgb(pixel(8, 8), 0xFFFF00);  // -Y
    drawWithNormal(0, 0, -1);
    expectRgb(pixel(8, 8), 0xFF00FF);  // -Z
}

}  // namespace
}  // namespace gfx

namespace gfx {
namespace {

TEST_F(GlStageFixture, ProjectedCoordinatesAreDividedByTheirLastComponent) {
    auto colours = redGreen(*device);
    struct V {
        float x, y, z;
    };
    const V quad[4] = {{-1, 1, 2}, {1, 1, 2}, {-1, -1, 2}, {1, -1, 2}};
    // (x, y, z, 1) in camera space to (x/2z + 1/2, -y/2z + 1/2) after the divide by z.
    d3dx::Matrix project{};
    // Vectors are rows, so column 0 gives u = 0.5 * x + 0.5 * z, column 1 gives v and column 2
    // passes z on as the divisor. Putting the offset in the z row is what makes it one half after
    // the divide.
    project.m[0][0] = 0.5f;
    project.m[1][1] = -0.5f;
    project.m[2][0] = 0.5f;
    project.m[2][1] = 0.5f;
    project.m[2][2] = 1.0f;
    ASSERT_EQ(device->setTransform(TransformState::Projection, d3dx::matrixPerspectiveFovLH(1.5f, 1.0f, 1.0f, 50.0f)), S_OK);
    ASSERT_EQ(device->setTransform(textureTransform(0), project), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::CullMode, cull::None), S_OK);
    ASSERT_EQ(device->setTexture(0, colours.get()), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg1), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::MinFilter, filter::Point), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::MagFilter, filter::Point), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::TexCoordIndex, tci::CameraSpacePosition), S_OK);
    // Three components leave the matrix and the third is the divisor. Pixel 5 sees x of about -0.7
    // at z = 2, so u is 0.65 / 2 = 0.325, red; left undivided, 0.65 would fall on the green texel,
    // so a missing divide swaps the halves.
    ASSERT_EQ(device->setTextureStageState(0, StageState::TextureTransformFlags, ttff::Count3 | ttff::Projected), S_OK);
    ASSERT_EQ(device->setVertexShader(fvf::Xyz), S_OK);
    ASSERT_EQ(device->beginScene(), S_OK);
    ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(V)), S_OK);
    ASSERT_EQ(device->endScene(), S_OK);
    expectRgb(pixel(5, 8), 0xFF0000);
    expectRgb(pixel(11, 8), 0x00FF00);
}

}  // namespace
}  // namespace gfx

namespace gfx {
namespace {

TEST_F(GlStageFixture, BufferDrawsUseTheBaseVertexAndPartlyRewrittenVertices) {
    struct V {
        float x, y, z, rhw;
        std::uint32_t c;
    };
    // Builds a strip-ordered quad over pixel columns x0 up to but not including x1. The half-pixel
    // shift makes 0..8 and 8..16 meet without a gap or an overlap.
    auto quad = [](float x0, float x1, std::uint32_t c) {
        return std::array<V, 4>{V{x0 - 0.5f, -0.5f, 0.5f, 1, c}, V{x1 - 0.5f, -0.5f, 0.5f, 1, c},
                                V{x0 - 0.5f, 15.5f, 0.5f, 1, c}, V{x1 - 0.5f, 15.5f, 0.5f, 1, c}};
    };
    std::unique_ptr<VertexBuffer> vb;
    std::unique_ptr<IndexBuffer> ib;
    const std::uint32_t fvfBits = fvf::XyzRhw | fvf::Diffuse;
    ASSERT_EQ(device->createVertexBuffer(8 * sizeof(V), usage::WriteOnly, fvfBits, Pool::Managed, vb), S_OK);
    ASSERT_EQ(device->createIndexBuffer(6 * 2, usage::WriteOnly, IndexFormat::Index16, Pool::Managed, ib), S_OK);
    void* p = nullptr;
    // Offset and size of zero lock the whole buffer. The pointer is used only until unlock, and p
    // is then reused for the other locks.
    ASSERT_EQ(vb->lock(0, 0, &p), S_OK);
    const auto left = quad(0, 8, 0xFFFF0000u);
    const auto right = quad(8, 16, 0xFF00FF00u);
    std::memcpy(p, left.data(), sizeof left);
    std::memcpy(static_cast<std::uint8_t*>(p) + sizeof left, right.data(), sizeof right);
    ASSERT_EQ(vb->unlock(), S_OK);
    // The same two triangles and winding as the strip, with indices 0 to 3 only: the second quad
    // is reached through the base vertex, not through other indices.
    const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_EQ(ib->lock(0, 0, &p), S_OK);
    std::memcpy(p, indices, sizeof indices);
    ASSERT_EQ(ib->unlock(), S_OK);
    // Only the second quad's colour changes: the upload covers the locked range alone.
    ASSERT_EQ(vb->lock(sizeof left, sizeof right, &p), S_OK);
    const auto white = quad(8, 16, 0xFFFFFFFFu);
    std::memcpy(p, white.data(), sizeof white);
    ASSERT_EQ(vb->unlock(), S_OK);

    ASSERT_EQ(device->setVertexShader(fvfBits), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg2), S_OK);
    ASSERT_EQ(device->setStreamSource(0, vb.get(), sizeof(V)), S_OK);
    ASSERT_EQ(device->beginScene(), S_OK);
    ASSERT_EQ(device->setIndices(ib.get(), 0), S_OK);
    ASSERT_EQ(device->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), S_OK);
    // The base vertex belongs to setIndices, not to the draw call. With 4 added, indices 0 to 3
    // fetch vertices 4 to 7; were it ignored, the left quad would be drawn twice and the right
    // half would stay blue.
    ASSERT_EQ(device->setIndices(ib.get(), 4), S_OK);
    ASSERT_EQ(device->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), S_OK);
    ASSERT_EQ(device->endScene(), S_OK);
    expectRgb(pixel(3, 8), 0xFF0000);
    expectRgb(pixel(12, 8), 0xFFFFFF);
}

}  // namespace
}  // namespace gfx

namespace gfx {
namespace {

struct AddressCase {
    const char* name;
    std::uint32_t mode;
    std::uint32_t beyondRight;  // RGB where u runs past 1
};

class GlSamplerTest : public GlStageFixture, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(GlSamplerTest, AddressModeDecidesBeyondTheEdge) {
    auto colours = redGreen(*device);
    // Here u runs to 2 instead of 1, so each pixel moves it by 1/8 and the right half of the
    // screen lies beyond the texture's edge.
    const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0}, {15.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 2, 0},
                                  {-0.5f, 15.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 1}, {15.5f, 15.5f, 0.5f, 1, 0xFFFFFFFFu, 2, 1}};
    ASSERT_EQ(device->setTexture(0, colours.get()), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg1), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::MinFilter, filter::Point), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::MagFilter, filter::Point), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::AddressU, GetParam().mode), S_OK);
    ASSERT_EQ(device->beginScene(), S_OK);
    ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex)), S_OK);
    ASSERT_EQ(device->endScene(), S_OK);
    expectRgb(pixel(1, 8), 0xFF0000);  // u near 0
    // Precisely, u = 2 * 10.5 / 16 = 1.3125. Wrap turns it into 0.3125, the red texel; mirror
    // turns it into 0.6875 and clamp holds it at the edge, both in the green one.
    expectRgb(pixel(10, 8), GetParam().beyondRight);  // u = 1.3
}

INSTANTIATE_TEST_SUITE_P(Modes, GlSamplerTest,
                         ::testing::Values(AddressCase{"wrap", address::Wrap, 0xFF0000},
                                           AddressCase{"clamp", address::Clamp, 0x00FF00},
                                           AddressCase{"mirror", address::Mirror, 0x00FF00}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlStageFixture, MaxMipLevelIsTheLargestLevelSampled) {
    std::unique_ptr<Texture> chain;
    // A level count of zero asks for the full chain, which for 2 by 2 is two levels: 2 by 2 and 1
    // by 1.
    ASSERT_EQ(device->createTexture(2, 2, 0, 0, Format::X8R8G8B8, Pool::Managed, chain), S_OK);
    ASSERT_EQ(chain->levelCount(), 2u);
    const std::uint32_t levelColours[2] = {0xFFFF0000u, 0xFF00FF00u};
    for (std::uint32_t level = 0; level < 2; ++level) {
        LockedRect locked;
        ASSERT_EQ(chain->lockRect(level, locked), S_OK);
        // Each level halves the side, giving 2 and then 1.
        const std::uint32_t side = 2 >> level;
        for (std::uint32_t y = 0; y < side; ++y) {
            for (std::uint32_t x = 0; x < side; ++x) {
                std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * static_cast<std::uint32_t>(locked.pitch) + 4 * x,
                            &levelColours[level], 4);
            }
        }
        ASSERT_EQ(chain->unlockRect(level), S_OK);
    }
    ASSERT_EQ(device->setTexture(0, chain.get()), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg1), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::MipFilter, filter::Point), S_OK);
    drawQuad(0xFFFFFFFFu);  // magnified: level 0
    expectRgb(pixel(8, 8), 0xFF0000);
    // The number names the finest level allowed, so 1 rules out level 0 even though the quad is
    // magnified. Only this state differs between the two draws.
    ASSERT_EQ(device->setTextureStageState(0, StageState::MaxMipLevel, 1), S_OK);
    drawQuad(0xFFFFFFFFu);
    expectRgb(pixel(8, 8), 0x00FF00);
}

}  // namespace
}  // namespace gfx
