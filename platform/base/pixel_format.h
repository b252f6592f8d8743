#pragma once
// Pixel and depth formats, numbered as the settings and files of the original platform
// store them (A8R8G8B8 21, X8R8G8B8 22, R5G6B5 23, X1R5G5B5 24, ...). Shared by the
// graphics device and the image decoders. Channel names list the most significant
// bits first: A8R8G8B8 is one little-endian 32-bit word 0xAARRGGBB.

#include <cstdint>

namespace pixel {

constexpr std::uint32_t fourCC(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24);
}

enum class Format : std::uint32_t {
    Unknown = 0,
    R8G8B8 = 20,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    A8 = 28,
    X4R4G4B4 = 30,
    L8 = 50,
    A8L8 = 51,
    V8U8 = 60,
    D16 = 80,
    D24S8 = 75,
    D24X8 = 77,
    D32 = 71,
    DXT1 = fourCC('D', 'X', 'T', '1'),
    DXT3 = fourCC('D', 'X', 'T', '3'),
    DXT5 = fourCC('D', 'X', 'T', '5'),
};

// Bytes per pixel of an uncompressed format; 0 for block-compressed and unknown ones.
[[nodiscard]] constexpr int bytesPerPixel(Format f) {
    switch (f) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::D24S8:
    case Format::D24X8:
    case Format::D32: return 4;
    case Format::R8G8B8: return 3;
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
    case Format::X4R4G4B4:
    case Format::A8L8:
    case Format::V8U8:
    case Format::D16: return 2;
    case Format::A8:
    case Format::L8: return 1;
    default: return 0;
    }
}

[[nodiscard]] constexpr bool isCompressed(Format f) {
    return f == Format::DXT1 || f == Format::DXT3 || f == Format::DXT5;
}

[[nodiscard]] constexpr bool isDepth(Format f) {
    return f == Format::D16 || f == Format::D24S8 || f == Format::D24X8 || f == Format::D32;
}

}  // namespace pixel
