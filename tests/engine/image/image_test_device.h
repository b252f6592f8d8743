/*
 * Gives texture and loader tests a recording device to work on and a way to move known pixels in
 * and out of its textures. A test creates a DeviceFixture, passes its context to the code under
 * test, and checks the result with pixelsOf. Both pixel helpers do their own locking, so a texture
 * must be unlocked when it is handed to them.
 */
#pragma once
// A recording device and system for the texture and loader tests, and helpers to
// make textures of known pixels.

#include <memory>

#include <gtest/gtest.h>

#include "engine/image/device_context.h"
#include "engine/image/texture.h"
#include "platform/gfx/recording_device.h"

namespace imagetest {

inline gfx::PresentParameters backBufferParams() {
    gfx::PresentParameters p;
    p.backBufferWidth = 64;
    p.backBufferHeight = 64;
    p.backBufferFormat = pixel::Format::X8R8G8B8;
    return p;
}

// Members are built in declaration order: context takes device and system, so it must stay below
// both.
struct DeviceFixture {
    gfx::RecordingSystem system;
    gfx::RecordingDevice device{backBufferParams()};
    image::DeviceContext context{device, system, 0, pixel::Format::X8R8G8B8};

    std::unique_ptr<image::Texture> makeTexture(int w, int h, pixel::Format format, std::uint32_t levels = 1) {
        std::unique_ptr<gfx::Texture> made;
        EXPECT_EQ(device.createTexture(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), levels, 0, format,
                                       gfx::Pool::Managed, made),
                  S_OK);
        return std::make_unique<image::Texture>(std::move(made), device);
    }
};

// Level 0 of a texture through getPixel, row by row.
inline std::vector<std::uint32_t> pixelsOf(image::Texture& texture, int level = 0) {
    // EXPECT is used here because the ASSERT macros need a function that returns void.
    std::vector<std::uint32_t> out;
    gfx::SurfaceDesc desc;
    EXPECT_EQ(texture.textureInterface().levelDesc(static_cast<std::uint32_t>(level), desc), S_OK);
    EXPECT_EQ(texture.lockTextureLevel(level), S_OK);
    for (std::uint32_t y = 0; y < desc.height; ++y)
        for (std::uint32_t x = 0; x < desc.width; ++x) out.push_back(texture.getPixel(static_cast<int>(x), static_cast<int>(y)));
    (void)texture.unlockTextureLevel(level);
    return out;
}

// Values are 0xAARRGGBB, row by row, and argb must hold at least width * height of them: in a
// 64-wide texture, pixel (2, 1) is index 66.
inline void fill(image::Texture& texture, const std::vector<std::uint32_t>& argb) {
    // A failed ASSERT leaves fill but not the calling test, which carries on with an unfilled
    // texture.
    ASSERT_EQ(texture.lockTexture(), S_OK);
    for (int y = 0; y < texture.textureHeight(); ++y) {
        for (int x = 0; x < texture.textureWidth(); ++x) {
            const std::uint32_t p = argb[static_cast<std::size_t>(y * texture.textureWidth() + x)];
            texture.setPixelColour(static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF),
                                   static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
            texture.putPixel(x, y);
        }
    }
    (void)texture.unlockTexture();
}

}  // namespace imagetest
