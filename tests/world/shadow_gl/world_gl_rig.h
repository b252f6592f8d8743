#pragma once
// World objects drawn for real: a hidden window with a renderer on the GL backend (see
// tests/support/headless_gl.h), its render-state layer and draw layer, textures of flat
// colours filled texel by texel, a texture source that hands them out by name, and the
// back buffer's pixels read back.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/mesh/mesh.h"
#include "engine/render/render_state_layer.h"
#include "engine/render/renderer.h"
#include "platform/gfx/gl/gl_system.h"
#include "platform/window/sdl_window.h"
#include "tests/support/headless_gl.h"
#include "world/scene/draw_layer.h"

namespace world::gltest {

inline std::uint32_t argb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r) << 16) |
           (static_cast<std::uint32_t>(g) << 8) | b;
}
inline int red(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
inline int green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int blue(std::uint32_t c) { return static_cast<int>(c & 0xFF); }

// A managed A8R8G8B8 (or other 32-bit) texture whose texel (x, y) is `colour(x, y)`.
inline std::unique_ptr<gfx::Texture> colourTexture(gfx::Device& device, int width, int height,
                                                   const std::function<std::uint32_t(int, int)>& colour,
                                                   gfx::Format format = gfx::Format::A8R8G8B8) {
    std::unique_ptr<gfx::Texture> t;
    EXPECT_EQ(device.createTexture(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 1, 0,
                                   format, gfx::Pool::Managed, t),
              S_OK);
    if (!t) return nullptr;
    gfx::LockedRect locked;
    EXPECT_EQ(t->lockRect(0, locked), S_OK);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = colour(x, y);
            std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch + 4 * x, &c, 4);
        }
    }
    (void)t->unlockRect(0);
    return t;
}

// Textures by file name, made by the test; a name it does not hold gives none.
class NamedTextures final : public mesh::TextureSource {
public:
    void add(const std::string& name, std::unique_ptr<gfx::Texture> texture) { held[name] = std::move(texture); }
    gfx::Texture* getCachedTexture(const sys::ContentFolder&, const std::string& name) override {
        const auto it = held.find(name);
        return it == held.end() ? nullptr : it->second.get();
    }
    void releaseCachedTexture(gfx::Texture*) override {}
    void clear() { held.clear(); }

private:
    std::map<std::string, std::unique_ptr<gfx::Texture>> held;
};

class WorldGlFixture : public ::testing::Test {
protected:
    static constexpr std::uint32_t kScreen = 64;

    void SetUp() override {
        win = testsupport::hiddenGlWindow("world test", kScreen, kScreen);
        ASSERT_NE(win, nullptr);
        renderer = std::make_unique<render::Renderer>(win.get());
        ASSERT_EQ(renderer->createD3D(std::make_unique<gfx::gl::GlGraphicsSystem>()), S_OK);
        ASSERT_EQ(renderer->createDevice(false, 0, 0, true), S_OK);
        states = std::make_unique<render::RenderStateLayer>(*renderer);
        layer = std::make_unique<DrawLayer>(*states, *renderer->device());
    }
    void TearDown() override {
        releaseObjects();
        textures.clear();
        layer.reset();
        states.reset();
        renderer.reset();
        win.reset();
    }
    // Objects and meshes made on the device go before it; the fixture's own textures after.
    virtual void releaseObjects() {}

    gfx::Device& device() { return *renderer->device(); }
    void clear(std::uint32_t colour) {
        ASSERT_EQ(device().clear(0, nullptr, gfx::clearflag::Target | gfx::clearflag::ZBuffer, colour, 1.0f, 0), S_OK);
    }
    // Back-buffer pixel (x, y) from the top left, 0x00RRGGBB.
    std::uint32_t pixel(std::uint32_t x, std::uint32_t y) {
        return testsupport::surfacePixel(*renderer->backBufferSurface(), x, y) & 0xFFFFFFu;
    }

    std::unique_ptr<window::SdlWindow> win;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<render::RenderStateLayer> states;
    std::unique_ptr<DrawLayer> layer;
    NamedTextures textures;
};

}  // namespace world::gltest
