// Screen quads as the widgets draw them. With the depth test off the device leaves the
// depth buffer unbound, and Mesa then draws such quads on a fast path of its own: every
// case must come out as with the depth test on, and as the arithmetic says.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "../target_scenes.h"
#include "tests/support/headless_gl.h"

namespace gfx {
namespace {

using testsupport::channel;
using testsupport::ScreenVertex;

constexpr std::uint32_t kEdge = 32;
// Opaque blue, so whatever a blended quad lets through shows up in the blue channel.
constexpr std::uint32_t kClearColour = 0xFF0000FFu;

// Cases name a picture instead of holding a texture, because the parameter list exists before
// there is a device to create one on.
enum class Picture { None, Orange, HalfOrange, RedOverGreenLevels };

// One quad to be drawn twice, with and without the depth test. The middle stays empty where the
// corner colours differ and no plain value can be given.
struct QuadCase {
    const char* name;
    Picture picture;
    std::array<std::uint32_t, 4> colours;  // by corner: top left, top right, bottom left, bottom right
    bool blend;
    float quadEdgePx;                      // drawn over [8, 8 + edge)
    std::optional<std::uint32_t> middle;   // RGB at the quad's middle, where it is plain to tell
};

class GlScreenQuadTest : public testsupport::GlDeviceFixture, public ::testing::WithParamInterface<QuadCase> {
protected:
    void SetUp() override { openDevice(kEdge, kEdge); }

    // The caller owns the result; null stands for drawing without a texture.
    std::unique_ptr<Texture> picture(Picture p) {
        switch (p) {
        case Picture::None: return nullptr;
        case Picture::Orange: return scenes::makeTexture(*device, 4, 4, 1, Format::A8R8G8B8, {0xFFFF8020u});
        case Picture::HalfOrange: return scenes::makeTexture(*device, 4, 4, 1, Format::A8R8G8B8, {0x80FF8020u});
        // Level 0 red, level 1 green, level 2 yellow: the colour tells the level sampled.
        case Picture::RedOverGreenLevels:
            // A level count of 0 asks for the full chain, which for 4 by 4 is sizes 4, 2 and 1,
            // one colour for each.
            return scenes::makeTexture(*device, 4, 4, 0, Format::A8R8G8B8, {0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u});
        }
        return nullptr;
    }

    // Sets the states it varies on every call, as both runs share one device and should differ in
    // the depth test alone. It uses EXPECT because gtest's ASSERT macros need a function that
    // returns void.
    std::vector<std::uint32_t> draw(const QuadCase& c, bool depthTest) {
        EXPECT_EQ(device->clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, kClearColour, 1.0f, 0), S_OK);
        // Held until the function returns, so it outlives both the draw and the read back.
        auto texture = picture(c.picture);
        EXPECT_EQ(device->setTexture(0, texture.get()), S_OK);
        EXPECT_EQ(device->setRenderState(RenderState::Lighting, 0), S_OK);
        EXPECT_EQ(device->setRenderState(RenderState::ZEnable, depthTest ? 1 : 0), S_OK);
        EXPECT_EQ(device->setRenderState(RenderState::CullMode, cull::None), S_OK);
        EXPECT_EQ(device->setRenderState(RenderState::AlphaBlendEnable, c.blend ? 1 : 0), S_OK);
        EXPECT_EQ(device->setRenderState(RenderState::SrcBlend, blend::SrcAlpha), S_OK);
        EXPECT_EQ(device->setRenderState(RenderState::DestBlend, blend::InvSrcAlpha), S_OK);
        // Point picks a single level, so the colours of two levels are not mixed.
        EXPECT_EQ(device->setTextureStageState(0, StageState::MipFilter, filter::Point), S_OK);
        for (StageState a : {StageState::AddressU, StageState::AddressV}) {
            EXPECT_EQ(device->setTextureStageState(0, a, address::Clamp), S_OK);
        }
        // Half a pixel back, as pixel centres lie on whole numbers: an edge of 8 runs from 7.5 to
        // 15.5 and covers pixels 8 to 15.
        const float a = 8.0f - 0.5f;
        const float b = a + c.quadEdgePx;
        // Depth 0.5 is nearer than the cleared 1.0, so the quad passes when the test is on.
        const ScreenVertex quad[4] = {{a, a, 0.5f, 1, c.colours[0], 0, 0},
                                      {b, a, 0.5f, 1, c.colours[1], 1, 0},
                                      {a, b, 0.5f, 1, c.colours[2], 0, 1},
                                      {b, b, 0.5f, 1, c.colours[3], 1, 1}};
        EXPECT_EQ(device->setVertexShader(fvf::XyzRhw | fvf::Diffuse | fvf::Tex1), S_OK);
        EXPECT_EQ(device->beginScene(), S_OK);
        EXPECT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex)), S_OK);
        EXPECT_EQ(device->endScene(), S_OK);
        std::vector<std::uint32_t> pixels(kEdge * kEdge);
        LockedRect locked;
        EXPECT_EQ(back->lockRect(locked), S_OK);
        for (std::uint32_t y = 0; y < kEdge; ++y) {
            // Copied row by row into a tightly packed array, since the surface's pitch may exceed
            // 4 * kEdge.
            std::memcpy(&pixels[y * kEdge], static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch, 4 * kEdge);
        }
        EXPECT_EQ(back->unlockRect(), S_OK);
        return pixels;
    }
};

TEST_P(GlScreenQuadTest, DrawsTheSameWithoutTheDepthBuffer) {
    const QuadCase& c = GetParam();
    const auto withDepth = draw(c, true);
    const auto without = draw(c, false);
    // Keeps the largest difference over red, green and blue of all pixels; alpha is left out.
    int worst = 0;
    for (std::size_t i = 0; i < withDepth.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            worst = std::max(worst, std::abs(channel(withDepth[i], shift) - channel(without[i], shift)));
        }
    }
    EXPECT_LE(worst, 1) << "largest channel difference between the two";
    // Edges of 8, 16 and 2 give pixels 12, 16 and 9, each inside its quad.
    const auto mid = static_cast<std::uint32_t>(8 + c.quadEdgePx / 2);
    for (const auto* pixels : {&withDepth, &without}) {
        const std::uint32_t got = (*pixels)[mid * kEdge + mid];
        for (int shift : {0, 8, 16}) {
            if (!c.middle) break;
            EXPECT_NEAR(channel(got, shift), channel(*c.middle, shift), 1) << "channel at bit " << shift;
        }
    }
    // Pixel (2, 2) lies outside every quad and must keep the clear colour.
    EXPECT_EQ(without[2 * kEdge + 2] & 0xFFFFFFu, kClearColour & 0xFFFFFFu);
}

// White corners leave the texture's colour unchanged when the two are multiplied.
constexpr std::array<std::uint32_t, 4> kWhite = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

// Orange times 0x80 grey gives 0x80, 0x40, 0x10. At alpha 0x80 over blue, the blue channel is 32 *
// 0.502 + 255 * 0.498 = 143, or 0x8F. For the levels, 4 texels over 16 pixels is magnified and
// reads red level 0, while 4 texels over 2 pixels is two texels a pixel and reads green level 1.
INSTANTIATE_TEST_SUITE_P(
    Quads, GlScreenQuadTest,
    ::testing::Values(
        QuadCase{"one_colour_without_texture", Picture::None, {0xFF3080C0u, 0xFF3080C0u, 0xFF3080C0u, 0xFF3080C0u},
                 true, 8, 0x3080C0},
        QuadCase{"texture_times_one_colour", Picture::Orange, {0xFF808080u, 0xFF808080u, 0xFF808080u, 0xFF808080u},
                 false, 8, 0x804010},
        QuadCase{"half_transparent_texture_over_the_frame", Picture::HalfOrange, kWhite, true, 8, 0x80408F},
        QuadCase{"colours_that_differ_by_corner", Picture::Orange, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu},
                 true, 8, std::nullopt},
        QuadCase{"magnified_texture_samples_its_base_level", Picture::RedOverGreenLevels, kWhite, true, 16, 0xFF0000},
        QuadCase{"minified_texture_samples_a_smaller_level", Picture::RedOverGreenLevels, kWhite, true, 2, 0x00FF00}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gfx
