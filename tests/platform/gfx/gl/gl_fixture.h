#pragma once
// A hidden SDL window with a GL device on it, for tests that read back pixels. The
// offscreen video driver is used unless the environment asks for another, so the
// tests run where there is no display.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/gfx/gl/gl_system.h"
#include "platform/window/sdl_window.h"

namespace gfx::testing {

class GlDeviceFixture : public ::testing::Test {
protected:
    void openDevice(std::uint32_t width, std::uint32_t height) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // llvmpipe's rasteriser threads still run at exit, where the leak checker
        // cannot stop them; drawing on the calling thread gives the same pixels.
        setenv("LP_NUM_THREADS", "0", 0);
        // Mesa writes its shader cache from a thread of its own that can still be
        // running at exit, where the leak checker's thread stop then crashes.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        window::WindowPlacement placement;
        placement.width = width;
        placement.height = height;
        placement.hidden = true;
        win = window::SdlWindow::create("gfx test", placement);
        ASSERT_NE(win, nullptr);
        system = std::make_unique<gl::GlGraphicsSystem>();
        ASSERT_GT(system->adapterCount(), 0u);
        PresentParameters p;
        p.windowed = true;
        p.backBufferWidth = width;
        p.backBufferHeight = height;
        p.backBufferFormat = Format::X8R8G8B8;
        p.enableAutoDepthStencil = true;
        p.autoDepthStencilFormat = Format::D24S8;
        p.fullScreenPresentationInterval = presentinterval::Immediate;
        ASSERT_EQ(system->createDevice(0, win.get(), behaviour::MixedVertexProcessing, p, device), S_OK);
        ASSERT_EQ(device->backBuffer(back), S_OK);
    }

    // Back-buffer pixel (x, y), counted from the top left, as 0xAARRGGBB.
    std::uint32_t pixel(std::uint32_t x, std::uint32_t y) {
        LockedRect locked;
        EXPECT_EQ(back->lockRect(locked), S_OK);
        std::uint32_t v = 0;
        std::memcpy(&v, static_cast<const std::uint8_t*>(locked.bits) + y * static_cast<std::uint32_t>(locked.pitch) + 4 * x, 4);
        EXPECT_EQ(back->unlockRect(), S_OK);
        return v;
    }

    void TearDown() override {
        back.reset();
        device.reset();
        system.reset();
        win.reset();
    }

    std::unique_ptr<window::SdlWindow> win;
    std::unique_ptr<gl::GlGraphicsSystem> system;
    std::unique_ptr<Device> device;
    std::unique_ptr<Surface> back;
};

// The pre-transformed vertex of the widgets and fonts: XYZRHW, DIFFUSE, TEX1.
struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};

inline int channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

}  // namespace gfx::testing
