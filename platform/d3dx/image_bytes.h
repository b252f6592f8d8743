#pragma once
// Bounds-checked little-endian reading for the image decoders (local to platform/d3dx).
// Every read past the end fails and leaves the reader failed, so a decoder checks once
// after reading a header instead of after every field.

#include <cstdint>
#include <span>

namespace d3dx::detail {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes, std::size_t offset = 0)
        : data(bytes), pos(offset), bad(offset > bytes.size()) {}

    [[nodiscard]] std::uint8_t u8() { return take(1) ? data[pos - 1] : 0; }
    [[nodiscard]] std::uint16_t u16() {
        if (!take(2)) return 0;
        return static_cast<std::uint16_t>(data[pos - 2] | (data[pos - 1] << 8));
    }
    [[nodiscard]] std::uint32_t u32() {
        if (!take(4)) return 0;
        const auto* p = &data[pos - 4];
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    [[nodiscard]] std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    void skip(std::size_t n) { (void)take(n); }
    // The next n bytes, or an empty span (and the reader failed) when fewer are left.
    [[nodiscard]] std::span<const std::uint8_t> bytes(std::size_t n) {
        if (!take(n)) return {};
        return data.subspan(pos - n, n);
    }

    [[nodiscard]] bool ok() const { return !bad; }
    [[nodiscard]] std::size_t offset() const { return pos; }
    [[nodiscard]] std::size_t remaining() const { return bad ? 0 : data.size() - pos; }

private:
    [[nodiscard]] bool take(std::size_t n) {
        if (bad || n > data.size() - pos) {
            bad = true;
            return false;
        }
        pos += n;
        return true;
    }
    std::span<const std::uint8_t> data;
    std::size_t pos;
    bool bad;
};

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
