/*
 * Checks gui::BitmapFont in three steps: measuring text, turning text into quads, and loading
 * generated font files. The first two use a small hand-made glyph table, so that expected widths
 * and pen positions can be worked out on paper; the quads go into buffers of a recording device
 * and are read back from there. The loading test needs the QX_DATA_DIR environment variable to
 * name the data folder.
 */
#include "engine/gui/bitmap_font.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/gui/screen_vertex.h"
#include "platform/gfx/recording_device.h"

namespace {

// Glyphs of a 10 x 20 cell font: 'A' 6 wide, 'B' 4 wide, space 5 wide; 'C' has none.
gui::GlyphTable testGlyphs() {
    // Value-initialised, so each code not set below has width 0, which is what makes 'C' a
    // character without a glyph.
    gui::GlyphTable g{};
    g['A'] = {0, 0, 6, 20, 0.1f, 0.2f, 0.3f, 0.4f};
    g['B'] = {10, 0, 4, 20, 0.5f, 0.2f, 0.6f, 0.4f};
    g[' '] = {20, 0, 5, 20, 0.7f, 0.2f, 0.8f, 0.4f};
    return g;
}

TEST(BitmapFontTest, ExtentRules) {
    gui::BitmapFont font(testGlyphs(), 10, 20);
    gui::BitmapFont::Extent e;
    // Empty text is still one line: no width, but the full cell height of 20.
    ASSERT_TRUE(font.bitmapTextExtent("", &e));
    EXPECT_EQ(e.width, 0);
    EXPECT_EQ(e.height, 20);
    font.setSpacing(1.0f, 3.0f);
    font.setBaseScale(0.5f);
    font.setElementScale(1.5f);  // scale 0.75
    ASSERT_TRUE(font.bitmapTextExtent("AB\nC", &e));
    // widest line: 6*0.75+1 + 4*0.75+1 = 9.5; a glyph-less character adds only spacing.
    EXPECT_EQ(e.width, 10);
    // Two lines of 20 * 0.75 make 30, the line spacing of 3 is added once and unscaled, and the
    // 0.5 rounds: 33.5 is cut to 33. The width rounds the same way, 9.5 to 10.
    EXPECT_EQ(e.height, static_cast<int>(2 * 20 * 0.75f + 3.0f + 0.5f));
    EXPECT_FALSE(font.bitmapTextExtent(nullptr, &e));
    EXPECT_FALSE(font.bitmapTextExtent("A", nullptr));
}

TEST(BitmapFontTest, NormalFontLineAtA1024PixelBackBuffer) {
    gui::BitmapFont font(testGlyphs(), 36, 36);
    // A scale of 0.5 brings the 36-pixel cell down to 18.
    font.setBaseScale(1024.0f / 2048.0f);
    gui::BitmapFont::Extent e;
    ASSERT_TRUE(font.bitmapTextExtent("A", &e));
    EXPECT_EQ(e.height, 18);
}

// Supplies vertex and index buffers on a recording device. makeBuffers() has to run before
// buildBitmapText() and vertices(), and its argument sets how many characters fit.
class BitmapFontBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        gfx::PresentParameters params;
        params.backBufferWidth = 16;
        params.backBufferHeight = 16;
        params.backBufferFormat = gfx::Format::X8R8G8B8;
        device = std::make_unique<gfx::RecordingDevice>(params);
    }
    void makeBuffers(std::uint32_t chars) {
        // Each character takes a quad of four vertices and six 16-bit indices.
        ASSERT_EQ(device->createVertexBuffer(chars * 4 * sizeof(gui::ScreenVertex), 0, gui::kScreenVertexFvf,
                                             gfx::Pool::Default, vb),
                  S_OK);
        ASSERT_EQ(device->createIndexBuffer(chars * 6 * 2, 0, gfx::IndexFormat::Index16, gfx::Pool::Default, ib), S_OK);
    }
    std::vector<gui::ScreenVertex> vertices(int count) {
        void* bits = nullptr;
        EXPECT_EQ(vb->lock(0, 0, &bits, gfx::lock::ReadOnly), S_OK);
        const auto* v = static_cast<const gui::ScreenVertex*>(bits);
        // Copied while the lock is held, because the locked pointer must not be used after unlock.
        std::vector<gui::ScreenVertex> out(v, v + count);
        vb->unlock();
        return out;
    }
    std::unique_ptr<gfx::RecordingDevice> device;
    std::unique_ptr<gfx::VertexBuffer> vb;
    std::unique_ptr<gfx::IndexBuffer> ib;
};

TEST_F(BitmapFontBuildTest, PenMovesByGlyphSpaceAndWholeCellForMissingGlyphs) {
    gui::BitmapFont font(testGlyphs(), 10, 20);
    font.setSpacing(2.0f, 0.0f);
    makeBuffers(8);
    int triangles = 0;
    ASSERT_EQ(font.buildBitmapText(*vb, *ib, 100, 50, 0.5f, 0xFF00FF00, "A CB\nA", &triangles), S_OK);
    // Only 'A', 'B' and the second 'A' give quads; the space and the 'C' just move the pen. Three
    // quads are 6 triangles and 12 vertices, so 'B' starts at v[4] and the second line at v[8].
    EXPECT_EQ(triangles, 6);
    const auto v = vertices(12);
    EXPECT_FLOAT_EQ(v[0].x, 100);       // 'A' top-left
    EXPECT_FLOAT_EQ(v[3].x, 106);       // bottom-right
    EXPECT_FLOAT_EQ(v[3].y, 70);
    EXPECT_FLOAT_EQ(v[0].u, 0.1f);
    EXPECT_FLOAT_EQ(v[3].v, 0.4f);
    EXPECT_FLOAT_EQ(v[0].z, 0.5f);
    // 'B' after A (6 + 2), space (5 + 2) and the glyph-less C (a whole cell, no spacing).
    EXPECT_FLOAT_EQ(v[4].x, 100 + 8 + 7 + 10);
    EXPECT_FLOAT_EQ(v[8].x, 100);  // new line
    EXPECT_FLOAT_EQ(v[8].y, 70);
}

TEST_F(BitmapFontBuildTest, TextLongerThanTheBuffersIsCut) {
    gui::BitmapFont font(testGlyphs(), 10, 20);
    makeBuffers(2);
    int triangles = 0;
    // The call still succeeds: of six characters the first two are built, giving 4 triangles.
    ASSERT_EQ(font.buildBitmapText(*vb, *ib, 0, 0, 1.0f, 0xFFFFFFFF, "AAAAAA", &triangles), S_OK);
    EXPECT_EQ(triangles, 4);
}

TEST(BitmapFontLoadTest, GeneratedNormalFontHasItsGlyphs) {
    const char* data = std::getenv("QX_DATA_DIR");
    ASSERT_NE(data, nullptr);
    gfx::RecordingSystem system;
    gfx::PresentParameters params;
    params.backBufferWidth = 32;
    params.backBufferHeight = 32;
    params.backBufferFormat = gfx::Format::X8R8G8B8;
    gfx::RecordingDevice device(params);
    const image::DeviceContext context{device, system, 0, gfx::Format::X8R8G8B8};
    const sys::ContentFolder fonts(std::filesystem::path(data) / "fonts");
    auto font = gui::BitmapFont::createBitmapFontRange(context, fonts, "normal.tga", 32, 127, 36, 36);
    ASSERT_NE(font, nullptr);
    EXPECT_NE(font->glyphTexture(), nullptr);
    int glyphs = 0;
    for (int c = 0; c < 256; ++c) glyphs += font->glyph(static_cast<unsigned char>(c)).width > 0 ? 1 : 0;
    // The printable ASCII codes, 32 to 126, number 95, space included. The loop covers all 256
    // codes, so a glyph outside the wanted range would raise the count.
    EXPECT_EQ(glyphs, 95);
    const unsigned char digits[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ':'};
    auto time = gui::BitmapFont::createBitmapFont(context, fonts, "time.tga", digits, 46, 64);
    ASSERT_NE(time, nullptr);
    EXPECT_GT(time->glyph(':').width, 0);
    // A missing file and a cell width of 0 both give a null font.
    EXPECT_EQ(gui::BitmapFont::createBitmapFont(context, fonts, "absent.tga", digits, 46, 64), nullptr);
    EXPECT_EQ(gui::BitmapFont::createBitmapFont(context, fonts, "time.tga", digits, 0, 64), nullptr);
}

}  // namespace
