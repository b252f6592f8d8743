/*
 * Checks the conversion between 32-bit ARGB colours and packed pixel formats, and the building of
 * mip chains from ARGB images. Each pack case sends one colour through packing, compares the
 * stored bytes, then unpacks those same bytes, so the loss in narrow formats is pinned down in
 * both directions. The mip tests cover the number of levels, the rounding of sizes and channel
 * means, and the limit on the requested count.
 */
#include <string>

#include <ostream>

#include <gtest/gtest.h>

#include "platform/d3dx/image_convert.h"

namespace {

using d3dx::ArgbImage;
using pixel::Format;

struct PackCase {
    const char* name;
    Format format;
    std::uint32_t colour;
    std::uint32_t stored;    // the packed value, little-endian in bytesPerPixel bytes
    std::uint32_t readBack;  // what unpacking the stored value gives
};

// Test names carry the case name; printing it keeps the listing readable.
void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

class PackTest : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackTest, PacksAndUnpacks) {
    const auto& c = GetParam();
    ASSERT_TRUE(d3dx::isConvertibleFormat(c.format));
    const int bytes = pixel::bytesPerPixel(c.format);
    // The filler bytes reveal a write beyond the pixel's own size.
    std::uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    const std::uint32_t in[1] = {c.colour};
    d3dx::packPixels(in, c.format, buffer);
    std::uint32_t stored = 0;
    // Joins the bytes lowest first, so a buffer of 10 84 gives 0x8410.
    for (int i = 0; i < bytes; ++i) stored |= static_cast<std::uint32_t>(buffer[i]) << (8 * i);
    EXPECT_EQ(stored, c.stored);
    for (int i = bytes; i < 4; ++i) EXPECT_EQ(buffer[i], 0xEE) << "wrote past the pixel";
    std::uint32_t out[1] = {0};
    d3dx::unpackPixels(buffer, c.format, out);
    EXPECT_EQ(out[0], c.readBack);
}

// In r5g6b5_rounds, 0x84 (132) scales to 132*31/255 = 16 and 0x82 (130) to 130*63/255 = 32, which
// packs to 0x8410. Formats without alpha read back opaque. One-bit alpha switches between 0x7F and
// 0x80. Pure green has luminance 0.7152*255, or 182.
INSTANTIATE_TEST_SUITE_P(
    Formats, PackTest,
    ::testing::Values(PackCase{"a8r8g8b8", Format::A8R8G8B8, 0x80112233u, 0x80112233u, 0x80112233u},
                      PackCase{"x8r8g8b8_stores_opaque", Format::X8R8G8B8, 0x00112233u, 0xFF112233u, 0xFF112233u},
                      PackCase{"r8g8b8", Format::R8G8B8, 0x80112233u, 0x112233u, 0xFF112233u},
                      PackCase{"r5g6b5_white", Format::R5G6B5, 0xFFFFFFFFu, 0xFFFFu, 0xFFFFFFFFu},
                      PackCase{"r5g6b5_rounds", Format::R5G6B5, 0xFF848284u, 0x8410u, 0xFF848284u},
                      PackCase{"x1r5g5b5", Format::X1R5G5B5, 0x00FF0000u, 0x7C00u, 0xFFFF0000u},
                      PackCase{"a1r5g5b5_half_alpha_rounds_up", Format::A1R5G5B5, 0x800000FFu, 0x801Fu, 0xFF0000FFu},
                      PackCase{"a1r5g5b5_low_alpha", Format::A1R5G5B5, 0x7F00FF00u, 0x03E0u, 0x0000FF00u},
                      PackCase{"a4r4g4b4", Format::A4R4G4B4, 0xFF884411u, 0xF841u, 0xFF884411u},
                      PackCase{"x4r4g4b4", Format::X4R4G4B4, 0x00FFFFFFu, 0x0FFFu, 0xFFFFFFFFu},
                      PackCase{"a8", Format::A8, 0x7F123456u, 0x7Fu, 0x7F000000u},
                      PackCase{"l8_luminance", Format::L8, 0xFF00FF00u, 182u, 0xFFB6B6B6u},
                      PackCase{"a8l8", Format::A8L8, 0x40FFFFFFu, 0x40FFu, 0x40FFFFFFu}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PackTest, CompressedAndDepthFormatsAreNotConvertible) {
    EXPECT_FALSE(d3dx::isConvertibleFormat(Format::DXT1));
    EXPECT_FALSE(d3dx::isConvertibleFormat(Format::D16));
    EXPECT_FALSE(d3dx::isConvertibleFormat(Format::Unknown));
}

// `levels` includes the full-size top level, so a 1 x 1 picture has one.
struct LevelCountCase {
    int width;
    int height;
    int levels;
};

void PrintTo(const LevelCountCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class MipLevelCountTest : public ::testing::TestWithParam<LevelCountCase> {};

TEST_P(MipLevelCountTest, CountsDownToOneByOne) {
    EXPECT_EQ(d3dx::fullMipLevelCount(GetParam().width, GetParam().height), GetParam().levels);
}

// Each side halves rounding down but stays at least 1: 5x3, 2x1, 1x1 makes three levels, and 256x1
// needs nine.
INSTANTIATE_TEST_SUITE_P(Sizes, MipLevelCountTest,
                         ::testing::Values(LevelCountCase{1, 1, 1}, LevelCountCase{2, 2, 2}, LevelCountCase{256, 1, 9},
                                           LevelCountCase{5, 3, 3}, LevelCountCase{1024, 1024, 11}));

TEST(MipChainTest, HalvesNonPowerOfTwoSizesAndAveragesChannels) {
    ArgbImage top(6, 3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) top.at(x, y) = (x % 2 == 0) ? 0xFF000000u : 0x01FFFFFFu;
    // A count of 0 asks for the full chain, here 6x3, 3x1 and 1x1.
    const auto chain = d3dx::buildMipChain(top, 0);
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[1].width, 3);
    EXPECT_EQ(chain[1].height, 1);
    EXPECT_EQ(chain[2].width, 1);
    EXPECT_EQ(chain[2].height, 1);
    // Each level-1 pixel covers one black and one white column: the rounded mean.
    for (const std::uint32_t p : chain[1].pixels) EXPECT_EQ(p, 0x80808080u);
    // Averaging equal pixels must not shift them. The 0x80 comes from level 1: alpha (255+1)/2 =
    // 128, and colour (0+255)/2 = 127.5 rounded up to 128.
    EXPECT_EQ(chain[2].at(0, 0), 0x80808080u);
}

// An 8x8 picture has four levels (8, 4, 2, 1), so asking for 99 is cut to 4. A flat colour must
// pass through all of them unchanged.
TEST(MipChainTest, StopsAtTheRequestedOrFullCount) {
    const ArgbImage top(8, 8, 0xFF102030u);
    EXPECT_EQ(d3dx::buildMipChain(top, 2).size(), 2u);
    EXPECT_EQ(d3dx::buildMipChain(top, 99).size(), 4u);
    for (const auto& level : d3dx::buildMipChain(top, 0)) EXPECT_EQ(level.pixels.front(), 0xFF102030u);
}

}  // namespace
