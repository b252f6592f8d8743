#pragma once
// Drawing for real without a display: Mesa's llvmpipe behind SDL's offscreen video driver,
// a hidden window, a GL device on it and its pixels read back. Include only where the
// test links qx_test_gl (the GL and SDL window backends and the leak checker's
// suppressions for their C allocations).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/gfx/gl/gl_system.h"
#include "platform/window/sdl_window.h"

namespace testsupport {

// The environment every rendered test needs, set once before its first window; a
// variable the environment already holds is kept.
inline void useHeadlessGl() {
    static const bool once = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // llvmpipe's rasteriser threads still run at exit, where the leak checker cannot
        // stop them; drawing on the calling thread gives the same pixels.
        setenv("LP_NUM_THREADS", "0", 0);
        // Mesa writes its shader cache from a thread of its own that can still be running
        // at exit, where the leak checker's thread stop then crashes.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        return true;
    }();
    (void)once;
}

// A hidden window of `width` x `height` client pixels for a GL device, or nothing.
inline std::unique_ptr<window::SdlWindow> hiddenGlWindow(const char* title, std::uint32_t width,
                                                         std::uint32_t height) {
    useHeadlessGl();
    window::WindowPlacement placement;
    placement.width = width;
    placement.height = height;
    placement.hidden = true;
    return window::SdlWindow::create(title, placement);
}

// Pixel (x, y) of a lockable 32-bit surface, counted from the top left, as 0xAARRGGBB.
inline std::uint32_t surfacePixel(gfx::Surface& surface, std::uint32_t x, std::uint32_t y) {
    gfx::LockedRect locked;
    EXPECT_EQ(surface.lockRect(locked), S_OK);
    std::uint32_t v = 0;
    std::memcpy(&v, static_cast<const std::uint8_t*>(locked.bits) + y * static_cast<std::uint32_t>(locked.pitch) + 4 * x,
                4);
    EXPECT_EQ(surface.unlockRect(), S_OK);
    return v;
}

// One 8-bit channel of an 0xAARRGGBB colour: shift 16 red, 8 green, 0 blue.
inline int channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// The pre-transformed vertex of the widgets and fonts: XYZRHW, DIFFUSE, TEX1.
struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};

// A GL device on a hidden window, its back buffer at hand, for tests that draw through
// the device itself.
class GlDeviceFixture : public ::testing::Test {
protected:
    void openDevice(std::uint32_t width, std::uint32_t height) {
        win = hiddenGlWindow("gfx test", width, height);
        ASSERT_NE(win, nullptr);
        system = std::make_unique<gfx::gl::GlGraphicsSystem>();
        ASSERT_GT(system->adapterCount(), 0u);
        gfx::PresentParameters p;
        p.windowed = true;
        p.backBufferWidth = width;
        p.backBufferHeight = height;
        p.backBufferFormat = gfx::Format::X8R8G8B8;
        p.enableAutoDepthStencil = true;
        p.autoDepthStencilFormat = gfx::Format::D24S8;
        p.fullScreenPresentationInterval = gfx::presentinterval::Immediate;
        ASSERT_EQ(system->createDevice(0, win.get(), gfx::behaviour::MixedVertexProcessing, p, device), S_OK);
        ASSERT_EQ(device->backBuffer(back), S_OK);
    }

    // Back-buffer pixel (x, y), counted from the top left, as 0xAARRGGBB.
    std::uint32_t pixel(std::uint32_t x, std::uint32_t y) { return surfacePixel(*back, x, y); }

    void TearDown() override {
        back.reset();
        device.reset();
        system.reset();
        win.reset();
    }

    std::unique_ptr<window::SdlWindow> win;
    std::unique_ptr<gfx::gl::GlGraphicsSystem> system;
    std::unique_ptr<gfx::Device> device;
    std::unique_ptr<gfx::Surface> back;
};

}  // namespace testsupport
