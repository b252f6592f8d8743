#pragma once
// The graphics system on SDL's displays and OpenGL: adapters are displays, their modes
// come from SDL, and a device is a GL context on the program's SDL window.

#include "platform/gfx/device.h"

namespace gfx::gl {

class GlGraphicsSystem final : public GraphicsSystem {
public:
    // Starts SDL's video subsystem for as long as the system lives.
    GlGraphicsSystem();
    ~GlGraphicsSystem() override;

    [[nodiscard]] std::uint32_t adapterCount() const override;
    [[nodiscard]] std::uint32_t adapterModeCount(std::uint32_t adapter) const override;
    [[nodiscard]] Status enumAdapterModes(std::uint32_t adapter, std::uint32_t mode, DisplayMode& out) const override;
    [[nodiscard]] Status adapterDisplayMode(std::uint32_t adapter, DisplayMode& out) const override;
    [[nodiscard]] Status checkDeviceFormat(std::uint32_t adapter, Format adapterFormat, std::uint32_t usage,
                                           ResourceType resource, Format checkFormat) const override;
    [[nodiscard]] Status checkDepthStencilMatch(std::uint32_t adapter, Format adapterFormat,
                                                Format renderTargetFormat, Format depthFormat) const override;
    [[nodiscard]] Status deviceCaps(std::uint32_t adapter, Caps& out) const override;
    // The window must be an SDL window made for OpenGL.
    [[nodiscard]] Status createDevice(std::uint32_t adapter, window::Window* focusWindow, std::uint32_t behaviourFlags,
                                      PresentParameters& params, std::unique_ptr<Device>& out) override;

private:
    bool videoStarted = false;
};

}  // namespace gfx::gl
