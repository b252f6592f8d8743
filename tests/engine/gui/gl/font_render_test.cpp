// Text drawn with each font lands inside the box the font measures for it.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/gui/bitmap_font.h"
#include "engine/gui/screen_vertex.h"
#include "engine/gui/texture_font.h"
#include "tests/support/headless_gl.h"

namespace {

using testsupport::channel;

// Opens a 256 x 256 device for each test and counts the lit pixels that text leaves in the back
// buffer.
class FontRenderTest : public testsupport::GlDeviceFixture {
protected:
    static constexpr std::uint32_t kSize = 256;
    void SetUp() override { openDevice(kSize, kSize); }

    void clearBlack() {
        // Text is later told from background by brightness, so the target has to start black.
        ASSERT_EQ(device->clear(0, nullptr, gfx::clearflag::Target | gfx::clearflag::ZBuffer, 0xFF000000, 1.0f, 0), S_OK);
    }
    // Counts lit pixels inside and outside the box.
    void countInk(int x, int y, int w, int h, int& inside, int& outside) {
        // The box is half-open: x 20 with width 5 covers columns 20 to 24. A lit pixel in column
        // 25 would count as outside.
        inside = outside = 0;
        gfx::LockedRect locked;
        ASSERT_EQ(back->lockRect(locked), S_OK);
        for (int py = 0; py < static_cast<int>(kSize); ++py) {
            // The pitch is in bytes and may be larger than 256 * 4, so the row is found with a
            // byte pointer and only then read as pixels.
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.bits) +
                                                                     py * locked.pitch);
            for (int px = 0; px < static_cast<int>(kSize); ++px) {
                // Judges by the green byte, which is as bright as the others in white text; values
                // under 40, such as the faintest smoothed edges, count as background.
                if (channel(row[px], 8) < 40) continue;
                const bool in = px >= x && px < x + w && py >= y && py < y + h;
                (in ? inside : outside) += 1;
            }
        }
        ASSERT_EQ(back->unlockRect(), S_OK);
    }
};

TEST_F(FontRenderTest, TextureFontInkStaysInItsExtent) {
    gui::TextureFont font("Verdana", 12, 0);
    // Both steps come before measuring and drawing, so the extent and the ink come from the same
    // prepared font.
    ASSERT_EQ(font.initDeviceObjects(*device), S_OK);
    ASSERT_EQ(font.restoreDeviceObjects(), S_OK);
    // Two lines, so height and line advance are tested too; 'g' and '|' reach below the baseline,
    // where a box that is too low would show.
    const char* text = "Quarvelind 1.06\nWg|@";
    gui::TextureFont::Extent e;
    ASSERT_EQ(font.textureTextExtent(text, &e), S_OK);
    clearBlack();
    ASSERT_EQ(device->beginScene(), S_OK);
    // With lighting off the white vertex colour reaches the screen unshaded.
    ASSERT_EQ(device->setRenderState(gfx::RenderState::Lighting, 0), S_OK);
    ASSERT_EQ(font.drawTextureText(20, 30, 0xFFFFFFFF, text, 0), S_OK);
    ASSERT_EQ(device->endScene(), S_OK);
    int inside = 0, outside = 0;
    countInk(20, 30, e.width, e.height, inside, outside);
    // Guards the next check, which a blank screen would also pass.
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

// The font only fills the buffers here, so the test sets the render states and issues the draw
// call itself. Measuring and building share one font object and therefore one scale.
TEST_F(FontRenderTest, BitmapFontInkStaysInItsExtent) {
    const char* data = std::getenv("QX_DATA_DIR");
    ASSERT_NE(data, nullptr);
    const image::DeviceContext context{*device, *system, 0, gfx::Format::X8R8G8B8};
    auto font = gui::BitmapFont::createBitmapFontRange(context, sys::ContentFolder(std::filesystem::path(data) / "fonts"),
                                                       "normal.tga", 32, 127, 36, 36);
    ASSERT_NE(font, nullptr);
    // Halves the 36-pixel cells to 18; the measured box shrinks with them.
    font->setBaseScale(0.5f);
    const char* text = "Camel 12:30\nF-16 Wildcat";
    gui::BitmapFont::Extent e;
    ASSERT_TRUE(font->bitmapTextExtent(text, &e));
    std::unique_ptr<gfx::VertexBuffer> vb;
    std::unique_ptr<gfx::IndexBuffer> ib;
    // The text has 24 characters, newline included, so none are cut off for lack of room.
    const std::uint32_t chars = 32;
    ASSERT_EQ(device->createVertexBuffer(chars * 4 * sizeof(gui::ScreenVertex), gfx::usage::Dynamic | gfx::usage::WriteOnly,
                                         gui::kScreenVertexFvf, gfx::Pool::Default, vb),
              S_OK);
    ASSERT_EQ(device->createIndexBuffer(chars * 6 * 2, gfx::usage::Dynamic | gfx::usage::WriteOnly,
                                        gfx::IndexFormat::Index16, gfx::Pool::Default, ib),
              S_OK);
    int triangles = 0;
    ASSERT_EQ(font->buildBitmapText(*vb, *ib, 10, 40, 1.0f, 0xFFFFFFFF, text, &triangles), S_OK);
    ASSERT_GT(triangles, 0);
    clearBlack();
    ASSERT_EQ(device->beginScene(), S_OK);
    ASSERT_EQ(device->setRenderState(gfx::RenderState::Lighting, 0), S_OK);
    // Takes depth out of the test, so that nothing but the quads' positions decides where ink
    // lands.
    ASSERT_EQ(device->setRenderState(gfx::RenderState::ZEnable, 0), S_OK);
    ASSERT_EQ(device->setRenderState(gfx::RenderState::AlphaBlendEnable, 1), S_OK);
    // Weighs each texel by its alpha, so the clear parts of a glyph's quad leave the background
    // black and do not count as ink.
    ASSERT_EQ(device->setRenderState(gfx::RenderState::SrcBlend, gfx::blend::SrcAlpha), S_OK);
    ASSERT_EQ(device->setRenderState(gfx::RenderState::DestBlend, gfx::blend::InvSrcAlpha), S_OK);
    ASSERT_EQ(device->setTexture(0, &font->glyphTexture()->textureInterface()), S_OK);
    // A vertex format code passed here selects the fixed pipeline, as in Direct3D 8.
    ASSERT_EQ(device->setVertexShader(gui::kScreenVertexFvf), S_OK);
    ASSERT_EQ(device->setStreamSource(0, vb.get(), sizeof(gui::ScreenVertex)), S_OK);
    ASSERT_EQ(device->setIndices(ib.get(), 0), S_OK);
    // Each quad has four vertices and two triangles, so the vertex count is twice the triangle
    // count: 3 quads give 6 triangles and 12 vertices.
    ASSERT_EQ(device->drawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, static_cast<std::uint32_t>(2 * triangles), 0,
                                           static_cast<std::uint32_t>(triangles)),
              S_OK);
    ASSERT_EQ(device->endScene(), S_OK);
    int inside = 0, outside = 0;
    countInk(10, 40, e.width, e.height, inside, outside);
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

}  // namespace
