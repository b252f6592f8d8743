#pragma once
// Pixel helpers of the image decoders (local to platform/d3dx); their fields are read
// with byteio::ByteReader.

#include <cstdint>

namespace d3dx::detail {

[[nodiscard]] constexpr std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Widens an n-bit channel value (n 1..8) to 0..255 by repeating its bits.
[[nodiscard]] constexpr std::uint32_t widenBits(std::uint32_t value, int bits) {
    if (bits <= 0) return 0;
    if (bits >= 8) return value & 0xFF;
    std::uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
        out = (out << bits) | value;
        filled += bits;
    }
    return (out >> (filled - 8)) & 0xFF;
}

}  // namespace d3dx::detail

namespace d3dx::detail {

// One channel of a pixel described by a bit mask (BMP bit fields, DDS pixel formats).
struct MaskChannel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    MaskChannel() = default;
    explicit MaskChannel(std::uint32_t m) : mask(m) {
        if (m == 0) return;
        while (((m >> shift) & 1u) == 0) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1u) != 0) ++bits;
    }
    // Channel value widened to 8 bits; masks wider than 8 bits keep their top 8.
    [[nodiscard]] std::uint32_t read(std::uint32_t pixel, std::uint32_t absent) const {
        if (bits == 0) return absent;
        const std::uint32_t v = (pixel & mask) >> shift;
        return bits > 8 ? (v >> (bits - 8)) & 0xFF : widenBits(v, bits);
    }
};

}  // namespace d3dx::detail
