/*
 * Converts between 8-bit channels and the raw pixels of seven uncompressed formats.
 * packTableColour builds a raw value and writeTablePixel stores its bytes; readTablePixel goes the
 * other way and returns ARGB. Narrow formats drop low bits, so a colour may come back changed.
 */
#include "engine/image/pixel_table.h"

namespace image {
namespace {

using pixel::Format;

// 255/31 and 255/63 cut to six decimals and kept in double precision: the products
// for 31 and 63 stay just below 255, so full channels read back as 254 (in single
// precision they would round up to 255).
constexpr double kFrom5Bits = 8.225806;
constexpr double kFrom6Bits = 4.047619;

// The mask lets callers pass a value with higher channels still above this one. The cast drops the
// fraction: 16 * 8.225806 = 131.6 gives 131.
std::uint32_t widen5(std::uint32_t v) { return static_cast<std::uint32_t>(static_cast<double>(v & 31u) * kFrom5Bits); }
std::uint32_t widen6(std::uint32_t v) { return static_cast<std::uint32_t>(static_cast<double>(v & 63u) * kFrom6Bits); }

std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

int tablePixelBytes(Format format) {
    switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8: return 4;
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
    case Format::A8L8: return 2;
    default: return 0;
    }
}

bool packTableColour(Format format, int a, int r, int g, int b, std::uint32_t& colour) {
    // Keeps a value above 255 from spilling into the next channel; it wraps instead, so 256
    // becomes 0.
    const auto A = static_cast<std::uint32_t>(a) & 0xFFu, R = static_cast<std::uint32_t>(r) & 0xFFu;
    const auto G = static_cast<std::uint32_t>(g) & 0xFFu, B = static_cast<std::uint32_t>(b) & 0xFFu;
    switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8: colour = argb(A, R, G, B); return true;
    // Red 255, green 128 and blue 0 give 0xF800 | 0x0400 = 0xFC00.
    case Format::R5G6B5: colour = ((R >> 3) << 11) | ((G >> 2) << 5) | (B >> 3); return true;
    case Format::X1R5G5B5: colour = ((R >> 3) << 10) | ((G >> 3) << 5) | (B >> 3); return true;
    // The single alpha bit is set from 128 upwards.
    case Format::A1R5G5B5: colour = ((A >> 7) << 15) | ((R >> 3) << 10) | ((G >> 3) << 5) | (B >> 3); return true;
    case Format::A4R4G4B4: colour = ((A >> 4) << 12) | ((R >> 4) << 8) | ((G >> 4) << 4) | (B >> 4); return true;
    // Luminance is taken from red alone; green and blue are dropped.
    case Format::A8L8: colour = (A << 8) | R; return true;
    default: return false;
    }
}

std::uint32_t readTablePixel(Format format, const std::uint8_t* p) {
    const int bytes = tablePixelBytes(format);
    if (bytes == 0) return 0;
    std::uint32_t v = 0;
    // The lowest byte comes first, whatever the machine's byte order: 0x34, 0x12 gives 0x1234.
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    switch (format) {
    case Format::R5G6B5: return argb(0, widen5(v >> 11), widen6(v >> 5), widen5(v));
    case Format::X1R5G5B5: return argb(0, widen5(v >> 10), widen5(v >> 5), widen5(v));
    case Format::A1R5G5B5: return argb((v & 0x8000u) ? 255 : 0, widen5(v >> 10), widen5(v >> 5), widen5(v));
    case Format::A4R4G4B4:
        // Four bits widen to at most 15 * 16 = 240, so a packed 255 reads back as 240.
        return argb(((v >> 12) & 15) * 16, ((v >> 8) & 15) * 16, ((v >> 4) & 15) * 16, (v & 15) * 16);
    case Format::A8L8: return argb(v >> 8, v & 0xFF, v & 0xFF, v & 0xFF);
    default: return v;
    }
}

void writeTablePixel(Format format, std::uint8_t* p, std::uint32_t colour) {
    const int bytes = tablePixelBytes(format);
    // An unsupported format has 0 bytes, so nothing is written.
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(colour >> (8 * i));
}

}  // namespace image
