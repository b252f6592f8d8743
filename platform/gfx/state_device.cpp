/*
 * Keeps the fixed-function state of a device on the CPU and checks calls before a backend sees
 * them. The setters log the call through note, test its arguments and store the value in st; plain
 * state is not sent on, so a backend reads it from st when a draw arrives. Draws turn the bound
 * buffers or the caller's memory into a DrawCall, prove that the vertices and indices it names lie
 * inside that memory, and pass it to submitDraw. Clears, presents, resets, target changes and
 * cursors go through their own submit hooks. Draws need beginScene first, and present needs the
 * scene closed again.
 */
#include "platform/gfx/state_device.h"

#include <algorithm>
#include <cstring>

namespace gfx {

namespace {

// Highest light index accepted, so the lights map, which grows by one slot for each new index,
// stays at 4096 entries or fewer.
constexpr std::uint32_t kMaxLightIndex = 4095;
// Reported through standardCaps; checkDraw compares with the device's own caps, so a device built
// with other caps has another limit.
constexpr std::uint32_t kMaxPrimitives = 0xFFFFF;

bool validStage(std::uint32_t stage) { return stage < kMaxTextureStages; }

// What lightEnable puts in a slot that setLight never filled: a white directional light shining
// along +z.
Light defaultLight() {
    Light l;
    l.type = LightType::Directional;
    l.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    l.direction = {0.0f, 0.0f, 1.0f};
    return l;
}

}  // namespace

// The state of a device before the caller changes it. The viewport and depthIsAuto depend on the
// present parameters, so the constructor and reset must both fill them in after calling this.
DeviceState defaultDeviceState() {
    DeviceState s;
    for (int i = 0; i < kRenderStateCount; ++i) {
        s.renderStates[static_cast<std::size_t>(i)] = defaultRenderState(static_cast<RenderState>(i));
    }
    for (int stage = 0; stage < kMaxTextureStages; ++stage) {
        for (int i = 0; i < kStageStateCount; ++i) {
            // The stage is passed along with the state because a default can differ between
            // stages.
            s.stageStates[static_cast<std::size_t>(stage)][static_cast<std::size_t>(i)] =
                defaultStageState(stage, static_cast<StageState>(i));
        }
    }
    for (auto& m : s.transforms) {
        m = d3dx::matrixIdentity();
    }
    return s;
}

// The stage, light and clip plane limits come from the same constants that the setters test, so
// what is reported here and what is accepted stay in step. A single stream is reported because
// setStreamSource refuses every stream but 0.
Caps standardCaps() {
    Caps c;
    c.textureCaps = texturecaps::Alpha | texturecaps::Projected | texturecaps::CubeMap | texturecaps::MipMap;
    c.rasterCaps = rastercaps::FogTable | rastercaps::ZBias | rastercaps::MipMapLodBias;
    c.textureOpCaps = texopcaps::Disable | texopcaps::SelectArg1 | texopcaps::SelectArg2 | texopcaps::Modulate |
                      texopcaps::Modulate2x | texopcaps::Modulate4x | texopcaps::Add | texopcaps::AddSigned |
                      texopcaps::Subtract | texopcaps::BlendDiffuseAlpha | texopcaps::BlendTextureAlpha |
                      texopcaps::BlendFactorAlpha | texopcaps::BlendCurrentAlpha | texopcaps::BumpEnvMap |
                      texopcaps::DotProduct3;
    c.textureFilterCaps = filtercaps::MinPoint | filtercaps::MinLinear | filtercaps::MipPoint | filtercaps::MipLinear |
                          filtercaps::MagPoint | filtercaps::MagLinear;
    c.textureAddressCaps = addresscaps::Wrap | addresscaps::Mirror | addresscaps::Clamp | addresscaps::Border;
    c.maxTextureWidth = 4096;
    c.maxTextureHeight = 4096;
    c.maxTextureBlendStages = kMaxTextureStages;
    c.maxSimultaneousTextures = kMaxTextureStages;
    c.maxActiveLights = kMaxActiveLights;
    c.maxUserClipPlanes = kMaxClipPlanes;
    c.maxPrimitiveCount = kMaxPrimitives;
    c.maxVertexIndex = 0xFFFFFF;
    c.maxStreams = 1;
    c.maxPointSize = 64.0f;
    return c;
}

// Fills in the fields left at zero or Unknown and changes p in place, so the caller sees the
// values in use. A minimised window with a 0 x 0 client area gives a 1 x 1 back buffer, never an
// empty one.
void completePresentParameters(PresentParameters& p, std::uint32_t clientWidth, std::uint32_t clientHeight,
                               Format desktopFormat) {
    if (p.backBufferWidth == 0) {
        p.backBufferWidth = std::max(1u, clientWidth);
    }
    if (p.backBufferHeight == 0) {
        p.backBufferHeight = std::max(1u, clientHeight);
    }
    if (p.backBufferFormat == Format::Unknown) {
        p.backBufferFormat = desktopFormat;
    }
    if (p.backBufferCount == 0) {
        p.backBufferCount = 1;
    }
}

// Sizes need not be powers of two here, and each side has its own limit. Depth formats are refused
// even when usable, since they belong to depth-stencil surfaces.
Status checkTextureArgs(std::uint32_t width, std::uint32_t height, Format format, const Caps& caps) {
    if (width == 0 || height == 0 || width > caps.maxTextureWidth || height > caps.maxTextureHeight ||
        !formatUsable(format) || pixel::isDepth(format)) {
        return D3DERR_INVALIDCALL;
    }
    return S_OK;
}

StateDevice::StateDevice(const PresentParameters& p, const Caps& caps)
    : st(defaultDeviceState()), params(p), capabilities(caps) {
    // Reads the member params, which the initialiser list has already set. The sizes are used as
    // given, so they should have been completed beforehand.
    st.viewport = {0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f};
    st.depthIsAuto = params.enableAutoDepthStencil;
}

StateDevice::~StateDevice() { detachAll(); }

// Drops each binding of a resource that is going away. The same texture may sit in several stages,
// so the loop visits them all instead of stopping at the first match.
void StateDevice::resourceGone(TrackedResource* r) {
    for (auto& t : st.textures) {
        t.clearIf(r);
    }
    st.stream.clearIf(r);
    st.indices.clearIf(r);
    // A null r must not match a target slot that tracks nothing. The slots are emptied before the
    // backend is told, so it receives the targets that remain and lets go of the dying surface.
    if (r != nullptr && (st.renderTarget.tracked == r || st.depthTarget.tracked == r)) {
        st.renderTarget.clearIf(r);
        st.depthTarget.clearIf(r);
        (void)submitRenderTarget(st.renderTarget.object, st.depthTarget.object);
    }
}

// An empty render target slot means the back buffer, whose size is in params. setRenderTarget and
// setViewport rely on this for their bounds.
std::uint32_t StateDevice::targetWidth() const {
    return st.renderTarget.object != nullptr ? st.renderTarget.object->desc().width : params.backBufferWidth;
}

std::uint32_t StateDevice::targetHeight() const {
    return st.renderTarget.object != nullptr ? st.renderTarget.object->desc().height : params.backBufferHeight;
}

// Depth comes either from a surface bound by setRenderTarget or from the device's automatic
// buffer, and depthIsAuto tells that the latter is in use.
bool StateDevice::hasDepth() const { return st.depthTarget.object != nullptr || st.depthIsAuto; }

// ---- presentation -------------------------------------------------------------------

Status StateDevice::testCooperativeLevel() { return lost ? D3DERR_DEVICENOTRESET : S_OK; }

// The call is logged even when refused. A lost device is reported before an open scene, so the
// caller learns that it has to reset.
Status StateDevice::present() {
    note("present");
    if (lost) {
        return D3DERR_DEVICELOST;
    }
    if (sceneOpen) {
        return D3DERR_INVALIDCALL;
    }
    return submitPresent();
}

// Zero fields in newParams take the current back buffer's values: with an 800 x 600 buffer, a
// reset to 0 x 0 keeps 800 x 600, though the log line shows 0x0 because it is written first. If
// submitReset fails, the state, the old parameters and the lost flag stay as they were, but
// newParams has already been filled in.
Status StateDevice::reset(PresentParameters& newParams) {
    note("reset(%ux%u)", newParams.backBufferWidth, newParams.backBufferHeight);
    completePresentParameters(newParams, params.backBufferWidth, params.backBufferHeight, params.backBufferFormat);
    const Status s = submitReset(newParams);
    if (failed(s)) {
        return s;
    }
    params = newParams;
    for (auto& t : st.textures) t = {};
    // All state returns to its defaults and all bindings are dropped, so the caller must set
    // everything again. The viewport and depth flag have to follow this line, which would
    // overwrite them. cursorShown lies outside st and survives.
    st = defaultDeviceState();
    st.viewport = {0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f};
    st.depthIsAuto = params.enableAutoDepthStencil;
    lost = false;
    sceneOpen = false;
    return S_OK;
}

// Answers from the present parameters, so the size is that of the back buffer.
Status StateDevice::displayMode(DisplayMode& out) const {
    out = {params.backBufferWidth, params.backBufferHeight, params.fullScreenRefreshRateHz, params.backBufferFormat};
    return S_OK;
}

// ---- surfaces and targets ---------------------------------------------------------------

Status StateDevice::copyRects(Surface& source, const Rect* sourceRect, Surface& dest, std::int32_t destX,
                              std::int32_t destY) {
    // Copies through CPU locks on both surfaces, with no conversion, scaling or clipping. Formats
    // must match and have a whole number of bytes per pixel, because the row length is computed
    // from that number.
    note("copyRects");
    const SurfaceDesc sd = source.desc();
    const SurfaceDesc dd = dest.desc();
    if (sd.format != dd.format || pixel::bytesPerPixel(sd.format) == 0 || &source == &dest) {
        return D3DERR_INVALIDCALL;
    }
    const Rect whole{0, 0, static_cast<std::int32_t>(sd.width), static_cast<std::int32_t>(sd.height)};
    const Rect r = sourceRect != nullptr ? *sourceRect : whole;
    const std::int32_t w = r.right - r.left;
    const std::int32_t h = r.bottom - r.top;
    // A copy that does not fit is refused whole: 16 pixels wide at destX 120 would end at 136,
    // which is outside a 128-wide destination. The sign tests come first, so the casts to unsigned
    // see no negative position. The source rectangle goes to lockRect as it is.
    if (destX < 0 || destY < 0 || w <= 0 || h <= 0 || static_cast<std::uint32_t>(destX + w) > dd.width ||
        static_cast<std::uint32_t>(destY + h) > dd.height) {
        return D3DERR_INVALIDCALL;
    }
    LockedRect from;
    Status s = source.lockRect(from, &r, lock::ReadOnly);
    if (failed(s)) {
        return s;
    }
    const Rect to{destX, destY, destX + w, destY + h};
    LockedRect into;
    s = dest.lockRect(into, &to, 0);
    // The source is already locked here and has to be released, or later locks on it would fail.
    if (failed(s)) {
        (void)source.unlockRect();
        return s;
    }
    // Only the pixels of the rectangle are copied, while each surface steps by its own pitch. A
    // row of 10 four-byte pixels copies 40 bytes even if the rows lie 256 bytes apart.
    const auto rowBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(pixel::bytesPerPixel(sd.format));
    for (std::int32_t y = 0; y < h; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(into.bits) + static_cast<std::ptrdiff_t>(y) * into.pitch,
                    static_cast<const std::uint8_t*>(from.bits) + static_cast<std::ptrdiff_t>(y) * from.pitch,
                    rowBytes);
    }
    (void)dest.unlockRect();
    (void)source.unlockRect();
    return S_OK;
}

// A null colour keeps the current colour target, while a null depth means drawing without depth.
// Nothing is changed until both surfaces have passed their checks.
Status StateDevice::setRenderTarget(Surface* colour, Surface* depth) {
    note("setRenderTarget(%s, %s)", colour != nullptr ? "surface" : "keep", depth != nullptr ? "surface" : "none");
    if (colour != nullptr && (colour->desc().usage & usage::RenderTarget) == 0) {
        return D3DERR_INVALIDCALL;
    }
    if (depth != nullptr) {
        const SurfaceDesc dd = depth->desc();
        // The depth surface must cover the colour target that will be in force after the call: the
        // new one if given, otherwise the current one. An 800 x 600 depth surface serves a 256 x
        // 256 target but not a 1024 x 1024 one.
        const std::uint32_t w = colour != nullptr ? colour->desc().width : targetWidth();
        const std::uint32_t h = colour != nullptr ? colour->desc().height : targetHeight();
        if ((dd.usage & usage::DepthStencil) == 0 || dd.width < w || dd.height < h) {
            return D3DERR_INVALIDCALL;
        }
    }
    // Kept so that a refusal by the backend can be undone in full.
    const auto savedColour = st.renderTarget;
    const auto savedDepth = st.depthTarget;
    const bool savedAuto = st.depthIsAuto;
    if (colour != nullptr) {
        // The device's own back buffer is recorded as an empty slot, not as a bound surface, which
        // is how targetWidth and targetHeight recognise it.
        if (dynamic_cast<DeviceBufferSurface*>(colour) != nullptr) {
            st.renderTarget = {};
        } else {
            st.renderTarget.set(colour);
        }
    }
    // Depth is decided afresh on each call, so a caller that changes only the colour target must
    // pass its depth surface again to keep it.
    st.depthTarget = {};
    st.depthIsAuto = false;
    if (depth != nullptr) {
        if (dynamic_cast<DeviceBufferSurface*>(depth) != nullptr) {
            // Passing the device's own depth surface turns depth back on only if the device was
            // set up with an automatic buffer.
            st.depthIsAuto = params.enableAutoDepthStencil;
        } else {
            st.depthTarget.set(depth);
        }
    }
    const Status s = submitRenderTarget(st.renderTarget.object, st.depthTarget.object);
    // The old bindings are put back and submitted again, because the backend may have switched
    // part of the way before it failed.
    if (failed(s)) {
        st.renderTarget = savedColour;
        st.depthTarget = savedDepth;
        st.depthIsAuto = savedAuto;
        (void)submitRenderTarget(st.renderTarget.object, st.depthTarget.object);
        return s;
    }
    // The viewport always becomes the whole of the target, even when the colour target was kept,
    // so a caller's own viewport must be set after this call.
    st.viewport = {0, 0, targetWidth(), targetHeight(), 0.0f, 1.0f};
    return S_OK;
}

// ---- scene --------------------------------------------------------------------------------

Status StateDevice::beginScene() {
    note("beginScene");
    // Scenes do not nest: a second beginScene fails and leaves the first one open.
    if (sceneOpen) {
        return D3DERR_INVALIDCALL;
    }
    sceneOpen = true;
    return S_OK;
}

// Closing a scene that is not open is an error. After success, draws are refused until the next
// beginScene.
Status StateDevice::endScene() {
    note("endScene");
    if (!sceneOpen) {
        return D3DERR_INVALIDCALL;
    }
    sceneOpen = false;
    return S_OK;
}

// Works inside or outside a scene. Asking for depth or stencil without a depth buffer fails the
// whole clear, colour included.
Status StateDevice::clear(std::uint32_t rectCount, const Rect* rects, std::uint32_t flags, std::uint32_t argb,
                          float z, std::uint32_t stencil) {
    note("clear(%u rects, flags %u, 0x%08X, %g, %u)", rectCount, flags, argb, static_cast<double>(z), stencil);
    if (flags == 0 || (flags & ~(clearflag::Target | clearflag::ZBuffer | clearflag::Stencil)) != 0 ||
        (rectCount != 0 && rects == nullptr) || rectCount > 4096) {
        return D3DERR_INVALIDCALL;
    }
    if ((flags & (clearflag::ZBuffer | clearflag::Stencil)) != 0 && !hasDepth()) {
        return D3DERR_INVALIDCALL;
    }
    // Written as a negated range so that NaN is refused too. z is tested even when only the colour
    // is cleared, so a clear of the target with z = 2 fails.
    if (!(z >= 0.0f && z <= 1.0f)) {
        return D3DERR_INVALIDCALL;
    }
    return submitClear(rectCount, rects, flags, argb, z, stencil);
}

// ---- state --------------------------------------------------------------------------------

Status StateDevice::setTransform(TransformState which, const d3dx::Matrix& m) {
    note("setTransform(%s)", transformName(which));
    // Count is one past the last transform, so this test keeps the array access below in range.
    if (which >= TransformState::Count) {
        return D3DERR_INVALIDCALL;
    }
    st.transforms[static_cast<int>(which)] = m;
    return S_OK;
}

Status StateDevice::getTransform(TransformState which, d3dx::Matrix& out) const {
    if (which >= TransformState::Count) {
        return D3DERR_INVALIDCALL;
    }
    out = st.transforms[static_cast<int>(which)];
    return S_OK;
}

Status StateDevice::setViewport(const Viewport& vp) {
    note("setViewport(%u, %u, %u, %u, %g, %g)", vp.x, vp.y, vp.width, vp.height, static_cast<double>(vp.minZ),
         static_cast<double>(vp.maxZ));
    // Summed in 64 bits because 32-bit sums can wrap: x = 0xFFFFFFFF with width 2 would give 1 and
    // pass the bounds test.
    const std::uint64_t right = static_cast<std::uint64_t>(vp.x) + vp.width;
    const std::uint64_t bottom = static_cast<std::uint64_t>(vp.y) + vp.height;
    // The viewport must lie wholly inside the current target and is not clipped to it. NaN depths
    // fail the negated test, while minZ greater than maxZ is accepted.
    if (vp.width == 0 || vp.height == 0 || right > targetWidth() || bottom > targetHeight() ||
        !(vp.minZ >= 0.0f && vp.minZ <= 1.0f && vp.maxZ >= 0.0f && vp.maxZ <= 1.0f)) {
        return D3DERR_INVALIDCALL;
    }
    st.viewport = vp;
    return S_OK;
}

Status StateDevice::getViewport(Viewport& out) const {
    out = st.viewport;
    return S_OK;
}

Status StateDevice::setMaterial(const Material& m) {
    note("setMaterial(diffuse %g %g %g %g)", static_cast<double>(m.diffuse.r), static_cast<double>(m.diffuse.g),
         static_cast<double>(m.diffuse.b), static_cast<double>(m.diffuse.a));
    st.material = m;
    return S_OK;
}

Status StateDevice::getMaterial(Material& out) const {
    out = st.material;
    return S_OK;
}

// Replaces only the light's values, so a light that is enabled stays enabled. The type test relies
// on Point being the lowest and Directional the highest value of LightType.
Status StateDevice::setLight(std::uint32_t index, const Light& light) {
    note("setLight(%u)", index);
    if (index > kMaxLightIndex || light.type < LightType::Point || light.type > LightType::Directional) {
        return D3DERR_INVALIDCALL;
    }
    st.lights[index].light = light;
    return S_OK;
}

// An index that neither setLight nor lightEnable has touched is an error, not a default light.
Status StateDevice::getLight(std::uint32_t index, Light& out) const {
    const auto it = st.lights.find(index);
    if (it == st.lights.end()) {
        return D3DERR_INVALIDCALL;
    }
    out = it->second.light;
    return S_OK;
}

// Naming an unknown index creates its slot with the default light, even when disabling, so
// getLight on that index succeeds afterwards.
Status StateDevice::lightEnable(std::uint32_t index, bool enable) {
    note("lightEnable(%u, %d)", index, enable ? 1 : 0);
    if (index > kMaxLightIndex) {
        return D3DERR_INVALIDCALL;
    }
    auto it = st.lights.find(index);
    if (it == st.lights.end()) {
        it = st.lights.emplace(index, LightSlot{defaultLight(), false}).first;
    }
    // The limit is tested only when a light goes from off to on. With kMaxActiveLights lights on,
    // enabling one of them again succeeds, while enabling another is refused and stays off.
    if (enable && !it->second.enabled) {
        const auto active = std::count_if(st.lights.begin(), st.lights.end(),
                                          [](const auto& entry) { return entry.second.enabled; });
        if (active >= kMaxActiveLights) {
            return D3DERR_INVALIDCALL;
        }
    }
    it->second.enabled = enable;
    return S_OK;
}

Status StateDevice::getLightEnable(std::uint32_t index, bool& out) const {
    const auto it = st.lights.find(index);
    if (it == st.lights.end()) {
        return D3DERR_INVALIDCALL;
    }
    out = it->second.enabled;
    return S_OK;
}

Status StateDevice::setClipPlane(std::uint32_t index, const d3dx::Plane& plane) {
    note("setClipPlane(%u)", index);
    if (index >= kMaxClipPlanes) {
        return D3DERR_INVALIDCALL;
    }
    st.clipPlanes[index] = plane;
    return S_OK;
}

Status StateDevice::getClipPlane(std::uint32_t index, d3dx::Plane& out) const {
    if (index >= kMaxClipPlanes) {
        return D3DERR_INVALIDCALL;
    }
    out = st.clipPlanes[index];
    return S_OK;
}

// Checks the state's number but not the value, which is stored as raw bits. Nothing is submitted
// here; a backend has to pick up the change at its next draw.
Status StateDevice::setRenderState(RenderState state, std::uint32_t value) {
    note("setRenderState(%s, %u)", renderStateName(state), value);
    if (state >= RenderState::Count) {
        return D3DERR_INVALIDCALL;
    }
    st.renderStates[static_cast<int>(state)] = value;
    return S_OK;
}

Status StateDevice::getRenderState(RenderState state, std::uint32_t& out) const {
    if (state >= RenderState::Count) {
        return D3DERR_INVALIDCALL;
    }
    out = st.rs(state);
    return S_OK;
}

// Null unbinds the stage. The binding does not keep the texture alive: a texture destroyed while
// bound is taken out by resourceGone.
Status StateDevice::setTexture(std::uint32_t stage, BaseTexture* texture) {
    note("setTexture(%u, %s)", stage, texture != nullptr ? "texture" : "null");
    if (!validStage(stage)) {
        return D3DERR_INVALIDCALL;
    }
    st.textures[stage].set(texture);
    return S_OK;
}

// Gives the bound pointer itself, or null for an empty stage. The caller does not own it and must
// not delete it.
Status StateDevice::getTexture(std::uint32_t stage, BaseTexture*& out) const {
    if (!validStage(stage)) {
        return D3DERR_INVALIDCALL;
    }
    out = st.textures[stage].object;
    return S_OK;
}

Status StateDevice::setTextureStageState(std::uint32_t stage, StageState state, std::uint32_t value) {
    note("setTextureStageState(%u, %s, %u)", stage, stageStateName(state), value);
    if (!validStage(stage) || state >= StageState::Count) {
        return D3DERR_INVALIDCALL;
    }
    st.stageStates[stage][static_cast<int>(state)] = value;
    return S_OK;
}

Status StateDevice::getTextureStageState(std::uint32_t stage, StageState state, std::uint32_t& out) const {
    if (!validStage(stage) || state >= StageState::Count) {
        return D3DERR_INVALIDCALL;
    }
    out = st.ts(static_cast<int>(stage), state);
    return S_OK;
}

// ---- vertices and draws ---------------------------------------------------------------------

Status StateDevice::setVertexShader(std::uint32_t fvfFormat) {
    note("setVertexShader(0x%X)", fvfFormat);
    // Only vertex format codes are accepted. A code whose stride comes out as 0 describes no
    // usable vertex, and the draws depend on a stride above 0.
    if (fvfStride(fvfFormat) == 0 || fvfTexCount(fvfFormat) > kMaxTextureStages) {
        return D3DERR_INVALIDCALL;
    }
    st.vertexShader = fvfFormat;
    return S_OK;
}

Status StateDevice::getVertexShader(std::uint32_t& out) const {
    out = st.vertexShader;
    return S_OK;
}

// The stride is not compared with the vertex format here, since the format may still change before
// the draw; the draws make that test.
Status StateDevice::setStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t strideBytes) {
    note("setStreamSource(%u, %s, %u)", stream, buffer != nullptr ? "buffer" : "null", strideBytes);
    if (stream != 0) {
        return D3DERR_INVALIDCALL;
    }
    st.stream.set(buffer);
    st.streamStride = strideBytes;
    return S_OK;
}

// baseVertexIndex is kept for drawIndexedPrimitive, which applies it by moving the start of the
// vertices and leaves the indices as they are.
Status StateDevice::setIndices(IndexBuffer* buffer, std::uint32_t baseVertexIndex) {
    note("setIndices(%s, %u)", buffer != nullptr ? "buffer" : "null", baseVertexIndex);
    st.indices.set(buffer);
    st.baseVertexIndex = baseVertexIndex;
    return S_OK;
}

// The tests shared by all four draws. The last one also catches a draw made before a vertex format
// with a usable stride is in force.
Status StateDevice::checkDraw(PrimitiveType type, std::uint32_t primitiveCount) const {
    if (!sceneOpen || primitiveCount == 0 || primitiveCount > capabilities.maxPrimitiveCount ||
        type < PrimitiveType::PointList || type > PrimitiveType::TriangleFan) {
        return D3DERR_INVALIDCALL;
    }
    const int stride = fvfStride(st.vertexShader);
    return stride == 0 ? D3DERR_INVALIDCALL : S_OK;
}

// Reads each index that the draw uses, so a backend can follow them without bounds tests of its
// own. They count from d.vertices: with a vertexCount of 4, index 3 passes and index 4 fails the
// whole draw.
Status StateDevice::checkIndices(const DrawCall& d) const {
    for (std::uint32_t i = 0; i < d.indexCount; ++i) {
        const std::uint32_t index = d.indexFormat == IndexFormat::Index16
                                        ? static_cast<const std::uint16_t*>(d.indices)[i]
                                        : static_cast<const std::uint32_t*>(d.indices)[i];
        if (index >= d.vertexCount) {
            return D3DERR_INVALIDCALL;
        }
    }
    return S_OK;
}

Status StateDevice::drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) {
    note("drawPrimitive(%u, %u, %u)", static_cast<unsigned>(type), startVertex, primitiveCount);
    Status s = checkDraw(type, primitiveCount);
    VertexBuffer* vb = st.stream.object;
    // The stride may exceed the size of the vertex format, which leaves unused bytes between
    // vertices, but may not fall short of it.
    if (failed(s) || vb == nullptr || st.streamStride < static_cast<std::uint32_t>(fvfStride(st.vertexShader))) {
        return D3DERR_INVALIDCALL;
    }
    const auto* memory = dynamic_cast<MemoryVertexBuffer*>(vb);
    // Counted in 64 bits to avoid wrapping. Two listed triangles from startVertex 10 need 10 + 6 =
    // 16 vertices, so a stride of 28 requires a buffer of at least 448 bytes.
    const std::uint64_t needed = static_cast<std::uint64_t>(startVertex) + primitiveVertexCount(type, primitiveCount);
    if (memory == nullptr || needed * st.streamStride > vb->length()) {
        return D3DERR_INVALIDCALL;
    }
    DrawCall d;
    d.type = type;
    d.primitiveCount = primitiveCount;
    d.fvf = st.vertexShader;
    d.stride = st.streamStride;
    // Fits in 32 bits because the test above has shown that it does not pass the buffer's length.
    d.vertexOffsetBytes = startVertex * st.streamStride;
    d.vertices = memory->bytes().data() + d.vertexOffsetBytes;
    d.vertexCount = primitiveVertexCount(type, primitiveCount);
    d.vertexBuffer = vb;
    return submitDraw(d);
}

Status StateDevice::drawIndexedPrimitive(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                         std::uint32_t startIndex, std::uint32_t primitiveCount) {
    note("drawIndexedPrimitive(%u, %u, %u, %u, %u)", static_cast<unsigned>(type), minIndex, vertexCount, startIndex,
         primitiveCount);
    Status s = checkDraw(type, primitiveCount);
    VertexBuffer* vb = st.stream.object;
    IndexBuffer* ib = st.indices.object;
    if (failed(s) || vb == nullptr || ib == nullptr ||
        st.streamStride < static_cast<std::uint32_t>(fvfStride(st.vertexShader))) {
        return D3DERR_INVALIDCALL;
    }
    const auto* vmem = dynamic_cast<MemoryVertexBuffer*>(vb);
    const auto* imem = dynamic_cast<MemoryIndexBuffer*>(ib);
    const std::uint32_t indexSize = ib->indexFormat() == IndexFormat::Index16 ? 2 : 4;
    const std::uint32_t indexCount = primitiveVertexCount(type, primitiveCount);
    // The end of the index range in bytes: two listed triangles from startIndex 6 with 16-bit
    // indices end at (6 + 6) * 2 = 24.
    const std::uint64_t indexEnd = (static_cast<std::uint64_t>(startIndex) + indexCount) * indexSize;
    const std::uint64_t vertexStart = static_cast<std::uint64_t>(st.baseVertexIndex) * st.streamStride;
    if (vmem == nullptr || imem == nullptr || indexEnd > ib->length() || vertexStart > vb->length()) {
        return D3DERR_INVALIDCALL;
    }
    DrawCall d;
    d.type = type;
    d.primitiveCount = primitiveCount;
    d.fvf = st.vertexShader;
    d.stride = st.streamStride;
    d.vertexOffsetBytes = static_cast<std::uint32_t>(vertexStart);
    d.vertices = vmem->bytes().data() + vertexStart;
    // Counts the whole vertices from the base to the end of the buffer, not the caller's
    // vertexCount, which is only logged, like minIndex. With 1000 bytes, stride 32 and base 10,
    // the start is 320 and 680 / 32 gives 21 vertices. The stride is not 0, as the checks above
    // compared it with the format's.
    d.vertexCount = static_cast<std::uint32_t>((vb->length() - vertexStart) / st.streamStride);
    d.indexOffsetBytes = startIndex * indexSize;
    d.indices = imem->bytes().data() + d.indexOffsetBytes;
    d.indexFormat = ib->indexFormat();
    d.indexCount = indexCount;
    d.vertexBuffer = vb;
    d.indexBuffer = ib;
    (void)minIndex;
    (void)vertexCount;
    // Must come after the pointers and counts are filled in, as it reads them from d. A base at
    // the very end of the buffer leaves 0 vertices, so the first index fails here.
    s = checkIndices(d);
    return failed(s) ? s : submitDraw(d);
}

Status StateDevice::drawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount, const void* vertices,
                                    std::uint32_t strideBytes) {
    note("drawPrimitiveUP(%u, %u, %u)", static_cast<unsigned>(type), primitiveCount, strideBytes);
    const Status s = checkDraw(type, primitiveCount);
    if (failed(s) || vertices == nullptr || strideBytes < static_cast<std::uint32_t>(fvfStride(st.vertexShader))) {
        return D3DERR_INVALIDCALL;
    }
    // Drawing from the caller's memory unbinds the vertex and index buffers, so they must be set
    // again before the next buffer draw. A call refused above leaves them bound.
    st.stream = {};
    st.indices = {};
    DrawCall d;
    d.type = type;
    d.primitiveCount = primitiveCount;
    d.fvf = st.vertexShader;
    d.stride = strideBytes;
    // Points into the caller's memory, which need not outlive the call, so a backend must use or
    // copy it before submitDraw returns. A list of 2 triangles with stride 28 reads 6 * 28 = 168
    // bytes.
    d.vertices = static_cast<const std::uint8_t*>(vertices);
    d.vertexCount = primitiveVertexCount(type, primitiveCount);
    return submitDraw(d);
}

Status StateDevice::drawIndexedPrimitiveUP(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                           std::uint32_t primitiveCount, const void* indices, IndexFormat indexFormat,
                                           const void* vertices, std::uint32_t strideBytes) {
    note("drawIndexedPrimitiveUP(%u, %u, %u, %u)", static_cast<unsigned>(type), minIndex, vertexCount,
         primitiveCount);
    Status s = checkDraw(type, primitiveCount);
    if (failed(s) || vertices == nullptr || indices == nullptr || vertexCount == 0 ||
        strideBytes < static_cast<std::uint32_t>(fvfStride(st.vertexShader))) {
        return D3DERR_INVALIDCALL;
    }
    // The buffers are unbound before the indices are checked, so a draw refused for a bad index
    // has already lost its bindings.
    st.stream = {};
    st.indices = {};
    DrawCall d;
    d.type = type;
    d.primitiveCount = primitiveCount;
    d.fvf = st.vertexShader;
    d.stride = strideBytes;
    d.vertices = static_cast<const std::uint8_t*>(vertices);
    // The caller's memory holds vertices minIndex .. minIndex + vertexCount - 1.
    d.vertexCount = minIndex + vertexCount;
    d.indices = indices;
    d.indexFormat = indexFormat;
    d.indexCount = primitiveVertexCount(type, primitiveCount);
    // Indices count from the start of vertices, not from minIndex: with minIndex 4 and vertexCount
    // 4 the limit is 8, and index 8 is refused.
    s = checkIndices(d);
    return failed(s) ? s : submitDraw(d);
}

// ---- cursor ---------------------------------------------------------------------------------

Status StateDevice::setCursorProperties(std::uint32_t hotX, std::uint32_t hotY, Surface& image) {
    note("setCursorProperties(%u, %u)", hotX, hotY);
    const SurfaceDesc d = image.desc();
    // The hot spot must be a pixel of the image: in a 32 x 32 cursor, 31 is the largest value for
    // either coordinate.
    if (d.format != Format::A8R8G8B8 || hotX >= d.width || hotY >= d.height) {
        return D3DERR_INVALIDCALL;
    }
    LockedRect locked;
    Status s = image.lockRect(locked, nullptr, lock::ReadOnly);
    if (failed(s)) {
        return s;
    }
    // The backend gets a copy of its own, so the surface can be unlocked before the submit, and
    // later changes to it do not alter the cursor.
    ImageLevel copy = makeImageLevel(Format::A8R8G8B8, d.width, d.height);
    for (std::uint32_t y = 0; y < d.height; ++y) {
        // Copied row by row because the locked surface may have a different pitch from the copy.
        std::memcpy(copy.bytes.data() + static_cast<std::size_t>(y) * copy.pitch,
                    static_cast<const std::uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch,
                    static_cast<std::size_t>(copy.pitch));
    }
    (void)image.unlockRect();
    return submitCursor(hotX, hotY, copy);
}

// Returns the previous setting, so a caller can restore it. This is a flag, not a counter: after
// two hides, one show is enough.
bool StateDevice::showCursor(bool show) {
    note("showCursor(%d)", show ? 1 : 0);
    const bool before = cursorShown;
    cursorShown = show;
    return before;
}

}  // namespace gfx
