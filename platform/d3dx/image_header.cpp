/*
 * Finds the width and height that an image file states, by reading a few header fields.
 * readImageExtent has the file type detected and passes the bytes to the matching reader, with TGA
 * as the fallback. Each reader checks that the bytes it needs are present and returns nothing if
 * they are not. The sizes are reported as stated, without a limit on them.
 */
#include "platform/d3dx/image_header.h"

#include "platform/base/byte_io.h"
#include "platform/d3dx/image.h"

namespace d3dx {

namespace {

// Does no bounds check, so callers have to compare the span's size first. The bytes 01 2C give
// 300.
std::uint32_t bigEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v = (v << 8) | bytes[at + i];
    return v;
}

std::optional<ImageExtent> bmpExtent(std::span<const std::uint8_t> bytes) {
    byteio::ByteReader r(bytes, 14);
    const std::uint32_t infoSize = r.u32();
    ImageExtent e;
    if (infoSize == 12) {  // the OS/2 header keeps 16-bit sizes
        e.width = r.u16();
        e.height = r.u16();
    } else {
        e.width = r.i32();
        // Widened to 64 bits before the sign is dropped, because the lowest 32-bit value has no
        // positive counterpart in 32 bits. A stored -480 gives 480.
        const std::int64_t height = r.i32();
        e.height = height < 0 ? -height : height;
    }
    if (!r.ok()) return std::nullopt;
    return e;
}

std::optional<ImageExtent> pngExtent(std::span<const std::uint8_t> bytes) {
    // Signature, then the IHDR chunk: length, type, width and height, big-endian.
    constexpr std::size_t kWidthAt = 16;
    if (bytes.size() < kWidthAt + 8) return std::nullopt;
    if (bigEndian(bytes, 12, 4) != 0x49484452u) return std::nullopt;  // "IHDR"
    return ImageExtent{bigEndian(bytes, kWidthAt, 4), bigEndian(bytes, kWidthAt + 4, 4)};
}

bool isFrameHeader(std::uint8_t marker) {
    // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks from segment to segment until a frame header turns up. Each pass needs 4 bytes, for the
// marker and its length, and moves forward by at least one byte, so the loop ends.
std::optional<ImageExtent> jpegExtent(std::span<const std::uint8_t> bytes) {
    std::size_t at = 2;  // behind SOI
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) return std::nullopt;
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            // Moves by one byte only, because the second FF may be the start of the real marker.
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image end or scan data
        const std::size_t length = bigEndian(bytes, at + 2, 2);
        // The length counts its own two bytes, so less than 2 is malformed. A length of 16 moves
        // on by 18, marker included.
        if (length < 2) return std::nullopt;
        if (isFrameHeader(marker)) {
            // Length, precision, height, width.
            if (length < 7 || at + 9 > bytes.size()) return std::nullopt;
            // The frame header stores height before width, hence the swapped offsets.
            return ImageExtent{bigEndian(bytes, at + 7, 2), bigEndian(bytes, at + 5, 2)};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<ImageExtent> ddsExtent(std::span<const std::uint8_t> bytes) {
    byteio::ByteReader r(bytes, 12);  // magic, header size, flags
    // Height comes first here too, in the order decodeDds reads it.
    const std::uint32_t height = r.u32();
    const std::uint32_t width = r.u32();
    if (!r.ok()) return std::nullopt;
    return ImageExtent{width, height};
}

// There is no signature to compare, so any input long enough to hold both fields yields a size.
std::optional<ImageExtent> tgaExtent(std::span<const std::uint8_t> bytes) {
    byteio::ByteReader r(bytes, 12);
    const std::uint16_t width = r.u16();
    const std::uint16_t height = r.u16();
    if (!r.ok()) return std::nullopt;
    return ImageExtent{width, height};
}

}  // namespace

std::optional<ImageExtent> readImageExtent(std::span<const std::uint8_t> bytes) {
    switch (detectImageFileType(bytes)) {
        case ImageFileType::Bmp: return bmpExtent(bytes);
        case ImageFileType::Png: return pngExtent(bytes);
        case ImageFileType::Jpeg: return jpegExtent(bytes);
        case ImageFileType::Dds: return ddsExtent(bytes);
        // Leaves the switch for the shared return below, which also takes any type without a case.
        case ImageFileType::Tga: break;
    }
    return tgaExtent(bytes);
}

}  // namespace d3dx
