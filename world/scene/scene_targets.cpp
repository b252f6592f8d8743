/*
 * Makes the three groups of off-screen targets a scene can use, each from the settings and from
 * what the device reports it can do. Each create function drops its old targets, checks the
 * setting and the formats, then creates the group as a whole or leaves all of it null. A caller
 * can therefore take a null target as the feature being off. Colour targets share the back
 * buffer's format, and every depth surface has the edge of its colour target.
 */
#include "world/scene/scene_targets.h"

namespace world {
namespace {

bool formatAvailable(const image::DeviceContext& device, std::uint32_t usage, gfx::ResourceType resource,
                     gfx::Format format) {
    // Only S_OK counts, so a different success code also means the format is not available.
    return device.system.checkDeviceFormat(device.adapter, device.backBufferFormat, usage, resource, format) == S_OK;
}

bool renderTargetAvailable(const image::DeviceContext& device) {
    return formatAvailable(device, gfx::usage::RenderTarget, gfx::ResourceType::Surface, device.backBufferFormat);
}

bool depthAvailable(const image::DeviceContext& device, gfx::Format depth) {
    return formatAvailable(device, gfx::usage::DepthStencil, gfx::ResourceType::Surface, depth);
}

// For positive edges only: the reflection size is range-checked before it gets here, and the other
// edges are 128, 256 or 512.
std::uint32_t edgeOf(std::int32_t edge) { return static_cast<std::uint32_t>(edge); }

}  // namespace

// Only the owned targets go; the two edges, environmentPass and drawTargets keep their values.
void SceneRenderTargets::release() {
    reflectionTexture.reset();
    reflectionSurface.reset();
    reflectionDepth.reset();
    cubeEnvironment.reset();
    cubeDepth.reset();
    environmentSurface.reset();
    environmentTexture.reset();
    environmentDepth.reset();
}

void createReflectionTarget(SceneRenderTargets& targets, const image::DeviceContext& device,
                            const SceneSettings& settings) {
    // Released before any check, so every early return below leaves the reflection off rather than
    // keeping an old target.
    targets.reflectionTexture.reset();
    targets.reflectionSurface.reset();
    targets.reflectionDepth.reset();
    const std::int32_t size = settings.reflectionSize;
    // Accepts 1 to 4096; a negative size must stop here, since the unsigned conversion would turn
    // it into a huge edge.
    if (size <= 0 || size > kMaxReflectionSize) return;
    if ((device.device.deviceCaps().textureCaps & gfx::texturecaps::Projected) == 0) return;
    if (!renderTargetAvailable(device) || !depthAvailable(device, gfx::Format::D24S8)) return;
    const std::uint32_t edge = edgeOf(size);
    const gfx::Format format = device.backBufferFormat;
    // The texture is created with usage 0, not as a render target; the separate surface of the
    // same edge and format is the one that can be drawn into.
    if (failed(device.device.createTexture(edge, edge, 1, 0, format, gfx::Pool::Default, targets.reflectionTexture)) ||
        failed(device.device.createRenderTarget(edge, edge, format, false, targets.reflectionSurface)) ||
        failed(device.device.createDepthStencilSurface(edge, edge, gfx::Format::D24S8, targets.reflectionDepth)) ||
        !targets.reflectionTexture || !targets.reflectionSurface || !targets.reflectionDepth) {
        // If only the depth surface fails, the finished texture and surface go too, so the three
        // are either all present or all null.
        targets.reflectionTexture.reset();
        targets.reflectionSurface.reset();
        targets.reflectionDepth.reset();
    }
}

void createCubeEnvTarget(SceneRenderTargets& targets, const image::DeviceContext& device,
                         const SceneSettings& settings) {
    targets.cubeEnvironment.reset();
    targets.cubeDepth.reset();
    if (settings.envMapMode != 2) return;
    // Here the texture itself carries the render-target usage, so the format is checked for cube
    // textures as well as for plain surfaces.
    if (!renderTargetAvailable(device) ||
        !formatAvailable(device, gfx::usage::RenderTarget, gfx::ResourceType::CubeTexture, device.backBufferFormat) ||
        !depthAvailable(device, gfx::Format::D16)) {
        return;
    }
    // A reflection size of 1024 gives faces of 256; any other, such as 512 or even 0, gives 128,
    // so the cube map does not need reflections to be on. The edge is stored before creation and
    // stays set if that fails.
    targets.cubeEdge = settings.reflectionSize == 1024 ? 256 : 128;
    const std::uint32_t edge = edgeOf(targets.cubeEdge);
    if (failed(device.device.createCubeTexture(edge, 1, gfx::usage::RenderTarget, device.backBufferFormat,
                                               gfx::Pool::Default, targets.cubeEnvironment)) ||
        failed(device.device.createDepthStencilSurface(edge, edge, gfx::Format::D16, targets.cubeDepth)) ||
        !targets.cubeEnvironment || !targets.cubeDepth) {
        targets.cubeEnvironment.reset();
        targets.cubeDepth.reset();
    }
}

void createEnvMapTarget(SceneRenderTargets& targets, const image::DeviceContext& device,
                        const SceneSettings& settings) {
    targets.environmentSurface.reset();
    targets.environmentTexture.reset();
    targets.environmentDepth.reset();
    if (settings.envMapMode != 1) return;
    if (!renderTargetAvailable(device) || !depthAvailable(device, gfx::Format::D16)) return;
    // Twice the cube map's edges: 512 with a reflection size of 1024, otherwise 256.
    targets.environmentEdge = settings.reflectionSize == 1024 ? 512 : 256;
    const std::uint32_t edge = edgeOf(targets.environmentEdge);
    const gfx::Format format = device.backBufferFormat;
    if (failed(device.device.createRenderTarget(edge, edge, format, false, targets.environmentSurface)) ||
        failed(device.device.createTexture(edge, edge, 1, 0, format, gfx::Pool::Default, targets.environmentTexture)) ||
        failed(device.device.createDepthStencilSurface(edge, edge, gfx::Format::D16, targets.environmentDepth)) ||
        !targets.environmentSurface || !targets.environmentTexture || !targets.environmentDepth) {
        targets.environmentSurface.reset();
        targets.environmentTexture.reset();
        targets.environmentDepth.reset();
    }
}

// Usage 0 asks only for an ordinary texture of this format, not for one that can be rendered to.
bool shadowTexturesSupported(const image::DeviceContext& device) {
    return formatAvailable(device, 0, gfx::ResourceType::Texture, gfx::Format::A8L8);
}

}  // namespace world
