#pragma once
// Little-endian fields of the binary formats (images, meshes, sounds, controller
// records). The reader checks every read against its bytes: a read past the end yields
// 0 and leaves the reader failed, so a decoder may read a whole header and check once.
// The writer appends to a byte vector.

#include <bit>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace byteio {

class ByteReader {
public:
    // An offset beyond the bytes gives a failed reader.
    explicit ByteReader(std::span<const std::uint8_t> bytes, std::size_t offset = 0)
        : data(bytes), pos(offset), bad(offset > bytes.size()) {}

    [[nodiscard]] std::uint8_t u8() { return take(1) ? data[pos - 1] : 0; }
    [[nodiscard]] std::uint16_t u16() { return static_cast<std::uint16_t>(field(2)); }
    [[nodiscard]] std::uint32_t u32() { return field(4); }
    [[nodiscard]] std::int32_t i32() { return static_cast<std::int32_t>(field(4)); }
    [[nodiscard]] float f32() { return std::bit_cast<float>(field(4)); }
    // An unsigned field of 1 to 4 bytes (pixels of 8 to 32 bits); 0 for another width.
    [[nodiscard]] std::uint32_t uint(std::size_t width) {
        if (width < 1 || width > 4) {
            bad = true;
            return 0;
        }
        return field(width);
    }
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
    [[nodiscard]] std::uint32_t field(std::size_t width) {
        if (!take(width)) return 0;
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < width; ++i) v |= std::uint32_t{data[pos - width + i]} << (8 * i);
        return v;
    }

    std::span<const std::uint8_t> data;
    std::size_t pos;
    bool bad;
};

class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out(out) {}

    void u8(std::uint8_t v) { out.push_back(v); }
    void u16(std::uint16_t v) { field(v, 2); }
    void u32(std::uint32_t v) { field(v, 4); }
    void i32(std::int32_t v) { field(static_cast<std::uint32_t>(v), 4); }
    void f32(float v) { field(std::bit_cast<std::uint32_t>(v), 4); }
    void bytes(std::span<const std::uint8_t> b) { out.insert(out.end(), b.begin(), b.end()); }
    // The characters as bytes, without an ending 0 (chunk tags such as "RIFF").
    void chars(std::string_view text) {
        for (const char c : text) out.push_back(static_cast<std::uint8_t>(c));
    }
    void zeros(std::size_t n) { out.insert(out.end(), n, std::uint8_t{0}); }

private:
    void field(std::uint32_t v, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }

    std::vector<std::uint8_t>& out;
};

}  // namespace byteio
