/*
 * Gives world tests a graphics stack that can be questioned draw by draw instead of only at the
 * end. SpyRig hands a SpySystem to the renderer, the renderer asks that system for its device, and
 * the system wraps the one it gets from the recording system in a SpyDevice. From then on the
 * render-state layer, the draw layer and the test share that one device. Each indexed buffer draw
 * copies the device state into a list before going on, so a test first draws and then reads the
 * list, using the small helpers at the end for textures and world transforms. The live state stays
 * readable too, but shows only what the latest calls left behind.
 */
#pragma once
// A recording device that also keeps every state as it stood at each mesh draw (which
// textures were bound, the world and texture transforms, render and stage states), for
// tests that check what a multi-pass draw drew with what. It forwards every call to a
// RecordingDevice; the renderer makes it through SpySystem.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "engine/render/render_state_layer.h"
#include "engine/render/renderer.h"
#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"
#include "world/scene/draw_layer.h"

namespace world::testrig {

class SpyDevice final : public gfx::Device {
public:
    // Takes ownership of the device. The cast is unchecked, so the argument must be non-null and
    // really a gfx::RecordingDevice. The parameter is already moved from when inner is bound,
    // which is why inner is taken from owned.
    explicit SpyDevice(std::unique_ptr<gfx::Device> recording)
        : owned(std::move(recording)), inner(static_cast<gfx::RecordingDevice&>(*owned)) {}

    // One entry per indexed draw, in order.
    std::vector<gfx::DeviceState> draws;
    // Calls made directly on the returned device bypass the spy: an indexed draw issued this way
    // reaches the recording but adds no entry to draws.
    [[nodiscard]] gfx::RecordingDevice& recording() { return inner; }
    // The live state, which later calls go on changing. Entries in draws are copies and stay as
    // they were.
    [[nodiscard]] const gfx::DeviceState& state() const { return inner.state(); }

    Status testCooperativeLevel() override { return inner.testCooperativeLevel(); }
    Status present() override { return inner.present(); }
    Status reset(gfx::PresentParameters& p) override { return inner.reset(p); }
    const gfx::Caps& deviceCaps() const override { return inner.deviceCaps(); }
    Status displayMode(gfx::DisplayMode& out) const override { return inner.displayMode(out); }
    // Resources are not wrapped. The caller receives the inner device's own object, so it can be
    // handed back to setTexture, setStreamSource, setIndices or copyRects without being translated
    // first. The other create calls work the same way.
    Status createTexture(std::uint32_t w, std::uint32_t h, std::uint32_t levels, std::uint32_t usage,
                         gfx::Format format, gfx::Pool pool, std::unique_ptr<gfx::Texture>& out) override {
        return inner.createTexture(w, h, levels, usage, format, pool, out);
    }
    Status createCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage, gfx::Format format,
                             gfx::Pool pool, std::unique_ptr<gfx::CubeTexture>& out) override {
        return inner.createCubeTexture(edge, levels, usage, format, pool, out);
    }
    Status createVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, gfx::Pool pool,
                              std::unique_ptr<gfx::VertexBuffer>& out) override {
        return inner.createVertexBuffer(length, usage, fvf, pool, out);
    }
    Status createIndexBuffer(std::uint32_t length, std::uint32_t usage, gfx::IndexFormat format, gfx::Pool pool,
                             std::unique_ptr<gfx::IndexBuffer>& out) override {
        return inner.createIndexBuffer(length, usage, format, pool, out);
    }
    Status createImageSurface(std::uint32_t w, std::uint32_t h, gfx::Format format,
                              std::unique_ptr<gfx::Surface>& out) override {
        return inner.createImageSurface(w, h, format, out);
    }
    Status createRenderTarget(std::uint32_t w, std::uint32_t h, gfx::Format format, bool lockable,
                              std::unique_ptr<gfx::Surface>& out) override {
        return inner.createRenderTarget(w, h, format, lockable, out);
    }
    Status createDepthStencilSurface(std::uint32_t w, std::uint32_t h, gfx::Format format,
                                     std::unique_ptr<gfx::Surface>& out) override {
        return inner.createDepthStencilSurface(w, h, format, out);
    }
    Status backBuffer(std::unique_ptr<gfx::Surface>& out) override { return inner.backBuffer(out); }
    Status depthStencilSurface(std::unique_ptr<gfx::Surface>& out) override { return inner.depthStencilSurface(out); }
    Status copyRects(gfx::Surface& source, const gfx::Rect* rect, gfx::Surface& dest, std::int32_t x,
                     std::int32_t y) override {
        return inner.copyRects(source, rect, dest, x, y);
    }
    Status setRenderTarget(gfx::Surface* colour, gfx::Surface* depth) override {
        return inner.setRenderTarget(colour, depth);
    }
    Status beginScene() override { return inner.beginScene(); }
    Status endScene() override { return inner.endScene(); }
    Status clear(std::uint32_t count, const gfx::Rect* rects, std::uint32_t flags, std::uint32_t argb, float z,
                 std::uint32_t stencil) override {
        return inner.clear(count, rects, flags, argb, z, stencil);
    }
    Status setTransform(gfx::TransformState which, const d3dx::Matrix& m) override {
        return inner.setTransform(which, m);
    }
    Status getTransform(gfx::TransformState which, d3dx::Matrix& out) const override {
        return inner.getTransform(which, out);
    }
    Status setViewport(const gfx::Viewport& vp) override { return inner.setViewport(vp); }
    Status getViewport(gfx::Viewport& out) const override { return inner.getViewport(out); }
    Status setMaterial(const gfx::Material& m) override { return inner.setMaterial(m); }
    Status getMaterial(gfx::Material& out) const override { return inner.getMaterial(out); }
    Status setLight(std::uint32_t i, const gfx::Light& l) override { return inner.setLight(i, l); }
    Status getLight(std::uint32_t i, gfx::Light& out) const override { return inner.getLight(i, out); }
    Status lightEnable(std::uint32_t i, bool on) override { return inner.lightEnable(i, on); }
    Status getLightEnable(std::uint32_t i, bool& out) const override { return inner.getLightEnable(i, out); }
    Status setClipPlane(std::uint32_t i, const d3dx::Plane& p) override { return inner.setClipPlane(i, p); }
    Status getClipPlane(std::uint32_t i, d3dx::Plane& out) const override { return inner.getClipPlane(i, out); }
    Status setRenderState(gfx::RenderState s, std::uint32_t v) override { return inner.setRenderState(s, v); }
    Status getRenderState(gfx::RenderState s, std::uint32_t& out) const override {
        return inner.getRenderState(s, out);
    }
    Status setTexture(std::uint32_t stage, gfx::BaseTexture* t) override { return inner.setTexture(stage, t); }
    Status getTexture(std::uint32_t stage, gfx::BaseTexture*& out) const override {
        return inner.getTexture(stage, out);
    }
    Status setTextureStageState(std::uint32_t stage, gfx::StageState s, std::uint32_t v) override {
        return inner.setTextureStageState(stage, s, v);
    }
    Status getTextureStageState(std::uint32_t stage, gfx::StageState s, std::uint32_t& out) const override {
        return inner.getTextureStageState(stage, s, out);
    }
    Status setVertexShader(std::uint32_t fvf) override { return inner.setVertexShader(fvf); }
    Status getVertexShader(std::uint32_t& out) const override { return inner.getVertexShader(out); }
    Status setStreamSource(std::uint32_t stream, gfx::VertexBuffer* b, std::uint32_t stride) override {
        return inner.setStreamSource(stream, b, stride);
    }
    Status setIndices(gfx::IndexBuffer* b, std::uint32_t base) override { return inner.setIndices(b, base); }
    // Takes no snapshot, and neither do the two UP draws below. The size of draws is therefore the
    // number of drawIndexedPrimitive calls, not of all draws, and a test must not use it to count
    // the others.
    Status drawPrimitive(gfx::PrimitiveType t, std::uint32_t start, std::uint32_t count) override {
        return inner.drawPrimitive(t, start, count);
    }
    Status drawIndexedPrimitive(gfx::PrimitiveType t, std::uint32_t minIndex, std::uint32_t vertices,
                                std::uint32_t start, std::uint32_t count) override {
        // Copied before forwarding, so the entry holds exactly what was set when the draw was
        // issued. It is added whatever status the inner draw returns. For example, binding texture
        // A, drawing, binding texture B and drawing again leaves A in draws[0] and B in draws[1],
        // while state() shows only B.
        draws.push_back(inner.state());
        return inner.drawIndexedPrimitive(t, minIndex, vertices, start, count);
    }
    Status drawPrimitiveUP(gfx::PrimitiveType t, std::uint32_t count, const void* v, std::uint32_t stride) override {
        return inner.drawPrimitiveUP(t, count, v, stride);
    }
    // Indexed, but fed from caller memory rather than bound buffers; it leaves draws unchanged.
    Status drawIndexedPrimitiveUP(gfx::PrimitiveType t, std::uint32_t minIndex, std::uint32_t vertices,
                                  std::uint32_t count, const void* indices, gfx::IndexFormat format, const void* v,
                                  std::uint32_t stride) override {
        return inner.drawIndexedPrimitiveUP(t, minIndex, vertices, count, indices, format, v, stride);
    }
    Status setCursorProperties(std::uint32_t x, std::uint32_t y, gfx::Surface& image) override {
        return inner.setCursorProperties(x, y, image);
    }
    bool showCursor(bool show) override { return inner.showCursor(show); }

private:
    // Must stay declared before inner: members are initialised in declaration order, and inner is
    // bound to the object this pointer holds.
    std::unique_ptr<gfx::Device> owned;
    // The same object as owned under its concrete type, which gives access to state() without a
    // cast at each call.
    gfx::RecordingDevice& inner;
};

// The recording system whose devices are spies.
class SpySystem final : public gfx::GraphicsSystem {
public:
    // Formats listed here are passed to the recording system at construction, before any renderer
    // can query it. The default empty set names none as unavailable.
    explicit SpySystem(std::set<gfx::Format> unavailable = {}) { inner.unavailableFormats = std::move(unavailable); }

    std::uint32_t adapterCount() const override { return inner.adapterCount(); }
    std::uint32_t adapterModeCount(std::uint32_t a) const override { return inner.adapterModeCount(a); }
    Status enumAdapterModes(std::uint32_t a, std::uint32_t m, gfx::DisplayMode& out) const override {
        return inner.enumAdapterModes(a, m, out);
    }
    Status adapterDisplayMode(std::uint32_t a, gfx::DisplayMode& out) const override {
        return inner.adapterDisplayMode(a, out);
    }
    // Answered by the inner system, which holds the unavailable set, so a test steers format
    // fallbacks through the constructor and not here.
    Status checkDeviceFormat(std::uint32_t a, gfx::Format adapterFormat, std::uint32_t usage,
                             gfx::ResourceType resource, gfx::Format format) const override {
        return inner.checkDeviceFormat(a, adapterFormat, usage, resource, format);
    }
    Status checkDepthStencilMatch(std::uint32_t a, gfx::Format adapterFormat, gfx::Format target,
                                  gfx::Format depth) const override {
        return inner.checkDepthStencilMatch(a, adapterFormat, target, depth);
    }
    Status deviceCaps(std::uint32_t a, gfx::Caps& out) const override { return inner.deviceCaps(a, out); }
    Status createDevice(std::uint32_t a, window::Window* w, std::uint32_t flags, gfx::PresentParameters& p,
                        std::unique_ptr<gfx::Device>& out) override {
        // The inner device goes into a local first, so the caller never sees an unwrapped device
        // in out.
        std::unique_ptr<gfx::Device> made;
        const Status s = inner.createDevice(a, w, flags, p, made);
        // Wraps only on success. On failure out keeps whatever it held, and the inner status is
        // returned unchanged either way. SpyDevice's cast relies on RecordingSystem making
        // RecordingDevice objects.
        if (!failed(s)) out = std::make_unique<SpyDevice>(std::move(made));
        return s;
    }

private:
    // Makes the real devices and answers the capability queries. It lives as long as the SpySystem
    // that holds it.
    gfx::RecordingSystem inner;
};

// A renderer on the spy system with its render-state layer and draw layer.
class SpyRig {
public:
    // The steps depend on each other: the system must be installed before a device can be made,
    // the device must exist before it is fetched, and both layers are built on what came before.
    // The checks are EXPECT because gtest's ASSERT macros cannot be used in a constructor.
    explicit SpyRig(std::set<gfx::Format> unavailable = {}) {
        EXPECT_EQ(renderer.createD3D(std::make_unique<SpySystem>(std::move(unavailable))), S_OK);
        EXPECT_EQ(renderer.createDevice(false, 0, 0, false), S_OK);
        // The downcast is valid because this renderer's devices come from SpySystem, whose
        // createDevice hands out SpyDevice objects.
        device = static_cast<SpyDevice*>(renderer.device());
        states = std::make_unique<render::RenderStateLayer>(renderer);
        // Holds on to the layer made just above, so states has to be filled first.
        layer = std::make_unique<DrawLayer>(*states, *device);
    }
    // Takes the layers down in the reverse of the order they were built, while the renderer and
    // its device still exist. Doing it here keeps that order even if the members are rearranged.
    ~SpyRig() {
        layer.reset();
        states.reset();
    }

    // Reads the value as it is now, which is what a test wants when checking that a draw undid its
    // states. For the value during a draw, look in device->draws.
    [[nodiscard]] std::uint32_t rs(gfx::RenderState s) const { return device->state().rs(s); }
    [[nodiscard]] std::uint32_t ts(int stage, gfx::StageState s) const { return device->state().ts(stage, s); }

    // Declared before renderer, which is given its address and must not outlive it.
    window::NullWindow window{64, 64};
    render::Renderer renderer{&window};
    // Borrowed from the renderer; the rig never deletes it.
    SpyDevice* device = nullptr;
    std::unique_ptr<render::RenderStateLayer> states;
    std::unique_ptr<DrawLayer> layer;
};

// The texture a draw had on a stage, the world transform it drew with, and the stage's
// texture transform.
inline gfx::BaseTexture* textureAt(const gfx::DeviceState& d, int stage) {
    // The stage must lie within the snapshot's texture array. A negative value would turn into a
    // huge index in the cast.
    return d.textures[static_cast<std::size_t>(stage)].object;
}
// Returns a reference into the snapshot. When d is an element of draws, another indexed draw may
// reallocate the vector and leave the reference dangling, so copy the matrix if more drawing
// follows.
inline const d3dx::Matrix& worldAt(const gfx::DeviceState& d) { return d.transform(gfx::TransformState::World); }

}  // namespace world::testrig
