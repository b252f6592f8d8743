/*
 * Wraps a device surface so that single pixels, lines and rectangles can be written straight into
 * its memory. lockSurface supplies the bits pointer and pitch that pixelAt turns into addresses;
 * without a lock, drawing does nothing and reading gives 0. The current colour is kept already
 * packed in the surface's format, and drawing passes it through plot, where pixelAt does the
 * clipping.
 */
#include "engine/image/surface.h"

#include <algorithm>

#include "engine/image/pixel_table.h"

namespace image {
namespace {

// Narrower than the pixel table: A1R5G5B5, A4R4G4B4 and A8L8 can be packed there but are not drawn
// here.
bool drawable(pixel::Format f) {
    return f == pixel::Format::A8R8G8B8 || f == pixel::Format::X8R8G8B8 || f == pixel::Format::R5G6B5 ||
           f == pixel::Format::X1R5G5B5;
}

}  // namespace

Surface::Surface(std::unique_ptr<gfx::Surface> s, gfx::Device& dev) : surface(std::move(s)), device(dev) {
    if (surface) {
        const gfx::SurfaceDesc desc = surface->desc();
        width = static_cast<int>(desc.width);
        height = static_cast<int>(desc.height);
        format = desc.format;
    }
}

Surface::~Surface() {
    if (bits != nullptr) (void)surface->unlockRect();
}

Status Surface::lockSurface() {
    // A non-null bits marks the lock, so a second lock is refused before it reaches the device.
    if (bits != nullptr) return D3DERR_INVALIDCALL;
    gfx::LockedRect locked;
    const Status s = surface->lockRect(locked, nullptr, 0);
    if (failed(s)) return s;
    bits = static_cast<std::uint8_t*>(locked.bits);
    pitch = locked.pitch;
    return S_OK;
}

Status Surface::unlockSurface() {
    const Status s = surface->unlockRect();
    // Cleared even when the device reports a failure, so the old pointer is not used again.
    bits = nullptr;
    return s;
}

void Surface::setSurfaceColour(int a, int r, int g, int b) {
    if (drawable(format)) (void)packTableColour(format, a, r, g, b, colour);
}

void Surface::setSurfaceColourValue(std::uint32_t argb) {
    setSurfaceColour(alphaOf(argb), redOf(argb), greenOf(argb), blueOf(argb));
}

// Coordinates are 64 bits wide because drawLine can step past the int range; the bounds test comes
// before the address is formed.
std::uint8_t* Surface::pixelAt(std::int64_t x, std::int64_t y) const {
    if (bits == nullptr || !drawable(format) || x < 0 || y < 0 || x >= width || y >= height) return nullptr;
    return bits + y * pitch + x * tablePixelBytes(format);
}

std::uint32_t Surface::surfacePixel(int x, int y) const {
    const std::uint8_t* p = pixelAt(x, y);
    return p != nullptr ? readTablePixel(format, p) : 0u;
}

void Surface::plot(std::int64_t x, std::int64_t y) {
    if (std::uint8_t* p = pixelAt(x, y)) writeTablePixel(format, p, colour);
}

// The line walks its longer axis one pixel at a time and carries the error in the
// other. Once a coordinate has left the surface in the direction it moves it never
// comes back, so the walk stops there.
void Surface::drawLine(int x0, int y0, int x1, int y1) {
    if (bits == nullptr || !drawable(format)) return;
    const std::int64_t dx = std::abs(static_cast<std::int64_t>(x1) - x0);
    const std::int64_t dy = std::abs(static_cast<std::int64_t>(y1) - y0);
    const int sx = x1 >= x0 ? 1 : -1;
    const int sy = y1 >= y0 ? 1 : -1;
    // A start outside the surface is not gone while the line still moves towards it; plot drops
    // those pixels until it arrives.
    const auto gone = [&](std::int64_t x, std::int64_t y) {
        return (sx > 0 ? x >= width : x < 0) || (sy > 0 ? y >= height : y < 0);
    };
    std::int64_t x = x0, y = y0, e = 0;
    if (dx > dy) {
        for (std::int64_t i = 0; i <= dx && !gone(x, y); ++i) {
            e += dy;
            plot(x, y);
            x += sx;
            if (e > dx) {
                e -= dx;
                y += sy;
            }
        }
    } else {
        // Takes steep lines and equal lengths. From (0, 0) to (2, 4) it plots (0, 0), (1, 1), (1,
        // 2), (2, 3) and (2, 4); with dx equal to dy, x moves on every step, and a single point
        // runs the loop once.
        for (std::int64_t i = 0; i <= dy && !gone(x, y); ++i) {
            e += dx;
            plot(x, y);
            y += sy;
            if (e > 0) {
                e -= dy;
                x += sx;
            }
        }
    }
}

void Surface::fillRect(int x, int y, int w, int h) {
    if (bits == nullptr || !drawable(format) || w <= 0 || h <= 0) return;
    // Clipping first keeps the loops to visible pixels: x -5 with w 10 leaves columns 0 to 4. The
    // sums are 64-bit so that x + w cannot overflow, and a rectangle wholly outside gives empty
    // loops.
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(static_cast<std::int64_t>(x) + w, width);
    const std::int64_t bottom = std::min<std::int64_t>(static_cast<std::int64_t>(y) + h, height);
    for (std::int64_t row = top; row < bottom; ++row)
        for (std::int64_t col = left; col < right; ++col) plot(col, row);
}

}  // namespace image
