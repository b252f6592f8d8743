#include "tools/assets/tga_writer.h"

namespace assets {

std::vector<std::uint8_t> encodeTga32(const ArgbImage& image) {
    std::vector<std::uint8_t> out;
    out.reserve(18 + image.pixels.size() * 4);
    const auto put16 = [&out](int v) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    };
    out.push_back(0);  // no image id
    out.push_back(0);  // no colour map
    out.push_back(2);  // uncompressed true colour
    for (int i = 0; i < 5; ++i) out.push_back(0);  // colour map spec
    put16(0);                                      // x origin
    put16(0);                                      // y origin
    put16(image.width);
    put16(image.height);
    out.push_back(32);
    out.push_back(0x28);  // 8 alpha bits, top-left origin
    for (const std::uint32_t argb : image.pixels) {
        out.push_back(static_cast<std::uint8_t>(argb & 0xFF));          // blue
        out.push_back(static_cast<std::uint8_t>((argb >> 8) & 0xFF));   // green
        out.push_back(static_cast<std::uint8_t>((argb >> 16) & 0xFF));  // red
        out.push_back(static_cast<std::uint8_t>((argb >> 24) & 0xFF));  // alpha
    }
    return out;
}

}  // namespace assets
