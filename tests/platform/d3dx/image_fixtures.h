#pragma once
// Small image files built byte by byte (or through our encoders) for the decoder
// tests and the fuzz seeds. Every builder documents the pixels it stores so a test can
// compare against a known picture.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx/image.h"
#include "platform/d3dx/image_encode.h"

namespace imagefixtures {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// 3 x 2, odd width so BMP rows need padding; top row first.
inline d3dx::ArgbImage knownPicture() {
    d3dx::ArgbImage image(3, 2);
    image.pixels = {0xFFFF0000u, 0x8000FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u, 0x40808080u};
    return image;
}

inline d3dx::ArgbImage opaque(d3dx::ArgbImage image) {
    for (auto& p : image.pixels) p |= 0xFF000000u;
    return image;
}

// Two flat grey 8 x 8 blocks: no colour for JPEG's subsampled chroma to smear, so a
// JPEG of it stays within a few levels.
inline d3dx::ArgbImage blockyPicture() {
    d3dx::ArgbImage image(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) image.at(x, y) = x < 8 ? 0xFF404040u : 0xFFC0C0C0u;
    return image;
}

// --- TGA -------------------------------------------------------------------------
enum class Origin { BottomLeft, TopLeft, TopRight };

inline Bytes tgaHeader(int type, int width, int height, int bits, std::uint8_t descriptor, int mapLength = 0,
                       int mapBits = 0) {
    Bytes b;
    b.push_back(0);
    b.push_back(mapLength > 0 ? 1 : 0);
    b.push_back(static_cast<std::uint8_t>(type));
    put16(b, 0);
    put16(b, static_cast<std::uint32_t>(mapLength));
    b.push_back(static_cast<std::uint8_t>(mapBits));
    put32(b, 0);
    put16(b, static_cast<std::uint32_t>(width));
    put16(b, static_cast<std::uint32_t>(height));
    b.push_back(static_cast<std::uint8_t>(bits));
    b.push_back(descriptor);
    return b;
}

inline std::uint8_t originBits(Origin o) {
    return o == Origin::BottomLeft ? 0x00 : o == Origin::TopLeft ? 0x20 : 0x30;
}

// The file's pixel order for an origin.
inline std::vector<std::uint32_t> tgaOrder(const d3dx::ArgbImage& image, Origin origin) {
    std::vector<std::uint32_t> out;
    for (int fy = 0; fy < image.height; ++fy) {
        const int y = origin == Origin::BottomLeft ? image.height - 1 - fy : fy;
        for (int fx = 0; fx < image.width; ++fx) {
            const int x = origin == Origin::TopRight ? image.width - 1 - fx : fx;
            out.push_back(image.at(x, y));
        }
    }
    return out;
}

inline void putBgr(Bytes& b, std::uint32_t c, bool alpha) {
    b.push_back(static_cast<std::uint8_t>(c));
    b.push_back(static_cast<std::uint8_t>(c >> 8));
    b.push_back(static_cast<std::uint8_t>(c >> 16));
    if (alpha) b.push_back(static_cast<std::uint8_t>(c >> 24));
}

inline Bytes tgaRaw(const d3dx::ArgbImage& image, int bits, Origin origin) {
    Bytes b = tgaHeader(2, image.width, image.height, bits,
                        static_cast<std::uint8_t>(originBits(origin) | (bits == 32 ? 8 : 0)));
    for (const std::uint32_t c : tgaOrder(image, origin)) putBgr(b, c, bits == 32);
    return b;
}

// RLE with a run packet for each repeat and raw packets otherwise; runs cross rows.
inline Bytes tgaRle(const d3dx::ArgbImage& image, Origin origin) {
    Bytes b = tgaHeader(10, image.width, image.height, 32, static_cast<std::uint8_t>(originBits(origin) | 8));
    const auto pixels = tgaOrder(image, origin);
    std::size_t i = 0;
    while (i < pixels.size()) {
        std::size_t run = 1;
        while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i]) ++run;
        if (run > 1) {
            b.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            putBgr(b, pixels[i], true);
            i += run;
            continue;
        }
        std::size_t raw = 1;
        while (i + raw < pixels.size() && raw < 128 &&
               (i + raw + 1 >= pixels.size() || pixels[i + raw] != pixels[i + raw + 1])) {
            ++raw;
        }
        b.push_back(static_cast<std::uint8_t>(raw - 1));
        for (std::size_t k = 0; k < raw; ++k) putBgr(b, pixels[i + k], true);
        i += raw;
    }
    return b;
}

// 2 x 1, 16-bit with an attribute bit: (opaque pure red, transparent pure blue).
inline Bytes tga16() {
    Bytes b = tgaHeader(2, 2, 1, 16, 0x21);
    put16(b, 0x8000u | (31u << 10));
    put16(b, 31u);
    return b;
}

// 2 x 2 grey, top row first: 0, 100 / 200, 255.
inline Bytes tgaGrey() {
    Bytes b = tgaHeader(3, 2, 2, 8, 0x20);
    for (const int v : {0, 100, 200, 255}) b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

// 2 x 2 colour-mapped with a 24-bit map of (red, green, blue): indices 2 1 / 0 2.
inline Bytes tgaMapped() {
    Bytes b = tgaHeader(1, 2, 2, 8, 0x20, 3, 24);
    for (const std::uint32_t c : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) putBgr(b, c, false);
    for (const int i : {2, 1, 0, 2}) b.push_back(static_cast<std::uint8_t>(i));
    return b;
}

// --- BMP -------------------------------------------------------------------------
inline Bytes bmpHeader(int width, int height, int bits, std::uint32_t paletteColours, std::size_t pixelBytes) {
    const std::uint32_t offset = 54 + paletteColours * 4;
    Bytes b = {'B', 'M'};
    put32(b, static_cast<std::uint32_t>(offset + pixelBytes));
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(width));
    put32(b, static_cast<std::uint32_t>(height));
    put16(b, 1);
    put16(b, static_cast<std::uint32_t>(bits));
    put32(b, 0);
    put32(b, static_cast<std::uint32_t>(pixelBytes));
    put32(b, 0);
    put32(b, 0);
    put32(b, paletteColours);
    put32(b, 0);
    return b;
}

// 3 x 2, 8-bit with a 3-colour palette (red, green, blue), top-down (negative height):
// indices 0 1 2 / 2 1 0.
inline Bytes bmpPalette8() {
    Bytes b = bmpHeader(3, -2, 8, 3, 8);
    for (const std::uint32_t c : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) {
        putBgr(b, c, false);
        b.push_back(0);
    }
    for (const int i : {0, 1, 2, 0, 2, 1, 0, 0}) b.push_back(static_cast<std::uint8_t>(i));
    return b;
}

// --- DDS -------------------------------------------------------------------------
inline Bytes ddsHeader(int width, int height, std::uint32_t pfFlags, std::uint32_t fourCC, std::uint32_t bits,
                       std::uint32_t r, std::uint32_t g, std::uint32_t bl, std::uint32_t a) {
    Bytes b = {'D', 'D', 'S', ' '};
    put32(b, 124);
    put32(b, 0x1007);  // caps, height, width, pixel format
    put32(b, static_cast<std::uint32_t>(height));
    put32(b, static_cast<std::uint32_t>(width));
    put32(b, 0);
    put32(b, 0);
    put32(b, 1);
    for (int i = 0; i < 11; ++i) put32(b, 0);
    put32(b, 32);
    put32(b, pfFlags);
    put32(b, fourCC);
    put32(b, bits);
    put32(b, r);
    put32(b, g);
    put32(b, bl);
    put32(b, a);
    put32(b, 0x1000);
    for (int i = 0; i < 4; ++i) put32(b, 0);
    return b;
}

inline Bytes ddsArgb(const d3dx::ArgbImage& image) {
    Bytes b = ddsHeader(image.width, image.height, 0x41, 0, 32, 0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u);
    for (const std::uint32_t c : image.pixels) put32(b, c);
    return b;
}

// 2 x 1 R5G6B5: pure red, then green 32 of 63 (widened: 0x82).
inline Bytes ddsR5G6B5() {
    Bytes b = ddsHeader(2, 1, 0x40, 0, 16, 0xF800u, 0x07E0u, 0x1Fu, 0);
    put16(b, 0xF800u);
    put16(b, 32u << 5);
    return b;
}

// A 4 x 4 DXT1 block of endpoints white and black (four-colour mode): rows of
// indices 0, 1, 2, 3 -> white, black, 2/3 white, 1/3 white. The picture is 3 x 4,
// so one column of the block lies outside it.
inline Bytes ddsDxt1() {
    Bytes b = ddsHeader(3, 4, 0x4, pixel::fourCC('D', 'X', 'T', '1'), 0, 0, 0, 0, 0);
    put16(b, 0xFFFF);
    put16(b, 0x0000);
    for (const std::uint8_t row : {0x00, 0x55, 0xAA, 0xFF}) b.push_back(row);
    return b;
}

// DXT1 three-colour mode (first endpoint <= second): index 3 is transparent black.
inline Bytes ddsDxt1Transparent() {
    Bytes b = ddsHeader(4, 1, 0x4, pixel::fourCC('D', 'X', 'T', '1'), 0, 0, 0, 0, 0);
    put16(b, 0x0000);
    put16(b, 0xFFFF);
    b.push_back(0xE4);  // indices 0 1 2 3 along the first row
    for (int i = 0; i < 3; ++i) b.push_back(0);
    return b;
}

// DXT3 with explicit 4-bit alphas 0, 5, 10, 15 along the first row, colour white.
inline Bytes ddsDxt3() {
    Bytes b = ddsHeader(4, 1, 0x4, pixel::fourCC('D', 'X', 'T', '3'), 0, 0, 0, 0, 0);
    b.push_back(0x50);
    b.push_back(0xFA);
    for (int i = 0; i < 6; ++i) b.push_back(0);
    put16(b, 0xFFFF);
    put16(b, 0xFFFF);
    for (int i = 0; i < 4; ++i) b.push_back(0);
    return b;
}

// DXT5 with alpha endpoints 255 and 0 (eight-step mode): indices 0, 1, 2, 7 along the
// first row -> 255, 0, 218 (6/7), 36 (1/7); colour black.
inline Bytes ddsDxt5() {
    Bytes b = ddsHeader(4, 1, 0x4, pixel::fourCC('D', 'X', 'T', '5'), 0, 0, 0, 0, 0);
    b.push_back(255);
    b.push_back(0);
    const std::uint64_t bits = 0u | (1u << 3) | (2u << 6) | (7u << 9);
    for (int i = 0; i < 6; ++i) b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    put16(b, 0);
    put16(b, 0);
    for (int i = 0; i < 4; ++i) b.push_back(0);
    return b;
}

}  // namespace imagefixtures
