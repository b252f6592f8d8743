/*
 * Exercises the recording graphics device through its public calls and checks result codes,
 * read-back state, the text log of calls, draw and present counters, and back-buffer pixels. Each
 * test starts from a fresh device, so no state passes between tests. The fixtures supply a 64 x 32
 * device and, for buffer draws, bound buffers inside an open scene, while the resource tests build
 * their own device to control lifetimes and sizes. Steps that later lines depend on use ASSERT,
 * which ends the test at once, and independent checks use EXPECT. Many tests pair a refused call
 * with a later read or count, to show that the refusal left no trace.
 */
#include "platform/gfx/recording_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace gfx {
namespace {

// The width and height differ so that a swapped pair shows up in the size checks. The depth buffer
// is on because several tests clear ZBuffer, which is refused on a device without one.
PresentParameters params(std::uint32_t w = 64, std::uint32_t h = 32) {
    PresentParameters p;
    p.backBufferWidth = w;
    p.backBufferHeight = h;
    p.backBufferFormat = Format::X8R8G8B8;
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = Format::D24S8;
    return p;
}

// The members follow the order of kScreenFvf, position with rhw and then the diffuse colour, 20
// bytes in all. Changing one without the other breaks the stride passed to the draws.
struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
};
constexpr std::uint32_t kScreenFvf = fvf::XyzRhw | fvf::Diffuse;

class RecordingDeviceTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the call log and counters start
    // empty every time.
    RecordingDevice device{params()};
};

TEST_F(RecordingDeviceTest, NewDeviceHoldsTheFixedFunctionDefaults) {
    std::uint32_t v = 0;
    ASSERT_EQ(device.getRenderState(RenderState::CullMode, v), S_OK);
    EXPECT_EQ(v, cull::Ccw);
    ASSERT_EQ(device.getRenderState(RenderState::Lighting, v), S_OK);
    EXPECT_EQ(v, 1u);
    ASSERT_EQ(device.getRenderState(RenderState::ZFunc, v), S_OK);
    EXPECT_EQ(v, cmp::LessEqual);
    ASSERT_EQ(device.getRenderState(RenderState::TextureFactor, v), S_OK);
    EXPECT_EQ(v, 0xFFFFFFFFu);
    // Float states travel as raw 32-bit patterns, so the value has to be turned back with
    // bitsFloat before it is compared with 1.0f.
    ASSERT_EQ(device.getRenderState(RenderState::FogEnd, v), S_OK);
    EXPECT_EQ(bitsFloat(v), 1.0f);

    ASSERT_EQ(device.getTextureStageState(0, StageState::ColorOp, v), S_OK);
    EXPECT_EQ(v, top::Modulate);
    // Only stage 0 starts out drawing; stage 1 is disabled, which ends the texture cascade there.
    ASSERT_EQ(device.getTextureStageState(1, StageState::ColorOp, v), S_OK);
    EXPECT_EQ(v, top::Disable);
    ASSERT_EQ(device.getTextureStageState(0, StageState::AlphaOp, v), S_OK);
    EXPECT_EQ(v, top::SelectArg1);
    // The default coordinate set is the stage's own number rather than a shared constant, so stage
    // 3 is read here instead of stage 0, where the two could not be told apart.
    ASSERT_EQ(device.getTextureStageState(3, StageState::TexCoordIndex, v), S_OK);
    EXPECT_EQ(v, 3u);

    Viewport vp;
    ASSERT_EQ(device.getViewport(vp), S_OK);
    EXPECT_EQ(vp.width, 64u);
    EXPECT_EQ(vp.height, 32u);
    d3dx::Matrix world;
    ASSERT_EQ(device.getTransform(TransformState::World, world), S_OK);
    EXPECT_TRUE(d3dx::matrixIsIdentity(world));
}

TEST_F(RecordingDeviceTest, StatesReadBackAndAreLoggedInOrder) {
    ASSERT_EQ(device.setRenderState(RenderState::FogStart, floatBits(10.5f)), S_OK);
    ASSERT_EQ(device.setTextureStageState(2, StageState::AddressU, address::Clamp), S_OK);
    ASSERT_EQ(device.setTransform(TransformState::View, d3dx::matrixTranslation(1, 2, 3)), S_OK);
    Light light;
    light.diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
    light.direction = {0, -1, 0};
    ASSERT_EQ(device.setLight(3, light), S_OK);
    ASSERT_EQ(device.lightEnable(3, true), S_OK);

    std::uint32_t v = 0;
    ASSERT_EQ(device.getRenderState(RenderState::FogStart, v), S_OK);
    EXPECT_EQ(bitsFloat(v), 10.5f);
    ASSERT_EQ(device.getTextureStageState(2, StageState::AddressU, v), S_OK);
    EXPECT_EQ(v, address::Clamp);
    d3dx::Matrix view;
    ASSERT_EQ(device.getTransform(TransformState::View, view), S_OK);
    // Matrices hold their translation in the last row, so the z offset of 3 is found at m[3][2].
    EXPECT_EQ(view.m[3][2], 3.0f);
    Light back;
    ASSERT_EQ(device.getLight(3, back), S_OK);
    EXPECT_EQ(back.diffuse.g, 0.25f);
    bool enabled = false;
    ASSERT_EQ(device.getLightEnable(3, enabled), S_OK);
    EXPECT_TRUE(enabled);

    // The whole log is compared, so the seven getter calls above must add nothing to it. Floats
    // are logged as their bit pattern in decimal, address::Clamp appears as 3, and transforms and
    // lights are logged without their contents. A change to the log's wording has to be matched
    // here.
    const std::vector<std::string> expected = {
        "setRenderState(FogStart, " + std::to_string(floatBits(10.5f)) + ")",
        "setTextureStageState(2, AddressU, 3)", "setTransform(View)", "setLight(3)", "lightEnable(3, 1)"};
    EXPECT_EQ(device.calls(), expected);
}

TEST_F(RecordingDeviceTest, OutOfRangeArgumentsAreRefusedAndChangeNothing) {
    Light light;
    // The limits are counts, so passing the count itself is the first index out of range.
    EXPECT_EQ(device.setTextureStageState(kMaxTextureStages, StageState::ColorOp, top::Add), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.setTexture(kMaxTextureStages, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.setClipPlane(kMaxClipPlanes, {}), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.getLight(7, light), D3DERR_INVALIDCALL);  // never set
    // 65 is one pixel wider than the 64-pixel target. The next call fits in size but has a far
    // depth of 1.5, beyond 1.
    EXPECT_EQ(device.setViewport({0, 0, 65, 32, 0.0f, 1.0f}), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.setViewport({0, 0, 8, 8, 0.0f, 1.5f}), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.setVertexShader(fvf::Normal), D3DERR_INVALIDCALL);  // no position
    Viewport vp;
    ASSERT_EQ(device.getViewport(vp), S_OK);
    // Two viewports have been refused by now, and the width is still the full 64 rather than 65 or
    // 8.
    EXPECT_EQ(vp.width, 64u);
}

TEST_F(RecordingDeviceTest, AtMostEightLightsAreActive) {
    // The limit is on how many lights are on, not on their indices: light 100 is refused while
    // eight are on and accepted once light 0 is turned off. No setLight comes first, so enabling a
    // light that was never set must also succeed.
    for (std::uint32_t i = 0; i < kMaxActiveLights; ++i) {
        ASSERT_EQ(device.lightEnable(i, true), S_OK);
    }
    EXPECT_EQ(device.lightEnable(100, true), D3DERR_INVALIDCALL);
    ASSERT_EQ(device.lightEnable(0, false), S_OK);
    EXPECT_EQ(device.lightEnable(100, true), S_OK);
}

TEST_F(RecordingDeviceTest, ClearWritesExactlyItsRectanglesInsideTheViewport) {
    // Gives every pixel a known colour first, so the loop can also prove that pixels outside the
    // rectangle were left alone.
    ASSERT_EQ(device.clear(0, nullptr, clearflag::Target, 0xFF000000u, 1.0f, 0), S_OK);
    const Rect rect{10, 5, 20, 9};
    ASSERT_EQ(device.clear(1, &rect, clearflag::Target | clearflag::ZBuffer, 0xFF336699u, 1.0f, 0), S_OK);
    int inside = 0;
    for (std::uint32_t y = 0; y < 32; ++y) {
        for (std::uint32_t x = 0; x < 64; ++x) {
            // Right and bottom edges are exclusive: x runs 10 to 19 and y runs 5 to 8, so 10 x 4 =
            // 40 pixels change.
            const bool in = x >= 10 && x < 20 && y >= 5 && y < 9;
            EXPECT_EQ(device.backBufferPixel(x, y), in ? 0xFF336699u : 0xFF000000u) << x << "," << y;
            inside += in ? 1 : 0;
        }
    }
    EXPECT_EQ(inside, 40);

    // The viewport now ends at x = 12, which cuts the rectangle 10..20 down to columns 10 and 11.
    // Column 12 keeps the colour of the earlier clear.
    ASSERT_EQ(device.setViewport({0, 0, 12, 32, 0.0f, 1.0f}), S_OK);
    ASSERT_EQ(device.clear(1, &rect, clearflag::Target, 0xFFFFFFFFu, 1.0f, 0), S_OK);
    EXPECT_EQ(device.backBufferPixel(11, 5), 0xFFFFFFFFu);
    EXPECT_EQ(device.backBufferPixel(12, 5), 0xFF336699u);
}

TEST_F(RecordingDeviceTest, ClearRefusesBadFlagsAndDepth) {
    // In turn: no buffer selected, a count of one without a rectangle array, and a clear depth
    // above 1.
    EXPECT_EQ(device.clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.clear(1, nullptr, clearflag::Target, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.clear(0, nullptr, clearflag::ZBuffer, 0, 2.0f, 0), D3DERR_INVALIDCALL);
    // The lambda is called on the spot to get a changed copy of the parameters. Flags and depth
    // are valid in the clear below, so the absent depth buffer is what gets it refused.
    RecordingDevice noDepth{[] {
        auto p = params();
        p.enableAutoDepthStencil = false;
        return p;
    }()};
    EXPECT_EQ(noDepth.clear(0, nullptr, clearflag::ZBuffer, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(RecordingDeviceTest, DrawsNeedAnOpenSceneAndAVertexFormat) {
    // Zeroed vertices are enough, since only the result codes and the draw count are checked.
    const ScreenVertex quad[4] = {};
    ASSERT_EQ(device.setVertexShader(kScreenFvf), S_OK);
    EXPECT_EQ(device.drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex)), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.endScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(device.beginScene(), S_OK);
    EXPECT_EQ(device.beginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex)), S_OK);
    // A stride of 8 cannot hold the 20 bytes that the vertex format describes.
    EXPECT_EQ(device.drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, 8), D3DERR_INVALIDCALL);  // short stride
    EXPECT_EQ(device.drawPrimitiveUP(PrimitiveType::TriangleStrip, 0, quad, sizeof(ScreenVertex)), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.present(), D3DERR_INVALIDCALL);  // scene still open
    ASSERT_EQ(device.endScene(), S_OK);
    // Four draws were attempted, but only the accepted one is counted.
    EXPECT_EQ(device.drawCount(), 1);
}

// Holds four vertices and six 16-bit indices, bound with a base vertex of 0. SetUp leaves the
// scene open, so the tests draw without calling beginScene, and a refusal comes from the buffers
// rather than from a closed scene.
class BufferDrawTest : public RecordingDeviceTest {
protected:
    void SetUp() override {
        ASSERT_EQ(device.createVertexBuffer(4 * sizeof(ScreenVertex), usage::WriteOnly, kScreenFvf, Pool::Managed, vb),
                  S_OK);
        ASSERT_EQ(device.createIndexBuffer(6 * 2, usage::WriteOnly, IndexFormat::Index16, Pool::Managed, ib), S_OK);
        ASSERT_EQ(device.setVertexShader(kScreenFvf), S_OK);
        ASSERT_EQ(device.setStreamSource(0, vb.get(), sizeof(ScreenVertex)), S_OK);
        ASSERT_EQ(device.setIndices(ib.get(), 0), S_OK);
        ASSERT_EQ(device.beginScene(), S_OK);
    }
    // Overwrites the indices from the start of the buffer. The copy is not bounds-checked, so pass
    // at most six values. The buffer stays bound, and later draws see the new contents without
    // another setIndices.
    void writeIndices(std::vector<std::uint16_t> values) {
        void* p = nullptr;
        ASSERT_EQ(ib->lock(0, 0, &p, lock::Discard), S_OK);
        std::memcpy(p, values.data(), values.size() * 2);
        ASSERT_EQ(ib->unlock(), S_OK);
    }
    // Members of the derived fixture are destroyed before the base's device, so these buffers are
    // released while the device still exists.
    std::unique_ptr<VertexBuffer> vb;
    std::unique_ptr<IndexBuffer> ib;
};

TEST_F(BufferDrawTest, DrawsInsideTheirBuffersPass) {
    writeIndices({0, 1, 2, 2, 1, 3});
    // A strip of two triangles takes 2 + 2 = 4 vertices, and the indexed list takes 2 x 3 = 6
    // indices, so both draws use their buffers exactly to the end.
    EXPECT_EQ(device.drawPrimitive(PrimitiveType::TriangleStrip, 0, 2), S_OK);
    EXPECT_EQ(device.drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), S_OK);
    EXPECT_EQ(device.drawCount(), 2);
}

TEST_F(BufferDrawTest, DrawsReachingPastTheirBuffersAreRefused) {
    writeIndices({0, 1, 2, 2, 1, 4});  // vertex 4 does not exist
    // Starting at vertex 1, the strip needs vertices 1 to 4, but the last one is 3. The list on
    // the next line needs 2 x 3 = 6 vertices out of four.
    EXPECT_EQ(device.drawPrimitive(PrimitiveType::TriangleStrip, 1, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.drawPrimitive(PrimitiveType::TriangleList, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    // One triangle from index 4 needs indices 4 to 6, and the buffer ends at 5.
    EXPECT_EQ(device.drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 4, 1), D3DERR_INVALIDCALL);
    // With a base vertex of 1, indices 0 to 2 reach vertices 1 to 3, which still fits.
    ASSERT_EQ(device.setIndices(ib.get(), 1), S_OK);
    writeIndices({0, 1, 2, 0, 1, 2});
    EXPECT_EQ(device.drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 3, 0, 2), S_OK);
    writeIndices({0, 1, 3, 0, 1, 2});  // 1 + 3 is past the end
    EXPECT_EQ(device.drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 3, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.drawCount(), 1);
}

TEST_F(BufferDrawTest, AFreedBufferIsUnboundAndNotDrawnFrom) {
    // The device was only given a raw pointer, so destroying the buffer has to clear the binding,
    // or the draw would read freed memory. The other bindings and the open scene remain valid.
    vb.reset();
    EXPECT_EQ(device.drawPrimitive(PrimitiveType::TriangleStrip, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.drawCount(), 0);
}

TEST(RecordingResources, TextureHasAFullLockableMipChain) {
    RecordingDevice device{params()};
    std::unique_ptr<Texture> texture;
    // A level count of 0 asks for the whole chain. The longer side halves from 256 to 1 in eight
    // steps, giving nine levels.
    ASSERT_EQ(device.createTexture(256, 64, 0, 0, Format::A8R8G8B8, Pool::Managed, texture), S_OK);
    ASSERT_EQ(texture->levelCount(), 9u);
    SurfaceDesc desc;
    ASSERT_EQ(texture->levelDesc(2, desc), S_OK);
    EXPECT_EQ(desc.width, 64u);
    EXPECT_EQ(desc.height, 16u);
    // The height reaches 1 at level 6 and stays there while the width keeps halving, so no level
    // has a zero side.
    ASSERT_EQ(texture->levelDesc(8, desc), S_OK);
    EXPECT_EQ(desc.width, 1u);
    EXPECT_EQ(desc.height, 1u);
    EXPECT_EQ(texture->levelDesc(9, desc), D3DERR_INVALIDCALL);

    LockedRect whole;
    ASSERT_EQ(texture->lockRect(2, whole), S_OK);
    EXPECT_EQ(whole.pitch, 64 * 4);
    LockedRect again;
    // A level can be locked once at a time, and an unlock needs a matching lock.
    EXPECT_EQ(texture->lockRect(2, again), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->unlockRect(2), S_OK);
    EXPECT_EQ(texture->unlockRect(2), D3DERR_INVALIDCALL);

    const Rect rect{3, 2, 5, 4};
    LockedRect part;
    ASSERT_EQ(texture->lockRect(2, part, &rect), S_OK);
    // The pointer is moved to the rectangle's corner: two rows of 256 bytes plus three texels of 4
    // bytes, 524 in all. whole.bits is used only as an address here, which relies on the level's
    // storage staying put between locks.
    EXPECT_EQ(static_cast<std::uint8_t*>(part.bits) - static_cast<std::uint8_t*>(whole.bits), 2 * 256 + 3 * 4);
    ASSERT_EQ(texture->unlockRect(2), S_OK);
    const Rect outside{60, 0, 65, 1};
    EXPECT_EQ(texture->lockRect(2, part, &outside), D3DERR_INVALIDCALL);

    std::unique_ptr<Texture> limited;
    ASSERT_EQ(device.createTexture(16, 16, 2, 0, Format::R5G6B5, Pool::Managed, limited), S_OK);
    EXPECT_EQ(limited->levelCount(), 2u);
}

TEST(RecordingResources, SurfaceLevelsAndCubeFacesShareTheirTexturesPixels) {
    RecordingDevice device{params()};
    std::unique_ptr<Texture> texture;
    ASSERT_EQ(device.createTexture(8, 8, 0, 0, Format::A8L8, Pool::Managed, texture), S_OK);
    std::unique_ptr<Surface> level1;
    ASSERT_EQ(texture->surfaceLevel(1, level1), S_OK);
    EXPECT_EQ(level1->desc().width, 4u);
    LockedRect viaSurface;
    ASSERT_EQ(level1->lockRect(viaSurface), S_OK);
    // A8L8 has two bytes a texel, hence the 16-bit pointer. The same flat index is read back
    // through the texture, so the check holds whatever the pitch is.
    static_cast<std::uint16_t*>(viaSurface.bits)[5] = 0xABCD;
    ASSERT_EQ(level1->unlockRect(), S_OK);
    LockedRect viaTexture;
    ASSERT_EQ(texture->lockRect(1, viaTexture), S_OK);
    EXPECT_EQ(static_cast<std::uint16_t*>(viaTexture.bits)[5], 0xABCD);
    ASSERT_EQ(texture->unlockRect(1), S_OK);

    std::unique_ptr<CubeTexture> cube;
    ASSERT_EQ(device.createCubeTexture(32, 0, usage::RenderTarget, Format::X8R8G8B8, Pool::Default, cube), S_OK);
    EXPECT_EQ(cube->levelCount(), 6u);
    LockedRect px;
    LockedRect nz;
    ASSERT_EQ(cube->lockRect(CubeFace::PositiveX, 0, px), S_OK);
    ASSERT_EQ(cube->lockRect(CubeFace::NegativeZ, 0, nz), S_OK);  // faces lock apart
    EXPECT_NE(px.bits, nz.bits);
    ASSERT_EQ(cube->unlockRect(CubeFace::PositiveX, 0), S_OK);
    ASSERT_EQ(cube->unlockRect(CubeFace::NegativeZ, 0), S_OK);
}

TEST(RecordingResources, CompressedLevelsLockByBlocks) {
    RecordingDevice device{params()};
    std::unique_ptr<Texture> texture;
    ASSERT_EQ(device.createTexture(16, 8, 0, 0, Format::DXT1, Pool::Managed, texture), S_OK);
    LockedRect locked;
    ASSERT_EQ(texture->lockRect(0, locked), S_OK);
    // A DXT1 block covers 4 x 4 texels in 8 bytes, so a width of 16 gives four blocks, and the
    // pitch counts a row of blocks, not of texels.
    EXPECT_EQ(locked.pitch, 4 * 8);
    ASSERT_EQ(texture->unlockRect(0), S_OK);
    // The left edge, 2, is not a multiple of the block size, so the rectangle would cut through
    // blocks.
    const Rect unaligned{2, 0, 6, 4};
    EXPECT_EQ(texture->lockRect(0, locked, &unaligned), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->lockRect(4, locked), S_OK);  // 1 x 1 still has one block
    EXPECT_EQ(locked.pitch, 8);
    ASSERT_EQ(texture->unlockRect(4), S_OK);
}

TEST(RecordingResources, BadResourceArgumentsAreRefused) {
    RecordingDevice device{params()};
    std::unique_ptr<Texture> texture;
    EXPECT_EQ(device.createTexture(0, 4, 0, 0, Format::A8R8G8B8, Pool::Managed, texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.createTexture(8192, 4, 0, 0, Format::A8R8G8B8, Pool::Managed, texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.createTexture(4, 4, 0, 0, Format::Unknown, Pool::Managed, texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.createTexture(4, 4, 0, 0, Format::D16, Pool::Managed, texture), D3DERR_INVALIDCALL);
    // None of the failed calls may have put anything into the output pointer.
    EXPECT_EQ(texture, nullptr);
    std::unique_ptr<VertexBuffer> vb;
    ASSERT_EQ(device.createVertexBuffer(64, 0, fvf::Xyz, Pool::Managed, vb), S_OK);
    void* p = nullptr;
    // 60 + 8 = 68 runs past the 64 bytes. An offset of 65 is refused even with a size of 0.
    EXPECT_EQ(vb->lock(60, 8, &p), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->lock(65, 0, &p), D3DERR_INVALIDCALL);
    ASSERT_EQ(vb->lock(60, 0, &p), S_OK);
    // This range would be valid by itself; it is refused because the lock above is still open.
    EXPECT_EQ(vb->lock(0, 0, &p), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->unlock(), S_OK);
}

TEST(RecordingResources, AFreedTextureIsUnboundAndOneOutlivingItsDeviceIsHarmless) {
    // Declared outside the block so that it outlives the device, which is destroyed while this
    // texture is still bound to stage 1.
    std::unique_ptr<Texture> texture;
    {
        RecordingDevice device{params()};
        ASSERT_EQ(device.createTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, texture), S_OK);
        ASSERT_EQ(device.setTexture(1, texture.get()), S_OK);
        std::unique_ptr<Texture> other;
        ASSERT_EQ(device.createTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, other), S_OK);
        ASSERT_EQ(device.setTexture(0, other.get()), S_OK);
        other.reset();
        BaseTexture* bound = nullptr;
        ASSERT_EQ(device.getTexture(0, bound), S_OK);
        EXPECT_EQ(bound, nullptr);
        // Freeing one texture clears its own stage only; the binding on stage 1 must survive.
        ASSERT_EQ(device.getTexture(1, bound), S_OK);
        EXPECT_EQ(bound, texture.get());
    }
    LockedRect locked;
    EXPECT_EQ(texture->lockRect(0, locked), S_OK);
    EXPECT_EQ(texture->unlockRect(0), S_OK);
    // The texture's destructor runs with its device already gone, so its unbinding step must not
    // touch the device.
    texture.reset();
}

TEST(RecordingResources, RenderTargetsAndCopies) {
    RecordingDevice device{params(16, 16)};
    std::unique_ptr<Texture> target;
    ASSERT_EQ(device.createTexture(8, 8, 1, usage::RenderTarget, Format::X8R8G8B8, Pool::Default, target), S_OK);
    std::unique_ptr<Surface> level;
    ASSERT_EQ(target->surfaceLevel(0, level), S_OK);
    std::unique_ptr<Surface> depth;
    ASSERT_EQ(device.createDepthStencilSurface(8, 8, Format::D16, depth), S_OK);
    std::unique_ptr<Surface> image;
    ASSERT_EQ(device.createImageSurface(8, 8, Format::X8R8G8B8, image), S_OK);
    EXPECT_EQ(device.setRenderTarget(image.get(), nullptr), D3DERR_INVALIDCALL);  // not a target
    std::unique_ptr<Surface> smallDepth;
    ASSERT_EQ(device.createDepthStencilSurface(4, 4, Format::D16, smallDepth), S_OK);
    // A 4 x 4 depth surface cannot cover the 8 x 8 target.
    EXPECT_EQ(device.setRenderTarget(level.get(), smallDepth.get()), D3DERR_INVALIDCALL);
    ASSERT_EQ(device.setRenderTarget(level.get(), depth.get()), S_OK);
    Viewport vp;
    // Setting a render target also resets the viewport to that target's size, so it drops from 16
    // to 8 here and returns to 16 at the end.
    ASSERT_EQ(device.getViewport(vp), S_OK);
    EXPECT_EQ(vp.width, 8u);

    LockedRect locked;
    ASSERT_EQ(image->lockRect(locked), S_OK);
    static_cast<std::uint32_t*>(locked.bits)[0] = 0x12345678;
    ASSERT_EQ(image->unlockRect(), S_OK);
    std::unique_ptr<Surface> back;
    ASSERT_EQ(device.backBuffer(back), S_OK);
    const Rect one{0, 0, 1, 1};
    ASSERT_EQ(device.copyRects(*image, &one, *back, 3, 2), S_OK);
    EXPECT_EQ(device.backBufferPixel(3, 2), 0x12345678u);
    // A null rectangle means the whole source: 8 pixels from x = 12 would reach 20 on a 16-pixel
    // surface.
    EXPECT_EQ(device.copyRects(*image, nullptr, *back, 12, 0), D3DERR_INVALIDCALL);  // would not fit

    std::unique_ptr<Surface> backDepth;
    // The 8 x 8 depth surface is bound at this point, yet the one returned is accepted beside the
    // 16 x 16 back buffer, so this call yields the device's own depth buffer.
    ASSERT_EQ(device.depthStencilSurface(backDepth), S_OK);
    ASSERT_EQ(device.setRenderTarget(back.get(), backDepth.get()), S_OK);
    ASSERT_EQ(device.getViewport(vp), S_OK);
    EXPECT_EQ(vp.width, 16u);
}

TEST(RecordingPresent, AForcedLostDeviceReportsUntilReset) {
    RecordingDevice device{params()};
    EXPECT_EQ(device.present(), S_OK);
    device.forceDeviceLost();
    EXPECT_EQ(device.present(), D3DERR_DEVICELOST);
    // The two calls report different codes: present says the device is lost, while this one says
    // it is ready for reset.
    EXPECT_EQ(device.testCooperativeLevel(), D3DERR_DEVICENOTRESET);
    PresentParameters p = params(32, 16);
    ASSERT_EQ(device.reset(p), S_OK);
    EXPECT_EQ(device.testCooperativeLevel(), S_OK);
    EXPECT_EQ(device.present(), S_OK);
    // The present that failed is not counted, and reset does not clear the counter: one before the
    // loss and one after it.
    EXPECT_EQ(device.presentCount(), 2);
    EXPECT_EQ(device.backBufferImage().width, 32u);
}

TEST(RecordingSystemTest, CreateDeviceTakesAMinimisedWindowAsOnePixel) {
    RecordingSystem system;
    window::NullWindow minimised(0, 0);
    PresentParameters p;
    p.windowed = true;
    std::unique_ptr<Device> device;
    // The parameters are passed by reference and adjusted, so p afterwards holds the size actually
    // used. A 0 x 0 window is raised to 1 x 1, since a back buffer cannot be empty.
    ASSERT_EQ(system.createDevice(0, &minimised, behaviour::MixedVertexProcessing, p, device), S_OK);
    EXPECT_EQ(p.backBufferWidth, 1u);
    EXPECT_EQ(p.backBufferHeight, 1u);
    EXPECT_EQ(p.backBufferFormat, Format::X8R8G8B8);
    std::unique_ptr<Surface> back;
    ASSERT_EQ(device->backBuffer(back), S_OK);
    EXPECT_EQ(back->desc().width, 1u);
    // Only the adapter number differs from the successful call, so adapter 1 is what gets refused.
    EXPECT_EQ(system.createDevice(1, &minimised, behaviour::MixedVertexProcessing, p, device), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace gfx
