#pragma once
// The renderer that logic tests draw through: a windowed device on the recording backend,
// whose log and states the test reads back. Include only where the test links
// engine_render.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/renderer.h"
#include "platform/gfx/recording_device.h"

namespace testsupport {

// A recording system whose one adapter offers exactly `width` x `height` (X8R8G8B8, 60 Hz).
inline std::unique_ptr<gfx::RecordingSystem> recordingSystemWithMode(std::uint32_t width, std::uint32_t height) {
    gfx::RecordingSystem::Adapter adapter;
    adapter.modes = {{width, height, 60, gfx::Format::X8R8G8B8}};
    return std::make_unique<gfx::RecordingSystem>(std::vector<gfx::RecordingSystem::Adapter>{adapter});
}

// Starts `renderer` with a windowed device on `system` (by default one adapter with an
// 800 x 600 desktop and no modes); a step that fails fails the test. A test that needs the
// default font sets its factory on the renderer first.
inline void startRecordingRenderer(render::Renderer& renderer,
                                   std::unique_ptr<gfx::RecordingSystem> system = std::make_unique<gfx::RecordingSystem>()) {
    ASSERT_EQ(renderer.createD3D(std::move(system)), S_OK);
    ASSERT_EQ(renderer.createDevice(false, 0, 0, false), S_OK);
}

// The recording device of a renderer started by startRecordingRenderer.
inline gfx::RecordingDevice& recordingDevice(const render::Renderer& renderer) {
    return *static_cast<gfx::RecordingDevice*>(renderer.device());
}

}  // namespace testsupport
