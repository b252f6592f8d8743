/*
 * Holds a square picture twice, as a texture for drawing and as an array of 32-bit pixels for
 * exchange by line. Adopting a texture fills the array from it. Reading a line touches the array
 * alone and so works without a texture, while storing a line writes the array first and then the
 * texture, when there is one.
 */
#include "game/avatar_picture.h"

#include "engine/image/image_loader.h"
#include "engine/image/texture_fill.h"

namespace game {

namespace {

constexpr int kPixelsPerLine = net::AvatarLineMsg::kPixels;

bool lineInPicture(int line) { return line >= 0 && line < net::AvatarLineMsg::kLines; }

}  // namespace

Status AvatarPicture::adopt(std::unique_ptr<image::Texture> texture, const image::DeviceContext& context) {
    // Dropping the old picture and clearing the copy before any check means that every early
    // return leaves no texture and an all-zero copy; picture is set only after the last pixel is
    // read.
    picture.reset();
    pixels.fill(0);
    if (!texture) return E_FAIL;
    if (texture->textureWidth() != kAvatarSide || texture->textureHeight() != kAvatarSide) {
        std::unique_ptr<image::Texture> resized;
        if (const Status s = image::resampleTexture(*texture, resized, context, kAvatarSide, kAvatarSide); s != S_OK) {
            return s;
        }
        texture = std::move(resized);
    }
    if (const Status s = texture->lockTexture(); s != S_OK) return s;
    for (int y = 0; y < kAvatarSide; ++y) {
        for (int x = 0; x < kAvatarSide; ++x) pixels[static_cast<std::size_t>(y * kAvatarSide + x)] = texture->getPixel(x, y);
    }
    (void)texture->unlockTexture();
    picture = std::move(texture);
    return S_OK;
}

void AvatarPicture::copyLine(int line, std::array<std::uint32_t, kPixelsPerLine>& out) const {
    out.fill(0);
    if (!lineInPicture(line)) return;
    const int row = line / 2;
    const int first = (line % 2) * kPixelsPerLine;
    for (int i = 0; i < kPixelsPerLine; ++i) out[static_cast<std::size_t>(i)] = pixel(first + i, row);
}

Status AvatarPicture::storeLine(int line, const std::array<std::uint32_t, kPixelsPerLine>& in) {
    if (!lineInPicture(line)) return E_INVALIDARG;
    const int row = line / 2;
    const int first = (line % 2) * kPixelsPerLine;
    for (int i = 0; i < kPixelsPerLine; ++i) {
        pixels[static_cast<std::size_t>(row * kAvatarSide + first + i)] = in[static_cast<std::size_t>(i)];
    }
    if (!picture) return S_OK;
    if (const Status s = picture->lockTexture(); s != S_OK) return s;
    for (int i = 0; i < kPixelsPerLine; ++i) {
        const std::uint32_t p = in[static_cast<std::size_t>(i)];
        // The colour goes in as alpha, red, green, blue: 0x80FF4020 becomes 128, 255, 64, 32.
        picture->setPixelColour(static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF),
                                static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
        picture->putPixel(first + i, row);
    }
    (void)picture->unlockTexture();
    return image::filterTexture(*picture);
}

}  // namespace game
