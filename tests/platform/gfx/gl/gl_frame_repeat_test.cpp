// A frame that repeats the last is not drawn again, and what the screen shows is as if
// it had been: held work runs under its own state, and before a texture it reads changes.

#include <gtest/gtest.h>

#include <string>

#include "../target_scenes.h"
#include "platform/gfx/gl/gl_device.h"
#include "tests/support/headless_gl.h"

namespace gfx {
namespace {

using testsupport::ScreenVertex;

constexpr std::uint32_t kEdge = 16;
constexpr std::uint32_t kBlue = 0xFF0000FFu;

class GlFrameRepeatTest : public testsupport::GlDeviceFixture {
protected:
    void SetUp() override {
        openDevice(kEdge, kEdge);
        gl = dynamic_cast<gl::GlDevice*>(device.get());
        ASSERT_NE(gl, nullptr);
        ASSERT_EQ(device->setRenderState(RenderState::Lighting, 0), S_OK);
        ASSERT_EQ(device->setRenderState(RenderState::ZEnable, 0), S_OK);
        ASSERT_EQ(device->setRenderState(RenderState::CullMode, cull::None), S_OK);
        ASSERT_EQ(device->setVertexShader(fvf::XyzRhw | fvf::Diffuse | fvf::Tex1), S_OK);
    }

    // A quad over columns [x0, x1) of every row.
    void quad(float x0, float x1, std::uint32_t colour) {
        const ScreenVertex q[4] = {{x0 - 0.5f, -0.5f, 0.5f, 1, colour, 0, 0},
                                   {x1 - 0.5f, -0.5f, 0.5f, 1, colour, 1, 0},
                                   {x0 - 0.5f, kEdge - 0.5f, 0.5f, 1, colour, 0, 1},
                                   {x1 - 0.5f, kEdge - 0.5f, 0.5f, 1, colour, 1, 1}};
        ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q, sizeof(ScreenVertex)), S_OK);
    }

    void present() { ASSERT_EQ(device->present(), S_OK); }

    // Blue everywhere; red on the left, drawn plainly; on the right `right` added to the
    // blue. The two quads want different states, so held work run under the wrong one
    // shows.
    void twoQuadFrame(std::uint32_t right) {
        ASSERT_EQ(device->beginScene(), S_OK);
        ASSERT_EQ(device->clear(0, nullptr, clearflag::Target, kBlue, 1.0f, 0), S_OK);
        ASSERT_EQ(device->setRenderState(RenderState::AlphaBlendEnable, 0), S_OK);
        quad(0, 8, 0xFFFF0000u);
        ASSERT_EQ(device->setRenderState(RenderState::AlphaBlendEnable, 1), S_OK);
        ASSERT_EQ(device->setRenderState(RenderState::SrcBlend, blend::One), S_OK);
        ASSERT_EQ(device->setRenderState(RenderState::DestBlend, blend::One), S_OK);
        quad(8, 16, right);
        ASSERT_EQ(device->endScene(), S_OK);
    }

    gl::GlDevice* gl = nullptr;
};

TEST_F(GlFrameRepeatTest, ARepeatedFrameIsNotDrawnAgainAndShowsWhatItDrew) {
    // The first frame starts from the device's first states, the second from the states
    // the first left: from then on each frame is the same.
    twoQuadFrame(0xFF00FF00u);
    present();
    twoQuadFrame(0xFF00FF00u);
    present();
    const std::uint64_t before = gl->repeatedFrames();
    for (int i = 0; i < 3; ++i) {
        twoQuadFrame(0xFF00FF00u);
        present();
    }
    EXPECT_EQ(gl->repeatedFrames(), before + 3);
    EXPECT_EQ(pixel(3, 5), 0xFFFF0000u);
    EXPECT_EQ(pixel(12, 5), 0xFF00FFFFu);  // green added to the blue, once
}

TEST_F(GlFrameRepeatTest, AtADifferenceTheHeldWorkRunsUnderItsOwnState) {
    twoQuadFrame(0xFF00FF00u);
    present();
    twoQuadFrame(0xFF00FF00u);
    present();
    const std::uint64_t before = gl->repeatedFrames();
    twoQuadFrame(0xFFFFFF00u);  // the clear and the red quad are held until the yellow one
    present();
    EXPECT_EQ(gl->repeatedFrames(), before);
    EXPECT_EQ(pixel(3, 5), 0xFFFF0000u);  // drawn plainly, not added to the blue
    EXPECT_EQ(pixel(12, 5), 0xFFFFFFFFu);
}

TEST_F(GlFrameRepeatTest, ATextureChangedBetweenOrWithinFramesIsSeenWhereItIsDrawn) {
    auto texture = scenes::makeTexture(*device, 2, 2, 1, Format::A8R8G8B8, {0xFFFF0000u});
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(device->setTexture(0, texture.get()), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg1), S_OK);
    const auto fill = [&](std::uint32_t colour) {
        scenes::fillTexels(*texture, [&](std::uint32_t, std::uint32_t) { return colour; });
    };
    const auto frame = [&](bool recolourBetweenTheQuads) {
        ASSERT_EQ(device->beginScene(), S_OK);
        ASSERT_EQ(device->clear(0, nullptr, clearflag::Target, kBlue, 1.0f, 0), S_OK);
        quad(0, 8, 0xFFFFFFFFu);
        if (recolourBetweenTheQuads) fill(0xFF00FF00u);
        quad(8, 16, 0xFFFFFFFFu);
        ASSERT_EQ(device->endScene(), S_OK);
        present();
    };
    frame(false);
    frame(false);
    // Changed between frames: the next frame draws again and shows the new texels.
    fill(0xFFFFFF00u);
    const std::uint64_t before = gl->repeatedFrames();
    frame(false);
    EXPECT_EQ(gl->repeatedFrames(), before);
    frame(false);
    EXPECT_EQ(gl->repeatedFrames(), before + 1);
    // Changed within a frame, after the held left quad read it: that quad keeps the old.
    fill(0xFFFF0000u);
    frame(false);
    frame(false);
    frame(true);
    EXPECT_EQ(pixel(3, 5), 0xFFFF0000u);
    EXPECT_EQ(pixel(12, 5), 0xFF00FF00u);
}

}  // namespace
}  // namespace gfx
