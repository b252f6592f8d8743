#pragma once
// The only owner of the graphics system and the device: it creates the device for
// full-screen or windowed use, keeps the back buffer, the caps and the lists of the
// display sizes and refresh rates the device's adapter offers, owns the default font
// and the 8 font slots of the widgets, and offers clears and present. It is never
// reset: a device rebuild deletes it and makes a new one. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/image/device_context.h"
#include "engine/render/font.h"
#include "platform/base/status.h"
#include "platform/gfx/device.h"

namespace window {
class Window;
}

namespace render {

// Makes the default font ("Verdana", no style flags) at a height in points on the
// device, with its device objects made and restored; a failure code in result.
using DefaultFontFactory = std::function<std::unique_ptr<Font>(gfx::Device& device, int heightPt, Status& result)>;

// A cursor picture as the window system hands it out: 32-bit pixels, rows bottom-up.
// A monochrome cursor has no colour pixels, and its mask holds the AND half (the top
// image rows) over the XOR half.
struct CursorBitmaps {
    int width = 0;
    int maskHeight = 0;
    std::vector<std::uint32_t> mask;
    std::vector<std::uint32_t> colour;
    std::uint32_t hotX = 0;
    std::uint32_t hotY = 0;
};

class Renderer {
public:
    static constexpr int kListSize = 256;
    static constexpr int kFontSlots = 8;

    explicit Renderer(window::Window* window);
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Takes the graphics system (the caller picks the backend); E_FAIL for none.
    [[nodiscard]] Status createD3D(std::unique_ptr<gfx::GraphicsSystem> system);
    [[nodiscard]] Status createDevice(bool fullScreen, std::uint32_t modeIndex, std::uint32_t adapter, bool immediate);
    // Until one is given, the renderer has no default font and default text draws nothing.
    void setDefaultFontFactory(DefaultFontFactory factory) { fontFactory = std::move(factory); }

    // The caller tests the result for D3DERR_DEVICELOST.
    [[nodiscard]] Status present();
    Status clearTarget(std::uint32_t argb);
    Status clearDepth(float depth);
    Status clearTargetDepth(std::uint32_t argb, float depth);
    // Exactly w x h pixels from (x, y); nothing for an empty rectangle.
    Status clearRect(int x, int y, int w, int h, std::uint32_t argb);

    [[nodiscard]] int screenWidth() const { return width; }
    [[nodiscard]] int screenHeight() const { return height; }
    [[nodiscard]] gfx::Surface* backBufferSurface() const { return backBuffer.get(); }
    [[nodiscard]] gfx::Format backBufferFormat() const { return bufferFormat; }
    [[nodiscard]] const gfx::Caps& deviceCaps() const { return caps; }
    // Every other engine object reaches the device through this; null before createDevice.
    [[nodiscard]] gfx::Device* device() const { return dev.get(); }
    [[nodiscard]] gfx::GraphicsSystem* graphicsSystem() const { return system.get(); }
    [[nodiscard]] std::uint32_t adapterIndex() const { return adapter; }
    // What the image loaders need; only after createDevice has succeeded.
    [[nodiscard]] image::DeviceContext deviceContext() const {
        return {*dev, *system, caps.adapterOrdinal, bufferFormat};
    }

    [[nodiscard]] std::uint32_t adapterCount() const;
    [[nodiscard]] std::uint32_t adapterModeCount(std::uint32_t adapterIndex) const;
    // The four fields in that order; they are left unchanged when the adapter cannot say.
    Status adapterDisplayMode(std::uint32_t adapterIndex, int& outWidth, int& outHeight, gfx::Format& outFormat,
                              int& outRefreshRate) const;
    // The index of the first mode equal in all four values; -1 when none.
    [[nodiscard]] int findDisplayMode(std::uint32_t adapterIndex, int w, int h, gfx::Format format,
                                      int refreshRate) const;
    // A8R8G8B8 when the adapter the device runs on takes it as a texture format with
    // the back buffer's format, else A4R4G4B4.
    [[nodiscard]] gfx::Format preferredTextureFormat() const;

    [[nodiscard]] int sizeCount() const { return sizeEntries; }
    [[nodiscard]] int refreshCount() const { return refreshEntries; }
    [[nodiscard]] const std::array<std::int32_t, kListSize>& sizeWidths() const { return widths; }
    [[nodiscard]] const std::array<std::int32_t, kListSize>& sizeHeights() const { return heights; }
    [[nodiscard]] const std::array<std::int32_t, kListSize>& refreshRates() const { return rates; }

    void drawDefaultText(std::string_view text, int x, int y, std::uint32_t argb);
    [[nodiscard]] Font* defaultFontPtr() const { return defaultFont.get(); }
    // A null font, or a slot outside 0..7, changes nothing.
    void setFontSlot(int slot, std::unique_ptr<Font> font);
    [[nodiscard]] Font* fontSlot(int slot) const;
    [[nodiscard]] Status setDeviceCursor(const CursorBitmaps& cursor);

private:
    [[nodiscard]] Status buildFullScreenParameters(std::uint32_t modeIndex, std::uint32_t adapterIndex,
                                                   bool immediate, gfx::PresentParameters& p) const;
    [[nodiscard]] Status buildWindowedParameters(gfx::PresentParameters& p) const;
    [[nodiscard]] Status finishDeviceSetup(const gfx::PresentParameters& p, std::uint32_t deviceAdapter);
    [[nodiscard]] Status buildModeLists(std::uint32_t listAdapter);
    Status createDefaultFont();
    Status clear(std::uint32_t rectCount, const gfx::Rect* rects, std::uint32_t flags, std::uint32_t argb, float z);

    window::Window* window;
    std::unique_ptr<gfx::GraphicsSystem> system;
    std::unique_ptr<gfx::Device> dev;
    std::uint32_t adapter = 0;
    std::array<std::int32_t, kListSize> widths{};
    std::array<std::int32_t, kListSize> heights{};
    std::array<std::int32_t, kListSize> rates{};
    int sizeEntries = 0;
    int refreshEntries = 0;
    DefaultFontFactory fontFactory;
    std::unique_ptr<Font> defaultFont;
    std::array<std::unique_ptr<Font>, kFontSlots> fontSlots;
    std::unique_ptr<gfx::Surface> backBuffer;
    gfx::Format bufferFormat = gfx::Format::Unknown;
    gfx::Caps caps;
    int height = 0;
    int width = 0;
};

// The default font's height for the smaller back-buffer dimension.
[[nodiscard]] int defaultFontHeight(int smallerSide);

}  // namespace render
