#pragma once
// The recording backend: a device with no display that keeps every state, logs each
// call it receives as one line ("setRenderState(Lighting, 1)", "drawPrimitiveUP(4, 2, 28)")
// so that a test can check the order of passes and states, and keeps its back
// buffer and resources in CPU memory (clears write the back buffer's pixels). The
// system's adapters, modes and format answers are set by the test.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/state_device.h"

namespace gfx {

// One draw as the device received it, kept while draw capture is on: what a test needs to
// tell draws apart and read their colours without pixels.
struct RecordedDraw {
    PrimitiveType type = PrimitiveType::TriangleList;
    std::uint32_t primitiveCount = 0;
    std::uint32_t fvf = 0;
    std::uint32_t stride = 0;
    const BaseTexture* texture = nullptr;  // bound to stage 0
    std::vector<std::uint8_t> vertices;     // every vertex the draw could read
    std::vector<std::uint16_t> indices;     // 16-bit indexed draws only
};

class RecordingDevice final : public StateDevice {
public:
    explicit RecordingDevice(const PresentParameters& params, const Caps& caps = standardCaps());
    ~RecordingDevice() override;

    [[nodiscard]] const std::vector<std::string>& calls() const { return log; }
    void clearCalls() { log.clear(); }
    // Calls whose text starts with the prefix, in order.
    [[nodiscard]] std::vector<std::string> callsStartingWith(const std::string& prefix) const;
    // Pixels of the back buffer (32-bit formats), top row first.
    [[nodiscard]] const ImageLevel& backBufferImage() const { return back; }
    [[nodiscard]] std::uint32_t backBufferPixel(std::uint32_t x, std::uint32_t y) const;
    [[nodiscard]] int presentCount() const { return presents; }
    [[nodiscard]] int drawCount() const { return draws; }
    // Off at first: keeping every draw's vertices costs memory on long runs.
    void captureDraws(bool on) { capturing = on; }
    [[nodiscard]] const std::vector<RecordedDraw>& capturedDraws() const { return captured; }
    void clearCapturedDraws() { captured.clear(); }
    // The last cursor image given to setCursorProperties, top row first.
    [[nodiscard]] const ImageLevel& cursorImage() const { return cursor; }

    [[nodiscard]] Status createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                       std::uint32_t usage, Format format, Pool pool,
                                       std::unique_ptr<Texture>& out) override;
    [[nodiscard]] Status createCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                                           Format format, Pool pool, std::unique_ptr<CubeTexture>& out) override;
    [[nodiscard]] Status createVertexBuffer(std::uint32_t lengthBytes, std::uint32_t usage, std::uint32_t fvfFormat,
                                            Pool pool, std::unique_ptr<VertexBuffer>& out) override;
    [[nodiscard]] Status createIndexBuffer(std::uint32_t lengthBytes, std::uint32_t usage, IndexFormat format,
                                           Pool pool, std::unique_ptr<IndexBuffer>& out) override;
    [[nodiscard]] Status createImageSurface(std::uint32_t width, std::uint32_t height, Format format,
                                            std::unique_ptr<Surface>& out) override;
    [[nodiscard]] Status createRenderTarget(std::uint32_t width, std::uint32_t height, Format format, bool lockable,
                                            std::unique_ptr<Surface>& out) override;
    [[nodiscard]] Status createDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
                                                   std::unique_ptr<Surface>& out) override;
    [[nodiscard]] Status backBuffer(std::unique_ptr<Surface>& out) override;
    [[nodiscard]] Status depthStencilSurface(std::unique_ptr<Surface>& out) override;

protected:
    Status submitClear(std::uint32_t rectCount, const Rect* rects, std::uint32_t flags, std::uint32_t argb, float z,
                       std::uint32_t stencil) override;
    Status submitDraw(const DrawCall& draw) override;
    Status submitPresent() override;
    Status submitReset(const PresentParameters& params) override;
    Status submitRenderTarget(Surface*, Surface*) override { return S_OK; }
    Status submitCursor(std::uint32_t, std::uint32_t, const ImageLevel& image) override {
        cursor = image;
        return S_OK;
    }
    void note(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    [[nodiscard]] bool noting() const override { return true; }

private:
    [[nodiscard]] ImageLevel* colourTarget();
    std::vector<std::string> log;
    ImageLevel back;
    ImageLevel depth;  // kept only so that its surface can be locked
    ImageLevel cursor;
    int presents = 0;
    int draws = 0;
    bool capturing = false;
    std::vector<RecordedDraw> captured;
};

class RecordingSystem final : public GraphicsSystem {
public:
    struct Adapter {
        DisplayMode desktop{800, 600, 60, Format::X8R8G8B8};
        std::vector<DisplayMode> modes;
    };
    // One adapter with an 800 x 600 X8R8G8B8 desktop and no modes.
    RecordingSystem();
    explicit RecordingSystem(std::vector<Adapter> adapters);

    // Formats for which checkDeviceFormat answers D3DERR_NOTAVAILABLE.
    std::set<Format> unavailableFormats;
    // checkDepthStencilMatch answers D3DERR_NOTAVAILABLE for these depth formats.
    std::set<Format> unmatchedDepthFormats;
    // Behaviour flags for which createDevice fails with D3DERR_NOTAVAILABLE.
    std::set<std::uint32_t> failingBehaviours;
    // What each createDevice was asked for, in order.
    struct CreateCall {
        std::uint32_t adapter = 0;
        std::uint32_t behaviour = 0;
        PresentParameters params;
    };
    std::vector<CreateCall> createCalls;
    // The last device made, while it lives; not owned.
    RecordingDevice* lastDevice = nullptr;

    [[nodiscard]] std::uint32_t adapterCount() const override;
    [[nodiscard]] std::uint32_t adapterModeCount(std::uint32_t adapter) const override;
    [[nodiscard]] Status enumAdapterModes(std::uint32_t adapter, std::uint32_t mode, DisplayMode& out) const override;
    [[nodiscard]] Status adapterDisplayMode(std::uint32_t adapter, DisplayMode& out) const override;
    [[nodiscard]] Status checkDeviceFormat(std::uint32_t adapter, Format adapterFormat, std::uint32_t usage,
                                           ResourceType resource, Format checkFormat) const override;
    [[nodiscard]] Status checkDepthStencilMatch(std::uint32_t adapter, Format adapterFormat,
                                                Format renderTargetFormat, Format depthFormat) const override;
    [[nodiscard]] Status deviceCaps(std::uint32_t adapter, Caps& out) const override;
    [[nodiscard]] Status createDevice(std::uint32_t adapter, window::Window* focusWindow, std::uint32_t behaviourFlags,
                                      PresentParameters& params, std::unique_ptr<Device>& out) override;

private:
    std::vector<Adapter> adapters;
};

}  // namespace gfx
