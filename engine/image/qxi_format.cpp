#include "engine/image/qxi_format.h"

#include <algorithm>
#include <array>

#include "engine/image/bit_packer.h"

namespace image {
namespace {

using Channels = std::array<std::uint8_t, 4>;  // alpha, red, green, blue

Channels channelsOf(std::uint32_t argb) {
    return {static_cast<std::uint8_t>(argb >> 24), static_cast<std::uint8_t>(argb >> 16),
            static_cast<std::uint8_t>(argb >> 8), static_cast<std::uint8_t>(argb)};
}

std::uint32_t argbOf(const Channels& c) {
    return (std::uint32_t{c[0]} << 24) | (std::uint32_t{c[1]} << 16) | (std::uint32_t{c[2]} << 8) | c[3];
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Appends fields least significant bit first; a byte is written as soon as it is full.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out(out) {}

    void write(std::uint8_t range, std::uint8_t value) {
        const int b = bitsForRange(range);
        if (b == 0) return;
        if (count + b < 8) {
            putBits8(&byte, count, b, value, 0);
            count += b;
        } else if (count + b == 8) {
            putBits8(&byte, count, b, value, 0);
            emit();
        } else {
            const int k = 8 - count;
            putBits8(&byte, count, k, value, 0);
            emit();
            putBits8(&byte, 0, b - k, value, k);
            count = b - k;
        }
    }
    void flush() {
        if (count > 0) emit();
    }

private:
    void emit() {
        out.push_back(byte);
        byte = 0;
        count = 0;
    }
    std::vector<std::uint8_t>& out;
    std::uint8_t byte = 0;
    int count = 0;
};

// Takes fields as BitWriter wrote them; reading past the end fails the reader.
class BitReader {
public:
    BitReader(std::span<const std::uint8_t> bytes, std::size_t pos) : data(bytes), pos(pos) {}

    [[nodiscard]] std::uint8_t read(int n) {
        if (n == 0) return 0;
        if (used == 0 && !next()) return 0;
        std::uint8_t r = 0;
        if (n + used < 8) {
            putBits8(&r, 0, n, byte, used);
            used += n;
        } else if (n + used == 8) {
            putBits8(&r, 0, n, byte, used);
            used = 0;
        } else {
            const int k = 8 - used;
            putBits8(&r, 0, k, byte, used);
            if (!next()) return 0;
            putBits8(&r, k, n - k, byte, 0);
            used = n - k;
        }
        return r;
    }
    // A new block starts on the next byte.
    void alignToByte() { used = 0; }
    [[nodiscard]] bool ok() const { return !bad; }
    [[nodiscard]] std::size_t offset() const { return pos; }
    void skipTo(std::size_t p) { pos = p; }

private:
    bool next() {
        if (pos >= data.size()) {
            bad = true;
            return false;
        }
        byte = data[pos++];
        return true;
    }
    std::span<const std::uint8_t> data;
    std::size_t pos;
    std::uint8_t byte = 0;
    int used = 0;
    bool bad = false;
};

void encodeBlock(const d3dx::ArgbImage& image, int bx, int by, std::vector<std::uint8_t>& out) {
    Channels lo = {255, 255, 255, 255};
    Channels hi = {0, 0, 0, 0};
    for (int y = by * kQxiBlockSize; y < (by + 1) * kQxiBlockSize; ++y) {
        for (int x = bx * kQxiBlockSize; x < (bx + 1) * kQxiBlockSize; ++x) {
            const Channels c = channelsOf(image.at(x, y));
            for (int i = 0; i < 4; ++i) {
                lo[static_cast<std::size_t>(i)] = std::min(lo[static_cast<std::size_t>(i)], c[static_cast<std::size_t>(i)]);
                hi[static_cast<std::size_t>(i)] = std::max(hi[static_cast<std::size_t>(i)], c[static_cast<std::size_t>(i)]);
            }
        }
    }
    Channels range{};
    for (std::size_t i = 0; i < 4; ++i) range[i] = static_cast<std::uint8_t>(hi[i] - lo[i]);
    out.insert(out.end(), lo.begin(), lo.end());
    out.insert(out.end(), range.begin(), range.end());
    BitWriter bits(out);
    for (int y = by * kQxiBlockSize; y < (by + 1) * kQxiBlockSize; ++y) {
        for (int x = bx * kQxiBlockSize; x < (bx + 1) * kQxiBlockSize; ++x) {
            const Channels c = channelsOf(image.at(x, y));
            for (std::size_t i = 0; i < 4; ++i) bits.write(range[i], static_cast<std::uint8_t>(c[i] - lo[i]));
        }
    }
    bits.flush();
}

std::int32_t readI32(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{bytes[at + static_cast<std::size_t>(i)]} << (8 * i);
    return static_cast<std::int32_t>(v);
}

bool decodeRaw(std::span<const std::uint8_t> bytes, d3dx::ArgbImage& image) {
    if ((bytes.size() - 12) / 4 < image.pixels.size()) return false;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const std::uint8_t* p = &bytes[12 + i * 4];
        image.pixels[i] = argbOf({p[0], p[1], p[2], p[3]});
    }
    return true;
}

bool decodeBlocks(std::span<const std::uint8_t> bytes, int blockSize, d3dx::ArgbImage& image) {
    const int blocksX = image.width / blockSize;
    const int blocksY = image.height / blockSize;
    // Each block takes at least its 8 bytes of minima and ranges.
    if (static_cast<std::size_t>(blocksX) * static_cast<std::size_t>(blocksY) > (bytes.size() - 16) / 8) return false;
    BitReader bits(bytes, 16);
    for (int by = 0; by < blocksY; ++by) {
        for (int bx = 0; bx < blocksX; ++bx) {
            const std::size_t at = bits.offset();
            if (bytes.size() - at < 8) return false;
            Channels lo{}, count{};
            for (std::size_t i = 0; i < 4; ++i) {
                lo[i] = bytes[at + i];
                count[i] = static_cast<std::uint8_t>(bitsForRange(bytes[at + 4 + i]));
            }
            bits.skipTo(at + 8);
            bits.alignToByte();
            for (int y = by * blockSize; y < (by + 1) * blockSize; ++y) {
                for (int x = bx * blockSize; x < (bx + 1) * blockSize; ++x) {
                    Channels c{};
                    for (std::size_t i = 0; i < 4; ++i) c[i] = static_cast<std::uint8_t>(lo[i] + bits.read(count[i]));
                    image.at(x, y) = argbOf(c);
                }
            }
            if (!bits.ok()) return false;
            bits.alignToByte();
        }
    }
    return true;
}

// The pixels right of and below the whole blocks repeat the nearest stored pixel.
void fillUncovered(d3dx::ArgbImage& image, int coveredWidth, int coveredHeight) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (x < coveredWidth && y < coveredHeight) continue;
            image.at(x, y) = image.at(std::min(x, coveredWidth - 1), std::min(y, coveredHeight - 1));
        }
    }
}

}  // namespace

std::vector<std::uint8_t> encodeQxi(const d3dx::ArgbImage& image) {
    if (!d3dx::imageSizeAllowed(image.width, image.height) ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        return {};
    }
    std::vector<std::uint8_t> out;
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(image.height));
    put32(out, static_cast<std::uint32_t>(image.width));
    if (image.width < kQxiRawBelow || image.height < kQxiRawBelow) {
        for (const std::uint32_t p : image.pixels) {
            const Channels c = channelsOf(p);
            out.insert(out.end(), c.begin(), c.end());
        }
        return out;
    }
    put32(out, kQxiBlockSize);
    for (int by = 0; by < image.height / kQxiBlockSize; ++by)
        for (int bx = 0; bx < image.width / kQxiBlockSize; ++bx) encodeBlock(image, bx, by, out);
    return out;
}

Status decodeQxi(std::span<const std::uint8_t> bytes, d3dx::ArgbImage& out) {
    if (bytes.size() < 12) return D3DXERR_INVALIDDATA;
    const std::int32_t height = readI32(bytes, 4);
    const std::int32_t width = readI32(bytes, 8);
    if (!d3dx::imageSizeAllowed(width, height)) return D3DXERR_INVALIDDATA;
    const bool raw = width < kQxiRawBelow || height < kQxiRawBelow;
    if (raw) {
        if ((bytes.size() - 12) / 4 < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
            return D3DXERR_INVALIDDATA;
        }
        d3dx::ArgbImage image(width, height);
        if (!decodeRaw(bytes, image)) return D3DXERR_INVALIDDATA;
        out = std::move(image);
        return S_OK;
    }
    if (bytes.size() < 16) return D3DXERR_INVALIDDATA;
    const std::int32_t blockSize = readI32(bytes, 12);
    if (blockSize < 1 || blockSize > kQxiMaxBlockSize) return D3DXERR_INVALIDDATA;
    const int blocksX = width / blockSize, blocksY = height / blockSize;
    // A block edge beyond the picture would store nothing at all, and a 16-byte file
    // could then claim the largest picture; sizes are checked before it is allocated.
    if (blocksX == 0 || blocksY == 0 ||
        static_cast<std::size_t>(blocksX) * static_cast<std::size_t>(blocksY) > (bytes.size() - 16) / 8) {
        return D3DXERR_INVALIDDATA;
    }
    d3dx::ArgbImage image(width, height);
    if (!decodeBlocks(bytes, blockSize, image)) return D3DXERR_INVALIDDATA;
    fillUncovered(image, blocksX * blockSize, blocksY * blockSize);
    out = std::move(image);
    return S_OK;
}

}  // namespace image
