/*
 * Acts as a graphics device that draws nothing but remembers what it was asked to do. Creation
 * calls are logged as text, draws and presents are counted, and while capturing is on each draw's
 * data is copied. Clears do fill pixels in CPU memory, so their effect can be read back, whereas a
 * draw leaves the images untouched. The system half answers adapter and format questions from its
 * own lists and sets, and notes the parameters of each device creation that names a known adapter,
 * even one it then refuses.
 */
#include "platform/gfx/recording_device.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/window/window.h"

namespace gfx {

namespace {

// The device's own colour or depth buffer as a surface.
class RecordingBufferSurface final : public DeviceBufferSurface {
public:
    // Borrows the image from the device, so the surface must not outlive it. Surfaces made for the
    // same buffer share its one locked flag.
    RecordingBufferSurface(ImageLevel* image, Format format, std::uint32_t usageBits)
        : pixels(image), fmt(format), usageFlags(usageBits) {}
    [[nodiscard]] SurfaceDesc desc() const override {
        SurfaceDesc d;
        d.format = fmt;
        d.usage = usageFlags;
        d.pool = Pool::Default;
        d.width = pixels->width;
        d.height = pixels->height;
        d.size = static_cast<std::uint32_t>(pixels->bytes.size());
        return d;
    }
    [[nodiscard]] Status lockRect(LockedRect& out, const Rect* rect, std::uint32_t) override {
        return lockImageLevel(*pixels, fmt, rect, out);
    }
    Status unlockRect() override { return unlockImageLevel(*pixels); }

private:
    // Points to the device's ImageLevel member, which submitReset assigns in place, so the pointer
    // itself survives a reset.
    ImageLevel* pixels;
    Format fmt;
    std::uint32_t usageFlags;
};

// Does no clipping and assumes 4 bytes per pixel, so the rectangle must already lie inside the
// image. Right and bottom are exclusive.
void fillRect32(ImageLevel& image, const Rect& r, std::uint32_t argb) {
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.bytes.data() + static_cast<std::size_t>(y) * image.pitch);
        std::fill(row + r.left, row + r.right, argb);
    }
}

// Rectangles that do not meet give an inverted result, which the caller must test for: {0, 0, 10,
// 10} and {20, 0, 30, 10} give left 20 and right 10.
Rect intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace

// The depth image is made even when no automatic depth buffer was asked for; depthStencilSurface
// then refuses to hand it out.
RecordingDevice::RecordingDevice(const PresentParameters& p, const Caps& caps)
    : StateDevice(p, caps),
      back(makeImageLevel(p.backBufferFormat, p.backBufferWidth, p.backBufferHeight)),
      depth(makeImageLevel(p.autoDepthStencilFormat, p.backBufferWidth, p.backBufferHeight)) {}

// Detaching has to happen in this destructor, while the device's own resourceGone can still be
// called. Resources that live longer then no longer point to a dead tracker.
RecordingDevice::~RecordingDevice() { detachAll(); }

void RecordingDevice::note(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 255 characters plus the terminator.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    log.emplace_back(line);
}

std::vector<std::string> RecordingDevice::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : log) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        if (c.rfind(prefix, 0) == 0) {
            out.push_back(c);
        }
    }
    return out;
}

// Returns 0 outside the buffer or when pixels are not 4 bytes wide, so a 0 alone does not prove
// that the pixel is black.
std::uint32_t RecordingDevice::backBufferPixel(std::uint32_t x, std::uint32_t y) const {
    if (x >= back.width || y >= back.height || pixel::bytesPerPixel(params.backBufferFormat) != 4) {
        return 0;
    }
    std::uint32_t v = 0;
    // Copying the bytes avoids reading them through a pointer of another type. With a width of 100
    // the pitch is 400, so x 3, y 2 reads from byte 812.
    std::memcpy(&v, back.bytes.data() + static_cast<std::size_t>(y) * back.pitch + 4 * x, 4);
    return v;
}

// No bound target means the back buffer. A bound surface that is not a MemorySurface, such as a
// texture level, gives null, and submitClear then fills nothing.
ImageLevel* RecordingDevice::colourTarget() {
    Surface* target = st.renderTarget.object;
    if (target == nullptr) {
        return &back;
    }
    if (auto* s = dynamic_cast<MemorySurface*>(target)) {
        return &s->image();
    }
    return nullptr;
}

// Only the colour part has an effect; depth and stencil values are ignored. A clear with nothing
// to fill still reports success.
Status RecordingDevice::submitClear(std::uint32_t rectCount, const Rect* rects, std::uint32_t flags,
                                    std::uint32_t argb, float, std::uint32_t) {
    ImageLevel* target = colourTarget();
    if ((flags & clearflag::Target) == 0 || target == nullptr || pixel::bytesPerPixel(params.backBufferFormat) != 4) {
        return S_OK;
    }
    const Viewport& vp = st.viewport;
    // Clears stay inside the viewport, cut to the target: x 600 with width 100 on a target 640
    // wide ends at 640.
    const Rect view{static_cast<std::int32_t>(vp.x), static_cast<std::int32_t>(vp.y),
                    static_cast<std::int32_t>(std::min<std::uint64_t>(vp.x + vp.width, target->width)),
                    static_cast<std::int32_t>(std::min<std::uint64_t>(vp.y + vp.height, target->height))};
    // No rectangles means the whole viewport; the loop below then has nothing to do.
    if (rectCount == 0) {
        fillRect32(*target, view, argb);
    }
    for (std::uint32_t i = 0; i < rectCount; ++i) {
        const Rect r = intersect(rects[i], view);
        // A rectangle outside the viewport comes back inverted and must be skipped, as the fill
        // needs left before right.
        if (r.left < r.right && r.top < r.bottom) {
            fillRect32(*target, r, argb);
        }
    }
    return S_OK;
}

// The count goes up even when capturing is off, so it covers every submitted draw, while captured
// holds only those made with it on.
Status RecordingDevice::submitDraw(const DrawCall& draw) {
    ++draws;
    if (!capturing) return S_OK;
    RecordedDraw r;
    r.type = draw.type;
    r.primitiveCount = draw.primitiveCount;
    r.fvf = draw.fvf;
    r.stride = draw.stride;
    // Only the texture of stage 0 is recorded.
    r.texture = st.textures[0].object;
    if (draw.vertices != nullptr) {
        // The data is copied so that the record does not depend on the caller's memory after the
        // call: 3 vertices with stride 24 take 72 bytes.
        r.vertices.assign(draw.vertices, draw.vertices + static_cast<std::size_t>(draw.vertexCount) * draw.stride);
    }
    // Only 16-bit indices are captured; a draw with 32-bit ones is recorded with an empty index
    // list.
    if (draw.indices != nullptr && draw.indexFormat == IndexFormat::Index16) {
        const auto* first = static_cast<const std::uint16_t*>(draw.indices);
        r.indices.assign(first, first + draw.indexCount);
    }
    captured.push_back(std::move(r));
    return S_OK;
}

Status RecordingDevice::submitPresent() {
    ++presents;
    return S_OK;
}

// Both images are replaced by zeroed ones, so earlier contents are lost and a pointer from an
// earlier lock must not be used any more.
Status RecordingDevice::submitReset(const PresentParameters& p) {
    back = makeImageLevel(p.backBufferFormat, p.backBufferWidth, p.backBufferHeight);
    depth = makeImageLevel(p.autoDepthStencilFormat, p.backBufferWidth, p.backBufferHeight);
    return S_OK;
}

Status RecordingDevice::createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                      std::uint32_t usageBits, Format format, Pool pool,
                                      std::unique_ptr<Texture>& out) {
    // Logged before the checks, so refused calls appear in the log too; the other create methods
    // keep this order.
    note("createTexture(%u, %u, %u, %u)", width, height, levels, static_cast<unsigned>(format));
    const Status s = checkTextureArgs(width, height, format, capabilities);
    if (failed(s)) {
        return s;
    }
    // Passing this as the tracker ties the texture to the device, which is told when the texture
    // goes and detaches it when the device goes first.
    out = std::make_unique<MemoryTexture>(this, width, height, levels, usageBits, format, pool);
    return S_OK;
}

Status RecordingDevice::createCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usageBits,
                                          Format format, Pool pool, std::unique_ptr<CubeTexture>& out) {
    note("createCubeTexture(%u, %u, %u)", edge, levels, static_cast<unsigned>(format));
    // Cube faces are square, so the edge is checked as both width and height.
    const Status s = checkTextureArgs(edge, edge, format, capabilities);
    if (failed(s)) {
        return s;
    }
    out = std::make_unique<MemoryCubeTexture>(this, edge, levels, usageBits, format, pool);
    return S_OK;
}

Status RecordingDevice::createVertexBuffer(std::uint32_t lengthBytes, std::uint32_t, std::uint32_t fvfFormat, Pool,
                                           std::unique_ptr<VertexBuffer>& out) {
    note("createVertexBuffer(%u)", lengthBytes);
    // Refuses an empty buffer and anything above 64 MiB (67108864 bytes). Usage and pool are
    // accepted but not used.
    if (lengthBytes == 0 || lengthBytes > (64u << 20)) {
        return D3DERR_INVALIDCALL;
    }
    out = std::make_unique<MemoryVertexBuffer>(this, lengthBytes, fvfFormat);
    return S_OK;
}

Status RecordingDevice::createIndexBuffer(std::uint32_t lengthBytes, std::uint32_t, IndexFormat format, Pool,
                                          std::unique_ptr<IndexBuffer>& out) {
    note("createIndexBuffer(%u)", lengthBytes);
    if (lengthBytes == 0 || lengthBytes > (64u << 20) ||
        (format != IndexFormat::Index16 && format != IndexFormat::Index32)) {
        return D3DERR_INVALIDCALL;
    }
    out = std::make_unique<MemoryIndexBuffer>(this, lengthBytes, format);
    return S_OK;
}

Status RecordingDevice::createImageSurface(std::uint32_t width, std::uint32_t height, Format format,
                                           std::unique_ptr<Surface>& out) {
    note("createImageSurface(%u, %u, %u)", width, height, static_cast<unsigned>(format));
    const Status s = checkTextureArgs(width, height, format, capabilities);
    if (failed(s)) {
        return s;
    }
    out = std::make_unique<MemorySurface>(this, width, height, format, 0);
    return S_OK;
}

Status RecordingDevice::createRenderTarget(std::uint32_t width, std::uint32_t height, Format format, bool,
                                           std::unique_ptr<Surface>& out) {
    note("createRenderTarget(%u, %u, %u)", width, height, static_cast<unsigned>(format));
    const Status s = checkTextureArgs(width, height, format, capabilities);
    // Compressed formats are refused on top of the shared check; if that check failed, its own
    // error is passed on.
    if (failed(s) || pixel::isCompressed(format)) {
        return failed(s) ? s : D3DERR_INVALIDCALL;
    }
    out = std::make_unique<MemorySurface>(this, width, height, format, usage::RenderTarget);
    return S_OK;
}

Status RecordingDevice::createDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
                                                  std::unique_ptr<Surface>& out) {
    note("createDepthStencilSurface(%u, %u, %u)", width, height, static_cast<unsigned>(format));
    // Does not use the shared texture check: the size must not be zero and the format must be a
    // depth format.
    if (width == 0 || height == 0 || !pixel::isDepth(format)) {
        return D3DERR_INVALIDCALL;
    }
    out = std::make_unique<MemorySurface>(this, width, height, format, usage::DepthStencil);
    return S_OK;
}

// Each call makes a new surface object over the same image, so what is written through one is seen
// through the others.
Status RecordingDevice::backBuffer(std::unique_ptr<Surface>& out) {
    out = std::make_unique<RecordingBufferSurface>(&back, params.backBufferFormat, usage::RenderTarget);
    return S_OK;
}

Status RecordingDevice::depthStencilSurface(std::unique_ptr<Surface>& out) {
    if (!params.enableAutoDepthStencil) {
        return D3DERR_NOTAVAILABLE;
    }
    out = std::make_unique<RecordingBufferSurface>(&depth, params.autoDepthStencilFormat, usage::DepthStencil);
    return S_OK;
}

// ---- RecordingSystem ---------------------------------------------------------------------

RecordingSystem::RecordingSystem() : adapters(1) {}

RecordingSystem::RecordingSystem(std::vector<Adapter> list) : adapters(std::move(list)) {}

std::uint32_t RecordingSystem::adapterCount() const { return static_cast<std::uint32_t>(adapters.size()); }

// An unknown adapter has no modes, so the count is 0 and not an error.
std::uint32_t RecordingSystem::adapterModeCount(std::uint32_t adapter) const {
    return adapter < adapters.size() ? static_cast<std::uint32_t>(adapters[adapter].modes.size()) : 0;
}

Status RecordingSystem::enumAdapterModes(std::uint32_t adapter, std::uint32_t mode, DisplayMode& out) const {
    // The adapter must be tested first, because the mode test already indexes the list with it.
    if (adapter >= adapters.size() || mode >= adapters[adapter].modes.size()) {
        return D3DERR_INVALIDCALL;
    }
    out = adapters[adapter].modes[mode];
    return S_OK;
}

Status RecordingSystem::adapterDisplayMode(std::uint32_t adapter, DisplayMode& out) const {
    if (adapter >= adapters.size()) {
        return D3DERR_INVALIDCALL;
    }
    out = adapters[adapter].desktop;
    return S_OK;
}

// Only the adapter and checkFormat count: every format is available unless it is listed in
// unavailableFormats.
Status RecordingSystem::checkDeviceFormat(std::uint32_t adapter, Format, std::uint32_t, ResourceType,
                                          Format checkFormat) const {
    if (adapter >= adapters.size()) {
        return D3DERR_INVALIDCALL;
    }
    return unavailableFormats.count(checkFormat) != 0 ? D3DERR_NOTAVAILABLE : S_OK;
}

// Looks only at the depth format, so a refusal does not depend on the adapter or target format it
// is paired with.
Status RecordingSystem::checkDepthStencilMatch(std::uint32_t adapter, Format, Format, Format depthFormat) const {
    if (adapter >= adapters.size()) {
        return D3DERR_INVALIDCALL;
    }
    return unmatchedDepthFormats.count(depthFormat) != 0 ? D3DERR_NOTAVAILABLE : S_OK;
}

Status RecordingSystem::deviceCaps(std::uint32_t adapter, Caps& out) const {
    if (adapter >= adapters.size()) {
        return D3DERR_INVALIDCALL;
    }
    out = standardCaps();
    out.adapterOrdinal = adapter;
    return S_OK;
}

Status RecordingSystem::createDevice(std::uint32_t adapter, window::Window* focusWindow, std::uint32_t behaviourFlags,
                                     PresentParameters& params, std::unique_ptr<Device>& out) {
    if (adapter >= adapters.size()) {
        return D3DERR_INVALIDCALL;
    }
    // Without a focus window the size passed on is 1 x 1.
    const std::uint32_t w = focusWindow != nullptr ? focusWindow->clientWidth() : 1;
    const std::uint32_t h = focusWindow != nullptr ? focusWindow->clientHeight() : 1;
    completePresentParameters(params, w, h, adapters[adapter].desktop.format);
    // Recorded after the parameters are completed but before the refusal below, so a caller that
    // retries with other flags leaves one entry per try.
    createCalls.push_back({adapter, behaviourFlags, params});
    if (failingBehaviours.count(behaviourFlags) != 0) {
        return D3DERR_NOTAVAILABLE;
    }
    Caps caps = standardCaps();
    caps.adapterOrdinal = adapter;
    auto device = std::make_unique<RecordingDevice>(params, caps);
    // Taken before the move, which empties device. The caller owns the device, so this pointer is
    // good only as long as the caller keeps it.
    lastDevice = device.get();
    out = std::move(device);
    return S_OK;
}

}  // namespace gfx
