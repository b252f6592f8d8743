/*
 * Builds TextureFont atlases on a recording device and checks atlas size, text measuring, the
 * quads written to buffers and the draw calls. Exact numbers rest on the box glyphs from boxes();
 * the test with a real face uses loose bounds instead. initDeviceObjects() comes first and is
 * enough for measuring and building, while the drawing test also calls restoreDeviceObjects().
 */
#include "engine/gui/texture_font.h"

#include <gtest/gtest.h>

#include "platform/gfx/recording_device.h"

namespace {

// Replaces the real face with box glyphs of predictable size, 8 x 16 pixels at height 12, so
// widths and positions can be worked out by hand.
gui::RasterizerFactory boxes() {
    return [](const fonts::FaceRequest& request, Status* status) {
        *status = S_OK;
        return fonts::createNullRasterizer(request);
    };
}

std::unique_ptr<gfx::RecordingDevice> makeDevice(std::uint32_t maxTexture = 4096) {
    gfx::PresentParameters params;
    params.backBufferWidth = 64;
    params.backBufferHeight = 64;
    params.backBufferFormat = gfx::Format::X8R8G8B8;
    gfx::Caps caps = gfx::standardCaps();
    caps.maxTextureWidth = maxTexture;
    caps.maxTextureHeight = maxTexture;
    return std::make_unique<gfx::RecordingDevice>(params, caps);
}

struct AtlasCase {
    const char* name;
    int heightPt;
    std::uint32_t maxTexture;
    int atlas;
    // Glyph size in the atlas relative to the requested size: 1 when the glyphs fit, less when the
    // device limit forced a shrink.
    float scale;
};

class TextureFontAtlasTest : public ::testing::TestWithParam<AtlasCase> {};

TEST_P(TextureFontAtlasTest, SizeFromHeightAndDevice) {
    auto device = makeDevice(GetParam().maxTexture);
    gui::TextureFont font("Verdana", GetParam().heightPt, 0, boxes());
    ASSERT_EQ(font.initDeviceObjects(*device), S_OK);
    EXPECT_EQ(font.atlasWidth(), GetParam().atlas);
    EXPECT_FLOAT_EQ(font.atlasScale(), GetParam().scale);
    // The counter is an int because an unsigned char could not reach 256 and the loop would never
    // end. A coordinate above 1 would put a glyph past the edge of the atlas.
    for (int c = 32; c < 256; ++c) {
        const auto& r = font.charRect(static_cast<unsigned char>(c));
        ASSERT_LE(r.texRight, 1.0f) << c;
        ASSERT_LE(r.texBottom, 1.0f) << c;
    }
}

// The side doubles just above heights 12 and 24. Height 30 would take 1024, as height 25 does; a
// device limit of 512 halves atlas and glyphs alike, so the scale is 512 / 1024 = 0.5.
INSTANTIATE_TEST_SUITE_P(Heights, TextureFontAtlasTest,
                         ::testing::Values(AtlasCase{"h12", 12, 4096, 256, 1.0f}, AtlasCase{"h13", 13, 4096, 512, 1.0f},
                                           AtlasCase{"h24", 24, 4096, 512, 1.0f}, AtlasCase{"h25", 25, 4096, 1024, 1.0f},
                                           AtlasCase{"small_device", 30, 512, 512, 0.5f},
                                           // 224 boxes of 66 x 133 pixels overflow 1024 and need 2048.
                                           AtlasCase{"grows_for_large_text", 100, 4096, 2048, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The quad vertices of one drawn character, from the recorded vertex buffer.
TEST(TextureFontTest, ShrunkAtlasKeepsCharactersFullSize) {
    auto full = makeDevice(4096);
    auto small = makeDevice(512);
    gui::TextureFont a("Verdana", 30, 0, boxes()), b("Verdana", 30, 0, boxes());
    ASSERT_EQ(a.initDeviceObjects(*full), S_OK);
    ASSERT_EQ(b.initDeviceObjects(*small), S_OK);
    // Texture span times atlas width gives texels, and dividing by the scale undoes the shrink: 10
    // texels at scale 0.5 count as 20 pixels, just like 20 texels at scale 1.
    const auto drawnWidth = [](const gui::TextureFont& f) {
        const auto& r = f.charRect('A');
        return (r.texRight - r.texLeft) * static_cast<float>(f.atlasWidth()) / f.atlasScale();
    };
    EXPECT_FLOAT_EQ(drawnWidth(b), drawnWidth(a));
}

TEST(TextureFontTest, SixHundredCharactersDrawInBatchesOf250) {
    auto device = makeDevice();
    gui::TextureFont font("Verdana", 12, 0, boxes());
    ASSERT_EQ(font.initDeviceObjects(*device), S_OK);
    ASSERT_EQ(font.restoreDeviceObjects(), S_OK);
    device->clearCalls();
    // A character takes 4 vertices and 2 triangles, so a batch of 250 makes 1000 and 500, and the
    // last 100 make 400 and 200.
    ASSERT_EQ(font.drawTextureText(0, 0, 0xFFFFFFFF, std::string(600, 'x'), 0), S_OK);
    EXPECT_EQ(device->callsStartingWith("drawIndexedPrimitive"),
              (std::vector<std::string>{"drawIndexedPrimitive(4, 0, 1000, 0, 500)",
                                        "drawIndexedPrimitive(4, 0, 1000, 0, 500)",
                                        "drawIndexedPrimitive(4, 0, 400, 0, 200)"}));
    // Alpha test and depth are put back after the text.
    std::uint32_t alphaTest = 1, z = 0;
    // Both variables start at the opposite of the expected value, so a query that writes nothing
    // cannot pass.
    ASSERT_EQ(device->getRenderState(gfx::RenderState::AlphaTestEnable, alphaTest), S_OK);
    ASSERT_EQ(device->getRenderState(gfx::RenderState::ZEnable, z), S_OK);
    EXPECT_EQ(alphaTest, 0u);
    EXPECT_EQ(z, 1u);
}

TEST(TextureFontTest, ExtentSkipsControlCharactersAndCountsLines) {
    auto device = makeDevice();
    gui::TextureFont font("Verdana", 12, 0, boxes());  // 16-pixel boxes, 8 wide
    ASSERT_EQ(font.initDeviceObjects(*device), S_OK);
    gui::TextureFont::Extent e{-1, -1};
    ASSERT_EQ(font.textureTextExtent("", &e), S_OK);
    EXPECT_EQ(e.width, 0);
    EXPECT_EQ(e.height, 16);
    // The literal is split because A and B are hex digits and would otherwise join the escape
    // before them. The width is that of the longest line, AB at 2 * 8 = 16, and the height is two
    // lines of 16.
    ASSERT_EQ(font.textureTextExtent("\x01\x02" "AB\nC", &e), S_OK);
    EXPECT_EQ(e.width, 16);
    EXPECT_EQ(e.height, 32);
    EXPECT_EQ(font.textureTextExtent(nullptr, &e), E_FAIL);
    EXPECT_EQ(font.textureTextExtent("x", nullptr), E_FAIL);
}

TEST(TextureFontTest, BuildCutsTextToTheBuffersAndPlacesQuadsHalfAPixelUp) {
    auto device = makeDevice();
    gui::TextureFont font("Verdana", 12, 0, boxes());
    ASSERT_EQ(font.initDeviceObjects(*device), S_OK);
    std::unique_ptr<gfx::VertexBuffer> vb;
    std::unique_ptr<gfx::IndexBuffer> ib;
    // Room for two characters, at 4 vertices and 6 two-byte indices each. buildTextureText() is
    // given no separate limit, so it has to find it from the buffers.
    ASSERT_EQ(device->createVertexBuffer(2 * 4 * sizeof(gui::ScreenVertex), 0, gui::kScreenVertexFvf, gfx::Pool::Default, vb), S_OK);
    ASSERT_EQ(device->createIndexBuffer(2 * 6 * 2, 0, gfx::IndexFormat::Index16, gfx::Pool::Default, ib), S_OK);
    int triangles = 0;
    ASSERT_EQ(font.buildTextureText(*vb, *ib, 10, 20, 0xFF112233, "A\tBC", &triangles), S_OK);
    EXPECT_EQ(triangles, 4);  // two characters fit, the tab draws nothing
    void* bits = nullptr;
    ASSERT_EQ(vb->lock(0, 0, &bits, gfx::lock::ReadOnly), S_OK);
    // Vertices come in fours, bottom-left before top-left, so v[5] is the top-left of the second
    // quad: 10 - 0.5 + 8 = 17.5. The tab between the two takes no width.
    const auto* v = static_cast<const gui::ScreenVertex*>(bits);
    EXPECT_FLOAT_EQ(v[1].x, 9.5f);   // top-left of 'A'
    EXPECT_FLOAT_EQ(v[1].y, 19.5f);
    EXPECT_FLOAT_EQ(v[0].y, 35.5f);  // bottom-left, 16 pixels lower
    EXPECT_FLOAT_EQ(v[5].x, 17.5f);  // 'B' starts where 'A' ended
    EXPECT_EQ(v[0].colour, 0xFF112233u);
    EXPECT_FLOAT_EQ(v[0].z, gui::TextureFont::kDepth);
    vb->unlock();
}

TEST(TextureFontTest, DrawingWithoutDeviceFails) {
    gui::TextureFont font("Verdana", 12, 0, boxes());
    EXPECT_EQ(font.drawTextureText(0, 0, 0xFFFFFFFF, "x", 0), E_FAIL);
}

TEST(TextureFontTest, RealFaceInksTheAtlasAsWhiteWithAlpha) {
    auto device = makeDevice();
    gui::TextureFont font("Verdana", 12, gui::fontflag::Bold);
    ASSERT_EQ(font.initDeviceObjects(*device), S_OK);
    gfx::LockedRect locked;
    ASSERT_EQ(font.texture()->lockRect(0, locked), S_OK);
    int inked = 0, wrong = 0;
    for (int y = 0; y < font.atlasHeight(); ++y) {
        // The pitch is in bytes, so the row is found on a byte pointer before the cast to 16-bit
        // pixels.
        const auto* row = reinterpret_cast<const std::uint16_t*>(static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch);
        for (int x = 0; x < font.atlasWidth(); ++x) {
            if (row[x] == 0) continue;
            ++inked;
            // The low 12 bits hold the colour and have to be full white wherever a pixel is set,
            // which leaves the top 4 bits to carry the coverage.
            if ((row[x] & 0x0FFF) != 0x0FFF) ++wrong;
        }
    }
    font.texture()->unlockRect(0);
    EXPECT_GT(inked, 1000);
    EXPECT_EQ(wrong, 0);
    gui::TextureFont::Extent e;
    ASSERT_EQ(font.textureTextExtent("Hello", &e), S_OK);
    EXPECT_GT(e.width, 20);
}

}  // namespace

#include "engine/render/renderer.h"
#include "platform/window/window.h"
#include "tests/support/recording_renderer.h"

namespace {

TEST(DefaultFontTest, RendererMakesAndDrawsItsDefaultFontFromTheFactory) {
    window::NullWindow window(640, 480);
    render::Renderer renderer(&window);
    renderer.setDefaultFontFactory(gui::makeDefaultTextureFont);
    // A fatal assertion inside a helper leaves just the helper. The macro passes it on and stops
    // this test before it uses a renderer that did not start.
    ASSERT_NO_FATAL_FAILURE(testsupport::startRecordingRenderer(renderer));
    auto* font = dynamic_cast<gui::TextureFont*>(renderer.defaultFontPtr());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->atlasWidth(), 256);  // a 480-pixel side gives height 7
    int w = 0, h = 0;
    ASSERT_EQ(renderer.defaultFontPtr()->textExtent("Hello", w, h), S_OK);
    EXPECT_GT(w, 10);
    EXPECT_GT(h, 5);
    auto* device = dynamic_cast<gfx::RecordingDevice*>(renderer.device());
    ASSERT_NE(device, nullptr);
    device->clearCalls();
    renderer.drawDefaultText("Hi", 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(device->callsStartingWith("drawIndexedPrimitive").size(), 1u);
}

}  // namespace

namespace {

// 16-bit indices reach 16384 quads; a longer text is cut there, never wrapped.
TEST(TextureFontTest, BuildStopsWhereSixteenBitIndicesEnd) {
    auto device = makeDevice();
    gui::TextureFont font("Verdana", 12, 0, boxes());
    ASSERT_EQ(font.initDeviceObjects(*device), S_OK);
    // 20000 characters would take 80000 vertices. The buffers below have room for them all, so the
    // 65536 vertices that an index can reach are the limit left to test.
    constexpr std::uint32_t kChars = 20000;
    std::unique_ptr<gfx::VertexBuffer> vb;
    std::unique_ptr<gfx::IndexBuffer> ib;
    ASSERT_EQ(device->createVertexBuffer(kChars * 4 * sizeof(gui::ScreenVertex), 0, gui::kScreenVertexFvf,
                                         gfx::Pool::Default, vb),
              S_OK);
    ASSERT_EQ(device->createIndexBuffer(kChars * 6 * 2, 0, gfx::IndexFormat::Index16, gfx::Pool::Default, ib), S_OK);
    int triangles = 0;
    ASSERT_EQ(font.buildTextureText(*vb, *ib, 0, 0, 0xFFFFFFFF, std::string(kChars, 'x'), &triangles), S_OK);
    EXPECT_EQ(triangles, 2 * 16384);
    void* bits = nullptr;
    ASSERT_EQ(ib->lock(0, 0, &bits, gfx::lock::ReadOnly), S_OK);
    // Quad 16383 starts at vertex 4 * 16383 = 65532, so its last vertex is 65535, the largest
    // 16-bit value.
    const auto* idx = static_cast<const std::uint16_t*>(bits);
    EXPECT_EQ(idx[6 * 16383 + 3], 65535);  // the last quad's last vertex
    ib->unlock();
}

}  // namespace
