// Later texture stages that would read a texture they do not have end the cascade:
// the drawing code leaves every stage set to modulate and binds only stage 0.

#include <gtest/gtest.h>

#include "tests/support/headless_gl.h"

namespace gfx {
namespace {

using testsupport::channel;

// Laid out as the XyzRhw, Diffuse and Tex1 format set before the draw; the struct's size is passed
// as the stride.
struct QuadVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};

class GlCascadeTest : public testsupport::GlDeviceFixture {
protected:
    void SetUp() override { openDevice(8, 8); }

    // The caller owns the texture and hands the device a bare pointer, so it must keep the
    // returned object alive until the draw is done.
    std::unique_ptr<Texture> solidTexture(std::uint32_t argb) {
        std::unique_ptr<Texture> t;
        EXPECT_EQ(device->createTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed, t), S_OK);
        LockedRect locked;
        EXPECT_EQ(t->lockRect(0, locked), S_OK);
        for (int y = 0; y < 2; ++y) {
            // The pitch is in bytes and may exceed the two texels of a row, so the step is made on
            // a byte pointer before the cast.
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch);
            row[0] = row[1] = argb;
        }
        EXPECT_EQ(t->unlockRect(0), S_OK);
        return t;
    }

    std::uint32_t drawModulatedQuad() {
        // Both stages are set alike whether or not a texture is bound, so the tests differ just in
        // their setTexture calls. The second argument is the diffuse colour, not the result of the
        // stage before.
        for (std::uint32_t stage = 0; stage < 2; ++stage) {
            EXPECT_EQ(device->setTextureStageState(stage, StageState::ColorOp, top::Modulate), S_OK);
            EXPECT_EQ(device->setTextureStageState(stage, StageState::ColorArg1, ta::Texture), S_OK);
            EXPECT_EQ(device->setTextureStageState(stage, StageState::ColorArg2, ta::Diffuse), S_OK);
            EXPECT_EQ(device->setTextureStageState(stage, StageState::AlphaOp, top::Modulate), S_OK);
            EXPECT_EQ(device->setTextureStageState(stage, StageState::AlphaArg1, ta::Texture), S_OK);
            EXPECT_EQ(device->setTextureStageState(stage, StageState::AlphaArg2, ta::Diffuse), S_OK);
        }
        EXPECT_EQ(device->clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0), S_OK);
        EXPECT_EQ(device->beginScene(), S_OK);
        // Pixel centres lie on whole coordinates in this convention, so -0.5 to 7.5 covers pixels
        // 0 to 7 exactly. The white diffuse colour leaves a texture's colour unchanged when
        // multiplied.
        const QuadVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                    {7.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                    {-0.5f, 7.5f, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                                    {7.5f, 7.5f, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
        EXPECT_EQ(device->setVertexShader(fvf::XyzRhw | fvf::Diffuse | fvf::Tex1), S_OK);
        EXPECT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(QuadVertex)), S_OK);
        EXPECT_EQ(device->endScene(), S_OK);
        return pixel(4, 4);
    }
};

TEST_F(GlCascadeTest, StageWithoutTextureKeepsTheTexturedColour) {
    auto red = solidTexture(0xFFFF0000);
    ASSERT_EQ(device->setTexture(0, red.get()), S_OK);
    const std::uint32_t p = drawModulatedQuad();
    // Shifts 16, 8 and 0 pick red, green and blue. Had stage 1 run with black for its absent
    // texture, red would be 0.
    EXPECT_GT(channel(p, 16), 240);
    EXPECT_LT(channel(p, 8), 16);
    EXPECT_LT(channel(p, 0), 16);
}

// With a texture, stage 1 runs as set: its texture times the diffuse colour.
TEST_F(GlCascadeTest, BoundLaterStageStillRuns) {
    auto red = solidTexture(0xFFFF0000);
    auto half = solidTexture(0xFF808080);
    ASSERT_EQ(device->setTexture(0, red.get()), S_OK);
    ASSERT_EQ(device->setTexture(1, half.get()), S_OK);
    const std::uint32_t p = drawModulatedQuad();
    // Stage 1 multiplies 0x80 by white and ignores stage 0, so all three channels are near 128.
    // Green and blue would be 0 if the red texture still counted.
    EXPECT_NEAR(channel(p, 16), 128, 3);
    EXPECT_NEAR(channel(p, 8), 128, 3);
    EXPECT_NEAR(channel(p, 0), 128, 3);
}

TEST_F(GlCascadeTest, UnboundFirstStageReadsWhite) {
    const std::uint32_t p = drawModulatedQuad();
    // Alpha is masked off, as just the colour is checked. White times the white diffuse stays
    // white, so an unbound stage 0 must not turn the quad black.
    EXPECT_EQ(p & 0x00FFFFFFu, 0x00FFFFFFu);
}

}  // namespace
}  // namespace gfx
