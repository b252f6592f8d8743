#include "tools/assets/tga_writer.h"

#include "platform/base/byte_io.h"

namespace assets {

std::vector<std::uint8_t> encodeTga32(const ArgbImage& image) {
    std::vector<std::uint8_t> out;
    out.reserve(18 + image.pixels.size() * 4);
    byteio::ByteWriter w(out);
    w.u8(0);     // no image id
    w.u8(0);     // no colour map
    w.u8(2);     // uncompressed true colour
    w.zeros(5);  // colour map spec
    w.u16(0);    // x origin
    w.u16(0);    // y origin
    w.u16(static_cast<std::uint16_t>(image.width));
    w.u16(static_cast<std::uint16_t>(image.height));
    w.u8(32);
    w.u8(0x28);  // 8 alpha bits, top-left origin
    // Little-endian ARGB is the file's blue, green, red, alpha.
    for (const std::uint32_t argb : image.pixels) w.u32(argb);
    return out;
}

}  // namespace assets
