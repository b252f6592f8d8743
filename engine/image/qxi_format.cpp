/*
 * Turns ARGB pictures into bytes and back. Small pictures are written as plain channel bytes;
 * larger ones are cut into square blocks, where each pixel becomes four offsets from the block's
 * channel minima, packed in as few bits as the channel ranges call for. encodeBlock finds minima
 * and ranges in a first pass and sends the offsets through BitWriter in a second; decodeBlocks
 * derives the same bit widths from the stored ranges and takes the offsets back through BitReader.
 * Both sides must visit pixels and channels in the same order, because the stream itself carries
 * neither positions nor widths.
 */
#include "engine/image/qxi_format.h"

#include <algorithm>
#include <array>

#include "engine/sys/bit_packer.h"
#include "platform/base/byte_io.h"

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

// Appends fields least significant bit first; a byte is written as soon as it is full.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out(out) {}

    // Puts the low b bits of value above the count bits already in the byte. A field that crosses
    // the byte's end is split: with count 6 and b 5, k is 2, so the low 2 bits finish this byte,
    // the other 3 start the next one, and count ends at 3.
    void write(std::uint8_t range, std::uint8_t value) {
        const int b = sys::bitsForRange(range);
        // A channel that needs no bits leaves no trace in the stream; the reader restores it from
        // the minimum alone.
        if (b == 0) return;
        if (count + b < 8) {
            sys::putBits8(&byte, count, b, value, 0);
            count += b;
        } else if (count + b == 8) {
            sys::putBits8(&byte, count, b, value, 0);
            emit();
        } else {
            const int k = 8 - count;
            sys::putBits8(&byte, count, k, value, 0);
            emit();
            sys::putBits8(&byte, 0, b - k, value, k);
            count = b - k;
        }
    }
    // Sends the last, partly filled byte. If the fields ended exactly on a byte boundary, count is
    // 0 and nothing is added.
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
    // Bits already filled in byte: 0 to 7 between calls, because a full byte is sent at once.
    int count = 0;
};

// Takes fields as BitWriter wrote them; reading past the end fails the reader.
class BitReader {
public:
    explicit BitReader(byteio::ByteReader& bytes) : in(bytes) {}

    // Mirrors BitWriter::write. With used 6 and n 5, the top 2 bits of the current byte become the
    // low bits of the result, the low 3 bits of the next byte go above them, and used ends at 3.
    [[nodiscard]] std::uint8_t read(int n) {
        if (n == 0) return 0;
        // A byte is fetched when a field needs it and not ahead of time. Loading early would
        // swallow the first minimum of the next block, which decodeBlocks reads from the same
        // ByteReader.
        if (used == 0) byte = in.u8();
        std::uint8_t r = 0;
        if (n + used < 8) {
            sys::putBits8(&r, 0, n, byte, used);
            used += n;
        } else if (n + used == 8) {
            sys::putBits8(&r, 0, n, byte, used);
            used = 0;
        } else {
            const int k = 8 - used;
            sys::putBits8(&r, 0, k, byte, used);
            byte = in.u8();
            sys::putBits8(&r, k, n - k, byte, 0);
            used = n - k;
        }
        return r;
    }
    // A new block starts on the next byte.
    void alignToByte() { used = 0; }

private:
    byteio::ByteReader& in;
    std::uint8_t byte = 0;
    // Bits of byte already taken. 0 means there is nothing left to use, so the next field starts
    // with a fresh byte.
    int used = 0;
};

void encodeBlock(const d3dx::ArgbImage& image, int bx, int by, std::vector<std::uint8_t>& out) {
    // Minima start at the top and maxima at the bottom, so the first pixel sets both.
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
    // A new writer for each block starts with an empty byte; with the flush at the end this keeps
    // every block on whole bytes.
    BitWriter bits(out);
    for (int y = by * kQxiBlockSize; y < (by + 1) * kQxiBlockSize; ++y) {
        for (int x = bx * kQxiBlockSize; x < (bx + 1) * kQxiBlockSize; ++x) {
            const Channels c = channelsOf(image.at(x, y));
            for (std::size_t i = 0; i < 4; ++i) bits.write(range[i], static_cast<std::uint8_t>(c[i] - lo[i]));
        }
    }
    bits.flush();
}

bool decodeRaw(byteio::ByteReader& in, d3dx::ArgbImage& image) {
    for (std::uint32_t& p : image.pixels) {
        Channels c{};
        for (std::uint8_t& v : c) v = in.u8();
        p = argbOf(c);
    }
    return in.ok();
}

bool decodeBlocks(byteio::ByteReader& in, int blockSize, d3dx::ArgbImage& image) {
    BitReader bits(in);
    for (int by = 0; by < image.height / blockSize; ++by) {
        for (int bx = 0; bx < image.width / blockSize; ++bx) {
            Channels lo{}, count{};
            for (std::uint8_t& v : lo) v = in.u8();
            // The stored range is needed just for its bit width, so it is replaced at once. The
            // width must come from the same bitsForRange the writer used, or all later fields
            // shift.
            for (std::uint8_t& v : count) v = static_cast<std::uint8_t>(sys::bitsForRange(in.u8()));
            bits.alignToByte();
            for (int y = by * blockSize; y < (by + 1) * blockSize; ++y) {
                for (int x = bx * blockSize; x < (bx + 1) * blockSize; ++x) {
                    Channels c{};
                    // The sum is cut to 8 bits, so a file whose offset runs past 255 wraps:
                    // minimum 250 plus offset 10 gives 4.
                    for (std::size_t i = 0; i < 4; ++i) c[i] = static_cast<std::uint8_t>(lo[i] + bits.read(count[i]));
                    image.at(x, y) = argbOf(c);
                }
            }
            // Checked once per block, so a stream that ends early stops the decoding here instead
            // of running through the remaining blocks.
            if (!in.ok()) return false;
            bits.alignToByte();
        }
    }
    return true;
}

// Whether the file can hold the blocks: each takes its 8 bytes of minima and ranges, and
// its pixels at least one byte per 8, what the writer's 8 x 8 blocks cost at their
// cheapest. Blocks of a larger edge are charged the same per pixel, so a short file
// cannot claim a large picture through them.
bool blocksFit(std::size_t blocks, std::size_t blockSize, std::size_t stored) {
    // Edge 8 gives 8 bytes and edge 256 gives 8192; for edge 1 the quotient is 0 and the floor of
    // 8 applies. Dividing the stored size, instead of multiplying the block count, keeps the
    // comparison free of overflow.
    const std::size_t perBlock = std::max<std::size_t>(8, blockSize * blockSize / 8);
    return blocks <= stored / perBlock;
}

// The pixels right of and below the whole blocks repeat the nearest stored pixel.
void fillUncovered(d3dx::ArgbImage& image, int coveredWidth, int coveredHeight) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (x < coveredWidth && y < coveredHeight) continue;
            // With 32 x 32 pixels covered, (34, 10) copies (31, 10) and (33, 34) copies (31, 31).
            // The source is always a covered pixel, so the visiting order does not matter; both
            // covered sizes must be at least 1.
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
    byteio::ByteWriter w(out);
    w.u32(0);
    w.i32(image.height);
    w.i32(image.width);
    if (image.width < kQxiRawBelow || image.height < kQxiRawBelow) {
        for (const std::uint32_t p : image.pixels) {
            const Channels c = channelsOf(p);
            w.bytes(c);
        }
        return out;
    }
    w.i32(kQxiBlockSize);
    // The integer division counts whole blocks: a width of 35 gives 4 blocks, columns 0 to 31.
    for (int by = 0; by < image.height / kQxiBlockSize; ++by)
        for (int bx = 0; bx < image.width / kQxiBlockSize; ++bx) encodeBlock(image, bx, by, out);
    return out;
}

Status decodeQxi(std::span<const std::uint8_t> bytes, d3dx::ArgbImage& out) {
    byteio::ByteReader in(bytes);
    (void)in.u32();
    const std::int32_t height = in.i32();
    const std::int32_t width = in.i32();
    if (!in.ok() || !d3dx::imageSizeAllowed(width, height)) return D3DXERR_INVALIDDATA;
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (width < kQxiRawBelow || height < kQxiRawBelow) {
        if (in.remaining() / 4 < pixels) return D3DXERR_INVALIDDATA;
        d3dx::ArgbImage image(width, height);
        if (!decodeRaw(in, image)) return D3DXERR_INVALIDDATA;
        out = std::move(image);
        return S_OK;
    }
    const std::int32_t blockSize = in.i32();
    // Must come before the divisions below, where an edge of 0 would divide by zero, and before
    // blocksFit squares the edge.
    if (!in.ok() || blockSize < 1 || blockSize > kQxiMaxBlockSize) return D3DXERR_INVALIDDATA;
    const int blocksX = width / blockSize, blocksY = height / blockSize;
    // A block edge beyond the picture would store nothing at all; every size is checked
    // against the file before the picture is allocated.
    if (blocksX == 0 || blocksY == 0 ||
        !blocksFit(static_cast<std::size_t>(blocksX) * static_cast<std::size_t>(blocksY),
                   static_cast<std::size_t>(blockSize), in.remaining())) {
        return D3DXERR_INVALIDDATA;
    }
    d3dx::ArgbImage image(width, height);
    if (!decodeBlocks(in, blockSize, image)) return D3DXERR_INVALIDDATA;
    fillUncovered(image, blocksX * blockSize, blocksY * blockSize);
    // Decoding works on a local picture, so out is replaced only once every step has succeeded.
    out = std::move(image);
    return S_OK;
}

}  // namespace image
