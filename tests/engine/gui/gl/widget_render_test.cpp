// Widgets drawn through the renderer on the GL device: hover colours, the text
// shadow's offset and the depth rules against a nearer scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gui/button.h"
#include "engine/gui/check_box.h"
#include "engine/gui/radio_group.h"
#include "engine/gui/screen_element.h"
#include "engine/gui/text_label.h"
#include "engine/gui/texture_font.h"
#include "engine/image/texture.h"
#include "engine/input/input_engine.h"
#include "engine/render/renderer.h"
#include "platform/input/scripted_input_backend.h"
#include "tests/support/headless_gl.h"

namespace gui {
namespace {

constexpr std::uint32_t kSize = 256;

using testsupport::channel;

// Gives each test a hidden GL window, a renderer with its device, and an input engine fed by a
// scripted backend. Tests draw widgets through the renderer and judge the result by the pixels
// read back.
class WidgetRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        win = testsupport::hiddenGlWindow("widget test", kSize, kSize);
        ASSERT_NE(win, nullptr);
        renderer = std::make_unique<render::Renderer>(win.get());
        // The label test sets no font of its own, so its text relies on this default.
        renderer->setDefaultFontFactory(makeDefaultTextureFont);
        ASSERT_EQ(renderer->createD3D(std::make_unique<gfx::gl::GlGraphicsSystem>()), S_OK);
        ASSERT_EQ(renderer->createDevice(false, 0, 0, false), S_OK);
        // Widgets are placed by fractions of the screen, and the pixel positions in the tests hold
        // only at this size: 0.25 is 64 pixels.
        ASSERT_EQ(renderer->screenWidth(), static_cast<int>(kSize));
        auto backend = std::make_unique<input::ScriptedInputBackend>();
        // Taken before the move below. The input engine then owns the backend, so the pointer is
        // good only while `input` lives.
        mouseButtons = backend.get();
        input = std::make_unique<input::InputEngine>(std::move(backend));
        ASSERT_EQ(input->createMouse(false, false), S_OK);
        ASSERT_EQ(renderer->device()->setRenderState(gfx::RenderState::Lighting, 0), S_OK);
    }

    void TearDown() override {
        // The textures belong to the renderer's device and the device draws into the window, so
        // they go in that order; the members' own destruction order would not ensure it.
        textures.clear();
        renderer.reset();
        win.reset();
    }

    // The fixture keeps the texture, so the pointer stays valid until TearDown().
    image::Texture* whiteTexture() {
        std::unique_ptr<gfx::Texture> t;
        EXPECT_EQ(renderer->device()->createTexture(8, 8, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, t), S_OK);
        gfx::LockedRect locked;
        EXPECT_EQ(t->lockRect(0, locked), S_OK);
        // A row is 8 pixels of 4 bytes, 32 in all. Every byte 0xFF makes opaque white, which
        // leaves a widget's colour unchanged when multiplied with it.
        for (int y = 0; y < 8; ++y) std::memset(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch, 0xFF, 32);
        EXPECT_EQ(t->unlockRect(0), S_OK);
        textures.push_back(std::make_unique<image::Texture>(std::move(t), *renderer->device()));
        return textures.back().get();
    }

    void clear(std::uint32_t argb) { ASSERT_EQ(renderer->clearTargetDepth(argb, 1.0f), S_OK); }

    // The back buffer's pixels as 0xRRGGBB, top row first.
    std::vector<std::uint32_t> readBack() {
        std::vector<std::uint32_t> out(kSize * kSize);
        std::unique_ptr<gfx::Surface> back;
        EXPECT_EQ(renderer->device()->backBuffer(back), S_OK);
        gfx::LockedRect locked;
        EXPECT_EQ(back->lockRect(locked), S_OK);
        for (std::uint32_t y = 0; y < kSize; ++y) {
            // Rows are copied one at a time because the surface's pitch may be larger than the
            // 1024 bytes of pixels in a row.
            std::memcpy(&out[y * kSize], static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch, 4 * kSize);
        }
        EXPECT_EQ(back->unlockRect(), S_OK);
        // Drops the alpha byte, so tests compare colour alone.
        for (auto& p : out) p &= 0xFFFFFF;
        return out;
    }
    // Copies the whole back buffer on each call; a test that looks at many pixels does better to
    // keep one readBack().
    std::uint32_t pixel(int x, int y) { return readBack()[static_cast<std::size_t>(y) * kSize + x]; }

    // Starts inside out, so the first add() sets all four edges. If nothing is added maxX stays
    // -1, which the shadow test uses to notice missing ink.
    struct Box {
        int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
        void add(int x, int y) {
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    };

    // The new position is followed by a poll, so hit tests made afterwards see it.
    void moveMouse(int x, int y) {
        input->setMousePosition(x, y);
        input->pollMouse(16);
    }

    std::unique_ptr<window::SdlWindow> win;
    std::unique_ptr<render::Renderer> renderer;
    input::ScriptedInputBackend* mouseButtons = nullptr;
    std::unique_ptr<input::InputEngine> input;
    std::vector<std::unique_ptr<image::Texture>> textures;
};

TEST_F(WidgetRenderTest, HoveredMembersAndButtonsShowGreen) {
    image::Texture* white = whiteTexture();
    // Two boxes of 64 x 64 pixels at x 0 and x 128.
    CheckBox first("One", 0, 0, 0.25f, 0.25f, renderer.get(), white, white, input.get());
    CheckBox second("Two", 0.5f, 0, 0.25f, 0.25f, renderer.get(), white, white, input.get());
    RadioGroup group;
    group.radioGroupAdd(&first);
    group.radioGroupAdd(&second);
    Button button(0, 0.5f, 0.25f, 0.25f, renderer.get(), white, input.get());
    clear(0xFF000000);
    moveMouse(32, 32);
    // Both colour pairs passed in lack pure green, so the green at (32, 32) can only come from the
    // group's hover rule. (160, 32) is the middle of the second box, which keeps its white.
    ASSERT_EQ(group.drawRadioGroup(renderer.get(), 0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080, 0xFF808080), S_OK);
    EXPECT_EQ(pixel(32, 32), 0x00FF00u);
    EXPECT_EQ(pixel(160, 32), 0xFFFFFFu);
    moveMouse(32, 160);
    // Here the caller picks the hover colour: draw() is simply given the one to use.
    const std::uint32_t colour = button.isMouseOver() ? RadioGroup::kHoverColour : 0xFFFFFFFF;
    ASSERT_EQ(button.draw(renderer.get(), colour), S_OK);
    EXPECT_EQ(pixel(32, 160), 0x00FF00u);
    // The button covers rows 128 to 191, so row 200 must still be black.
    EXPECT_EQ(pixel(32, 200), 0x000000u);
}

TEST_F(WidgetRenderTest, ShadowLiesTwoPixelsRightAndBelowTheText) {
    TextLabel label("Wg", 0.25f, 0.25f, 0.5f, 0.5f, renderer.get(), nullptr);
    // White text has full green and the red shadow has none, which lets the scan below tell them
    // apart.
    label.setTextColours(0xFFFFFFFF, 0xFFFF0000);
    clear(0xFF000000);
    ASSERT_EQ(label.draw(renderer.get(), 0xFFFFFFFF), S_OK);
    Box text;
    Box shadow;
    const auto pixels = readBack();
    for (int y = 0; y < static_cast<int>(kSize); ++y) {
        for (int x = 0; x < static_cast<int>(kSize); ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * kSize + x];
            if (channel(p, 8) > 128) text.add(x, y);
            // Asks for strong red and little green, so the smoothed edges where text and shadow
            // blend are left out of both boxes.
            if (channel(p, 16) > 128 && channel(p, 8) < 64) shadow.add(x, y);
        }
    }
    ASSERT_GE(text.maxX, 0);
    ASSERT_GE(shadow.maxX, 0);
    // The shadow shows from under the text on the right and below, so those edges are compared;
    // its left and top may be hidden by the text.
    EXPECT_EQ(shadow.maxX, text.maxX + 2);
    EXPECT_EQ(shadow.maxY, text.maxY + 2);
}

TEST_F(WidgetRenderTest, DepthOneDrawsOverTheSceneAndOtherDepthsAreTestedAgainstIt) {
    // The scene: a red quad at depth 0.3 over the left half, written into the depth buffer.
    gfx::Device& d = *renderer->device();
    const ScreenVertex scene[4] = {{0, 0, 0.3f, 1, 0xFFFF0000, 0, 0},
                                   {128, 0, 0.3f, 1, 0xFFFF0000, 0, 0},
                                   {128, 256, 0.3f, 1, 0xFFFF0000, 0, 0},
                                   {0, 256, 0.3f, 1, 0xFFFF0000, 0, 0}};
    clear(0xFF000000);
    // With no texture bound, the quad shows its plain vertex colour.
    ASSERT_EQ(d.setTexture(0, nullptr), S_OK);
    ASSERT_EQ(d.setRenderState(gfx::RenderState::ZEnable, 1), S_OK);
    ASSERT_EQ(d.setRenderState(gfx::RenderState::ZWriteEnable, 1), S_OK);
    // Culling is off, so the order of the corners cannot hide the quad.
    ASSERT_EQ(d.setRenderState(gfx::RenderState::CullMode, gfx::cull::None), S_OK);
    ASSERT_EQ(d.setVertexShader(kScreenVertexFvf), S_OK);
    ASSERT_EQ(d.beginScene(), S_OK);
    ASSERT_EQ(d.drawPrimitiveUP(gfx::PrimitiveType::TriangleFan, 2, scene, sizeof(ScreenVertex)), S_OK);
    ASSERT_EQ(d.endScene(), S_OK);

    // Across the whole width, in two bands.
    ScreenElement behind(0, 0, 1, 0.5f, renderer.get(), nullptr, nullptr);
    // 0.5 lies behind the scene's 0.3 and in front of the cleared depth of 1.0: the green band
    // loses on the left half and shows on the right.
    behind.setDepth(0.5f);
    // Keeps the default depth, the case that skips the test against the scene.
    ScreenElement over(0, 0.5f, 1, 0.5f, renderer.get(), nullptr, nullptr);
    ASSERT_EQ(behind.draw(renderer.get(), 0xFF00FF00), S_OK);
    ASSERT_EQ(over.draw(renderer.get(), 0xFF0000FF), S_OK);
    EXPECT_EQ(pixel(64, 64), 0xFF0000u);   // behind the nearer scene
    EXPECT_EQ(pixel(192, 64), 0x00FF00u);  // nothing nearer there
    EXPECT_EQ(pixel(64, 192), 0x0000FFu);  // depth 1.0 ignores the scene
    EXPECT_EQ(pixel(192, 192), 0x0000FFu);

    // The element at 0.5 wrote no depth: a later quad at 0.6 still shows there.
    ScreenElement later(0.5f, 0, 0.5f, 0.5f, renderer.get(), nullptr, nullptr);
    // 0.6 is farther away than the green band's 0.5. Had that band written its depth, this quad
    // would fail the test at (192, 64) and the pixel would stay green.
    later.setDepth(0.6f);
    ASSERT_EQ(later.draw(renderer.get(), 0xFFFFFFFF), S_OK);
    EXPECT_EQ(pixel(192, 64), 0xFFFFFFu);
}

}  // namespace
}  // namespace gui
