/*
 * Builds the renderer, its device and the state layer as one unit and tears them down as one.
 * Start-up goes through create, which tries a windowed device and reports the failed step to its
 * caller. A later rebuild goes through recreate, which follows the settings, falls back from full
 * screen to a window and, if that fails too, sets the quit flag. Both clear the old pair before
 * makeRenderer runs and again after a failure, so no half-built renderer stays behind.
 */
#include "app/renderer_host.h"

#include "app/language_entries.h"
#include "app/process_flags.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/window_proc.h"
#include "platform/base/log.h"
#include "platform/window/app_window.h"

namespace app {

namespace {
}

bool usableDesktopFormat(gfx::Format f) {
    return f == gfx::Format::A8R8G8B8 || f == gfx::Format::X8R8G8B8 || f == gfx::Format::R5G6B5 ||
           f == gfx::Format::X1R5G5B5;
}

RendererHost::RendererHost(window::AppWindow& w, SystemFactory factory, RendererReady onReady,
                           render::DefaultFontFactory font)
    : window(w), systemFactory(std::move(factory)), ready(std::move(onReady)), defaultFont(std::move(font)) {}

RendererHost::~RendererHost() { destroy(); }

void RendererHost::destroy() {
    // The layer holds the renderer's device: it goes first.
    layer.reset();
    rendererPtr.reset();
}

Status RendererHost::makeRenderer(bool fullScreen, Step& failed) {
    const Settings& s = globalSettings();
    rendererPtr = std::make_unique<render::Renderer>(&window);
    // The default font is made with the device, so its maker must be known first.
    if (defaultFont) rendererPtr->setDefaultFontFactory(defaultFont);
    Status st = rendererPtr->createD3D(systemFactory ? systemFactory() : nullptr);
    if (st != S_OK) {
        failed = Step::GraphicsSystem;
        return st;
    }
    gfx::DisplayMode desktop;
    // Only a windowed device has to live with the desktop's format, so full screen skips this
    // test. When the desktop mode cannot be read the test is passed over too, and createDevice
    // decides.
    if (!fullScreen && rendererPtr->graphicsSystem()->adapterDisplayMode(0, desktop) == S_OK &&
        !usableDesktopFormat(desktop.format)) {
        failed = Step::DisplayFormat;
        return D3DERR_NOTAVAILABLE;
    }
    // Negative indices become 0, and a window stays on the default adapter: with adapterIndex 2,
    // full screen uses adapter 2 and windowed uses 0.
    const auto mode = static_cast<std::uint32_t>(s.displayModeIndex < 0 ? 0 : s.displayModeIndex);
    const auto adapter = static_cast<std::uint32_t>(fullScreen && s.adapterIndex > 0 ? s.adapterIndex : 0);
    st = rendererPtr->createDevice(fullScreen, mode, adapter, s.immediatePresentation);
    if (st != S_OK) {
        failed = Step::Device;
        return st;
    }
    // Runs only once the device exists, and before the layer is built on the renderer.
    if (ready) ready(*rendererPtr);
    layer = std::make_unique<render::RenderStateLayer>(*rendererPtr);
    return S_OK;
}

Status RendererHost::create(Step& failed) {
    failed = Step::None;
    destroy();
    const Status st = makeRenderer(false, failed);
    if (st != S_OK) destroy();
    return st;
}

bool RendererHost::hasDevice() const { return rendererPtr != nullptr && rendererPtr->device() != nullptr; }

Status RendererHost::present() { return hasDevice() ? rendererPtr->present() : D3DERR_INVALIDCALL; }

Status RendererHost::testCooperativeLevel() {
    // Without a device the answer is "lost", not a success code, so a caller cannot take the
    // missing device for a working one.
    return hasDevice() ? rendererPtr->device()->testCooperativeLevel() : D3DERR_DEVICELOST;
}

std::uint32_t RendererHost::backBufferWidth() const {
    return hasDevice() ? static_cast<std::uint32_t>(rendererPtr->screenWidth()) : 0;
}

std::uint32_t RendererHost::backBufferHeight() const {
    return hasDevice() ? static_cast<std::uint32_t>(rendererPtr->screenHeight()) : 0;
}

void RendererHost::recreate() {
    Settings& s = globalSettings();
    const bool fullScreen = !s.windowed;
    destroy();
    Step failed = Step::None;
    Status st = makeRenderer(fullScreen, failed);
    if (st != S_OK && fullScreen) {
        // A full-screen mode the display no longer takes: go on in a window.
        qxlog::write(qxlog::Level::Warning, "app", "full-screen device failed (%s); going on windowed",
                     statusText(st));
        destroy();
        // Changes the shared settings, not just this attempt, so later rebuilds start windowed as
        // well.
        s.windowed = true;
        st = makeRenderer(false, failed);
    }
    if (st != S_OK) {
        qxlog::write(qxlog::Level::Error, "app", "the graphics device cannot be made again: %s", statusText(st));
        destroy();
        showStartupError(lang::kDeviceFailed, st);
        loopFlags().quitRequested = true;
        return;
    }
    // The new device may have brought a new client size, so windowed mode measures it again; full
    // screen instead has to tell the new device to show its cursor.
    if (s.windowed) {
        trackWindowSize();
    } else if (windowPermissions().cursorShown) {
        showDeviceCursor(true);
    }
    qxlog::write(qxlog::Level::Info, "app", "graphics device made again: %ux%u, %s", backBufferWidth(),
                 backBufferHeight(), s.windowed ? "windowed" : "full screen");
}

void RendererHost::showDeviceCursor(bool shown) {
    if (hasDevice()) (void)rendererPtr->device()->showCursor(shown);
}

// The window system's cursor follows the pointer by itself on this platform.
void RendererHost::moveDeviceCursor(std::int32_t, std::int32_t) {}

}  // namespace app
