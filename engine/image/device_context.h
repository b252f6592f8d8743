#pragma once
// What the image loaders need of the renderer: the device to make textures and
// surfaces on, and the system, adapter and back-buffer format that the choice of the
// preferred texture format asks about. The renderer hands one out; main thread only.

#include <cstdint>

#include "platform/base/pixel_format.h"
#include "platform/gfx/device.h"

namespace image {

struct DeviceContext {
    gfx::Device& device;
    const gfx::GraphicsSystem& system;
    std::uint32_t adapter = 0;
    pixel::Format backBufferFormat = pixel::Format::X8R8G8B8;
};

}  // namespace image
