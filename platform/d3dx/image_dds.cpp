/*
 * Decodes the top level of a two-dimensional DDS picture into ARGB pixels. decodeDds reads the
 * header, compares the bytes left with what level 0 needs, and only then allocates the picture;
 * the pixel format flags then send it to the DXT block decoder or to the bit mask decoder. All
 * steps share one reader, which has to stand just behind the header when the pixels are decoded.
 * The caller's picture is replaced only after the whole decode has succeeded.
 */
#include "platform/base/byte_io.h"
#include "platform/d3dx/image.h"
#include "platform/d3dx/image_bytes.h"

namespace d3dx {
namespace {

using detail::argb;
using byteio::ByteReader;
using detail::MaskChannel;

// Counts the header without the 4-byte magic in front of it, so the pixels start at byte 128. The
// reads and skips in readHeader have to add up to that.
constexpr std::uint32_t kHeaderSize = 124;
constexpr std::uint32_t kPixelFormatSize = 32;
constexpr std::uint32_t kFlagAlphaPixels = 0x1;
constexpr std::uint32_t kFlagAlphaOnly = 0x2;
constexpr std::uint32_t kFlagFourCC = 0x4;
constexpr std::uint32_t kFlagRgb = 0x40;
constexpr std::uint32_t kFlagLuminance = 0x20000;
// Either bit is enough to refuse the file.
constexpr std::uint32_t kCaps2CubeOrVolume = 0x200u | 0x200000u;

struct DdsHeader {
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::uint32_t caps2 = 0;
    std::uint32_t pfFlags = 0;
    std::uint32_t fourCC = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
};

// Reads the fields strictly in file order, so a changed skip would shift every field behind it.
// The reader's state is asked once, at the end, and covers all the reads before it. When this
// returns false, h may be partly filled and is not to be used.
bool readHeader(ByteReader& r, DdsHeader& h) {
    if (r.u32() != pixel::fourCC('D', 'D', 'S', ' ') || r.u32() != kHeaderSize) return false;
    r.skip(4);  // flags: writers disagree on them; the fields themselves are checked
    h.height = r.u32();
    h.width = r.u32();
    r.skip(4 + 4 + 4 + 44);  // pitch, depth, mip count, reserved
    if (r.u32() != kPixelFormatSize) return false;
    h.pfFlags = r.u32();
    h.fourCC = r.u32();
    h.bitCount = r.u32();
    for (auto& m : h.masks) m = r.u32();
    r.skip(4);  // caps
    h.caps2 = r.u32();
    r.skip(12);
    return r.ok() && (h.caps2 & kCaps2CubeOrVolume) == 0 && imageSizeAllowed(h.width, h.height);
}

// Green has 6 bits and the other two have 5, hence the separate widening: 0xF800 becomes
// 0xFFFF0000.
std::uint32_t rgb565(std::uint32_t v) {
    return argb(255, detail::widenBits((v >> 11) & 31, 5), detail::widenBits((v >> 5) & 63, 6),
                detail::widenBits(v & 31, 5));
}

// Weighted mean of the colour bytes, truncated, with alpha set to opaque. Channel values 255 and 0
// weighted 2 to 1 give 510 / 3 = 170.
std::uint32_t mixColour(std::uint32_t c0, std::uint32_t c1, int w0, int w1) {
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t a = (c0 >> shift) & 0xFF, b = (c1 >> shift) & 0xFF;
        out |= ((a * static_cast<std::uint32_t>(w0) + b * static_cast<std::uint32_t>(w1)) /
                static_cast<std::uint32_t>(w0 + w1)) << shift;
    }
    return out;
}

// The 4 x 4 colours of a DXT colour block; `threeColour` allows DXT1's transparent mode.
void colourBlock(std::span<const std::uint8_t> b, bool threeColour, std::uint32_t out[16]) {
    ByteReader in(b);
    const std::uint32_t v0 = in.u16(), v1 = in.u16();
    std::uint32_t palette[4] = {rgb565(v0), rgb565(v1), 0, 0};
    // The order of the two raw 16-bit end points selects the mode, so the stored values are
    // compared and not the widened colours. Equal end points also select the three-colour mode
    // where it is allowed.
    if (v0 > v1 || !threeColour) {
        palette[2] = mixColour(palette[0], palette[1], 2, 1);
        palette[3] = mixColour(palette[0], palette[1], 1, 2);
    } else {
        palette[2] = mixColour(palette[0], palette[1], 1, 1);
        palette[3] = 0;  // transparent black
    }
    // One byte per row of texels and two bits per texel, leftmost texel in the lowest bits. Texel
    // 6 is row 1, column 2: byte 5, shifted right by 4.
    for (int i = 0; i < 16; ++i) out[i] = palette[(b[4 + i / 4] >> ((i % 4) * 2)) & 3];
}

// Four bits of alpha per texel, low half of each byte first. Multiplying by 17 spreads 0..15 over
// 0..255, so 8 becomes 136. Only the top byte of each texel is replaced, which is why colourBlock
// has to run first.
void explicitAlpha(std::span<const std::uint8_t> b, std::uint32_t out[16]) {
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t a = (b[i / 2] >> ((i % 2) * 4)) & 0xF;
        out[i] = (out[i] & 0x00FFFFFFu) | ((a * 17) << 24);
    }
}

void interpolatedAlpha(std::span<const std::uint8_t> b, std::uint32_t out[16]) {
    const std::uint32_t a0 = b[0], a1 = b[1];
    std::uint32_t table[8] = {a0, a1};
    // A larger first end point gives six steps between the two; otherwise there are four steps
    // plus fixed 0 and 255. For 200 and 60, entry 2 is (6 * 200 + 60) / 7 = 180; for 60 and 200 it
    // is (4 * 60 + 200) / 5 = 88.
    if (a0 > a1) {
        for (std::uint32_t i = 1; i < 7; ++i) table[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (std::uint32_t i = 1; i < 5; ++i) table[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        table[6] = 0;
        table[7] = 255;
    }
    // Sixteen 3-bit indices in the six bytes after the two end points.
    ByteReader in(b, 2);
    // Read in a statement of its own, because C++ does not fix which operand of | is evaluated
    // first and the two reads must happen in file order.
    const std::uint64_t low = in.u32();
    const std::uint64_t bits = low | (std::uint64_t{in.u16()} << 32);
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t a = table[(bits >> (3 * i)) & 7];
        out[i] = (out[i] & 0x00FFFFFFu) | (a << 24);
    }
}

// Expects fourCC to be one of the three codes decodeDds lets through: whatever is not DXT1 is
// taken as a 16-byte block, and whatever is not DXT3 among those gets interpolated alpha.
bool decodeBlocks(ByteReader& r, std::uint32_t fourCC, ArgbImage& image) {
    const std::size_t blockBytes = fourCC == pixel::fourCC('D', 'X', 'T', '1') ? 8 : 16;
    // Rounded up, since a partly covered block is still stored whole: a width of 5 takes 2 blocks.
    const std::size_t blocksX = (static_cast<std::size_t>(image.width) + 3) / 4;
    const std::size_t blocksY = (static_cast<std::size_t>(image.height) + 3) / 4;
    // Dividing the bytes left, instead of multiplying the block counts, cannot overflow. It relies
    // on a width of at least 1.
    if (r.remaining() / blockBytes / blocksX < blocksY) return false;
    for (std::size_t by = 0; by < blocksY; ++by) {
        for (std::size_t bx = 0; bx < blocksX; ++bx) {
            const auto block = r.bytes(blockBytes);
            std::uint32_t texels[16];
            if (blockBytes == 8) {
                colourBlock(block, true, texels);
            } else {
                // The alpha half comes first in the block and the colour half second, but colour
                // is decoded first because the alpha functions write over its top byte.
                colourBlock(block.subspan(8), false, texels);
                if (fourCC == pixel::fourCC('D', 'X', 'T', '3')) explicitAlpha(block, texels);
                else interpolatedAlpha(block, texels);
            }
            for (int i = 0; i < 16; ++i) {
                const std::size_t x = bx * 4 + static_cast<std::size_t>(i % 4);
                const std::size_t y = by * 4 + static_cast<std::size_t>(i / 4);
                // Drops the texels of edge blocks that lie outside the picture; at width 5 the
                // second block supplies only its first column.
                if (x < static_cast<std::size_t>(image.width) && y < static_cast<std::size_t>(image.height)) {
                    image.at(static_cast<int>(x), static_cast<int>(y)) = texels[i];
                }
            }
        }
    }
    return true;
}

// Rows are read back to back, without padding between them. Other bit counts are refused here,
// before they can serve as a byte count or a divisor.
bool decodeMasked(ByteReader& r, const DdsHeader& h, ArgbImage& image) {
    if (h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32) return false;
    const std::size_t bytes = h.bitCount / 8;
    const std::size_t rowBytes = bytes * static_cast<std::size_t>(image.width);
    if (r.remaining() / rowBytes < static_cast<std::size_t>(image.height)) return false;
    const bool luminance = (h.pfFlags & kFlagLuminance) != 0;
    const bool alphaOnly = (h.pfFlags & kFlagAlphaOnly) != 0;
    const bool hasAlpha = (h.pfFlags & (kFlagAlphaPixels | kFlagAlphaOnly)) != 0;
    const MaskChannel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
    // The alpha mask counts only when a flag announces alpha. A mask of 0 leaves the channel with
    // no bits, and read then returns the 255 passed for an absent one.
    const MaskChannel alpha(hasAlpha ? h.masks[3] : 0u);
    for (auto& p : image.pixels) {
        const std::uint32_t v = r.uint(bytes);
        const std::uint32_t a = alpha.read(v, 255);
        if (alphaOnly) {
            p = argb(a, 0, 0, 0);
        } else if (luminance) {
            // Luminance is described by the red mask; the green and blue masks are not used.
            const std::uint32_t l = red.read(v, 0);
            p = argb(a, l, l, l);
        } else {
            p = argb(a, red.read(v, 0), green.read(v, 0), blue.read(v, 0));
        }
    }
    return true;
}

// Bytes of level 0, so that a short file is refused before its picture is allocated.
std::size_t levelBytes(const DdsHeader& h) {
    const std::size_t w = h.width, hgt = h.height;
    if (h.pfFlags & kFlagFourCC) {
        const std::size_t blockBytes = h.fourCC == pixel::fourCC('D', 'X', 'T', '1') ? 8 : 16;
        return ((w + 3) / 4) * ((hgt + 3) / 4) * blockBytes;
    }
    return w * hgt * (h.bitCount / 8);
}

// Names the stored format nearest to the file's, for the caller's information; the pixels are ARGB
// by now. The green mask tells the 16-bit layouts apart, and one that is neither 0x07E0 nor 0x00F0
// counts as 5-5-5.
pixel::Format sourceFormatOf(const DdsHeader& h) {
    if (h.pfFlags & kFlagFourCC) return pixel::Format::A8R8G8B8;
    const bool alpha = (h.pfFlags & kFlagAlphaPixels) != 0;
    if (h.pfFlags & kFlagAlphaOnly) return pixel::Format::A8;
    if (h.pfFlags & kFlagLuminance) return alpha ? pixel::Format::A8L8 : pixel::Format::L8;
    if (h.bitCount == 16) {
        if (h.masks[1] == 0x07E0u) return pixel::Format::R5G6B5;
        if (h.masks[1] == 0x00F0u) return alpha ? pixel::Format::A4R4G4B4 : pixel::Format::X4R4G4B4;
        return alpha ? pixel::Format::A1R5G5B5 : pixel::Format::X1R5G5B5;
    }
    if (h.bitCount == 24) return pixel::Format::R8G8B8;
    return alpha ? pixel::Format::A8R8G8B8 : pixel::Format::X8R8G8B8;
}

}  // namespace

Status decodeDds(std::span<const std::uint8_t> bytes, ArgbImage& out) {
    ByteReader r(bytes);
    DdsHeader h;
    // The order matters: levelBytes needs the fields readHeader fills, and it has to pass before
    // the picture is allocated.
    if (!readHeader(r, h) || r.remaining() < levelBytes(h)) return D3DXERR_INVALIDDATA;
    ArgbImage image(static_cast<int>(h.width), static_cast<int>(h.height));
    bool decoded = false;
    if (h.pfFlags & kFlagFourCC) {
        const bool known = h.fourCC == pixel::fourCC('D', 'X', 'T', '1') || h.fourCC == pixel::fourCC('D', 'X', 'T', '3') ||
                           h.fourCC == pixel::fourCC('D', 'X', 'T', '5');
        decoded = known && decodeBlocks(r, h.fourCC, image);
    } else if (h.pfFlags & (kFlagRgb | kFlagLuminance | kFlagAlphaOnly)) {
        decoded = decodeMasked(r, h, image);
    }
    if (!decoded) return D3DXERR_INVALIDDATA;
    image.sourceFormat = sourceFormatOf(h);
    out = std::move(image);
    return S_OK;
}

}  // namespace d3dx
