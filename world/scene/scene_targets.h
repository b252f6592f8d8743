#pragma once
// The render targets of a Scene: the water reflection, the cube environment map and the
// 2-D environment map, made once when the Scene is made, on the device of that moment, in
// the default pool; nothing recreates them, so a device rebuild needs a new Scene. A
// target that the settings leave off, or that the device cannot make, stays null and
// switches its feature off. Main thread only.

#include <cstdint>
#include <memory>

#include "engine/image/device_context.h"
#include "platform/gfx/resources.h"
#include "world/scene/pass_state_scope.h"
#include "world/scene/scene_settings.h"

namespace world {

// Largest reflection edge taken from the settings; larger values make no target.
inline constexpr std::int32_t kMaxReflectionSize = 4096;

struct SceneRenderTargets {
    std::unique_ptr<gfx::Texture> reflectionTexture;
    std::unique_ptr<gfx::Surface> reflectionSurface;
    std::unique_ptr<gfx::Surface> reflectionDepth;
    std::unique_ptr<gfx::CubeTexture> cubeEnvironment;
    std::unique_ptr<gfx::Surface> cubeDepth;
    std::unique_ptr<gfx::Surface> environmentSurface;
    std::unique_ptr<gfx::Texture> environmentTexture;
    std::unique_ptr<gfx::Surface> environmentDepth;
    // Edges in pixels of the cube faces and of the 2-D environment map.
    std::int32_t cubeEdge = 128;
    std::int32_t environmentEdge = 256;
    // Set while an environment render runs, which keeps the water reflection out of it.
    bool environmentPass = false;
    // The targets the frame draws into now, to which a pass that switches targets returns.
    // A caller that draws the scene into a target of its own sets them first.
    FrameTargets drawTargets;

    // Releases every target, the 2-D environment last.
    void release();
};

// Only with a reflection size, projected textures and the back-buffer format usable as a
// render target with D24S8 depth: texture, surface and depth of that edge.
void createReflectionTarget(SceneRenderTargets& targets, const image::DeviceContext& device,
                            const SceneSettings& settings);
// Only for environment-map mode 2: a cube of edge 128 (256 with 1024 reflections) that can
// be rendered to, and its D16 depth.
void createCubeEnvTarget(SceneRenderTargets& targets, const image::DeviceContext& device,
                         const SceneSettings& settings);
// Only for environment-map mode 1: surface, texture and D16 depth of edge 256 (512 with
// 1024 reflections).
void createEnvMapTarget(SceneRenderTargets& targets, const image::DeviceContext& device,
                        const SceneSettings& settings);
// Whether projected shadows can be drawn: the device takes A8L8 textures.
[[nodiscard]] bool shadowTexturesSupported(const image::DeviceContext& device);

}  // namespace world
