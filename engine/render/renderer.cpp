/*
 * Opens a graphics device for the full screen or a window, then passes clears, presents, default
 * text and the cursor on to it. createD3D comes first, because createDevice fails without a
 * graphics system, and a font factory has to be set before createDevice, the only path that builds
 * the default font. createDevice fills one set of present parameters, creates the device from it
 * and lets finishDeviceSetup read back the buffer size, caps and mode lists. Adapter queries need
 * only the graphics system, not a device.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cstring>

#include "platform/window/window.h"

namespace render {

// Each limit belongs to the next step up: a 1024 x 768 buffer has 768 as its smaller side, which
// is not below 768, so it gets 10 and not 8.
int defaultFontHeight(int m) {
    if (m < 300) return 5;
    if (m < 480) return 6;
    if (m < 600) return 7;
    if (m < 768) return 8;
    if (m < 1200) return 10;
    return 12;
}

Renderer::Renderer(window::Window* w) : window(w) {
    // Unused entries hold -1, which no real width, height or rate equals; sizeEntries and
    // refreshEntries say how many entries at the front are filled.
    widths.fill(-1);
    heights.fill(-1);
    rates.fill(-1);
}

Renderer::~Renderer() {
    // Fonts and the back buffer depend on the device, and the device on the graphics system, so
    // they are released in that order. A new member that holds device objects belongs above
    // dev.reset().
    defaultFont.reset();
    for (auto& slot : fontSlots) slot.reset();
    backBuffer.reset();
    dev.reset();
    system.reset();
}

Status Renderer::createD3D(std::unique_ptr<gfx::GraphicsSystem> s) {
    if (s == nullptr) return E_FAIL;
    system = std::move(s);
    return S_OK;
}

// modeIndex counts within the adapter's own mode enumeration, the same numbering findDisplayMode
// returns. On failure p is left as it came in.
Status Renderer::buildFullScreenParameters(std::uint32_t modeIndex, std::uint32_t adapterIndex, bool immediate,
                                           gfx::PresentParameters& p) const {
    gfx::DisplayMode mode;
    const Status s = system->enumAdapterModes(adapterIndex, modeIndex, mode);
    if (failed(s)) return s;
    p.backBufferWidth = mode.width;
    p.backBufferHeight = mode.height;
    p.backBufferFormat = mode.format;
    p.backBufferCount = 1;
    // With Discard the back buffer's contents are undefined after a present, so a frame cannot
    // build on the one before.
    p.swapEffect = gfx::SwapEffect::Discard;
    p.windowed = false;
    p.enableAutoDepthStencil = true;
    // The depth format follows the colour format: the two 32-bit formats get 24-bit depth with 8
    // bits of stencil, and others, such as a 16-bit mode, get D16.
    p.autoDepthStencilFormat = (mode.format == gfx::Format::X8R8G8B8 || mode.format == gfx::Format::A8R8G8B8)
                                   ? gfx::Format::D24S8
                                   : gfx::Format::D16;
    p.flags = gfx::presentflag::LockableBackBuffer;
    p.fullScreenRefreshRateHz = mode.refreshRate;
    // Immediate presents without waiting for the vertical retrace; One waits for it. Only
    // full-screen devices take this choice, as the windowed parameters have no such argument.
    p.fullScreenPresentationInterval = immediate ? gfx::presentinterval::Immediate : gfx::presentinterval::One;
    return S_OK;
}

Status Renderer::buildWindowedParameters(gfx::PresentParameters& p) const {
    gfx::DisplayMode desktop;
    const Status s = system->adapterDisplayMode(0, desktop);
    if (failed(s)) return s;
    // A minimised window has no client area; the back buffer is still at least 1 x 1.
    p.backBufferWidth = std::max(1u, window != nullptr ? window->clientWidth() : 0u);
    p.backBufferHeight = std::max(1u, window != nullptr ? window->clientHeight() : 0u);
    // A window shares the screen with the desktop, so its back buffer takes the desktop's current
    // format instead of one from the mode list.
    p.backBufferFormat = desktop.format;
    p.backBufferCount = 1;
    p.swapEffect = gfx::SwapEffect::Discard;
    p.windowed = true;
    p.enableAutoDepthStencil = true;
    p.flags = gfx::presentflag::LockableBackBuffer;
    // D24S8 has to pass two tests: that it exists as a depth-stencil surface under the desktop
    // format, and that it works together with a render target of that format. The second is asked
    // only when the first succeeds; if either fails, D16 is used.
    const bool deepDepth =
        succeeded(system->checkDeviceFormat(0, desktop.format, gfx::usage::DepthStencil, gfx::ResourceType::Surface,
                                            gfx::Format::D24S8)) &&
        succeeded(system->checkDepthStencilMatch(0, desktop.format, desktop.format, gfx::Format::D24S8));
    p.autoDepthStencilFormat = deepDepth ? gfx::Format::D24S8 : gfx::Format::D16;
    return S_OK;
}

Status Renderer::createDevice(bool fullScreen, std::uint32_t modeIndex, std::uint32_t adapterArg, bool immediate) {
    if (system == nullptr) return E_FAIL;
    gfx::PresentParameters p;
    Status s = fullScreen ? buildFullScreenParameters(modeIndex, adapterArg, immediate, p) : buildWindowedParameters(p);
    if (failed(s)) return s;
    // The windowed parameters are built from adapter 0's desktop, so the device has to be created
    // on that adapter too.
    const std::uint32_t deviceAdapter = fullScreen ? adapterArg : 0;
    s = system->createDevice(deviceAdapter, window, gfx::behaviour::MixedVertexProcessing, p, dev);
    // The second attempt changes only the vertex processing, from mixed to software, for adapters
    // that cannot do the former.
    if (failed(s)) {
        gfx::PresentParameters again = p;
        s = system->createDevice(deviceAdapter, window, gfx::behaviour::SoftwareVertexProcessing, again, dev);
        if (failed(s)) return s;
        p = again;
    }
    // dev is already set here, so when the setup fails it is the returned status, not device(),
    // that tells the caller.
    s = finishDeviceSetup(p, deviceAdapter);
    if (failed(s)) return s;
    // This keeps the adapter asked for, not the one in use: a windowed request for adapter 1 runs
    // on adapter 0 while adapterIndex() returns 1. Code that needs the device's real adapter reads
    // caps.adapterOrdinal.
    adapter = adapterArg;
    return S_OK;
}

Status Renderer::finishDeviceSetup(const gfx::PresentParameters& p, std::uint32_t deviceAdapter) {
    Status s = dev->backBuffer(backBuffer);
    if (failed(s)) return s;
    bufferFormat = p.backBufferFormat;
    // The size is read from the surface itself rather than from the request. It must be known
    // before createDefaultFont runs, which picks the font height from it.
    const gfx::SurfaceDesc desc = backBuffer->desc();
    width = static_cast<int>(desc.width);
    height = static_cast<int>(desc.height);
    (void)createDefaultFont();
    dev->showCursor(true);
    caps = dev->deviceCaps();
    // The lists show the device's own adapter.
    return buildModeLists(deviceAdapter);
}

// Sizes and rates are collected separately, each in order of first appearance. Modes 640 x 480 at
// 60, 640 x 480 at 75 and 800 x 600 at 60 give two sizes and the rates 60 and 75, so a listed size
// and a listed rate need not exist together as a mode. An enumeration error ends the pass and
// makes createDevice fail.
Status Renderer::buildModeLists(std::uint32_t listAdapter) {
    const std::uint32_t count = system->adapterModeCount(listAdapter);
    for (std::uint32_t i = 0; i < count; ++i) {
        gfx::DisplayMode mode;
        const Status s = system->enumAdapterModes(listAdapter, i, mode);
        if (failed(s)) return s;
        const auto w = static_cast<std::int32_t>(mode.width);
        const auto h = static_cast<std::int32_t>(mode.height);
        const auto r = static_cast<std::int32_t>(mode.refreshRate);
        bool knownSize = false;
        for (int k = 0; k < sizeEntries; ++k) {
            knownSize = knownSize || (widths[static_cast<std::size_t>(k)] == w && heights[static_cast<std::size_t>(k)] == h);
        }
        // Values beyond the lists' room are not listed.
        if (!knownSize && sizeEntries < kListSize) {
            widths[static_cast<std::size_t>(sizeEntries)] = w;
            heights[static_cast<std::size_t>(sizeEntries)] = h;
            ++sizeEntries;
        }
        // The search stops at refreshEntries, where end() of the filled part lies, so the -1
        // fillers are never compared.
        const bool knownRate = std::find(rates.begin(), rates.begin() + refreshEntries, r) != rates.begin() + refreshEntries;
        if (!knownRate && refreshEntries < kListSize) {
            rates[static_cast<std::size_t>(refreshEntries++)] = r;
        }
    }
    return S_OK;
}

// Having no factory counts as success and leaves the font null. A font that comes back with a
// failure code is dropped, so drawDefaultText needs only its null test.
Status Renderer::createDefaultFont() {
    defaultFont.reset();
    if (!fontFactory || dev == nullptr) return S_OK;
    Status result = S_OK;
    defaultFont = fontFactory(*dev, defaultFontHeight(std::min(width, height)), result);
    if (failed(result)) defaultFont.reset();
    return result;
}

// ---- per frame ---------------------------------------------------------------------------

Status Renderer::present() { return dev != nullptr ? dev->present() : D3DERR_INVALIDCALL; }

Status Renderer::clear(std::uint32_t rectCount, const gfx::Rect* rects, std::uint32_t flags, std::uint32_t argb,
                       float z) {
    // A count of 0 with no rectangles clears the whole surface. The last argument is the stencil
    // value; the callers pass only target and depth flags, so the stencil is left alone.
    return dev != nullptr ? dev->clear(rectCount, rects, flags, argb, z, 0) : D3DERR_INVALIDCALL;
}

Status Renderer::clearTarget(std::uint32_t argb) { return clear(0, nullptr, gfx::clearflag::Target, argb, 1.0f); }

Status Renderer::clearDepth(float depth) { return clear(0, nullptr, gfx::clearflag::ZBuffer, 0, depth); }

Status Renderer::clearTargetDepth(std::uint32_t argb, float depth) {
    return clear(0, nullptr, gfx::clearflag::Target | gfx::clearflag::ZBuffer, argb, depth);
}

Status Renderer::clearRect(int x, int y, int w, int h, std::uint32_t argb) {
    if (w <= 0 || h <= 0) return S_OK;
    // Rect holds corners, with right and bottom exclusive: x 10, y 20, w 30, h 40 become {10, 20,
    // 40, 60}.
    const gfx::Rect r{x, y, x + w, y + h};
    return clear(1, &r, gfx::clearflag::Target, argb, 1.0f);
}

// ---- adapters ------------------------------------------------------------------------------

std::uint32_t Renderer::adapterCount() const { return system != nullptr ? system->adapterCount() : 0; }

std::uint32_t Renderer::adapterModeCount(std::uint32_t a) const {
    return system != nullptr ? system->adapterModeCount(a) : 0;
}

Status Renderer::adapterDisplayMode(std::uint32_t a, int& outWidth, int& outHeight, gfx::Format& outFormat,
                                    int& outRefreshRate) const {
    if (system == nullptr) return E_FAIL;
    gfx::DisplayMode mode;
    const Status s = system->adapterDisplayMode(a, mode);
    if (failed(s)) return s;
    outWidth = static_cast<int>(mode.width);
    outHeight = static_cast<int>(mode.height);
    outFormat = mode.format;
    outRefreshRate = static_cast<int>(mode.refreshRate);
    return S_OK;
}

int Renderer::findDisplayMode(std::uint32_t a, int w, int h, gfx::Format format, int refreshRate) const {
    // Without a graphics system the count is 0, so the loop body, which uses system unchecked,
    // does not run.
    const std::uint32_t count = adapterModeCount(a);
    for (std::uint32_t i = 0; i < count; ++i) {
        gfx::DisplayMode mode;
        // A mode that cannot be read is skipped and the search goes on, unlike buildModeLists,
        // which gives up.
        if (succeeded(system->enumAdapterModes(a, i, mode)) && static_cast<int>(mode.width) == w &&
            static_cast<int>(mode.height) == h && mode.format == format &&
            static_cast<int>(mode.refreshRate) == refreshRate) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

gfx::Format Renderer::preferredTextureFormat() const {
    // Asked of the adapter the device runs on (a windowed device runs on adapter 0
    // whatever adapter was asked for).
    if (system != nullptr && succeeded(system->checkDeviceFormat(caps.adapterOrdinal, bufferFormat, 0,
                                                                 gfx::ResourceType::Texture, gfx::Format::A8R8G8B8))) {
        return gfx::Format::A8R8G8B8;
    }
    return gfx::Format::A4R4G4B4;
}

// ---- fonts and cursor -------------------------------------------------------------------------

void Renderer::drawDefaultText(std::string_view text, int x, int y, std::uint32_t argb) {
    if (defaultFont != nullptr) {
        (void)defaultFont->drawText(static_cast<float>(x), static_cast<float>(y), argb, text, kFontFiltered);
    }
}

void Renderer::setFontSlot(int slot, std::unique_ptr<Font> font) {
    if (font == nullptr || slot < 0 || slot >= kFontSlots) return;
    // The slot's earlier font is destroyed here, so pointers that fontSlot returned for it become
    // invalid.
    fontSlots[static_cast<std::size_t>(slot)] = std::move(font);
}

Font* Renderer::fontSlot(int slot) const {
    return slot >= 0 && slot < kFontSlots ? fontSlots[static_cast<std::size_t>(slot)].get() : nullptr;
}

Status Renderer::setDeviceCursor(const CursorBitmaps& c) {
    if (dev == nullptr) return D3DERR_INVALIDCALL;
    const bool monochrome = c.colour.empty();
    // A monochrome mask stacks two halves, so a 32 x 64 mask makes a 32 x 32 cursor.
    const int imageHeight = monochrome ? c.maskHeight / 2 : c.maskHeight;
    const auto pixels = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(std::max(c.maskHeight, 0));
    // The exact size match keeps every index in the copy loop inside the vectors.
    if (c.width <= 0 || imageHeight <= 0 || c.width > 256 || c.maskHeight > 512 || c.mask.size() != pixels ||
        (!monochrome && c.colour.size() != pixels)) {
        return E_FAIL;
    }
    std::unique_ptr<gfx::Surface> image;
    Status s = dev->createImageSurface(static_cast<std::uint32_t>(c.width), static_cast<std::uint32_t>(imageHeight),
                                       gfx::Format::A8R8G8B8, image);
    if (failed(s)) return s;
    gfx::LockedRect locked;
    s = image->lockRect(locked);
    if (failed(s)) return s;
    for (int y = 0; y < imageHeight; ++y) {
        // Bitmaps are bottom-up: image row y sits in bitmap row (height - 1 - y); for a
        // monochrome cursor the AND half is the upper image half of the mask.
        const int maskRow = monochrome ? c.maskHeight - 1 - y : imageHeight - 1 - y;
        // For a 32 x 64 monochrome mask, y = 0 reads mask row 63 and colour row 31, and y = 31
        // reads rows 32 and 0. The XOR half thus serves as the colour.
        const int colourRow = imageHeight - 1 - y;
        // The pitch is in bytes and may be wider than the row's pixels, so the row start is
        // computed on a byte pointer before the cast.
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.bits) +
                                                     static_cast<std::ptrdiff_t>(y) * locked.pitch);
        for (int x = 0; x < c.width; ++x) {
            const std::size_t m = static_cast<std::size_t>(maskRow) * static_cast<std::size_t>(c.width) + static_cast<std::size_t>(x);
            const std::size_t k = static_cast<std::size_t>(colourRow) * static_cast<std::size_t>(c.width) + static_cast<std::size_t>(x);
            const std::uint32_t colour = monochrome ? c.mask[k] : c.colour[k];
            // A zero mask pixel shows the colour with full alpha; any other value gives a fully
            // transparent pixel, whatever its colour.
            out[x] = c.mask[m] == 0 ? (colour | 0xFF000000u) : 0u;
        }
    }
    (void)image->unlockRect();
    return dev->setCursorProperties(c.hotX, c.hotY, *image);
}

}  // namespace render
