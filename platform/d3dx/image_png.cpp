#include <png.h>

#include <cstring>

#include "platform/d3dx/image.h"
#include "platform/d3dx/image_bytes.h"

namespace d3dx {
namespace {

// libpng stops reading once it has the pixels, so a file cut inside its last chunks
// would pass: walk the chunks to the closing IEND first.
bool chunksReachEnd(std::span<const std::uint8_t> bytes) {
    std::size_t pos = 8;
    while (bytes.size() - pos >= 12) {
        const std::uint32_t length = (std::uint32_t{bytes[pos]} << 24) | (std::uint32_t{bytes[pos + 1]} << 16) |
                                     (std::uint32_t{bytes[pos + 2]} << 8) | bytes[pos + 3];
        if (length > bytes.size() - pos - 12) return false;
        if (std::memcmp(&bytes[pos + 4], "IEND", 4) == 0) return true;
        pos += 12 + static_cast<std::size_t>(length);
    }
    return false;
}

}  // namespace

// Through libpng's simplified interface, which keeps libpng's error jumps inside
// libpng and reports every failure (truncated data, bad CRC) as a zero result.
Status decodePng(std::span<const std::uint8_t> bytes, ArgbImage& out) {
    if (bytes.size() < 8 || !chunksReachEnd(bytes)) return D3DXERR_INVALIDDATA;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return D3DXERR_INVALIDDATA;
    if (!imageSizeAllowed(png.width, png.height)) {
        png_image_free(&png);
        return D3DXERR_INVALIDDATA;
    }
    const bool hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = PNG_FORMAT_ARGB;
    std::vector<std::uint8_t> buffer(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, buffer.data(), 0, nullptr)) {
        png_image_free(&png);
        return D3DXERR_INVALIDDATA;
    }
    ArgbImage image(static_cast<int>(png.width), static_cast<int>(png.height));
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const std::uint8_t* p = &buffer[i * 4];
        image.pixels[i] = detail::argb(p[0], p[1], p[2], p[3]);
    }
    image.sourceFormat = hasAlpha ? pixel::Format::A8R8G8B8 : pixel::Format::X8R8G8B8;
    out = std::move(image);
    return S_OK;
}

}  // namespace d3dx
