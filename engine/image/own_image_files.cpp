/*
 * Loads textures from the two own picture formats and saves a texture as ".qxi". Both loaders read
 * and decode the whole file before they ask the device for anything. The ".qxi" pixels are copied
 * one by one into a new texture, while a ".qxj" holds complete image files that go through the
 * in-memory decoder and then the image loader's alpha functions. Saving runs the ".qxi" path
 * backwards, from locked pixels to a picture, to bytes, to a file.
 */
#include "engine/image/own_image_files.h"

#include <vector>

#include "engine/image/image_loader.h"
#include "engine/image/qxi_format.h"
#include "engine/image/qxj_format.h"
#include "engine/image/texture_fill.h"
#include "platform/base/atomic_file.h"

namespace image {
namespace {

// The own readers report a file they cannot open as E_FAIL, whatever the reason.
Status readOwnFile(const sys::ContentFolder& folder, std::string_view name, std::vector<std::uint8_t>& bytes) {
    return folder.readFile(name, bytes) == sys::NameError::None ? S_OK : E_FAIL;
}

// Octal permissions: the owner may read and write, everyone else may only read.
constexpr unsigned kPictureFileMode = 0644;

}  // namespace

Status loadQxiImage(std::unique_ptr<Texture>& out, const DeviceContext& context, const sys::ContentFolder& folder,
                    std::string_view name, pixel::Format format, int mipLevels) {
    std::vector<std::uint8_t> bytes;
    Status s = readOwnFile(folder, name, bytes);
    if (failed(s)) return s;
    d3dx::ArgbImage picture;
    s = decodeQxi(bytes, picture);
    if (failed(s)) return s;
    std::unique_ptr<gfx::Texture> made;
    // A negative level count is raised to 0, the full chain; cast to unsigned as it is, -1 would
    // ask for 4294967295 levels.
    s = context.device.createTexture(static_cast<std::uint32_t>(picture.width), static_cast<std::uint32_t>(picture.height),
                                     static_cast<std::uint32_t>(std::max(mipLevels, 0)), 0, format, gfx::Pool::Managed,
                                     made);
    if (failed(s)) return s;
    auto texture = std::make_unique<Texture>(std::move(made), context.device);
    s = texture->lockTexture();
    if (failed(s)) return s;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Stored pixels are alpha, red, green and blue from the top byte down: 0x80FF4020
            // splits into 128, 255, 64 and 32.
            const std::uint32_t p = picture.at(x, y);
            texture->setPixelColour(static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF),
                                    static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
            texture->putPixel(x, y);
        }
    }
    (void)texture->unlockTexture();
    (void)filterTexture(*texture);
    out = std::move(texture);
    return S_OK;
}

Status loadQxjImage(std::unique_ptr<Texture>& out, const DeviceContext& context, const sys::ContentFolder& folder,
                    std::string_view name, pixel::Format format, int mipLevels) {
    std::vector<std::uint8_t> bytes;
    Status s = readOwnFile(folder, name, bytes);
    if (failed(s)) return s;
    QxjContents contents;
    s = decodeQxj(bytes, contents);
    if (failed(s)) return s;
    std::unique_ptr<Texture> colour;
    // A file with only a colour image is finished inside this block. One with both images goes on
    // to combine them, and one without a colour image paints alphaColour over its alpha image.
    if (contents.hasColourImage()) {
        s = createTextureFromFileInMemory(context.device, contents.colourFile, std::max(mipLevels, 0), format, colour);
        if (failed(s)) return s;
        if (!contents.hasAlpha) {
            out = std::move(colour);
            return S_OK;
        }
    }
    std::unique_ptr<Texture> alpha;
    s = createTextureFromFileInMemory(context.device, contents.alphaFile, 1, preferredTextureFormat(context), alpha);
    if (failed(s)) return s;
    // A failed colour load has already returned, so a null pointer here means that the file holds
    // no colour image.
    if (colour) {
        (void)combineAlphaImage(*colour, *alpha);
        out = std::move(colour);
    } else {
        (void)colourWithImageAlpha(*alpha, contents.alphaColour);
        out = std::move(alpha);
    }
    return S_OK;
}

Status saveQxiImage(Texture& texture, const std::filesystem::path& file) {
    const Status s = texture.lockTexture();
    if (failed(s)) return s;
    d3dx::ArgbImage picture(texture.textureWidth(), texture.textureHeight());
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) picture.at(x, y) = texture.getPixel(x, y);
    (void)texture.unlockTexture();
    const std::vector<std::uint8_t> bytes = encodeQxi(picture);
    // An empty encoding counts as a failure and is caught before the write, so it cannot replace
    // an existing picture.
    if (bytes.empty() || !files::writeFileAtomically(file, bytes, kPictureFileMode)) return E_FAIL;
    return S_OK;
}

}  // namespace image
