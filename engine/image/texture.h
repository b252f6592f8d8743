#pragma once
// A device texture with its size and format, a lock that exposes one level's pixels,
// a current colour and pixel-by-pixel reading and writing in the formats of
// pixel_table.h. Pixel access works only while a level is locked and only inside that
// level: coordinates outside it write nothing and read 0. Owners delete every
// Texture before the device it was made on. Main thread only.

#include <cstdint>
#include <memory>

#include "platform/base/pixel_format.h"
#include "platform/base/status.h"
#include "platform/gfx/device.h"

namespace image {

class Texture {
public:
    // Takes over the device texture and reads level 0's size and format.
    Texture(std::unique_ptr<gfx::Texture> texture, gfx::Device& device);
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    [[nodiscard]] gfx::Texture& textureInterface() { return *d3dTexture; }
    [[nodiscard]] const gfx::Texture& textureInterface() const { return *d3dTexture; }
    [[nodiscard]] gfx::Device& textureDevice() const { return device; }
    [[nodiscard]] int textureWidth() const { return width; }
    [[nodiscard]] int textureHeight() const { return height; }
    [[nodiscard]] pixel::Format textureFormat() const { return format; }

    [[nodiscard]] Status lockTexture() { return lockTextureLevel(0); }
    Status unlockTexture() { return unlockTextureLevel(0); }
    // A failed lock changes nothing.
    [[nodiscard]] Status lockTextureLevel(int level);
    Status unlockTextureLevel(int level);
    [[nodiscard]] bool isLocked() const { return bits != nullptr; }

    // Packs the colour in the texture's format; outside the table it stays unchanged.
    void setPixelColour(int a, int r, int g, int b);
    [[nodiscard]] std::uint32_t currentColour() const { return colour; }
    void putPixel(int x, int y);
    [[nodiscard]] std::uint32_t getPixel(int x, int y) const;

private:
    [[nodiscard]] std::uint8_t* pixelAt(int x, int y) const;

    std::unique_ptr<gfx::Texture> d3dTexture;
    gfx::Device& device;
    int height = 0;
    int width = 0;
    pixel::Format format = pixel::Format::Unknown;
    std::uint8_t* bits = nullptr;
    int pitch = 0;
    std::uint32_t colour = 0;
    int lockedLevel = -1;
    int lockedWidth = 0;
    int lockedHeight = 0;
};

}  // namespace image
