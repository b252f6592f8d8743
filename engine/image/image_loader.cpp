/*
 * Turns image files from a content folder into textures and surfaces. The shorter texture loaders
 * fill in defaults and end in loadTextureEx, which picks a reader by extension and, for standard
 * files, may load a second picture whose red channel becomes alpha. Pixel work follows one order:
 * lock, read and write pixels, unlock, then filterTexture rebuilds the mip chain. Results are
 * built in local pointers and moved to the caller's pointer just before success is returned, so a
 * failure on the way leaves that pointer as it was.
 */
#include "engine/image/image_loader.h"

#include <algorithm>
#include <vector>

#include "engine/image/own_image_files.h"
#include "engine/image/pixel_table.h"
#include "engine/image/texture_fill.h"
#include "engine/sys/names.h"
#include "platform/d3dx/image_convert.h"

namespace image {
namespace {

// Position of the extension's "." within the last path component, or npos.
std::size_t extensionDot(std::string_view name) {
    // Both separators count, so a dot in a folder name is not taken for an extension: in
    // "sky.v2/ground" the dot at 3 lies before the slash at 6, which gives npos.
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::string_view::npos;
    return dot;
}

bool hasExtension(std::string_view name, std::string_view extension) {
    const std::size_t dot = extensionDot(name);
    // The compared part keeps its dot, so the extension passed in must start with one.
    return dot != std::string_view::npos && sys::equalsNoCase(name.substr(dot), extension);
}

Status readImageFile(const sys::ContentFolder& folder, std::string_view name, std::vector<std::uint8_t>& bytes) {
    const sys::NameError e = folder.readFile(name, bytes);
    if (e == sys::NameError::None) return S_OK;
    // A missing file keeps a status of its own; every other name or read error becomes E_FAIL.
    return e == sys::NameError::NotFound ? STATUS_FILE_NOT_FOUND : E_FAIL;
}

Status loadStandardTexture(std::unique_ptr<Texture>& out, const DeviceContext& context,
                           const sys::ContentFolder& folder, std::string_view name, pixel::Format format,
                           int mipLevels) {
    std::vector<std::uint8_t> bytes;
    const Status s = readImageFile(folder, name, bytes);
    if (failed(s)) return s;
    return createTextureFromFileInMemory(context.device, bytes, mipLevels, format, out);
}

// Locks both textures; a failure of the second unlocks the first.
Status lockPair(Texture& first, Texture& second) {
    // On success both textures stay locked, and the caller must unlock each of them.
    Status s = first.lockTexture();
    if (failed(s)) return s;
    s = second.lockTexture();
    if (failed(s)) (void)first.unlockTexture();
    return s;
}

}  // namespace

bool hasQxiExtension(std::string_view name) { return hasExtension(name, ".qxi"); }
bool hasQxjExtension(std::string_view name) { return hasExtension(name, ".qxj"); }

std::string alphaFileName(std::string_view name) {
    const std::size_t dot = extensionDot(name);
    if (dot == std::string_view::npos) return std::string(name) + "_a";
    return std::string(name.substr(0, dot)) + "_a" + std::string(name.substr(dot));
}

pixel::Format preferredTextureFormat(const DeviceContext& context) {
    // A usage of 0 asks about a plain texture. The 16-bit fallback still has four alpha bits,
    // which the alpha image functions need to store their result.
    const Status s = context.system.checkDeviceFormat(context.adapter, context.backBufferFormat, 0,
                                                      gfx::ResourceType::Texture, pixel::Format::A8R8G8B8);
    return succeeded(s) ? pixel::Format::A8R8G8B8 : pixel::Format::A4R4G4B4;
}

Status loadTexture(std::unique_ptr<Texture>& out, const DeviceContext& context, const sys::ContentFolder& folder,
                   std::string_view name) {
    return loadTextureAlpha(out, context, folder, name, false, 0);
}

Status loadTextureAlpha(std::unique_ptr<Texture>& out, const DeviceContext& context, const sys::ContentFolder& folder,
                        std::string_view name, bool useAlphaImage, std::uint32_t alphaColour) {
    return loadTextureEx(out, context, folder, name, preferredTextureFormat(context), 0, useAlphaImage, alphaColour);
}

Status loadTextureFormat(std::unique_ptr<Texture>& out, const DeviceContext& context, const sys::ContentFolder& folder,
                         std::string_view name, pixel::Format format) {
    return loadTextureEx(out, context, folder, name, format, 0, false, 0);
}

Status loadTextureEx(std::unique_ptr<Texture>& out, const DeviceContext& context, const sys::ContentFolder& folder,
                     std::string_view name, pixel::Format format, int mipLevels, bool useAlphaImage,
                     std::uint32_t alphaColour) {
    // The own formats carry any alpha inside the file, so useAlphaImage and alphaColour play no
    // part on these two paths.
    if (hasQxiExtension(name)) return loadQxiImage(out, context, folder, name, format, mipLevels);
    if (hasQxjExtension(name)) return loadQxjImage(out, context, folder, name, format, mipLevels);
    std::unique_ptr<Texture> colour;
    // In this mode the colour file is never opened, so it need not exist. A value of 0 means no
    // colour, so black has to be passed with a non-zero top byte, as in 0xFF000000; that byte is
    // not used for the pixels.
    const bool colourFromAlphaOnly = useAlphaImage && alphaColour != 0;
    if (!colourFromAlphaOnly) {
        const Status s = loadStandardTexture(colour, context, folder, name, format, mipLevels);
        if (failed(s)) return s;
        if (!useAlphaImage) {
            out = std::move(colour);
            return S_OK;
        }
    }
    std::unique_ptr<Texture> alpha;
    // The preferred format is used here whatever `format` says, because with an alphaColour this
    // texture becomes the result and must be able to hold alpha. It is made with one level, which
    // is all that combineAlphaImage reads.
    const Status s = loadStandardTexture(alpha, context, folder, alphaFileName(name), preferredTextureFormat(context), 1);
    if (failed(s)) return s;
    if (colourFromAlphaOnly) {
        (void)colourWithImageAlpha(*alpha, alphaColour);
        out = std::move(alpha);
        return S_OK;
    }
    (void)combineAlphaImage(*colour, *alpha);
    out = std::move(colour);
    return S_OK;
}

Status combineAlphaImage(Texture& target, Texture& alphaImage) {
    // The same x and y address both pictures, so only equal sizes can be combined. Nothing is
    // locked yet, so this return has nothing to undo.
    if (target.textureWidth() != alphaImage.textureWidth() || target.textureHeight() != alphaImage.textureHeight()) {
        return S_OK;
    }
    const Status s = lockPair(target, alphaImage);
    if (failed(s)) return s;
    for (int y = 0; y < target.textureHeight(); ++y) {
        for (int x = 0; x < target.textureWidth(); ++x) {
            // The old colour is read before it is overwritten. With 8-bit channels, a target pixel
            // 0xFF102030 and an alpha image red of 0x80 give 0x80102030. setPixelColour chooses
            // the colour that putPixel then stores, so the two calls must stay in this order.
            const std::uint32_t own = target.getPixel(x, y);
            target.setPixelColour(redOf(alphaImage.getPixel(x, y)), redOf(own), greenOf(own), blueOf(own));
            target.putPixel(x, y);
        }
    }
    (void)alphaImage.unlockTexture();
    (void)target.unlockTexture();
    (void)filterTexture(target);
    return S_OK;
}

Status colourWithImageAlpha(Texture& texture, std::uint32_t colour) {
    const Status s = texture.lockTexture();
    if (failed(s)) return s;
    for (int y = 0; y < texture.textureHeight(); ++y) {
        for (int x = 0; x < texture.textureWidth(); ++x) {
            // The pixel's red is read before the write replaces it, and survives only as alpha.
            // With colour 0x00FF8000, a red of 0x40 becomes 0x40FF8000 in an 8-bit format.
            texture.setPixelColour(redOf(texture.getPixel(x, y)), redOf(colour), greenOf(colour), blueOf(colour));
            texture.putPixel(x, y);
        }
    }
    (void)texture.unlockTexture();
    (void)filterTexture(texture);
    return S_OK;
}

Status resampleTexture(Texture& source, std::unique_ptr<Texture>& out, const DeviceContext& context, int width,
                       int height) {
    // Checked before the casts to unsigned below, which would turn a negative size into a huge
    // one. It also keeps the divisions by width and height away from zero.
    if (width < 1 || height < 1 || width > d3dx::kMaxImageEdge || height > d3dx::kMaxImageEdge) {
        return D3DERR_INVALIDCALL;
    }
    std::unique_ptr<gfx::Texture> made;
    // A level count of 0 asks for the full chain; filterTexture fills the smaller levels at the
    // end.
    Status s = context.device.createTexture(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 0, 0,
                                            source.textureFormat(), gfx::Pool::Managed, made);
    if (failed(s)) return s;
    auto result = std::make_unique<Texture>(std::move(made), context.device);
    s = lockPair(source, *result);
    if (failed(s)) return s;
    // Source pixels stepped per new pixel: 256 pixels shrunk to 64 give 4.0, and 2 pixels enlarged
    // to 4 give 0.5.
    const float sx = static_cast<float>(source.textureWidth()) / static_cast<float>(width);
    const float sy = static_cast<float>(source.textureHeight()) / static_cast<float>(height);
    for (int y = 0; y < height; ++y) {
        // Positions are measured from the first pixel with no half-pixel shift. Enlarging 2 rows
        // to 4, y = 1 gives fy = 0.5, an even blend of rows 0 and 1.
        const float fy = static_cast<float>(y) * sy;
        const int y0 = static_cast<int>(fy);
        const float ty = fy - static_cast<float>(y0);
        // Clamped so that the last row blends with itself and nothing past the source is read:
        // with 2 rows, y0 = 1 gives y1 = 1.
        const int y1 = std::min(y0 + 1, source.textureHeight() - 1);
        for (int x = 0; x < width; ++x) {
            const float fx = static_cast<float>(x) * sx;
            const int x0 = static_cast<int>(fx);
            const float tx = fx - static_cast<float>(x0);
            const int x1 = std::min(x0 + 1, source.textureWidth() - 1);
            const std::uint32_t p00 = source.getPixel(x0, y0), p10 = source.getPixel(x1, y0);
            const std::uint32_t p01 = source.getPixel(x0, y1), p11 = source.getPixel(x1, y1);
            int channel[4];
            for (int c = 0; c < 4; ++c) {
                // Shifts of 24, 16, 8 and 0 pick alpha, red, green and blue, the order in which
                // setPixelColour takes them.
                const int shift = 24 - 8 * c;
                const auto v = [shift](std::uint32_t p) { return static_cast<float>((p >> shift) & 0xFF); };
                const float top = v(p00) * (1 - tx) + v(p10) * tx;
                const float bottom = v(p01) * (1 - tx) + v(p11) * tx;
                // Blends across first, then down. The weights sum to 1, so the value stays within
                // 0 to 255; the cast drops the fraction, and halfway between 0 and 255 gives 127.
                channel[c] = static_cast<int>(top * (1 - ty) + bottom * ty);
            }
            result->setPixelColour(channel[0], channel[1], channel[2], channel[3]);
            result->putPixel(x, y);
        }
    }
    (void)result->unlockTexture();
    (void)source.unlockTexture();
    (void)filterTexture(*result);
    out = std::move(result);
    return S_OK;
}

Status loadBitmapSurface(std::unique_ptr<Surface>& out, const DeviceContext& context, const sys::ContentFolder& folder,
                         std::string_view name) {
    return loadBitmapSurfaceFormat(out, context, folder, name, context.backBufferFormat);
}

Status loadBitmapSurfaceFormat(std::unique_ptr<Surface>& out, const DeviceContext& context,
                               const sys::ContentFolder& folder, std::string_view name, pixel::Format format) {
    std::vector<std::uint8_t> bytes;
    d3dx::ArgbImage picture;
    if (failed(readImageFile(folder, name, bytes)) || failed(d3dx::decodeImage(bytes, picture))) return E_FAIL;
    // Checked before a surface is made, because packPixels has to write this format below.
    if (!d3dx::isConvertibleFormat(format)) return D3DERR_WRONGTEXTUREFORMAT;
    std::unique_ptr<gfx::Surface> made;
    Status s = context.device.createImageSurface(static_cast<std::uint32_t>(picture.width),
                                                 static_cast<std::uint32_t>(picture.height), format, made);
    if (failed(s)) return s;
    gfx::LockedRect locked;
    // The null rectangle locks the whole surface.
    s = made->lockRect(locked, nullptr, 0);
    if (failed(s)) return s;
    auto* bits = static_cast<std::uint8_t*>(locked.bits);
    const auto width = static_cast<std::size_t>(picture.width);
    for (int y = 0; y < picture.height; ++y) {
        // Picture rows follow each other without gaps, while surface rows start `pitch` bytes
        // apart, which can be more than the pixels fill. Each row is therefore packed on its own.
        d3dx::packPixels({picture.pixels.data() + static_cast<std::size_t>(y) * width, width}, format,
                         bits + static_cast<std::ptrdiff_t>(y) * locked.pitch);
    }
    (void)made->unlockRect();
    out = std::make_unique<Surface>(std::move(made), context.device);
    return S_OK;
}

}  // namespace image
