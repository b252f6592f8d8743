#include <png.h>

#include <bit>
#include <cstring>

#include "platform/d3dx/image.h"

namespace d3dx {
namespace {

// Deflate turns one stored byte into at most 1032 (a 258-byte match per two bits).
constexpr std::uint64_t kMaxInflateRatio = 1032;

// What the chunks promise before libpng sees them.
struct PngLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint64_t compressedBytes = 0;  // the IDAT chunks' data
};

std::uint32_t bigEndian32(std::span<const std::uint8_t> b) {
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

std::uint32_t channelsOf(std::uint8_t colourType) {
    switch (colourType) {
    case 0:
    case 3: return 1;  // grey, palette
    case 2: return 3;  // RGB
    case 4: return 2;  // grey and alpha
    case 6: return 4;  // RGBA
    default: return 0;
    }
}

// Walks the chunks to the closing IEND (libpng stops reading once it has the pixels, so
// a file cut inside its last chunks would pass otherwise) and reads the header's size
// and the amount of compressed pixel data. False for a file that does not hold its
// chunks or has no header first.
bool readLayout(std::span<const std::uint8_t> bytes, PngLayout& out) {
    std::size_t pos = 8;
    bool first = true;
    while (bytes.size() - pos >= 12) {
        const std::uint32_t length = bigEndian32(bytes.subspan(pos, 4));
        if (length > bytes.size() - pos - 12) return false;
        const auto type = bytes.subspan(pos + 4, 4);
        const auto data = bytes.subspan(pos + 8, length);
        if (first) {
            if (std::memcmp(type.data(), "IHDR", 4) != 0 || length < 13) return false;
            out.width = bigEndian32(data.subspan(0, 4));
            out.height = bigEndian32(data.subspan(4, 4));
            out.bitsPerPixel = channelsOf(data[9]) * data[8];
            first = false;
        }
        if (std::memcmp(type.data(), "IDAT", 4) == 0) out.compressedBytes += length;
        if (std::memcmp(type.data(), "IEND", 4) == 0) return true;
        pos += 12 + static_cast<std::size_t>(length);
    }
    return false;
}

// Every row's pixels must come out of the compressed data, so data that cannot inflate
// to them is refused before the picture is allocated.
bool dataCoversPixels(const PngLayout& layout) {
    const std::uint64_t pixelBits = std::uint64_t{layout.width} * layout.height * layout.bitsPerPixel;
    return layout.bitsPerPixel > 0 && (pixelBits + 7) / 8 <= layout.compressedBytes * kMaxInflateRatio;
}

}  // namespace

// Through libpng's simplified interface, which keeps libpng's error jumps inside
// libpng and reports every failure (truncated data, bad CRC) as a zero result. The
// pixels are read straight into the picture: 0xAARRGGBB words are B, G, R, A in memory
// on a little-endian machine.
Status decodePng(std::span<const std::uint8_t> bytes, ArgbImage& out) {
    PngLayout layout;
    if (bytes.size() < 8 || !readLayout(bytes, layout) || !imageSizeAllowed(layout.width, layout.height) ||
        !dataCoversPixels(layout)) {
        return D3DXERR_INVALIDDATA;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return D3DXERR_INVALIDDATA;
    if (png.width != layout.width || png.height != layout.height) {
        png_image_free(&png);
        return D3DXERR_INVALIDDATA;
    }
    const bool hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    ArgbImage image(static_cast<int>(png.width), static_cast<int>(png.height));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return D3DXERR_INVALIDDATA;
    }
    image.sourceFormat = hasAlpha ? pixel::Format::A8R8G8B8 : pixel::Format::X8R8G8B8;
    out = std::move(image);
    return S_OK;
}

}  // namespace d3dx
