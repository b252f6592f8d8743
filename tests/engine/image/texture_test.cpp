/*
 * Checks how a texture packs a colour into its format, writes single pixels and reads them back. A
 * table drives the packing test, which compares both the value read through the texture and the
 * bytes left in the memory behind it. The other tests cover the locking rules: pixel access needs
 * a locked level, is clipped to that level's size, and a refused lock leaves the earlier state
 * alone.
 */
#include <string>

#include <ostream>

#include <gtest/gtest.h>

#include "engine/image/pixel_table.h"
#include "engine/image/texture.h"
#include "tests/engine/image/image_test_device.h"

namespace {

using pixel::Format;

struct PixelCase {
    const char* name;
    Format format;
    int a, r, g, b;
    std::uint32_t stored;    // the pixel's bytes, little-endian
    std::uint32_t readBack;  // getPixel
};

// Test names carry the case name; printing it keeps the listing readable.
void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

class TexturePixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(TexturePixelTest, PacksStoresAndReadsBack) {
    const auto& c = GetParam();
    imagetest::DeviceFixture f;
    auto texture = f.makeTexture(4, 2, c.format);
    ASSERT_EQ(texture->lockTexture(), S_OK);
    texture->setPixelColour(c.a, c.r, c.g, c.b);
    texture->putPixel(1, 1);
    EXPECT_EQ(texture->getPixel(1, 1), c.readBack);
    (void)texture->unlockTexture();
    // The backing memory is read directly, so that a packing mistake cancelled out by the matching
    // unpacking would still show.
    const auto& level = dynamic_cast<const gfx::MemoryTexture&>(texture->textureInterface()).image(0);
    const int bytes = pixel::bytesPerPixel(c.format);
    std::uint32_t stored = 0;
    for (int i = 0; i < bytes; ++i) {
        // Pixel (1, 1) starts one row and one pixel in, at pitch + bytes. Byte i is shifted by 8 *
        // i, which makes the result the same on any host byte order.
        stored |= std::uint32_t{level.bytes[static_cast<std::size_t>(level.pitch + bytes + i)]} << (8 * i);
    }
    EXPECT_EQ(stored, c.stored);
}

// In r5g6b5_truncates, 0x87 >> 3 = 16, 0x43 >> 2 = 16 and 0x0F >> 3 = 1 pack to 0x8000 | 0x200 | 1
// = 0x8201. The one-bit alpha is set from 0x80 and clear at 0x7F, and reads back as 255 or 0. A8L8
// stores red as the luminance, so 0x99 returns in all three colour channels while green and blue
// are lost. Full channels read 254 from five or six bits and 240 from four.
INSTANTIATE_TEST_SUITE_P(
    Formats, TexturePixelTest,
    ::testing::Values(PixelCase{"a8r8g8b8", Format::A8R8G8B8, 0x80, 0x11, 0x22, 0x33, 0x80112233u, 0x80112233u},
                      PixelCase{"x8r8g8b8_keeps_alpha_bits", Format::X8R8G8B8, 0x80, 0x11, 0x22, 0x33, 0x80112233u,
                                0x80112233u},
                      PixelCase{"r5g6b5_white_reads_254", Format::R5G6B5, 255, 255, 255, 255, 0xFFFFu, 0x00FEFEFEu},
                      PixelCase{"r5g6b5_truncates", Format::R5G6B5, 0, 0x87, 0x43, 0x0F, 0x8201u, 0x00834008u},
                      PixelCase{"x1r5g5b5_white", Format::X1R5G5B5, 255, 255, 255, 255, 0x7FFFu, 0x00FEFEFEu},
                      PixelCase{"a1r5g5b5_alpha_bit_set", Format::A1R5G5B5, 0x80, 255, 0, 0, 0xFC00u, 0xFFFE0000u},
                      PixelCase{"a1r5g5b5_alpha_bit_clear", Format::A1R5G5B5, 0x7F, 0, 0, 255, 0x001Fu, 0x000000FEu},
                      PixelCase{"a4r4g4b4_white_reads_240", Format::A4R4G4B4, 255, 255, 255, 255, 0xFFFFu, 0xF0F0F0F0u},
                      PixelCase{"a8l8_red_is_luminance", Format::A8L8, 0x40, 0x99, 0x11, 0x22, 0x4099u, 0x40999999u},
                      PixelCase{"channels_taken_modulo_256", Format::A8R8G8B8, 0x101, 0x102, 0x103, 0x104, 0x01020304u,
                                0x01020304u},
                      PixelCase{"l8_outside_the_table", Format::L8, 255, 255, 255, 255, 0u, 0u}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextureTest, ColourOutsideTheTableStaysAsItWas) {
    imagetest::DeviceFixture f;
    auto texture = f.makeTexture(2, 2, Format::L8);
    texture->setPixelColour(1, 2, 3, 4);
    EXPECT_EQ(texture->currentColour(), 0u);
}

TEST(TextureTest, PixelAccessClipsToTheLockedLevel) {
    imagetest::DeviceFixture f;
    // A level count of 0 gives a texture with further, smaller levels, which the lock of level 1
    // needs.
    auto texture = f.makeTexture(8, 4, Format::A8R8G8B8, 0);
    const auto& memory = dynamic_cast<const gfx::MemoryTexture&>(texture->textureInterface());
    texture->setPixelColour(255, 1, 2, 3);
    texture->putPixel(0, 0);  // not locked: nothing happens
    EXPECT_EQ(texture->getPixel(0, 0), 0u);
    ASSERT_EQ(texture->lockTextureLevel(1), S_OK);  // 4 x 2
    // Each point is just past one edge except the last, whose byte offset would overflow an int if
    // it were worked out before the range check.
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 2}, {1 << 30, 1 << 30}}) {
        texture->putPixel(x, y);
        EXPECT_EQ(texture->getPixel(x, y), 0u);
    }
    texture->putPixel(3, 1);
    EXPECT_EQ(texture->getPixel(3, 1), 0xFF010203u);
    (void)texture->unlockTextureLevel(1);
    int written = 0;
    // The colour 0xFF010203 has no zero byte, so one written pixel shows as exactly four nonzero
    // bytes and a stray write would raise the count.
    for (const std::uint8_t byte : memory.image(1).bytes) written += byte != 0;
    EXPECT_EQ(written, 4);
    for (const std::uint8_t byte : memory.image(0).bytes) EXPECT_EQ(byte, 0);
}

TEST(TextureTest, FailedLockChangesNothing) {
    imagetest::DeviceFixture f;
    auto texture = f.makeTexture(4, 4, Format::A8R8G8B8, 1);
    // The texture has a single level, so level 3 does not exist.
    EXPECT_TRUE(failed(texture->lockTextureLevel(3)));
    EXPECT_FALSE(texture->isLocked());
    ASSERT_EQ(texture->lockTexture(), S_OK);
    // A second lock is refused while the first is held, and the first stays in force.
    EXPECT_TRUE(failed(texture->lockTexture()));
    EXPECT_TRUE(texture->isLocked());
    (void)texture->unlockTexture();
    EXPECT_EQ(texture->textureWidth(), 4);
    EXPECT_EQ(texture->textureFormat(), Format::A8R8G8B8);
}

}  // namespace
