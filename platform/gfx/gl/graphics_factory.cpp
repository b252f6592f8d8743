/*
 * Creates the requested graphics system; the recording one needs no display, while the GL one is
 * dropped when SDL reports none.
 */
#include "platform/gfx/gl/graphics_factory.h"

#include "platform/gfx/gl/gl_system.h"
#include "platform/gfx/recording_device.h"

namespace gfx {

std::unique_ptr<GraphicsSystem> createGraphicsSystem(Backend backend) {
    if (backend == Backend::Recording) {
        return std::make_unique<RecordingSystem>();
    }
    auto system = std::make_unique<gl::GlGraphicsSystem>();
    if (system->adapterCount() == 0) {
        return nullptr;
    }
    return system;
}

}  // namespace gfx
