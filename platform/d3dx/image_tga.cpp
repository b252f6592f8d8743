#include <algorithm>

#include "platform/base/byte_io.h"
#include "platform/d3dx/image.h"
#include "platform/d3dx/image_bytes.h"

namespace d3dx {
namespace {

using detail::argb;
using byteio::ByteReader;

struct TgaHeader {
    std::uint8_t idLength = 0;
    std::uint8_t colourMapType = 0;
    std::uint8_t imageType = 0;
    std::uint16_t mapFirst = 0;
    std::uint16_t mapLength = 0;
    std::uint8_t mapEntryBits = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t pixelBits = 0;
    std::uint8_t descriptor = 0;

    [[nodiscard]] bool rle() const { return imageType >= 9; }
    [[nodiscard]] int kind() const { return imageType & 7; }  // 1 mapped, 2 true colour, 3 grey
    [[nodiscard]] int alphaBits() const { return descriptor & 0x0F; }
    [[nodiscard]] bool rightToLeft() const { return (descriptor & 0x10) != 0; }
    [[nodiscard]] bool topToBottom() const { return (descriptor & 0x20) != 0; }
};

TgaHeader readHeader(ByteReader& r) {
    TgaHeader h;
    h.idLength = r.u8();
    h.colourMapType = r.u8();
    h.imageType = r.u8();
    h.mapFirst = r.u16();
    h.mapLength = r.u16();
    h.mapEntryBits = r.u8();
    r.skip(4);  // origin on screen: no meaning for a texture
    h.width = r.u16();
    h.height = r.u16();
    h.pixelBits = r.u8();
    h.descriptor = r.u8();
    return h;
}

bool trueColourBitsAllowed(int bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

bool headerAllowed(const TgaHeader& h) {
    if (h.imageType != 1 && h.imageType != 2 && h.imageType != 3 && h.imageType != 9 && h.imageType != 10 &&
        h.imageType != 11) {
        return false;
    }
    if (h.colourMapType > 1 || !imageSizeAllowed(h.width, h.height)) return false;
    switch (h.kind()) {
    case 1: return h.colourMapType == 1 && h.pixelBits == 8 && trueColourBitsAllowed(h.mapEntryBits);
    case 2: return trueColourBitsAllowed(h.pixelBits);
    default: return h.pixelBits == 8;
    }
}

// One stored true-colour value (little-endian BGR(A) or 15/16-bit ARRRRRGGGGGBBBBB).
std::uint32_t trueColour(std::span<const std::uint8_t> p, int bits, bool useAlpha) {
    ByteReader in(p);
    if (bits == 15 || bits == 16) {
        const std::uint32_t v = in.u16();
        const std::uint32_t a = (bits == 16 && useAlpha) ? ((v & 0x8000u) ? 255 : 0) : 255;
        return argb(a, detail::widenBits((v >> 10) & 31, 5), detail::widenBits((v >> 5) & 31, 5),
                    detail::widenBits(v & 31, 5));
    }
    const std::uint32_t v = in.uint(p.size());
    const std::uint32_t a = (bits == 32 && useAlpha) ? v >> 24 : 255;
    return (a << 24) | (v & 0x00FFFFFFu);
}

class PixelSource {
public:
    PixelSource(const TgaHeader& h, std::vector<std::uint32_t> palette)
        : header(h), map(std::move(palette)), bytesPer((h.pixelBits + 7) / 8),
          // Files that declare no attribute bits still often carry alpha in 32-bit
          // pixels; 16-bit files without them are opaque.
          useAlpha(h.pixelBits == 32 || h.alphaBits() > 0) {}

    [[nodiscard]] int bytesPerPixel() const { return bytesPer; }

    // False for an index that the colour map does not hold.
    [[nodiscard]] bool colour(std::span<const std::uint8_t> p, std::uint32_t& out) const {
        switch (header.kind()) {
        case 1: {
            const int index = p[0] - header.mapFirst;
            if (index < 0 || static_cast<std::size_t>(index) >= map.size()) return false;
            out = map[static_cast<std::size_t>(index)];
            return true;
        }
        case 2: out = trueColour(p, header.pixelBits, useAlpha); return true;
        default: out = argb(255, p[0], p[0], p[0]); return true;
        }
    }

private:
    TgaHeader header;
    std::vector<std::uint32_t> map;
    int bytesPer;
    bool useAlpha;
};

bool readColourMap(ByteReader& r, const TgaHeader& h, std::vector<std::uint32_t>& map) {
    if (h.colourMapType == 0) return true;
    const int entryBytes = (h.mapEntryBits + 7) / 8;
    // The map is sized only once the file is known to hold it.
    if (entryBytes > 0 && r.remaining() / static_cast<std::size_t>(entryBytes) < h.mapLength) return false;
    const bool isMapped = h.kind() == 1;
    if (isMapped) map.resize(h.mapLength);
    for (std::uint16_t i = 0; i < h.mapLength; ++i) {
        const auto entry = r.bytes(static_cast<std::size_t>(entryBytes));
        if (!r.ok()) return false;
        // Entries use the image's attribute bits for alpha, as pixels do.
        if (isMapped) map[i] = trueColour(entry, h.mapEntryBits, h.mapEntryBits == 32 || h.alphaBits() > 0);
    }
    return true;
}

// Where the file's pixels go in the picture: rows from the bottom unless the origin is at
// the top, columns from the left unless it is at the right.
class PixelOrder {
public:
    PixelOrder(const TgaHeader& h, ArgbImage& image) : header(h), picture(image) {}
    void put(std::size_t fileIndex, std::uint32_t colour) {
        const auto width = static_cast<std::size_t>(picture.width);
        const int fy = static_cast<int>(fileIndex / width);
        const int fx = static_cast<int>(fileIndex % width);
        const int y = header.topToBottom() ? fy : picture.height - 1 - fy;
        const int x = header.rightToLeft() ? picture.width - 1 - fx : fx;
        picture.at(x, y) = colour;
    }
    [[nodiscard]] std::size_t count() const { return picture.pixels.size(); }

private:
    const TgaHeader& header;
    ArgbImage& picture;
};

// False on truncated data or a bad index.
bool readRaw(ByteReader& r, const PixelSource& src, PixelOrder& out) {
    const auto bytes = static_cast<std::size_t>(src.bytesPerPixel());
    for (std::size_t i = 0; i < out.count(); ++i) {
        std::uint32_t colour = 0;
        const auto value = r.bytes(bytes);
        if (!r.ok() || !src.colour(value, colour)) return false;
        out.put(i, colour);
    }
    return true;
}

bool readRle(ByteReader& r, const PixelSource& src, PixelOrder& out) {
    const auto bytes = static_cast<std::size_t>(src.bytesPerPixel());
    std::size_t filled = 0;
    while (filled < out.count()) {
        const std::uint8_t packet = r.u8();
        const std::size_t count = (packet & 0x7Fu) + 1u;
        const std::size_t take = std::min(count, out.count() - filled);  // excess of a last packet is dropped
        if (packet & 0x80u) {
            std::uint32_t colour = 0;
            const auto value = r.bytes(bytes);
            if (!r.ok() || !src.colour(value, colour)) return false;
            for (std::size_t i = 0; i < take; ++i) out.put(filled + i, colour);
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                const auto value = r.bytes(bytes);
                std::uint32_t colour = 0;
                if (!r.ok() || !src.colour(value, colour)) return false;
                if (i < take) out.put(filled + i, colour);
            }
        }
        if (!r.ok()) return false;
        filled += take;
    }
    return true;
}

// The most pixels the rest of the file can give: one per stored value, or 128 per
// run packet of a header byte and one value.
std::size_t mostPixels(const TgaHeader& h, std::size_t remaining, std::size_t bytesPerPixel) {
    return h.rle() ? remaining / (1 + bytesPerPixel) * 128 : remaining / bytesPerPixel;
}

pixel::Format sourceFormatOf(const TgaHeader& h) {
    if (h.kind() == 3) return pixel::Format::L8;
    const int bits = h.kind() == 1 ? h.mapEntryBits : h.pixelBits;
    switch (bits) {
    case 15: return pixel::Format::X1R5G5B5;
    case 16: return h.alphaBits() > 0 ? pixel::Format::A1R5G5B5 : pixel::Format::X1R5G5B5;
    case 24: return pixel::Format::R8G8B8;
    default: return pixel::Format::A8R8G8B8;
    }
}

}  // namespace

Status decodeTga(std::span<const std::uint8_t> bytes, ArgbImage& out) {
    ByteReader r(bytes);
    const TgaHeader h = readHeader(r);
    if (!r.ok() || !headerAllowed(h)) return D3DXERR_INVALIDDATA;
    r.skip(h.idLength);
    std::vector<std::uint32_t> map;
    if (!r.ok() || !readColourMap(r, h, map)) return D3DXERR_INVALIDDATA;
    const PixelSource src(h, std::move(map));

    // A file too short to hold the picture is refused before the picture is allocated.
    const std::size_t count = static_cast<std::size_t>(h.width) * h.height;
    if (count > mostPixels(h, r.remaining(), static_cast<std::size_t>(src.bytesPerPixel()))) {
        return D3DXERR_INVALIDDATA;
    }
    ArgbImage image(h.width, h.height);
    PixelOrder order(h, image);
    if (!(h.rle() ? readRle(r, src, order) : readRaw(r, src, order))) return D3DXERR_INVALIDDATA;
    image.sourceFormat = sourceFormatOf(h);
    out = std::move(image);
    return S_OK;
}

}  // namespace d3dx
