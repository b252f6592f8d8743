/*
 * Creates textures from pictures or image files and rebuilds the smaller levels of existing ones.
 * Pictures travel as ARGB: a file is decoded, buildMipChain derives the levels, and writeLevel
 * converts each into the texture's format under its own lock. filterTexture runs the other way
 * first, reading level 0 back through readLevel before it writes the levels below. The format must
 * be convertible before either helper runs, which the public functions check.
 */
#include "engine/image/texture_fill.h"

#include "platform/d3dx/image_convert.h"

namespace image {
namespace {

pixel::Format fileFormat(pixel::Format source) {
    // Devices do not take 3-byte texels; the file's own format means its 4-byte form.
    if (source == pixel::Format::R8G8B8 || !d3dx::isConvertibleFormat(source)) return pixel::Format::X8R8G8B8;
    return source;
}

// The loop follows the picture's size and not the level's, so the caller must pass a picture that
// matches the level.
Status writeLevel(gfx::Texture& texture, std::uint32_t level, const d3dx::ArgbImage& picture) {
    gfx::LockedRect locked;
    const Status s = texture.lockRect(level, locked, nullptr, 0);
    if (failed(s)) return s;
    auto* bits = static_cast<std::uint8_t*>(locked.bits);
    const auto width = static_cast<std::size_t>(picture.width);
    for (int y = 0; y < picture.height; ++y) {
        const std::span<const std::uint32_t> row(picture.pixels.data() + static_cast<std::size_t>(y) * width, width);
        // Rows are placed by the device's pitch, which may be larger than the packed row.
        d3dx::packPixels(row, texture.format(), bits + static_cast<std::ptrdiff_t>(y) * locked.pitch);
    }
    return texture.unlockRect(level);
}

Status readLevel(gfx::Texture& texture, std::uint32_t level, d3dx::ArgbImage& picture) {
    gfx::SurfaceDesc desc;
    Status s = texture.levelDesc(level, desc);
    if (failed(s)) return s;
    gfx::LockedRect locked;
    s = texture.lockRect(level, locked, nullptr, 0);
    if (failed(s)) return s;
    // Replaces the caller's picture with one of the level's size, so the row spans below cover
    // exactly its pixels.
    picture = d3dx::ArgbImage(static_cast<int>(desc.width), static_cast<int>(desc.height));
    const auto* bits = static_cast<const std::uint8_t*>(locked.bits);
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        const std::span<std::uint32_t> row(picture.pixels.data() + static_cast<std::size_t>(y) * desc.width,
                                           desc.width);
        d3dx::unpackPixels(bits + static_cast<std::ptrdiff_t>(y) * locked.pitch, texture.format(), row);
    }
    return texture.unlockRect(level);
}

}  // namespace

Status createTextureFromImage(gfx::Device& device, const d3dx::ArgbImage& picture, int mipLevels,
                              pixel::Format format, std::unique_ptr<Texture>& out) {
    // The file's format counts only when the caller leaves the choice open with Unknown; an
    // explicit format is used as given or refused.
    const pixel::Format chosen = format == pixel::Format::Unknown ? fileFormat(picture.sourceFormat) : format;
    if (!d3dx::isConvertibleFormat(chosen)) return D3DERR_WRONGTEXTUREFORMAT;
    if (!d3dx::imageSizeAllowed(picture.width, picture.height) || mipLevels < 0) return D3DERR_INVALIDCALL;
    std::unique_ptr<gfx::Texture> texture;
    Status s = device.createTexture(static_cast<std::uint32_t>(picture.width), static_cast<std::uint32_t>(picture.height),
                                    static_cast<std::uint32_t>(mipLevels), 0, chosen, gfx::Pool::Managed, texture);
    if (failed(s)) return s;
    // The chain is sized by the level count of the texture the device made, not by mipLevels, so
    // that every written level exists.
    const auto chain = d3dx::buildMipChain(picture, static_cast<int>(texture->levelCount()));
    for (std::uint32_t level = 0; level < chain.size(); ++level) {
        s = writeLevel(*texture, level, chain[level]);
        // Returning here releases the half-filled texture through its unique_ptr, and out keeps
        // its former value.
        if (failed(s)) return s;
    }
    out = std::make_unique<Texture>(std::move(texture), device);
    return S_OK;
}

Status createTextureFromFileInMemory(gfx::Device& device, std::span<const std::uint8_t> file, int mipLevels,
                                     pixel::Format format, std::unique_ptr<Texture>& out) {
    d3dx::ArgbImage picture;
    const Status s = d3dx::decodeImage(file, picture);
    if (failed(s)) return s;
    return createTextureFromImage(device, picture, mipLevels, format, out);
}

Status filterTexture(Texture& texture) {
    gfx::Texture& device = texture.textureInterface();
    // A single level has nothing below it to rebuild, so this succeeds before the format is even
    // looked at.
    if (device.levelCount() <= 1) return S_OK;
    if (!d3dx::isConvertibleFormat(device.format())) return D3DERR_WRONGTEXTUREFORMAT;
    d3dx::ArgbImage top;
    Status s = readLevel(device, 0, top);
    if (failed(s)) return s;
    const auto chain = d3dx::buildMipChain(top, static_cast<int>(device.levelCount()));
    // Starts at 1 because level 0 is the source and stays untouched. If a write fails, the levels
    // already written keep their new pixels.
    for (std::uint32_t level = 1; level < chain.size(); ++level) {
        s = writeLevel(device, level, chain[level]);
        if (failed(s)) return s;
    }
    return S_OK;
}

}  // namespace image
