/*
 * Maps SDL displays, display modes and windows onto a Direct3D-style adapter interface, and opens
 * OpenGL devices on it. The constructor records whether SDL video came up. A failed start makes
 * the adapter count zero, so the bounds check opening the adapter queries and device creation then
 * refuses every index. Format checks are answered from the GL format tables without a context.
 * Device creation runs in a fixed order: complete the parameters, settle the window mode, create
 * the context, make it current, then build the device on it.
 */
#include "platform/gfx/gl/gl_system.h"

#include <SDL.h>

#include "platform/base/log.h"
#include "platform/gfx/gl/gl_device.h"
#include "platform/gfx/gl/gl_resources.h"
#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"

namespace gfx::gl {

namespace {

// Layouts without an exact counterpart are reduced to their depth: 16 bits per pixel reports
// R5G6B5, and the rest, 24-bit modes included, report X8R8G8B8.
Format displayFormat(Uint32 sdlFormat) {
    switch (sdlFormat) {
    case SDL_PIXELFORMAT_ARGB8888: return Format::A8R8G8B8;
    case SDL_PIXELFORMAT_RGB565: return Format::R5G6B5;
    case SDL_PIXELFORMAT_RGB555: return Format::X1R5G5B5;
    default: return SDL_BITSPERPIXEL(sdlFormat) == 16 ? Format::R5G6B5 : Format::X8R8G8B8;
    }
}

// SDL uses signed fields and reports an unknown refresh rate as 0; clamping first keeps a negative
// value from wrapping to a huge unsigned one.
DisplayMode fromSdl(const SDL_DisplayMode& m) {
    DisplayMode d;
    d.width = m.w > 0 ? static_cast<std::uint32_t>(m.w) : 0;
    d.height = m.h > 0 ? static_cast<std::uint32_t>(m.h) : 0;
    d.refreshRate = m.refresh_rate > 0 ? static_cast<std::uint32_t>(m.refresh_rate) : 0;
    d.format = displayFormat(m.format);
    return d;
}

// Takes the first mode in SDL's order with the exact size; a requested rate of 0 accepts any rate.
// The back buffer format is not compared. A negative count from a failed SDL call skips the loop
// and returns false, leaving `out` untouched.
bool findSdlMode(int display, const PresentParameters& p, SDL_DisplayMode& out) {
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) == 0 && static_cast<std::uint32_t>(m.w) == p.backBufferWidth &&
            static_cast<std::uint32_t>(m.h) == p.backBufferHeight &&
            (p.fullScreenRefreshRateHz == 0 || static_cast<std::uint32_t>(m.refresh_rate) == p.fullScreenRefreshRateHz)) {
            out = m;
            return true;
        }
    }
    return false;
}

}  // namespace

GlGraphicsSystem::GlGraphicsSystem() {
    videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!videoStarted) {
        qxlog::write(qxlog::Level::Error, "gfx", "cannot start SDL video: %s", SDL_GetError());
    }
}

// SDL counts subsystem starts, so only a start that succeeded may be paired with a quit.
GlGraphicsSystem::~GlGraphicsSystem() {
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::uint32_t GlGraphicsSystem::adapterCount() const {
    if (!videoStarted) return 0;
    const int n = SDL_GetNumVideoDisplays();
    return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

std::uint32_t GlGraphicsSystem::adapterModeCount(std::uint32_t adapter) const {
    if (adapter >= adapterCount()) return 0;
    const int n = SDL_GetNumDisplayModes(static_cast<int>(adapter));
    return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

Status GlGraphicsSystem::enumAdapterModes(std::uint32_t adapter, std::uint32_t mode, DisplayMode& out) const {
    if (adapter >= adapterCount() || mode >= adapterModeCount(adapter)) return D3DERR_INVALIDCALL;
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(static_cast<int>(adapter), static_cast<int>(mode), &m) != 0) return D3DERR_INVALIDCALL;
    out = fromSdl(m);
    return S_OK;
}

// Reports the desktop's mode, which stays the same while a full-screen window has switched the
// display.
Status GlGraphicsSystem::adapterDisplayMode(std::uint32_t adapter, DisplayMode& out) const {
    if (adapter >= adapterCount()) return D3DERR_INVALIDCALL;
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &m) != 0) return D3DERR_NOTAVAILABLE;
    out = fromSdl(m);
    return S_OK;
}

// Depth-stencil usage is tested first, then render target; the resource type matters only when
// neither bit is set. The adapter format has no influence.
Status GlGraphicsSystem::checkDeviceFormat(std::uint32_t adapter, Format, std::uint32_t usageBits,
                                           ResourceType resource, Format checkFormat) const {
    if (adapter >= adapterCount()) return D3DERR_INVALIDCALL;
    if ((usageBits & usage::DepthStencil) != 0) {
        GLenum internal = 0;
        return glDepthFormat(checkFormat, internal) ? S_OK : D3DERR_NOTAVAILABLE;
    }
    if ((usageBits & usage::RenderTarget) != 0) {
        return renderable(checkFormat) ? S_OK : D3DERR_NOTAVAILABLE;
    }
    if (resource == ResourceType::VertexBuffer || resource == ResourceType::IndexBuffer) return S_OK;
    // Block-compressed formats depend on the context; without a device they are
    // reported as missing, so that loaders decode them to plain pixels.
    GlFormat glf;
    return glFormat(checkFormat, false, glf) ? S_OK : D3DERR_NOTAVAILABLE;
}

Status GlGraphicsSystem::checkDepthStencilMatch(std::uint32_t adapter, Format, Format renderTargetFormat,
                                                Format depthFormat) const {
    if (adapter >= adapterCount()) return D3DERR_INVALIDCALL;
    GLenum internal = 0;
    // The two formats are judged separately; no pairing of supported formats is refused.
    return renderable(renderTargetFormat) && glDepthFormat(depthFormat, internal) ? S_OK : D3DERR_NOTAVAILABLE;
}

Status GlGraphicsSystem::deviceCaps(std::uint32_t adapter, Caps& out) const {
    if (adapter >= adapterCount()) return D3DERR_INVALIDCALL;
    out = standardCaps();
    out.adapterOrdinal = adapter;
    return S_OK;
}

Status GlGraphicsSystem::createDevice(std::uint32_t adapter, window::Window* focusWindow, std::uint32_t,
                                      PresentParameters& params, std::unique_ptr<Device>& out) {
    if (adapter >= adapterCount() || focusWindow == nullptr || focusWindow->nativeHandle() == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    auto* window = static_cast<SDL_Window*>(focusWindow->nativeHandle());
    DisplayMode desktop;
    // A failed query leaves only the format to be replaced, as nothing else of `desktop` is used.
    if (failed(adapterDisplayMode(adapter, desktop))) desktop.format = Format::X8R8G8B8;
    completePresentParameters(params, focusWindow->clientWidth(), focusWindow->clientHeight(), desktop.format);
    if (!params.windowed) {
        SDL_DisplayMode mode;
        // The mode has to be set on the window first, because SDL_WINDOW_FULLSCREEN switches to
        // the window's stored display mode.
        if (!findSdlMode(static_cast<int>(adapter), params, mode) || SDL_SetWindowDisplayMode(window, &mode) != 0 ||
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
            qxlog::write(qxlog::Level::Error, "gfx", "cannot switch to full screen: %s", SDL_GetError());
            return D3DERR_NOTAVAILABLE;
        }
    } else {
        SDL_SetWindowFullscreen(window, 0);
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        qxlog::write(qxlog::Level::Error, "gfx", "cannot create an OpenGL 3.3 context: %s", SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    // The swap interval belongs to the current context, so this must come before the next call.
    // Immediate presentation gives interval 0; other values wait for one vertical blank.
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(params.fullScreenPresentationInterval == presentinterval::Immediate ? 0 : 1);
    auto device = GlDevice::create(window, context, params, adapter);
    if (device == nullptr) {
        return D3DERR_NOTAVAILABLE;
    }
    out = std::move(device);
    return S_OK;
}

}  // namespace gfx::gl
