#pragma once
// The part of a device that both backends share: it keeps every state, checks every
// argument and every draw's ranges against its buffers, tracks resources so that a
// freed one is unbound, and hands checked work to the backend through the submit
// hooks. A backend adds only what it draws with.

#include <array>
#include <cstdarg>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/gfx/device.h"
#include "platform/gfx/memory_resources.h"

namespace gfx {

struct LightSlot {
    Light light;
    bool enabled = false;
};

// A binding remembers the tracked side of the object so it can be found again while
// the object is being destroyed.
template <typename T>
struct Binding {
    T* object = nullptr;
    const TrackedResource* tracked = nullptr;
    void set(T* o) {
        object = o;
        tracked = dynamic_cast<const TrackedResource*>(o);
    }
    void clearIf(const TrackedResource* r) {
        if (r != nullptr && tracked == r) {
            object = nullptr;
            tracked = nullptr;
        }
    }
};

struct DeviceState {
    std::array<std::uint32_t, kRenderStateCount> renderStates{};
    std::array<std::array<std::uint32_t, kStageStateCount>, kMaxTextureStages> stageStates{};
    std::array<d3dx::Matrix, static_cast<int>(TransformState::Count)> transforms{};
    Viewport viewport;
    Material material;
    std::map<std::uint32_t, LightSlot> lights;
    std::array<d3dx::Plane, kMaxClipPlanes> clipPlanes{};
    std::array<Binding<BaseTexture>, kMaxTextureStages> textures{};
    std::uint32_t vertexShader = 0;
    Binding<VertexBuffer> stream;
    std::uint32_t streamStride = 0;
    Binding<IndexBuffer> indices;
    std::uint32_t baseVertexIndex = 0;
    Binding<Surface> renderTarget;  // null: the back buffer
    Binding<Surface> depthTarget;   // null: none, unless depthIsAuto
    bool depthIsAuto = true;        // drawing into the automatic depth-stencil buffer

    [[nodiscard]] std::uint32_t rs(RenderState s) const { return renderStates[static_cast<int>(s)]; }
    [[nodiscard]] std::uint32_t ts(int stage, StageState s) const {
        return stageStates[static_cast<std::size_t>(stage)][static_cast<int>(s)];
    }
    [[nodiscard]] const d3dx::Matrix& transform(TransformState t) const {
        return transforms[static_cast<int>(t)];
    }
};
[[nodiscard]] DeviceState defaultDeviceState();

// One checked draw, its vertices and indices resolved to memory.
struct DrawCall {
    PrimitiveType type = PrimitiveType::TriangleList;
    std::uint32_t primitiveCount = 0;
    std::uint32_t fvf = 0;
    std::uint32_t stride = 0;
    const std::uint8_t* vertices = nullptr;  // first vertex the indices count from
    std::uint32_t vertexCount = 0;           // vertices readable from `vertices`
    const void* indices = nullptr;           // null for plain draws
    IndexFormat indexFormat = IndexFormat::Index16;
    std::uint32_t indexCount = 0;
    VertexBuffer* vertexBuffer = nullptr;  // the source buffers, null for user memory
    std::uint32_t vertexOffsetBytes = 0;   // where `vertices` starts in the buffer
    IndexBuffer* indexBuffer = nullptr;
    std::uint32_t indexOffsetBytes = 0;
};

// The device's own back buffer or automatic depth-stencil buffer seen as a surface;
// setting it as a target returns drawing to the device's own buffers.
class DeviceBufferSurface : public Surface {};

class StateDevice : public Device, public ResourceTracker {
public:
    StateDevice(const PresentParameters& params, const Caps& caps);
    ~StateDevice() override;

    // A test seam: the next presents report D3DERR_DEVICELOST, and
    // testCooperativeLevel D3DERR_DEVICENOTRESET, until reset.
    void forceDeviceLost() { lost = true; }
    [[nodiscard]] const DeviceState& state() const { return st; }
    [[nodiscard]] const PresentParameters& presentParameters() const { return params; }
    [[nodiscard]] bool inScene() const { return sceneOpen; }

    [[nodiscard]] Status testCooperativeLevel() override;
    [[nodiscard]] Status present() override;
    [[nodiscard]] Status reset(PresentParameters& newParams) override;
    [[nodiscard]] const Caps& deviceCaps() const override { return capabilities; }
    [[nodiscard]] Status displayMode(DisplayMode& out) const override;

    [[nodiscard]] Status copyRects(Surface& source, const Rect* sourceRect, Surface& dest, std::int32_t destX,
                                   std::int32_t destY) override;
    [[nodiscard]] Status setRenderTarget(Surface* colour, Surface* depth) override;

    [[nodiscard]] Status beginScene() override;
    [[nodiscard]] Status endScene() override;
    [[nodiscard]] Status clear(std::uint32_t rectCount, const Rect* rects, std::uint32_t flags, std::uint32_t argb,
                               float z, std::uint32_t stencil) override;

    [[nodiscard]] Status setTransform(TransformState which, const d3dx::Matrix& m) override;
    [[nodiscard]] Status getTransform(TransformState which, d3dx::Matrix& out) const override;
    [[nodiscard]] Status setViewport(const Viewport& vp) override;
    [[nodiscard]] Status getViewport(Viewport& out) const override;
    [[nodiscard]] Status setMaterial(const Material& m) override;
    [[nodiscard]] Status getMaterial(Material& out) const override;
    [[nodiscard]] Status setLight(std::uint32_t index, const Light& light) override;
    [[nodiscard]] Status getLight(std::uint32_t index, Light& out) const override;
    [[nodiscard]] Status lightEnable(std::uint32_t index, bool enable) override;
    [[nodiscard]] Status getLightEnable(std::uint32_t index, bool& out) const override;
    [[nodiscard]] Status setClipPlane(std::uint32_t index, const d3dx::Plane& plane) override;
    [[nodiscard]] Status getClipPlane(std::uint32_t index, d3dx::Plane& out) const override;
    [[nodiscard]] Status setRenderState(RenderState state, std::uint32_t value) override;
    [[nodiscard]] Status getRenderState(RenderState state, std::uint32_t& out) const override;
    [[nodiscard]] Status setTexture(std::uint32_t stage, BaseTexture* texture) override;
    [[nodiscard]] Status getTexture(std::uint32_t stage, BaseTexture*& out) const override;
    [[nodiscard]] Status setTextureStageState(std::uint32_t stage, StageState state, std::uint32_t value) override;
    [[nodiscard]] Status getTextureStageState(std::uint32_t stage, StageState state,
                                              std::uint32_t& out) const override;

    [[nodiscard]] Status setVertexShader(std::uint32_t fvfFormat) override;
    [[nodiscard]] Status getVertexShader(std::uint32_t& out) const override;
    [[nodiscard]] Status setStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t strideBytes) override;
    [[nodiscard]] Status setIndices(IndexBuffer* buffer, std::uint32_t baseVertexIndex) override;
    [[nodiscard]] Status drawPrimitive(PrimitiveType type, std::uint32_t startVertex,
                                       std::uint32_t primitiveCount) override;
    [[nodiscard]] Status drawIndexedPrimitive(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                              std::uint32_t startIndex, std::uint32_t primitiveCount) override;
    [[nodiscard]] Status drawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount, const void* vertices,
                                         std::uint32_t strideBytes) override;
    [[nodiscard]] Status drawIndexedPrimitiveUP(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                                std::uint32_t primitiveCount, const void* indices,
                                                IndexFormat indexFormat, const void* vertices,
                                                std::uint32_t strideBytes) override;

    [[nodiscard]] Status setCursorProperties(std::uint32_t hotX, std::uint32_t hotY, Surface& image) override;
    bool showCursor(bool show) override;

protected:
    // Backend hooks, called only with checked arguments.
    virtual Status submitClear(std::uint32_t rectCount, const Rect* rects, std::uint32_t flags, std::uint32_t argb,
                               float z, std::uint32_t stencil) = 0;
    virtual Status submitDraw(const DrawCall& draw) = 0;
    virtual Status submitPresent() = 0;
    virtual Status submitReset(const PresentParameters&) { return S_OK; }
    // The targets in the state changed (set, or a target was freed): attach them. A
    // null colour is the back buffer; a null depth is none, or the automatic buffer
    // when the state's depthIsAuto says so.
    virtual Status submitRenderTarget(Surface* colour, Surface* depth) = 0;
    virtual Status submitCursor(std::uint32_t, std::uint32_t, const ImageLevel&) { return S_OK; }
    // A line for the recording backend's log; the GL backend ignores it.
    virtual void note(const char* /*format*/, ...) __attribute__((format(printf, 2, 3))) {}
    [[nodiscard]] virtual bool noting() const { return false; }
    void resourceGone(TrackedResource* r) override;
    // The size of the current colour target, for clipping clears.
    [[nodiscard]] std::uint32_t targetWidth() const;
    [[nodiscard]] std::uint32_t targetHeight() const;
    [[nodiscard]] bool hasDepth() const;

    DeviceState st;
    PresentParameters params;
    Caps capabilities;

private:
    [[nodiscard]] Status checkDraw(PrimitiveType type, std::uint32_t primitiveCount) const;
    [[nodiscard]] Status checkIndices(const DrawCall& draw) const;
    bool lost = false;
    bool sceneOpen = false;
    bool cursorShown = false;
};

// Checks used by every backend before a texture or surface is made.
[[nodiscard]] Status checkTextureArgs(std::uint32_t width, std::uint32_t height, Format format, const Caps& caps);
// Caps of what both backends draw.
[[nodiscard]] Caps standardCaps();
// Fills a zero back-buffer size from the window (at least 1 x 1), and a missing
// back-buffer format from the desktop format.
void completePresentParameters(PresentParameters& params, std::uint32_t clientWidth, std::uint32_t clientHeight,
                               Format desktopFormat);

}  // namespace gfx
