/*
 * Decodes BMP files into 0xAARRGGBB pixels. decodeBmp reads the header, restricts its fields,
 * loads the palette for depths up to 8 bits and checks that the rows lie inside the file; only
 * then does it allocate the picture and let readRows fill it. The later steps rely on these checks
 * for their shifts, sizes and subspans. The result is built in a local image and moved to the
 * caller at the very end.
 */
#include <array>
#include <cstdlib>

#include "platform/base/byte_io.h"
#include "platform/d3dx/image.h"
#include "platform/d3dx/image_bytes.h"

namespace d3dx {
namespace {

using detail::argb;
using byteio::ByteReader;
using detail::MaskChannel;

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitFields = 3;
constexpr std::uint32_t kBiAlphaBitFields = 6;

struct BmpHeader {
    std::uint32_t pixelOffset = 0;
    std::uint32_t infoSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: rows stored top first
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
};

bool readHeader(std::span<const std::uint8_t> bytes, BmpHeader& h) {
    // Skips the signature, file size and reserved fields (2 + 4 + 4 bytes) to reach the pixel
    // offset.
    ByteReader r(bytes, 10);
    h.pixelOffset = r.u32();
    h.infoSize = r.u32();
    // Other header sizes are refused here, before fields are read by a layout they may not have.
    if (!r.ok() || (h.infoSize != 40 && h.infoSize != 52 && h.infoSize != 56 && h.infoSize != 108 &&
                    h.infoSize != 124)) {
        return false;
    }
    h.width = r.i32();
    h.height = r.i32();
    h.planes = r.u16();
    h.bitCount = r.u16();
    h.compression = r.u32();
    r.skip(12);  // image size and resolution: not needed
    h.coloursUsed = r.u32();
    r.skip(4);
    if (h.compression == kBiBitFields || h.compression == kBiAlphaBitFields || h.infoSize >= 52) {
        // Masks follow a 40-byte header for bit fields, or are part of the longer headers.
        const int count = (h.compression == kBiAlphaBitFields || h.infoSize >= 56) ? 4 : 3;
        // Reading has reached byte 54 (14 + 40) here, where the masks start in both layouts. A
        // 52-byte header has room for three, leaving alpha at 0; from 56 bytes on there is a
        // fourth.
        for (int i = 0; i < count; ++i) h.masks[i] = r.u32();
    }
    // Covers all reads since the last check, as a failed reader stays failed.
    return r.ok();
}

bool headerAllowed(const BmpHeader& h) {
    // INT32_MIN has no positive counterpart, so std::abs on it would be undefined; it must be
    // refused before the next line.
    if (h.planes != 1 || h.height == INT32_MIN) return false;
    if (!imageSizeAllowed(h.width, std::abs(h.height))) return false;
    switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 24: return h.compression == kBiRgb;
    case 16:
    case 32: return h.compression == kBiRgb || h.compression == kBiBitFields || h.compression == kBiAlphaBitFields;
    default: return false;
    }
}

bool readPalette(std::span<const std::uint8_t> bytes, const BmpHeader& h, std::vector<std::uint32_t>& palette) {
    // Needs a bitCount of 8 or less, which the caller ensures: 4 bits allow 16 colours, and a
    // stored count of 0 means all 16.
    const std::uint32_t maxColours = 1u << h.bitCount;
    const std::uint32_t count = h.coloursUsed == 0 ? maxColours : h.coloursUsed;
    if (count > maxColours) return false;
    ByteReader r(bytes, 14 + static_cast<std::size_t>(h.infoSize) +
                            (h.compression == kBiBitFields && h.infoSize == 40 ? 12 : 0));
    palette.resize(count);
    for (auto& entry : palette) {
        // Entries are stored blue, green, red and one unused byte; the declarators are evaluated
        // from left to right, so the reads keep that order.
        const std::uint32_t b = r.u8(), g = r.u8(), red = r.u8();
        r.skip(1);
        entry = argb(255, red, g, b);
    }
    // Entries past the end of the file were read as 0, and the failed reader rejects them here.
    return r.ok();
}

// Red, green, blue and alpha masks of 16- and 32-bit pixels.
std::array<std::uint32_t, 4> channelMasks(const BmpHeader& h) {
    // Masks carried by a longer header count only when the compression asks for them; plain files
    // use the fixed layouts below.
    if (h.compression != kBiRgb) return {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
    if (h.bitCount == 16) return {0x7C00u, 0x03E0u, 0x001Fu, 0u};
    // The top byte is taken as alpha although plain files often leave it 0; readRows makes up for
    // that once all pixels are read.
    return {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
}

pixel::Format sourceFormatOf(const BmpHeader& h) {
    if (h.bitCount <= 8) return pixel::Format::X8R8G8B8;
    if (h.bitCount == 24) return pixel::Format::R8G8B8;
    if (channelMasks(h)[3] != 0) return pixel::Format::A8R8G8B8;
    return h.bitCount == 16 ? pixel::Format::X1R5G5B5 : pixel::Format::X8R8G8B8;
}

// Fills `image`; false when a palette index has no entry.
bool readRows(std::span<const std::uint8_t> rows, std::size_t stride, const BmpHeader& h,
              const std::vector<std::uint32_t>& palette, ArgbImage& image) {
    const bool bottomUp = h.height > 0;
    const auto masks = channelMasks(h);
    const MaskChannel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    bool anyAlpha = false;
    for (int y = 0; y < image.height; ++y) {
        // With 3 rows stored bottom-up, output row 0 comes from stored row 2. The subspan stays in
        // range because decodeBmp passes exactly stride times height bytes.
        const auto row = rows.subspan(stride * static_cast<std::size_t>(bottomUp ? image.height - 1 - y : y), stride);
        ByteReader in(row);
        for (int x = 0; x < image.width; ++x) {
            std::uint32_t colour = 0;
            if (h.bitCount <= 8) {
                const int bitPos = x * h.bitCount;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0, both in byte 0; at 1 bit, x = 10 is in byte 1 and shifts by 5.
                const std::uint32_t index =
                    (row[static_cast<std::size_t>(bitPos / 8)] >> (8 - h.bitCount - bitPos % 8)) &
                    ((1u << h.bitCount) - 1u);
                // A file may store fewer colours than its depth can address, so the index must be
                // checked for each pixel.
                if (index >= palette.size()) return false;
                colour = palette[index];
            } else if (h.bitCount == 24) {
                const std::uint32_t bgr = in.uint(3);
                // The bytes blue, green, red read as a little-endian number are already 0xRRGGBB;
                // only the opaque alpha is added.
                colour = 0xFF000000u | bgr;
            } else {
                const std::uint32_t v = in.uint(static_cast<std::size_t>(h.bitCount / 8));
                const std::uint32_t a = alpha.read(v, 255);
                // One nonzero alpha anywhere in the picture keeps all stored alphas, so the
                // correction has to wait until after the loops.
                anyAlpha = anyAlpha || a != 0;
                colour = argb(a, red.read(v, 0), green.read(v, 0), blue.read(v, 0));
            }
            image.at(x, y) = colour;
        }
    }
    // Many writers leave the fourth byte of 32-bit pixels at 0 without meaning transparency.
    if (alpha.bits != 0 && !anyAlpha) {
        for (auto& p : image.pixels) p |= 0xFF000000u;
    }
    return true;
}

}  // namespace

Status decodeBmp(std::span<const std::uint8_t> bytes, ArgbImage& out) {
    BmpHeader h;
    // The order matters: the length is tested before the bytes are indexed, and headerAllowed
    // needs the fields that readHeader fills.
    if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M' || !readHeader(bytes, h) || !headerAllowed(h)) {
        return D3DXERR_INVALIDDATA;
    }
    std::vector<std::uint32_t> palette;
    if (h.bitCount <= 8 && !readPalette(bytes, h, palette)) return D3DXERR_INVALIDDATA;

    const int height = std::abs(h.height);
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes of which 15 are used.
    const std::size_t stride = ((static_cast<std::size_t>(h.width) * h.bitCount + 31) / 32) * 4;
    const std::size_t needed = stride * static_cast<std::size_t>(height);
    // The first test keeps the subtraction from wrapping below zero; subtracting also avoids a sum
    // that could overflow.
    if (h.pixelOffset > bytes.size() || needed > bytes.size() - h.pixelOffset) return D3DXERR_INVALIDDATA;

    ArgbImage image(h.width, height);
    if (!readRows(bytes.subspan(h.pixelOffset, needed), stride, h, palette, image)) return D3DXERR_INVALIDDATA;
    image.sourceFormat = sourceFormatOf(h);
    out = std::move(image);
    return S_OK;
}

}  // namespace d3dx
