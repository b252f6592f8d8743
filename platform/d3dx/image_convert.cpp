/*
 * Packs 32-bit ARGB pixels into the device's uncompressed layouts, unpacks them again, and shrinks
 * pictures into mip chains. A pixel becomes one integer in packOne, whose bytes packPixels writes
 * lowest first; unpackPixels gathers them in the same order and unpackOne widens them back, so the
 * two switches have to agree on each layout. The mip functions work on ARGB pictures and make each
 * level from the one before it.
 */
#include "platform/d3dx/image_convert.h"

#include <algorithm>

#include "platform/d3dx/image_bytes.h"

namespace d3dx {
namespace {

using detail::argb;
using detail::widenBits;
using pixel::Format;

// Scales 0..255 to 0..max; adding 127 before the division rounds to the nearest step. With 5 bits,
// 128 gives (3968 + 127) / 255 = 16. With 1 bit, 127 gives 0 and 128 gives 1, so one-bit alpha
// switches on at 128.
std::uint32_t narrow(std::uint32_t value, int bits) {
    const std::uint32_t max = (1u << bits) - 1u;
    return (value * max + 127u) / 255u;
}

// Integer weights that add up to 10000, so a grey pixel keeps its exact value; the 5000 rounds.
// Pure red gives (255 * 2126 + 5000) / 10000 = 54.
std::uint32_t luminance(std::uint32_t c) {
    const std::uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return (r * 2126u + g * 7152u + b * 722u + 5000u) / 10000u;
}

// Pack a, r, g, b channels of bit widths (aBits, rBits, gBits, bBits) high to low.
std::uint32_t packChannels(std::uint32_t c, int aBits, int rBits, int gBits, int bBits) {
    const std::uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    std::uint32_t v = aBits ? narrow(a, aBits) : 0;
    v = (v << rBits) | narrow(r, rBits);
    v = (v << gBits) | narrow(g, gBits);
    return (v << bBits) | narrow(b, bBits);
}

// Takes the channels off from the low end, the reverse of the order in which packChannels pushed
// them. A width of 0 for alpha means the layout stores none, and the pixel becomes opaque.
std::uint32_t unpackChannels(std::uint32_t v, int aBits, int rBits, int gBits, int bBits) {
    const std::uint32_t b = widenBits(v & ((1u << bBits) - 1u), bBits);
    v >>= bBits;
    const std::uint32_t g = widenBits(v & ((1u << gBits) - 1u), gBits);
    v >>= gBits;
    const std::uint32_t r = widenBits(v & ((1u << rBits) - 1u), rBits);
    v >>= rBits;
    const std::uint32_t a = aBits ? widenBits(v & ((1u << aBits) - 1u), aBits) : 255u;
    return argb(a, r, g, b);
}

std::uint32_t packOne(std::uint32_t c, Format format) {
    switch (format) {
    case Format::A8R8G8B8: return c;
    // The unused byte is stored as 0xFF, whereas the 16-bit X formats below leave their unused
    // bits at 0.
    case Format::X8R8G8B8: return c | 0xFF000000u;
    case Format::R8G8B8: return c & 0x00FFFFFFu;
    case Format::R5G6B5: return packChannels(c, 0, 5, 6, 5);
    case Format::X1R5G5B5: return packChannels(c, 0, 5, 5, 5);
    case Format::A1R5G5B5: return packChannels(c, 1, 5, 5, 5);
    case Format::A4R4G4B4: return packChannels(c, 4, 4, 4, 4);
    case Format::X4R4G4B4: return packChannels(c, 0, 4, 4, 4);
    case Format::A8: return c >> 24;
    case Format::L8: return luminance(c);
    case Format::A8L8: return ((c >> 24) << 8) | luminance(c);
    default: return 0;
    }
}

std::uint32_t unpackOne(std::uint32_t v, Format format) {
    switch (format) {
    case Format::A8R8G8B8: return v;
    case Format::X8R8G8B8:
    case Format::R8G8B8: return v | 0xFF000000u;
    case Format::R5G6B5: return unpackChannels(v, 0, 5, 6, 5);
    case Format::X1R5G5B5: return unpackChannels(v & 0x7FFFu, 0, 5, 5, 5);
    case Format::A1R5G5B5: return unpackChannels(v, 1, 5, 5, 5);
    case Format::A4R4G4B4: return unpackChannels(v, 4, 4, 4, 4);
    case Format::X4R4G4B4: return unpackChannels(v & 0x0FFFu, 0, 4, 4, 4);
    // Only coverage is stored, so the colour comes back as black.
    case Format::A8: return v << 24;
    case Format::L8: return argb(255, v, v, v);
    case Format::A8L8: return argb(v >> 8, v & 0xFF, v & 0xFF, v & 0xFF);
    default: return 0;
    }
}

// Averages each byte lane on its own, alpha included, so colours are not weighted by their alpha.
// Half of count is added first to round: 0, 0, 1, 1 gives (2 + 2) / 4 = 1.
std::uint32_t meanOf(const std::uint32_t* p, int count) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t sum = 0;
        for (int i = 0; i < count; ++i) sum += (p[i] >> shift) & 0xFF;
        out |= ((sum + static_cast<std::uint32_t>(count) / 2) / static_cast<std::uint32_t>(count)) << shift;
    }
    return out;
}

}  // namespace

bool isConvertibleFormat(Format format) {
    switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::R8G8B8:
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
    case Format::X4R4G4B4:
    case Format::A8:
    case Format::L8:
    case Format::A8L8: return true;
    default: return false;
    }
}

void packPixels(std::span<const std::uint32_t> argbPixels, Format format, std::uint8_t* dest) {
    const int bytes = pixel::bytesPerPixel(format);
    for (const std::uint32_t c : argbPixels) {
        const std::uint32_t v = packOne(c, format);
        // Lowest byte first whatever the host's byte order: an R5G6B5 red of 0xF800 is stored as
        // 00 F8.
        for (int i = 0; i < bytes; ++i) *dest++ = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

void unpackPixels(const std::uint8_t* src, Format format, std::span<std::uint32_t> argbPixels) {
    const int bytes = pixel::bytesPerPixel(format);
    for (auto& c : argbPixels) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(*src++) << (8 * i);
        c = unpackOne(v, format);
    }
}

// The longer side decides, since the shorter one stays at 1 once it gets there. For 5 x 3 the edge
// runs 5, 2, 1, which makes 3 levels.
int fullMipLevelCount(int width, int height) {
    int levels = 1;
    for (int edge = std::max(width, height); edge > 1; edge >>= 1) ++levels;
    return levels;
}

ArgbImage halveImage(const ArgbImage& image) {
    ArgbImage out(std::max(1, image.width / 2), std::max(1, image.height / 2));
    out.sourceFormat = image.sourceFormat;
    for (int y = 0; y < out.height; ++y) {
        // The clamp matters when a side is 1 pixel long: both samples then hit the same row, and
        // the mean is unchanged by the repeat. The picture needs at least one pixel in each
        // direction, or the clamp would give -1.
        const int y0 = std::min(2 * y, image.height - 1), y1 = std::min(2 * y + 1, image.height - 1);
        for (int x = 0; x < out.width; ++x) {
            const int x0 = std::min(2 * x, image.width - 1), x1 = std::min(2 * x + 1, image.width - 1);
            const std::uint32_t quad[4] = {image.at(x0, y0), image.at(x1, y0), image.at(x0, y1), image.at(x1, y1)};
            out.at(x, y) = meanOf(quad, 4);
        }
    }
    return out;
}

std::vector<ArgbImage> buildMipChain(const ArgbImage& top, int levelCount) {
    const int full = fullMipLevelCount(top.width, top.height);
    // Zero or a negative count asks for the full chain, and a larger count is cut to it: 8 x 2
    // with 10 levels asked for gives 8 x 2, 4 x 1, 2 x 1 and 1 x 1.
    const int count = levelCount <= 0 ? full : std::min(levelCount, full);
    std::vector<ArgbImage> chain;
    chain.reserve(static_cast<std::size_t>(count));
    chain.push_back(top);
    while (static_cast<int>(chain.size()) < count) chain.push_back(halveImage(chain.back()));
    return chain;
}

}  // namespace d3dx
