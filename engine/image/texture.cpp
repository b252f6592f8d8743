/*
 * Gives pixel access to one locked level of a device texture at a time. Locking records the
 * level's memory, pitch and size; pixelAt checks against these, and putPixel and getPixel go
 * through it. The colour is packed once when set, so putPixel just stores it.
 */
#include "engine/image/texture.h"

#include "engine/image/pixel_table.h"

namespace image {

Texture::Texture(std::unique_ptr<gfx::Texture> texture, gfx::Device& dev) : d3dTexture(std::move(texture)), device(dev) {
    gfx::SurfaceDesc desc;
    // If the description cannot be read, the size stays 0 and the format Unknown.
    if (d3dTexture && succeeded(d3dTexture->levelDesc(0, desc))) {
        width = static_cast<int>(desc.width);
        height = static_cast<int>(desc.height);
        format = desc.format;
    }
}

Texture::~Texture() {
    // A level left locked is handed back so the device sees its pixels once more
    // before the texture goes.
    if (lockedLevel >= 0) (void)d3dTexture->unlockRect(static_cast<std::uint32_t>(lockedLevel));
}

Status Texture::lockTextureLevel(int level) {
    gfx::SurfaceDesc desc;
    if (level < 0 || lockedLevel >= 0) return D3DERR_INVALIDCALL;
    // The size is fetched before the lock, so a failure here leaves nothing locked.
    Status s = d3dTexture->levelDesc(static_cast<std::uint32_t>(level), desc);
    if (failed(s)) return s;
    gfx::LockedRect locked;
    s = d3dTexture->lockRect(static_cast<std::uint32_t>(level), locked, nullptr, 0);
    if (failed(s)) return s;
    bits = static_cast<std::uint8_t*>(locked.bits);
    pitch = locked.pitch;
    lockedLevel = level;
    lockedWidth = static_cast<int>(desc.width);
    lockedHeight = static_cast<int>(desc.height);
    return S_OK;
}

Status Texture::unlockTextureLevel(int level) {
    if (level < 0) return D3DERR_INVALIDCALL;
    const Status s = d3dTexture->unlockRect(static_cast<std::uint32_t>(level));
    // Unlocking another level keeps the current lock's state. For the locked level it is cleared
    // even if the device call failed.
    if (level == lockedLevel) {
        bits = nullptr;
        lockedLevel = -1;
        lockedWidth = lockedHeight = 0;
    }
    return s;
}

void Texture::setPixelColour(int a, int r, int g, int b) { (void)packTableColour(format, a, r, g, b, colour); }

std::uint8_t* Texture::pixelAt(int x, int y) const {
    const int bytes = tablePixelBytes(format);
    // The limits are those of the locked level, not of the texture: with level 1 of a 64 x 64
    // texture locked, x may be at most 31.
    if (bits == nullptr || bytes == 0 || x < 0 || y < 0 || x >= lockedWidth || y >= lockedHeight) return nullptr;
    return bits + static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(x) * bytes;
}

void Texture::putPixel(int x, int y) {
    if (std::uint8_t* p = pixelAt(x, y)) writeTablePixel(format, p, colour);
}

std::uint32_t Texture::getPixel(int x, int y) const {
    const std::uint8_t* p = pixelAt(x, y);
    return p != nullptr ? readTablePixel(format, p) : 0u;
}

}  // namespace image
