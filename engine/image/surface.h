#pragma once
// A device surface (the back buffer, an image surface) with a lock that exposes its
// pixels, a current colour, pixel reading, and lines and filled rectangles drawn
// straight into the locked memory. Only A8R8G8B8, X8R8G8B8, R5G6B5 and X1R5G5B5 are
// drawn into; other formats draw nothing and read 0. Everything is clipped to the
// surface. Owners delete every Surface before its device. Main thread only.

#include <cstdint>
#include <memory>

#include "platform/base/pixel_format.h"
#include "platform/base/status.h"
#include "platform/gfx/device.h"

namespace image {

class Surface {
public:
    // Takes over the device surface and reads its size and format.
    Surface(std::unique_ptr<gfx::Surface> surface, gfx::Device& device);
    virtual ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    [[nodiscard]] gfx::Surface& surfaceInterface() { return *surface; }
    [[nodiscard]] int surfaceWidth() const { return width; }
    [[nodiscard]] int surfaceHeight() const { return height; }
    [[nodiscard]] pixel::Format surfaceFormat() const { return format; }

    [[nodiscard]] Status lockSurface();
    Status unlockSurface();
    [[nodiscard]] bool isLocked() const { return bits != nullptr; }

    void setSurfaceColour(int a, int r, int g, int b);
    void setSurfaceColourValue(std::uint32_t argb);
    [[nodiscard]] std::uint32_t currentColour() const { return colour; }
    [[nodiscard]] std::uint32_t surfacePixel(int x, int y) const;

    // From (x0, y0) to (x1, y1), both ends included, with the current colour.
    void drawLine(int x0, int y0, int x1, int y1);
    // Columns x .. x + w - 1 and rows y .. y + h - 1; nothing when w or h is below 1.
    void fillRect(int x, int y, int w, int h);

private:
    [[nodiscard]] std::uint8_t* pixelAt(std::int64_t x, std::int64_t y) const;
    void plot(std::int64_t x, std::int64_t y);

    std::unique_ptr<gfx::Surface> surface;
    gfx::Device& device;
    int pitch = 0;
    std::uint8_t* bits = nullptr;
    int height = 0;
    int width = 0;
    pixel::Format format = pixel::Format::Unknown;
    std::uint32_t colour = 0;
};

}  // namespace image
