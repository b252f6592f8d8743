#pragma once
// What scene objects draw through: the render-state layer, and the device beneath it for
// the switches the layer has no operation for (alpha test, specular lighting, normal
// renormalisation, texture-stage set-ups). Made by the frame for the device of the
// moment; main thread only.

#include <cstdint>

#include "engine/render/render_state_layer.h"
#include "platform/base/status.h"
#include "platform/gfx/device.h"

namespace world {

class DrawLayer {
public:
    DrawLayer(render::RenderStateLayer& states, gfx::Device& device) : states_(states), device_(device) {}

    [[nodiscard]] render::RenderStateLayer& states() const { return states_; }
    [[nodiscard]] gfx::Device& device() const { return device_; }

    // Passes pixels whose alpha is at least 1; off again leaves reference and test as set.
    Status alphaTestOn();
    Status alphaTestOff();
    Status specularOn();
    Status specularOff();
    Status setNormalizeNormals(bool on);

private:
    render::RenderStateLayer& states_;
    gfx::Device& device_;
};

}  // namespace world
