#pragma once
// The device's render states, stage-0 states and depth range as they stood at each mesh
// draw, replayed from the recording device's call log from the moment the watch starts.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/gfx/recording_device.h"

namespace world::testrig {

struct StatesAtDraw {
    gfx::DeviceState state;
    // The depth range last asked for (the log notes a viewport before the device checks it).
    float minZ = 0.0f;
    float maxZ = 1.0f;

    [[nodiscard]] std::uint32_t rs(gfx::RenderState s) const { return state.rs(s); }
    [[nodiscard]] std::uint32_t ts0(gfx::StageState s) const { return state.ts(0, s); }
};

class DrawWatch {
public:
    // Forgets the calls made so far; the states of now are where the replay starts.
    explicit DrawWatch(gfx::RecordingDevice& device) : device(device), start(device.state()) {
        device.clearCalls();
    }

    [[nodiscard]] std::vector<StatesAtDraw> draws() const {
        std::vector<StatesAtDraw> out;
        StatesAtDraw now{start, start.viewport.minZ, start.viewport.maxZ};
        for (const std::string& call : device.calls()) {
            char name[64] = {};
            unsigned stage = 0, value = 0, x = 0, y = 0, w = 0, h = 0;
            float minZ = 0, maxZ = 0;
            if (std::sscanf(call.c_str(), "setRenderState(%63[^,], %u)", name, &value) == 2) {
                for (int s = 0; s < gfx::kRenderStateCount; ++s) {
                    if (name == std::string(gfx::renderStateName(static_cast<gfx::RenderState>(s)))) {
                        now.state.renderStates[static_cast<std::size_t>(s)] = value;
                    }
                }
            } else if (std::sscanf(call.c_str(), "setTextureStageState(%u, %63[^,], %u)", &stage, name, &value) ==
                       3) {
                for (int s = 0; s < gfx::kStageStateCount && stage < static_cast<unsigned>(gfx::kMaxTextureStages); ++s) {
                    if (name == std::string(gfx::stageStateName(static_cast<gfx::StageState>(s)))) {
                        now.state.stageStates[stage][static_cast<std::size_t>(s)] = value;
                    }
                }
            } else if (std::sscanf(call.c_str(), "setViewport(%u, %u, %u, %u, %g, %g)", &x, &y, &w, &h, &minZ,
                                   &maxZ) == 6) {
                now.minZ = minZ;
                now.maxZ = maxZ;
            } else if (call.rfind("drawIndexedPrimitive(", 0) == 0) {
                out.push_back(now);
            }
        }
        return out;
    }

private:
    gfx::RecordingDevice& device;
    gfx::DeviceState start;
};

}  // namespace world::testrig
