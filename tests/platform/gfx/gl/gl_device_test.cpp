/*
 * Draws small scenes through the device interface on a hidden window and compares the pixels read
 * back with values worked out by hand. The fixture opens a fresh device for each test, so a state
 * that a test leaves alone is at its default, and several tests rely on that. The usual order is
 * clear, set states, draw between beginScene and endScene, then read the back buffer through a
 * lock. The lighting, fog and point light tests are parameterised: a case struct carries the input
 * and the expected colour, and one body serves the whole list.
 */
#include "platform/gfx/gl/gl_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/support/headless_gl.h"

namespace gfx {
namespace {

using testsupport::channel;
using testsupport::ScreenVertex;

// Must describe ScreenVertex field for field, since the device reads the raw array by this code
// and the stride passed with it.
constexpr std::uint32_t kScreenFvf = fvf::XyzRhw | fvf::Diffuse | fvf::Tex1;

// Position then normal, in the order kLitFvf announces. There is no colour field, so the shade
// comes from the material and the lights.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
};
constexpr std::uint32_t kLitFvf = fvf::Xyz | fvf::Normal;

// An untransformed position with its own colour, for drawing through the projection with lighting
// off.
struct ColourVertex {
    float x, y, z;
    std::uint32_t colour;
};
constexpr std::uint32_t kColourFvf = fvf::Xyz | fvf::Diffuse;

class GlDrawTest : public testsupport::GlDeviceFixture {
protected:
    // Valid pixel coordinates run from 0 to 31, and (16, 16) serves as the centre in the tests
    // that use a projection.
    void SetUp() override { openDevice(32, 32); }

    // A pre-transformed quad over pixels [x0, x1) x [y0, y1), placed half a pixel up and
    // left so that texels land on pixels, as the widgets and fonts place theirs.
    void drawScreenQuad(float x0, float y0, float x1, float y1, std::uint32_t colour) {
        // The corners go top left, top right, bottom left, bottom right, so the strip's first
        // triangle is clockwise on the screen and survives the default culling. For (8, 4, 12, 8)
        // the edges lie at 7.5, 3.5, 11.5 and 7.5, which covers pixels 8 to 11 across and 4 to 7
        // down.
        const ScreenVertex quad[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, colour, 0.0f, 0.0f},
                                      {x1 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, colour, 1.0f, 0.0f},
                                      {x0 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, colour, 0.0f, 1.0f},
                                      {x1 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, colour, 1.0f, 1.0f}};
        // Set on every call, so a caller may have used another vertex format before. A failed
        // ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(device->setVertexShader(kScreenFvf), S_OK);
        ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex)), S_OK);
    }

    // Clears the whole target and resets depth to the far value 1. It asks for the depth buffer
    // too, so it is meant for when one is bound.
    void clear(std::uint32_t colour) {
        ASSERT_EQ(device->clear(0, nullptr, clearflag::Target | clearflag::ZBuffer, colour, 1.0f, 0), S_OK);
    }
};

TEST_F(GlDrawTest, ClearReadsBackAsItsColour) {
    clear(0xFF336699u);
    // All 32 bits are compared, so the alpha byte must read back as 0xFF as well. The two opposite
    // corners show that the clear reached the whole surface.
    EXPECT_EQ(pixel(0, 0), 0xFF336699u);
    EXPECT_EQ(pixel(31, 31), 0xFF336699u);
    EXPECT_EQ(device->present(), S_OK);
}

TEST_F(GlDrawTest, ClearRectanglesWriteExactlyTheirPixels) {
    clear(0xFF000000u);
    // Right and bottom are exclusive: the first rectangle is 10 by 4 pixels, and the second is cut
    // to the 2 by 2 pixels at 30 and 31.
    const Rect rects[2] = {{3, 5, 13, 9}, {30, 30, 40, 40}};  // the second reaches past the edge
    ASSERT_EQ(device->clear(2, rects, clearflag::Target, 0xFFFF0000u, 1.0f, 0), S_OK);
    LockedRect locked;
    // One lock serves all 1024 reads, where pixel() would lock and unlock for each.
    ASSERT_EQ(back->lockRect(locked), S_OK);
    int set = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            std::uint32_t v = 0;
            std::memcpy(&v, static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch + 4 * x, 4);
            const bool in = (x >= 3 && x < 13 && y >= 5 && y < 9) || (x >= 30 && y >= 30);
            EXPECT_EQ(v, in ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;
            set += in ? 1 : 0;
        }
    }
    // 40 pixels from the first rectangle and 4 from the clipped second. The count follows the
    // predicate and not the surface, so it checks the test's own formula.
    EXPECT_EQ(set, 44);
    ASSERT_EQ(back->unlockRect(), S_OK);
}

TEST_F(GlDrawTest, PretransformedTexturedQuadIsTexelExact) {
    std::unique_ptr<Texture> checker;
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, checker), S_OK);
    LockedRect locked;
    ASSERT_EQ(checker->lockRect(0, locked), S_OK);
    // Even cells are white, and each odd cell has a blue of its own: (1, 0) gives 0xFF0000EF and
    // (2, 3) gives 0xFF00001F. The subtraction stays within the blue byte, and a mirrored or
    // transposed texture would not match.
    auto texel = [](int x, int y) { return ((x + y) % 2 == 0) ? 0xFFFFFFFFu : 0xFF0000FFu - 0x10u * static_cast<std::uint32_t>(x + 4 * y); };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const std::uint32_t v = texel(x, y);
            std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch + 4 * x, &v, 4);
        }
    }
    ASSERT_EQ(checker->unlockRect(0), S_OK);
    clear(0xFF000000u);
    ASSERT_EQ(device->setRenderState(RenderState::Lighting, 0), S_OK);
    ASSERT_EQ(device->setTexture(0, checker.get()), S_OK);
    // Linear filtering makes the check strict, because a small misplacement would blend
    // neighbouring texels where point sampling would hide it. Pixel 8 lies 0.5 from the left edge
    // at 7.5, so u is 0.5 / 4 = 0.125, the exact centre of the first texel.
    ASSERT_EQ(device->setTextureStageState(0, StageState::MinFilter, filter::Linear), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::MagFilter, filter::Linear), S_OK);
    ASSERT_EQ(device->beginScene(), S_OK);
    // White leaves the texel unchanged when the stage multiplies the two.
    drawScreenQuad(8, 4, 12, 8, 0xFFFFFFFFu);
    ASSERT_EQ(device->endScene(), S_OK);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(pixel(static_cast<std::uint32_t>(8 + x), static_cast<std::uint32_t>(4 + y)), texel(x, y)) << x << "," << y;
        }
    }
    // One pixel beyond each of the four sides must still hold the clear colour.
    EXPECT_EQ(pixel(7, 4), 0xFF000000u);
    EXPECT_EQ(pixel(12, 4), 0xFF000000u);
    EXPECT_EQ(pixel(8, 3), 0xFF000000u);
    EXPECT_EQ(pixel(8, 8), 0xFF000000u);
}

// CullMode is left unset on purpose, as its default is what is being tested.
TEST_F(GlDrawTest, ScreenCounterClockwiseTrianglesAreCulledByDefault) {
    clear(0xFF000000u);
    ASSERT_EQ(device->setRenderState(RenderState::Lighting, 0), S_OK);
    ASSERT_EQ(device->setVertexShader(fvf::XyzRhw | fvf::Diffuse), S_OK);
    // No texture coordinates here, so the vertex format set above leaves out Tex1 and the stride
    // differs from ScreenVertex.
    struct V { float x, y, z, rhw; std::uint32_t c; };
    // Clockwise on the y-down screen: drawn. The same points the other way: culled.
    const V clockwise[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu}, {16, 0, 0.5f, 1, 0xFFFFFFFFu}, {0, 16, 0.5f, 1, 0xFFFFFFFFu}};
    // With y down, the edge vectors (15, 15) and (15, 0) have a cross product of -225, while the
    // first triangle's (16, 0) and (0, 16) give +256. The opposite signs are the opposite
    // windings.
    const V counter[3] = {{16, 16, 0.5f, 1, 0xFFFFFFFFu}, {31, 31, 0.5f, 1, 0xFFFFFFFFu}, {31, 16, 0.5f, 1, 0xFFFFFFFFu}};
    ASSERT_EQ(device->beginScene(), S_OK);
    ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleList, 1, clockwise, sizeof(V)), S_OK);
    ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleList, 1, counter, sizeof(V)), S_OK);
    ASSERT_EQ(device->endScene(), S_OK);
    EXPECT_EQ(pixel(2, 2), 0xFFFFFFFFu);
    // This point is inside the second triangle, so it would be white had that been drawn.
    EXPECT_EQ(pixel(29, 20), 0xFF000000u);
}

// One lighting set-up and the colour it must give at the centre of the quad. The angle turns the
// normals about the x axis.
struct LitCase {
    const char* name;
    float angleDeg;
    std::uint32_t ambientState;
    d3dx::Color emissive;
    std::uint32_t expected;  // RGB
};

class GlLightingTest : public GlDrawTest, public ::testing::WithParamInterface<LitCase> {};

TEST_P(GlLightingTest, DirectionalLightShadesByNormalDotLight) {
    // The camera at the origin looks along +z; the light travels along +z too, so a
    // quad facing the camera turned by the angle gets cos(angle) of the light.
    const float a = GetParam().angleDeg * 3.14159265f / 180.0f;
    const float ny = std::sin(a);
    const float nz = -std::cos(a);
    // Only the normals turn. The quad stays flat at z = 5, so it covers the same pixels at every
    // angle.
    const LitVertex quad[4] = {{-1, 1, 5, 0, ny, nz}, {1, 1, 5, 0, ny, nz}, {-1, -1, 5, 0, ny, nz}, {1, -1, 5, 0, ny, nz}};
    clear(0xFF000000u);
    // A 45 degree field of view shows 5 * tan(22.5) = 2.07 units each way at z = 5. The quad
    // reaches 1 unit, a little under 8 pixels from the centre, so the middle is covered and the
    // corner is not.
    ASSERT_EQ(device->setTransform(TransformState::Projection, d3dx::matrixPerspectiveFovLH(0.7853982f, 1.0f, 0.25f, 100.0f)), S_OK);
    Material m;
    m.diffuse = {1, 1, 1, 1};
    m.ambient = {1, 1, 1, 1};
    m.emissive = GetParam().emissive;
    ASSERT_EQ(device->setMaterial(m), S_OK);
    // Lighting itself is not switched on here: the test counts on its default being on.
    ASSERT_EQ(device->setRenderState(RenderState::Ambient, GetParam().ambientState), S_OK);
    Light light;
    light.type = LightType::Directional;
    light.diffuse = {1, 1, 1, 1};
    light.direction = {0, 0, 1};
    ASSERT_EQ(device->setLight(0, light), S_OK);
    ASSERT_EQ(device->lightEnable(0, true), S_OK);
    ASSERT_EQ(device->setVertexShader(kLitFvf), S_OK);
    // Keeps the result from depending on the winding of the quad.
    ASSERT_EQ(device->setRenderState(RenderState::CullMode, cull::None), S_OK);
    ASSERT_EQ(device->beginScene(), S_OK);
    ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(LitVertex)), S_OK);
    ASSERT_EQ(device->endScene(), S_OK);
    const std::uint32_t centre = pixel(16, 16);
    // The tolerance absorbs rounding, as half intensity falls between 127 and 128.
    EXPECT_NEAR(channel(centre, 16), channel(GetParam().expected, 16), 2);
    EXPECT_NEAR(channel(centre, 8), channel(GetParam().expected, 8), 2);
    EXPECT_NEAR(channel(centre, 0), channel(GetParam().expected, 0), 2);
    EXPECT_EQ(pixel(0, 0), 0xFF000000u);  // outside the quad
}

// In the last case 0x33 is 0.2 of full, so green and blue get 0.2 + 0.5 = 0.7, or 0xB3, and red
// gains the emissive 0.1 to reach 0.8, or 0xCC.
INSTANTIATE_TEST_SUITE_P(Angles, GlLightingTest,
                         ::testing::Values(LitCase{"facing", 0.0f, 0, {}, 0xFFFFFF},
                                           LitCase{"sixty_degrees", 60.0f, 0, {}, 0x808080},
                                           LitCase{"edge_on", 90.0f, 0, {}, 0x000000},
                                           // emissive + ambient state x material ambient + N.L
                                           LitCase{"ambient_and_emissive", 60.0f, 0xFF333333u, {0.1f, 0, 0, 0}, 0xCCB3B3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlDrawTest, AlphaTestAtEightDropsSevenAndKeepsEight) {
    clear(0xFF000000u);
    ASSERT_EQ(device->setRenderState(RenderState::Lighting, 0), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::AlphaTestEnable, 1), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::AlphaRef, 8), S_OK);
    // The comparison states what passes: 7 >= 8 fails and the pixel is dropped, while 8 >= 8 holds
    // and it is kept.
    ASSERT_EQ(device->setRenderState(RenderState::AlphaFunc, cmp::GreaterEqual), S_OK);
    // The second argument at stage 0 is the vertex colour here, so its alpha reaches the test
    // unaltered and no texture is needed.
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg2), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::AlphaOp, top::SelectArg2), S_OK);
    ASSERT_EQ(device->beginScene(), S_OK);
    drawScreenQuad(0, 0, 16, 32, 0x07FFFFFFu);
    drawScreenQuad(16, 0, 32, 32, 0x08FFFFFFu);
    ASSERT_EQ(device->endScene(), S_OK);
    EXPECT_EQ(pixel(8, 16), 0xFF000000u);
    // Blending is not enabled, so the surviving quad writes full white in spite of its low alpha.
    EXPECT_EQ(pixel(24, 16) & 0x00FFFFFFu, 0x00FFFFFFu);
}

// A depth in eye space and the mix of red quad and green fog expected there.
struct FogCase {
    const char* name;
    float depth;
    std::uint32_t expected;
};

class GlFogTest : public GlDrawTest, public ::testing::WithParamInterface<FogCase> {};

TEST_P(GlFogTest, LinearFogOnEyeDepth) {
    const float z = GetParam().depth;
    // The quad grows with its depth: its half size is z against a visible half size of about 0.41
    // z, so it fills the view in every case.
    const ColourVertex quad[4] = {{-z, z, z, 0xFFFF0000u}, {z, z, z, 0xFFFF0000u}, {-z, -z, z, 0xFFFF0000u}, {z, -z, z, 0xFFFF0000u}};
    clear(0xFF000000u);
    ASSERT_EQ(device->setTransform(TransformState::Projection, d3dx::matrixPerspectiveFovLH(0.7853982f, 1.0f, 0.25f, 100.0f)), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::Lighting, 0), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::CullMode, cull::None), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::FogEnable, 1), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::FogTableMode, fog::Linear), S_OK);
    // Render states take 32-bit integers, so the distances travel as the bit patterns of floats.
    ASSERT_EQ(device->setRenderState(RenderState::FogStart, floatBits(10.0f)), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::FogEnd, floatBits(20.0f)), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::FogColor, 0xFF00FF00u), S_OK);
    ASSERT_EQ(device->setVertexShader(kColourFvf), S_OK);
    ASSERT_EQ(device->beginScene(), S_OK);
    ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(ColourVertex)), S_OK);
    ASSERT_EQ(device->endScene(), S_OK);
    // The quad's share is (20 - z) / 10, clamped to 0..1: 15 gives one half, 40 gives -2 and so
    // pure fog, 10 gives pure red. Were depth-buffer values used, even z = 10 would be about 0.98,
    // far below the start, and every case would stay red.
    const std::uint32_t p = pixel(16, 16);
    const std::uint32_t e = GetParam().expected;
    EXPECT_NEAR(channel(p, 16), channel(e, 16), 2);
    EXPECT_NEAR(channel(p, 8), channel(e, 8), 2);
    EXPECT_NEAR(channel(p, 0), channel(e, 0), 2);
}

INSTANTIATE_TEST_SUITE_P(Depths, GlFogTest,
                         ::testing::Values(FogCase{"far_end", 20.0f, 0xFF00FF00u}, FogCase{"beyond", 40.0f, 0xFF00FF00u},
                                           FogCase{"half_way", 15.0f, 0xFF808000u}, FogCase{"start", 10.0f, 0xFFFF0000u}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlDrawTest, RenderTargetsAreStoredTopRowFirstAndSampleTheSameWay) {
    std::unique_ptr<Texture> target;
    ASSERT_EQ(device->createTexture(8, 8, 1, usage::RenderTarget, Format::X8R8G8B8, Pool::Default, target), S_OK);
    std::unique_ptr<Surface> level;
    ASSERT_EQ(target->surfaceLevel(0, level), S_OK);
    std::unique_ptr<Surface> depth;
    // Fetched before the switch below unbinds it, so that the same surface can be bound again
    // later.
    ASSERT_EQ(device->depthStencilSurface(depth), S_OK);
    ASSERT_EQ(device->setRenderTarget(level.get(), nullptr), S_OK);
    // The helper clear() is not used because no depth buffer is bound with this target.
    ASSERT_EQ(device->clear(0, nullptr, clearflag::Target, 0xFF0000FFu, 1.0f, 0), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::Lighting, 0), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg2), S_OK);
    ASSERT_EQ(device->beginScene(), S_OK);
    drawScreenQuad(0, 0, 8, 2, 0xFFFF0000u);  // the top two rows red
    ASSERT_EQ(device->endScene(), S_OK);

    LockedRect locked;
    ASSERT_EQ(target->lockRect(0, locked), S_OK);
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::memcpy(&first, locked.bits, 4);
    // Row 7 is the last of the eight, found through the pitch because a row may be longer than its
    // pixels.
    std::memcpy(&last, static_cast<const std::uint8_t*>(locked.bits) + 7 * locked.pitch, 4);
    ASSERT_EQ(target->unlockRect(0), S_OK);
    EXPECT_EQ(first & 0x00FFFFFFu, 0x00FF0000u);
    EXPECT_EQ(last & 0x00FFFFFFu, 0x000000FFu);

    // The texture must stop being the render target before it is sampled.
    ASSERT_EQ(device->setRenderTarget(back.get(), depth.get()), S_OK);
    clear(0xFF000000u);
    ASSERT_EQ(device->setTexture(0, target.get()), S_OK);
    ASSERT_EQ(device->setTextureStageState(0, StageState::ColorOp, top::SelectArg1), S_OK);
    ASSERT_EQ(device->beginScene(), S_OK);
    drawScreenQuad(0, 0, 8, 8, 0xFFFFFFFFu);
    ASSERT_EQ(device->endScene(), S_OK);
    // Storing and sampling upside down would cancel out here, which is why the rows in memory are
    // checked separately above.
    EXPECT_EQ(pixel(4, 0) & 0x00FFFFFFu, 0x00FF0000u);
    EXPECT_EQ(pixel(4, 7) & 0x00FFFFFFu, 0x000000FFu);
}

TEST_F(GlDrawTest, ForcedLossReachesPresent) {
    // forceDeviceLost is reached through the concrete StateDevice, so the cast is checked before
    // use.
    auto* gl = dynamic_cast<StateDevice*>(device.get());
    ASSERT_NE(gl, nullptr);
    gl->forceDeviceLost();
    EXPECT_EQ(device->present(), D3DERR_DEVICELOST);
}

}  // namespace
}  // namespace gfx

namespace gfx {
namespace {

// Range and attenuation factors of one point light, with the grey they must leave at a fixed
// distance.
struct PointCase {
    const char* name;
    float range;
    float attenuation0;
    float attenuation1;
    int expected;  // grey level at the quad's centre
};

class GlPointLightTest : public GlDrawTest, public ::testing::WithParamInterface<PointCase> {};

TEST_P(GlPointLightTest, AttenuatesByDistanceWithinItsRange) {
    // The light sits 100 in front of the quad along its normal, far enough for every
    // vertex (lighting is per vertex) to see it head on.
    const LitVertex quad[4] = {{-1, 1, 5, 0, 0, -1}, {1, 1, 5, 0, 0, -1}, {-1, -1, 5, 0, 0, -1}, {1, -1, 5, 0, 0, -1}};
    clear(0xFF000000u);
    ASSERT_EQ(device->setTransform(TransformState::Projection, d3dx::matrixPerspectiveFovLH(0.7853982f, 1.0f, 0.25f, 100.0f)), S_OK);
    Material m;
    // The material's ambient and emissive stay at their defaults, and the out-of-range case needs
    // them to add nothing.
    m.diffuse = {1, 1, 1, 1};
    ASSERT_EQ(device->setMaterial(m), S_OK);
    Light light;
    light.type = LightType::Point;
    light.diffuse = {1, 1, 1, 1};
    // From z = -95 to the quad at z = 5 is 100 units. The corners are about 100.01 away, so the
    // four vertices get nearly equal light.
    light.position = {0, 0, -95};
    light.range = GetParam().range;
    light.attenuation0 = GetParam().attenuation0;
    light.attenuation1 = GetParam().attenuation1;
    ASSERT_EQ(device->setLight(0, light), S_OK);
    ASSERT_EQ(device->lightEnable(0, true), S_OK);
    ASSERT_EQ(device->setVertexShader(kLitFvf), S_OK);
    ASSERT_EQ(device->setRenderState(RenderState::CullMode, cull::None), S_OK);
    ASSERT_EQ(device->beginScene(), S_OK);
    ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(LitVertex)), S_OK);
    ASSERT_EQ(device->endScene(), S_OK);
    // White light on a white material gives grey, so one channel is enough.
    EXPECT_NEAR(channel(pixel(16, 16), 16), GetParam().expected, 3);
}

// The light is divided by attenuation0 + attenuation1 * distance: 0.02 * 100 = 2 halves it to
// about 128. A range of 50 ends before the quad and leaves it black.
INSTANTIATE_TEST_SUITE_P(Lights, GlPointLightTest,
                         ::testing::Values(PointCase{"full", 200.0f, 1.0f, 0.0f, 255},
                                           PointCase{"halved_by_distance", 200.0f, 0.0f, 0.02f, 128},
                                           PointCase{"out_of_range", 50.0f, 1.0f, 0.0f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gfx
