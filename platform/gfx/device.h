#pragma once
// The graphics device and the graphics system that enumerates adapters and makes
// devices. Every call is a plain call on the device: nothing is cached above it, and
// results are the device's status codes. Matrices are row-vector, left-handed
// (p' = p x M); depth runs 0..1; pre-transformed vertices use integer pixel centres.
// One device at a time, used from the thread that made it.

#include <cstdint>
#include <memory>

#include "platform/base/status.h"
#include "platform/gfx/resources.h"
#include "platform/gfx/types.h"

namespace window {
class Window;
}

namespace gfx {

class Device {
public:
    virtual ~Device() = default;
    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // ---- presentation ----
    // S_OK, or D3DERR_DEVICELOST while the device is lost (D3DERR_DEVICENOTRESET once
    // it can be reset).
    [[nodiscard]] virtual Status testCooperativeLevel() = 0;
    [[nodiscard]] virtual Status present() = 0;
    // Rebuilds the back buffer with new parameters; every Default-pool resource must
    // have been released first.
    [[nodiscard]] virtual Status reset(PresentParameters& params) = 0;
    [[nodiscard]] virtual const Caps& deviceCaps() const = 0;
    [[nodiscard]] virtual Status displayMode(DisplayMode& out) const = 0;

    // ---- resources ----  levels 0 asks for a full chain down to 1 x 1.
    [[nodiscard]] virtual Status createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                               std::uint32_t usage, Format format, Pool pool,
                                               std::unique_ptr<Texture>& out) = 0;
    [[nodiscard]] virtual Status createCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                                                   Format format, Pool pool, std::unique_ptr<CubeTexture>& out) = 0;
    [[nodiscard]] virtual Status createVertexBuffer(std::uint32_t lengthBytes, std::uint32_t usage,
                                                    std::uint32_t fvfFormat, Pool pool,
                                                    std::unique_ptr<VertexBuffer>& out) = 0;
    [[nodiscard]] virtual Status createIndexBuffer(std::uint32_t lengthBytes, std::uint32_t usage, IndexFormat format,
                                                   Pool pool, std::unique_ptr<IndexBuffer>& out) = 0;
    [[nodiscard]] virtual Status createImageSurface(std::uint32_t width, std::uint32_t height, Format format,
                                                    std::unique_ptr<Surface>& out) = 0;
    [[nodiscard]] virtual Status createRenderTarget(std::uint32_t width, std::uint32_t height, Format format,
                                                    bool lockable, std::unique_ptr<Surface>& out) = 0;
    [[nodiscard]] virtual Status createDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
                                                           std::unique_ptr<Surface>& out) = 0;
    // Views of the device's own buffers; they must not outlive the device.
    [[nodiscard]] virtual Status backBuffer(std::unique_ptr<Surface>& out) = 0;
    [[nodiscard]] virtual Status depthStencilSurface(std::unique_ptr<Surface>& out) = 0;
    // Copies whole rows of pixels between surfaces of one format, no scaling. A null
    // rectangle is the whole source; the destination point is its top left.
    [[nodiscard]] virtual Status copyRects(Surface& source, const Rect* sourceRect, Surface& dest,
                                           std::int32_t destX, std::int32_t destY) = 0;

    // ---- render targets ----  A null colour target keeps the current one; a null
    // depth surface draws without depth. The back buffer and its depth are restored by
    // passing the surfaces from backBuffer and depthStencilSurface.
    [[nodiscard]] virtual Status setRenderTarget(Surface* colour, Surface* depth) = 0;

    // ---- scene ----
    [[nodiscard]] virtual Status beginScene() = 0;
    [[nodiscard]] virtual Status endScene() = 0;
    // rectCount 0 clears the whole viewport; otherwise each rectangle (clipped to the
    // viewport). Clears write the values unblended.
    [[nodiscard]] virtual Status clear(std::uint32_t rectCount, const Rect* rects, std::uint32_t flags,
                                       std::uint32_t argb, float z, std::uint32_t stencil) = 0;

    // ---- state ----
    [[nodiscard]] virtual Status setTransform(TransformState which, const d3dx::Matrix& m) = 0;
    [[nodiscard]] virtual Status getTransform(TransformState which, d3dx::Matrix& out) const = 0;
    [[nodiscard]] virtual Status setViewport(const Viewport& vp) = 0;
    [[nodiscard]] virtual Status getViewport(Viewport& out) const = 0;
    [[nodiscard]] virtual Status setMaterial(const Material& m) = 0;
    [[nodiscard]] virtual Status getMaterial(Material& out) const = 0;
    [[nodiscard]] virtual Status setLight(std::uint32_t index, const Light& light) = 0;
    [[nodiscard]] virtual Status getLight(std::uint32_t index, Light& out) const = 0;
    [[nodiscard]] virtual Status lightEnable(std::uint32_t index, bool enable) = 0;
    [[nodiscard]] virtual Status getLightEnable(std::uint32_t index, bool& out) const = 0;
    // A world-space plane (a, b, c, d); points with a*x + b*y + c*z + d < 0 are clipped.
    [[nodiscard]] virtual Status setClipPlane(std::uint32_t index, const d3dx::Plane& plane) = 0;
    [[nodiscard]] virtual Status getClipPlane(std::uint32_t index, d3dx::Plane& out) const = 0;
    [[nodiscard]] virtual Status setRenderState(RenderState state, std::uint32_t value) = 0;
    [[nodiscard]] virtual Status getRenderState(RenderState state, std::uint32_t& out) const = 0;
    // A null texture unbinds the stage; an unbound stage reads as white.
    [[nodiscard]] virtual Status setTexture(std::uint32_t stage, BaseTexture* texture) = 0;
    [[nodiscard]] virtual Status getTexture(std::uint32_t stage, BaseTexture*& out) const = 0;
    [[nodiscard]] virtual Status setTextureStageState(std::uint32_t stage, StageState state, std::uint32_t value) = 0;
    [[nodiscard]] virtual Status getTextureStageState(std::uint32_t stage, StageState state,
                                                      std::uint32_t& out) const = 0;

    // ---- vertices and draws ----
    // The fixed-function pipeline's input: a flexible vertex format (fvf bits).
    [[nodiscard]] virtual Status setVertexShader(std::uint32_t fvfFormat) = 0;
    [[nodiscard]] virtual Status getVertexShader(std::uint32_t& out) const = 0;
    [[nodiscard]] virtual Status setStreamSource(std::uint32_t stream, VertexBuffer* buffer,
                                                 std::uint32_t strideBytes) = 0;
    [[nodiscard]] virtual Status setIndices(IndexBuffer* buffer, std::uint32_t baseVertexIndex) = 0;
    [[nodiscard]] virtual Status drawPrimitive(PrimitiveType type, std::uint32_t startVertex,
                                               std::uint32_t primitiveCount) = 0;
    // Indices are relative to the base vertex index of setIndices.
    [[nodiscard]] virtual Status drawIndexedPrimitive(PrimitiveType type, std::uint32_t minIndex,
                                                      std::uint32_t vertexCount, std::uint32_t startIndex,
                                                      std::uint32_t primitiveCount) = 0;
    // From user memory; the stream source and indices are unbound afterwards.
    [[nodiscard]] virtual Status drawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount,
                                                 const void* vertices, std::uint32_t strideBytes) = 0;
    [[nodiscard]] virtual Status drawIndexedPrimitiveUP(PrimitiveType type, std::uint32_t minIndex,
                                                        std::uint32_t vertexCount, std::uint32_t primitiveCount,
                                                        const void* indices, IndexFormat indexFormat,
                                                        const void* vertices, std::uint32_t strideBytes) = 0;

    // ---- cursor ----
    // The image is an A8R8G8B8 surface; the hot spot is in its pixels.
    [[nodiscard]] virtual Status setCursorProperties(std::uint32_t hotX, std::uint32_t hotY, Surface& image) = 0;
    // Returns whether the cursor was shown before.
    virtual bool showCursor(bool show) = 0;
};

// The graphics system: adapters, their display modes, format checks, device creation.
class GraphicsSystem {
public:
    virtual ~GraphicsSystem() = default;
    GraphicsSystem() = default;
    GraphicsSystem(const GraphicsSystem&) = delete;
    GraphicsSystem& operator=(const GraphicsSystem&) = delete;

    [[nodiscard]] virtual std::uint32_t adapterCount() const = 0;
    [[nodiscard]] virtual std::uint32_t adapterModeCount(std::uint32_t adapter) const = 0;
    [[nodiscard]] virtual Status enumAdapterModes(std::uint32_t adapter, std::uint32_t mode,
                                                  DisplayMode& out) const = 0;
    [[nodiscard]] virtual Status adapterDisplayMode(std::uint32_t adapter, DisplayMode& out) const = 0;
    // S_OK when a resource of checkFormat with the usage can be made on a display of
    // adapterFormat; D3DERR_NOTAVAILABLE when not.
    [[nodiscard]] virtual Status checkDeviceFormat(std::uint32_t adapter, Format adapterFormat, std::uint32_t usage,
                                                   ResourceType resource, Format checkFormat) const = 0;
    [[nodiscard]] virtual Status checkDepthStencilMatch(std::uint32_t adapter, Format adapterFormat,
                                                        Format renderTargetFormat, Format depthFormat) const = 0;
    [[nodiscard]] virtual Status deviceCaps(std::uint32_t adapter, Caps& out) const = 0;
    // Fills in a zero back-buffer size from the window's client area (at least 1 x 1).
    [[nodiscard]] virtual Status createDevice(std::uint32_t adapter, window::Window* focusWindow,
                                              std::uint32_t behaviourFlags, PresentParameters& params,
                                              std::unique_ptr<Device>& out) = 0;
};

enum class Backend { OpenGl, Recording };

}  // namespace gfx
