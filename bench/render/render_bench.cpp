// Draws 10,000 lit, textured triangles in 100 indexed draws per frame on the GL
// device (llvmpipe where there is no GPU), reading the back buffer back so that the
// time includes the rasterising, not only the submission.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gfx/gl/gl_system.h"
#include "platform/window/sdl_window.h"

namespace {

// Copied byte for byte into the vertex buffer, so the order of the fields has to match the
// position, normal and texture coordinate flags given to the device. Eight floats make the stride
// 32 bytes.
struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

constexpr int kDraws = 100;
// Has to be even: the strip is built from quads of two triangles, and an odd count would ask each
// draw for one triangle more than the index buffer holds.
constexpr int kTrianglesPerDraw = 100;
constexpr std::uint32_t kSize = 256;

// The order of the members matters. They are destroyed from the last to the first, so the surface,
// buffers and texture go before the device that made them, then the device, the system and finally
// the window.
struct Scene {
    std::unique_ptr<window::SdlWindow> window;
    std::unique_ptr<gfx::gl::GlGraphicsSystem> system;
    std::unique_ptr<gfx::Device> device;
    std::unique_ptr<gfx::Texture> texture;
    std::unique_ptr<gfx::VertexBuffer> vertices;
    std::unique_ptr<gfx::IndexBuffer> indices;
    std::unique_ptr<gfx::Surface> back;
    bool ready = false;
};

// A strip of kTrianglesPerDraw triangles per draw, in rows across the view.
bool buildScene(Scene& s) {
    // The final 0 keeps a driver the user has already chosen. It has to come before the window is
    // created, because SDL reads the variable when its video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    window::WindowPlacement placement;
    placement.width = kSize;
    placement.height = kSize;
    placement.hidden = true;
    s.window = window::SdlWindow::create("render bench", placement);
    if (s.window == nullptr) return false;
    s.system = std::make_unique<gfx::gl::GlGraphicsSystem>();
    gfx::PresentParameters p;
    p.backBufferWidth = kSize;
    p.backBufferHeight = kSize;
    p.backBufferFormat = gfx::Format::X8R8G8B8;
    // Each frame clears depth together with colour, which needs a depth buffer to be there.
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = gfx::Format::D24S8;
    p.fullScreenPresentationInterval = gfx::presentinterval::Immediate;
    if (failed(s.system->createDevice(0, s.window.get(), gfx::behaviour::MixedVertexProcessing, p, s.device))) return false;
    gfx::Device& d = *s.device;
    // A level count of 0 asks for the whole mip chain, as in Direct3D, so the loop below fills
    // every level the texture reports.
    if (failed(d.createTexture(64, 64, 0, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, s.texture))) return false;
    for (std::uint32_t level = 0; level < s.texture->levelCount(); ++level) {
        gfx::LockedRect locked;
        if (failed(s.texture->lockRect(level, locked))) return false;
        gfx::SurfaceDesc desc;
        (void)s.texture->levelDesc(level, desc);
        for (std::uint32_t y = 0; y < desc.height; ++y) {
            // The pitch is in bytes and may be larger than the width times 4, so the row is found
            // with byte arithmetic before the cast to texels.
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.bits) + y * static_cast<std::uint32_t>(locked.pitch));
            // Bit 2 of x ^ y gives squares of 4 by 4 texels: (0,0) is blue, (4,0) white and (4,4)
            // blue again. Levels of 4 by 4 and smaller never set that bit and are plain blue.
            for (std::uint32_t x = 0; x < desc.width; ++x) row[x] = ((x ^ y) & 4) != 0 ? 0xFFFFFFFFu : 0xFF4080C0u;
        }
        (void)s.texture->unlockRect(level);
    }
    // 100 triangles are 50 quads, which need 51 columns of two vertices: 102 vertices for each
    // draw.
    const int columns = kTrianglesPerDraw / 2 + 1;
    std::vector<Vertex> verts;
    std::vector<std::uint16_t> idx;
    for (int draw = 0; draw < kDraws; ++draw) {
        // Strips are 0.02 high and stack without gaps: draw 0 covers -1 to -0.98, draw 50 starts
        // at 0 and draw 99 ends at 1.
        const float y0 = -1.0f + 2.0f * static_cast<float>(draw) / kDraws;
        const float y1 = y0 + 2.0f / kDraws;
        for (int c = 0; c < columns; ++c) {
            const float x = -1.0f + 2.0f * static_cast<float>(c) / (columns - 1);
            // At depth 2 the 1.2 radian view reaches about 1.37 from the centre, so the whole grid
            // from -1 to 1 is on screen. The normal is the exact opposite of the light's direction
            // set below, so the faces are lit head on.
            verts.push_back({x, y0, 2.0f, 0.0f, 0.3f, -1.0f, x, y0});
            verts.push_back({x, y1, 2.0f, 0.0f, 0.3f, -1.0f, x, y1});
        }
    }
    // One list of 300 indices serves all the draws. It only names vertices 0 to 101, and each draw
    // shifts it to its own strip with a base vertex.
    for (int c = 0; c + 1 < columns; ++c) {
        const auto a = static_cast<std::uint16_t>(2 * c);
        // For c = 1, a is 2 and the quad becomes the triangles 2, 3, 4 and 4, 3, 5. The casts are
        // needed because a + 1 is an int and the braced list must hold a single type.
        for (std::uint16_t i : {a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 2),
                                static_cast<std::uint16_t>(a + 2), static_cast<std::uint16_t>(a + 1),
                                static_cast<std::uint16_t>(a + 3)}) {
            idx.push_back(i);
        }
    }
    const auto vbytes = static_cast<std::uint32_t>(verts.size() * sizeof(Vertex));
    const auto ibytes = static_cast<std::uint32_t>(idx.size() * 2);
    const std::uint32_t fvf = gfx::fvf::Xyz | gfx::fvf::Normal | gfx::fvf::Tex1;
    if (failed(d.createVertexBuffer(vbytes, gfx::usage::WriteOnly, fvf, gfx::Pool::Managed, s.vertices)) ||
        failed(d.createIndexBuffer(ibytes, gfx::usage::WriteOnly, gfx::IndexFormat::Index16, gfx::Pool::Managed, s.indices))) {
        return false;
    }
    void* out = nullptr;
    // A size of 0 locks the whole buffer, as in Direct3D.
    if (failed(s.vertices->lock(0, 0, &out))) return false;
    std::memcpy(out, verts.data(), vbytes);
    (void)s.vertices->unlock();
    if (failed(s.indices->lock(0, 0, &out))) return false;
    std::memcpy(out, idx.data(), ibytes);
    (void)s.indices->unlock();

    (void)d.setTransform(gfx::TransformState::Projection, d3dx::matrixPerspectiveFovLH(1.2f, 1.0f, 0.25f, 100.0f));
    gfx::Material m;
    m.diffuse = {1, 1, 1, 1};
    m.ambient = {1, 1, 1, 1};
    (void)d.setMaterial(m);
    gfx::Light light;
    light.diffuse = {1, 1, 1, 1};
    // Points the way the light travels, away from the eye and slightly down.
    light.direction = {0.0f, -0.3f, 1.0f};
    (void)d.setLight(0, light);
    (void)d.lightEnable(0, true);
    (void)d.setRenderState(gfx::RenderState::Ambient, 0xFF202020u);
    (void)d.setTexture(0, s.texture.get());
    (void)d.setTextureStageState(0, gfx::StageState::MinFilter, gfx::filter::Linear);
    (void)d.setTextureStageState(0, gfx::StageState::MagFilter, gfx::filter::Linear);
    (void)d.setTextureStageState(0, gfx::StageState::MipFilter, gfx::filter::Point);
    (void)d.setTextureStageState(0, gfx::StageState::ColorArg2, gfx::ta::Diffuse);
    (void)d.setVertexShader(fvf);
    (void)d.setStreamSource(0, s.vertices.get(), sizeof(Vertex));
    (void)d.setRenderState(gfx::RenderState::CullMode, gfx::cull::None);
    // The surface is fetched once and kept, so the frames lock it without asking the device again.
    return succeeded(d.backBuffer(s.back));
}

void BM_LitTexturedTriangles(benchmark::State& state) {
    Scene s;
    if (!buildScene(s)) {
        state.SkipWithError("no GL device");
        return;
    }
    gfx::Device& d = *s.device;
    // Must stay the same formula as in buildScene, since the base vertices are computed from it:
    // draw 3 starts at vertex 3 * 102 = 306, and the last draw at 10,098 of 10,200.
    const int columns = kTrianglesPerDraw / 2 + 1;
    for (auto _ : state) {
        (void)d.clear(0, nullptr, gfx::clearflag::Target | gfx::clearflag::ZBuffer, 0xFF000000u, 1.0f, 0);
        (void)d.beginScene();
        for (int draw = 0; draw < kDraws; ++draw) {
            (void)d.setIndices(s.indices.get(), static_cast<std::uint32_t>(draw * 2 * columns));
            (void)d.drawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, static_cast<std::uint32_t>(2 * columns), 0,
                                         kTrianglesPerDraw);
        }
        (void)d.endScene();
        gfx::LockedRect locked;
        // Nothing is presented, so this lock is what closes the frame. The volatile read of one
        // byte keeps the access from being optimised away.
        if (succeeded(s.back->lockRect(locked))) {
            benchmark::DoNotOptimize(*static_cast<volatile std::uint8_t*>(locked.bits));
            (void)s.back->unlockRect();
        }
    }
    // The value is per frame, and the flag multiplies it by the iterations and divides by the
    // time: 10,000 triangles at 5 ms a frame would show as 2 million per second.
    state.counters["triangles"] = benchmark::Counter(static_cast<double>(kDraws * kTrianglesPerDraw),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LitTexturedTriangles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
