#include <gtest/gtest.h>

#include "engine/image/qxi_format.h"
#include "engine/sys/bit_packer.h"
#include "engine/sys/rand15.h"

namespace {

using d3dx::ArgbImage;
using Bytes = std::vector<std::uint8_t>;

ArgbImage noisePicture(int w, int h, std::uint32_t seed) {
    sys::Rand15 rng(seed);
    ArgbImage image(w, h);
    for (auto& p : image.pixels) {
        p = (static_cast<std::uint32_t>(rng.next()) << 17) ^ static_cast<std::uint32_t>(rng.next()) ^
            (static_cast<std::uint32_t>(rng.next()) << 30);
    }
    return image;
}

std::int32_t read32(const Bytes& b, std::size_t at) {
    return static_cast<std::int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24));
}

// Walks the block form as a reader must and returns the number of blocks, checking
// that the file ends exactly after the last one.
int countBlocks(const Bytes& file) {
    std::size_t pos = 16;
    int blocks = 0;
    while (pos < file.size()) {
        int bits = 0;
        for (int i = 0; i < 4; ++i) bits += sys::bitsForRange(file[pos + 4 + static_cast<std::size_t>(i)]);
        pos += 8 + static_cast<std::size_t>((bits * 64 + 7) / 8);
        ++blocks;
    }
    EXPECT_EQ(pos, file.size());
    return blocks;
}

TEST(QxiFormatTest, SixtyFourSquareIsSixtyFourBlocksAndRoundTrips) {
    const ArgbImage picture = noisePicture(64, 64, 7);
    const Bytes file = image::encodeQxi(picture);
    ASSERT_GE(file.size(), 16u);
    EXPECT_EQ(read32(file, 0), 0);
    EXPECT_EQ(read32(file, 4), 64);
    EXPECT_EQ(read32(file, 8), 64);
    EXPECT_EQ(read32(file, 12), 8);
    EXPECT_EQ(countBlocks(file), 64);
    ArgbImage back;
    ASSERT_EQ(image::decodeQxi(file, back), S_OK);
    EXPECT_EQ(back.width, 64);
    EXPECT_EQ(back.height, 64);
    EXPECT_EQ(back.pixels, picture.pixels);
}

TEST(QxiFormatTest, ConstantBlockTakesEightBytes) {
    const ArgbImage flat(32, 32, 0x80406020u);
    const Bytes file = image::encodeQxi(flat);
    EXPECT_EQ(file.size(), 16u + 16u * 8u);
    EXPECT_EQ(Bytes(file.begin() + 16, file.begin() + 24), (Bytes{0x80, 0x40, 0x60, 0x20, 0, 0, 0, 0}));
    ArgbImage back;
    ASSERT_EQ(image::decodeQxi(file, back), S_OK);
    EXPECT_EQ(back.pixels, flat.pixels);
}

// Ranges alpha 0, red 1, green 3, blue 255: 11 bits a pixel, 88 bytes for 64 pixels,
// packed least significant bit first across byte edges.
TEST(QxiFormatTest, BitStreamPacksFieldsLowBitFirst) {
    ArgbImage picture(32, 32, 0xFF000000u);
    picture.at(0, 0) = 0xFF0102A5u;
    picture.at(2, 0) = 0xFF0103FFu;
    const Bytes file = image::encodeQxi(picture);
    ASSERT_EQ(file.size(), 16u + (8u + 88u) + 15u * 8u);
    EXPECT_EQ(Bytes(file.begin() + 16, file.begin() + 24), (Bytes{0xFF, 0, 0, 0, 0, 1, 3, 255}));
    // red 1 -> bit 0; green 2 -> bits 1-2; blue 0xA5 -> bits 3-10; pixel 1 is all minima.
    EXPECT_EQ(file[24], 0x2D);
    EXPECT_EQ(file[25], 0x05);
    ArgbImage back;
    ASSERT_EQ(image::decodeQxi(file, back), S_OK);
    EXPECT_EQ(back.pixels, picture.pixels);
}

TEST(QxiFormatTest, PartialBlocksAreNotStoredAndFilledFromTheEdge) {
    const ArgbImage picture = noisePicture(100, 40, 3);
    const Bytes file = image::encodeQxi(picture);
    EXPECT_EQ(countBlocks(file), 12 * 5);
    ArgbImage back;
    ASSERT_EQ(image::decodeQxi(file, back), S_OK);
    ASSERT_EQ(back.width, 100);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 96; ++x) ASSERT_EQ(back.at(x, y), picture.at(x, y));
        for (int x = 96; x < 100; ++x) ASSERT_EQ(back.at(x, y), picture.at(95, y)) << x << "," << y;
    }
}

TEST(QxiFormatTest, SmallPicturesAreStoredRaw) {
    const ArgbImage picture = noisePicture(16, 8, 11);
    const Bytes file = image::encodeQxi(picture);
    ASSERT_EQ(file.size(), 12u + 16u * 8u * 4u);
    const std::uint32_t first = picture.pixels[0];
    EXPECT_EQ(Bytes(file.begin() + 12, file.begin() + 16),
              (Bytes{static_cast<std::uint8_t>(first >> 24), static_cast<std::uint8_t>(first >> 16),
                     static_cast<std::uint8_t>(first >> 8), static_cast<std::uint8_t>(first)}));
    ArgbImage back;
    ASSERT_EQ(image::decodeQxi(file, back), S_OK);
    EXPECT_EQ(back.pixels, picture.pixels);
    // One side of 32 or more is not enough for blocks.
    EXPECT_EQ(image::encodeQxi(noisePicture(31, 200, 1)).size(), 12u + 31u * 200u * 4u);
}

TEST(QxiFormatTest, EveryTruncatedPrefixFailsCleanly) {
    for (const Bytes& file : {image::encodeQxi(noisePicture(40, 33, 5)), image::encodeQxi(noisePicture(5, 3, 9))}) {
        const ArgbImage sentinel(1, 1, 0x12345678u);
        for (std::size_t n = 0; n < file.size(); ++n) {
            ArgbImage out = sentinel;
            ASSERT_EQ(image::decodeQxi(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)), out),
                      D3DXERR_INVALIDDATA)
                << n;
            ASSERT_EQ(out.pixels, sentinel.pixels);
        }
    }
}

Bytes header(std::int32_t height, std::int32_t width, std::int32_t blockSize) {
    Bytes b(16, 0);
    for (int i = 0; i < 4; ++i) {
        b[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (8 * i));
        b[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(width) >> (8 * i));
        b[12 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(blockSize) >> (8 * i));
    }
    return b;
}

TEST(QxiFormatTest, RefusesBadSizesAndBlockEdges) {
    ArgbImage out;
    for (const std::int32_t edge : {0, -8, 257}) EXPECT_EQ(image::decodeQxi(header(32, 32, edge), out), D3DXERR_INVALIDDATA);
    EXPECT_EQ(image::decodeQxi(header(-32, 32, 8), out), D3DXERR_INVALIDDATA);
    EXPECT_EQ(image::decodeQxi(header(32, 8193, 8), out), D3DXERR_INVALIDDATA);
    EXPECT_EQ(image::decodeQxi(header(0, 0, 8), out), D3DXERR_INVALIDDATA);
    // A huge picture claimed by a short file is refused before it is allocated.
    EXPECT_EQ(image::decodeQxi(header(16384, 16384, 1), out), D3DXERR_INVALIDDATA);
    EXPECT_TRUE(out.pixels.empty());
}

// A block edge that does not fit stores no pixel; such a header could otherwise make a
// 16-byte file claim the largest picture.
TEST(QxiFormatTest, BlockEdgeLargerThanThePictureIsRefused) {
    ArgbImage out;
    EXPECT_EQ(image::decodeQxi(header(32, 40, 256), out), D3DXERR_INVALIDDATA);
    EXPECT_EQ(image::decodeQxi(header(16384, 16384, 256), out), D3DXERR_INVALIDDATA);
    EXPECT_TRUE(out.pixels.empty());
}

// The writer's blocks of 8 cost at least 8 bytes per 64 pixels; a block of a larger edge
// must be paid for at that rate too, or a few bytes of constant blocks would claim a
// picture of a gigabyte.
TEST(QxiFormatTest, LargeBlocksArePaidForByTheirPixels) {
    ArgbImage out;
    Bytes constantBlock = header(32, 40, 32);
    constantBlock.resize(constantBlock.size() + 8, 0);  // minima 0, ranges 0: 1024 pixels in 8 bytes
    EXPECT_EQ(image::decodeQxi(constantBlock, out), D3DXERR_INVALIDDATA);
    EXPECT_TRUE(out.pixels.empty());
    // 8191 x 2303 in constant blocks of 256: 2,000 bytes for 18.9 million pixels.
    Bytes wide = header(2303, 8191, 256);
    wide.resize(16 + 31 * 8 * 8, 0);
    EXPECT_EQ(image::decodeQxi(wide, out), D3DXERR_INVALIDDATA);

    // The same block with every channel's full range stores 4 bytes a pixel and decodes.
    Bytes fullBlock = header(32, 40, 32);
    for (const std::uint8_t b : {0, 0, 0, 0, 255, 255, 255, 255}) fullBlock.push_back(b);
    for (int i = 0; i < 32 * 32; ++i) {
        for (const std::uint8_t b : {0x80, 0x40, 0x20, 0x10}) fullBlock.push_back(b);
    }
    ASSERT_EQ(image::decodeQxi(fullBlock, out), S_OK);
    EXPECT_EQ(out.pixels, std::vector<std::uint32_t>(40 * 32, 0x80402010u));
}

}  // namespace
