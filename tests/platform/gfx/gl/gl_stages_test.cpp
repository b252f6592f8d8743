#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gl_fixture.h"

namespace gfx {
namespace {

using testing::channel;

struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};

constexpr std::uint32_t kTexel = 0x80FF4020u;     // alpha 0.5
constexpr std::uint32_t kDiffuse = 0xFF808080u;
constexpr std::uint32_t kFactor = 0x40102030u;

class GlStageFixture : public testing::GlDeviceFixture {
protected:
    void SetUp() override {
        openDevice(16, 16);
        ASSERT_EQ(device->createTexture(1, 1, 1, 0, Format::A8R8G8B8, Pool::Managed, texel), S_OK);
        LockedRect locked;
        ASSERT_EQ(texel->lockRect(0, locked), S_OK);
        std::memcpy(locked.bits, &kTexel, 4);
        ASSERT_EQ(texel->unlockRect(0), S_OK);
        ASSERT_EQ(device->setRenderState(RenderState::Lighting, 0), S_OK);
        ASSERT_EQ(device->setRenderState(RenderState::TextureFactor, kFactor), S_OK);
        ASSERT_EQ(device->setVertexShader(fvf::XyzRhw | fvf::Diffuse | fvf::Tex1), S_OK);
        ASSERT_EQ(device->clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, 0xFF0000FFu, 1.0f, 0), S_OK);
    }
    void drawQuad(std::uint32_t colour) {
        const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, colour, 0, 0}, {15.5f, -0.5f, 0.5f, 1, colour, 1, 0},
                                      {-0.5f, 15.5f, 0.5f, 1, colour, 0, 1}, {15.5f, 15.5f, 0.5f, 1, colour, 1, 1}};
        ASSERT_EQ(device->beginScene(), S_OK);
        ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex)), S_OK);
        ASSERT_EQ(device->endScene(), S_OK);
    }
    void expectRgb(std::uint32_t got, std::uint32_t want) {
        EXPECT_NEAR(channel(got, 16), channel(want, 16), 2);
        EXPECT_NEAR(channel(got, 8), channel(want, 8), 2);
        EXPECT_NEAR(channel(got, 0), channel(want, 0), 2);
    }
    std::unique_ptr<Texture> texel;
};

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
    ASSERT_EQ(device->setTexture(0, c.bound ? texel.get() : nullptr), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, c.op), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorArg1, c.arg1), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorArg2, c.arg2), S_OK);
    drawQuad(kDiffuse);
    expectRgb(pixel(8, 8), c.expected);
}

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
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg2), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::AlphaOp, top::SelectArg2), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::AlphaBlendEnable, 1), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::SrcBlend, blend::SrcAlpha), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::DestBlend, blend::InvSrcAlpha), S_OK);
    drawQuad(0x80FF0000u);
    expectRgb(pixel(8, 8), 0x80007F);
    ASSERT_EQ(device->setRenderState(RenderState::DestBlend, blend::One), S_OK);
    drawQuad(0x80FF0000u);  // adds half red again
    expectRgb(pixel(8, 8), 0xFF007F);
}

TEST_F(GlStageFixture, ClipPlaneCutsInWorldSpace) {
    struct V {
        float x, y, z;
        std::uint32_t c;
    };
    const V quad[4] = {{-4, 4, 5, 0xFFFFFFFFu}, {4, 4, 5, 0xFFFFFFFFu}, {-4, -4, 5, 0xFFFFFFFFu}, {4, -4, 5, 0xFFFFFFFFu}};
    ASSERT_EQ(device->setTransform(TransformState::Projection, d3dx::matrixPerspectiveFovLH(1.5f, 1.0f, 1.0f, 50.0f)), S_OK);
    ASSERT_EQ(device->setTransform(TransformState::World, d3dx::matrixTranslation(0, 1, 0)), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::CullMode, cull::None), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg2), S_OK);
    ASSERT_EQ(device->setClipPlane(0, {0, 1, 0, -1}), S_OK);  // keeps world y >= 1: the quad's upper half
    ASSERT_EQ(device->setRenderState(RenderState::ClipPlaneEnable, 1), S_OK);
    ASSERT_EQ(device->setVertexShader(fvf::Xyz | fvf::Diffuse), S_OK);
    ASSERT_EQ(device->beginScene(), S_OK);
    ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(V)), S_OK);
    ASSERT_EQ(device->endScene(), S_OK);
    // The quad is moved up by 1, so world y = 1 is its local y = 0: the screen's middle row.
    EXPECT_EQ(pixel(8, 3) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(pixel(8, 12) & 0xFFFFFFu, 0x0000FFu);
}

}  // namespace
}  // namespace gfx
