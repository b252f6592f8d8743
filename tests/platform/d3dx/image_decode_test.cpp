/*
 * Feeds image files built in memory to the decoder and checks both what it accepts and what it
 * refuses. Good files of each format must give known pixels and the right source format, and each
 * shorter prefix of them must fail without touching the output. Bad files are made by patching
 * single header or data fields of a good one, so one fault at a time is tested. A last group
 * claims the largest allowed picture in a tiny file and decodes it under an address-space cap,
 * with a control test showing that the cap does stop such an allocation.
 */
#include <zlib.h>

#include <cstdlib>
#include <functional>
#include <string>

#include <ostream>

#include <gtest/gtest.h>

#include "platform/d3dx/image.h"
#include "platform/d3dx/image_encode.h"
#include "tests/platform/d3dx/image_fixtures.h"
#include "tests/support/address_space_cap.h"

namespace {

using d3dx::ArgbImage;
using imagefixtures::Bytes;
using imagefixtures::Origin;

// `pixels` runs row by row from the top and must hold w * h entries; nothing here checks that.
ArgbImage picture(int w, int h, std::vector<std::uint32_t> pixels) {
    ArgbImage image(w, h);
    image.pixels = std::move(pixels);
    return image;
}

// Gives the largest difference in any one of the four channels, not their sum: 0xFF404040 against
// 0xFF424140 is 2. The bytes become int first so that a negative difference survives until abs.
int channelDistance(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    }
    return worst;
}

// `file` is a function, so the bytes are built when a test runs and not when the case table is
// made.
struct FixtureCase {
    const char* name;
    std::function<Bytes()> file;
    ArgbImage expected;
    pixel::Format sourceFormat;
    int tolerance = 0;  // per channel, for lossy files
};

// Test names carry the case name; printing it keeps the listing readable.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

std::vector<FixtureCase> fixtureCases() {
    using namespace imagefixtures;
    // The lambdas below copy this picture with [=], because they are called after this function
    // has returned. Formats that store no alpha are compared with opaque(known) instead.
    const ArgbImage known = knownPicture();
    return {
        {"bmp24", [=] { return d3dx::encodeBmp(known, 24); }, opaque(known), pixel::Format::R8G8B8},
        {"bmp32_alpha", [=] { return d3dx::encodeBmp(known, 32); }, known, pixel::Format::A8R8G8B8},
        {"bmp32_zero_alpha_is_opaque", [=] {
             // With alpha 0 in every pixel, a 32-bit BMP is taken as having no alpha at all and
             // decodes as opaque, although its source format stays A8R8G8B8. In bmp32_alpha the
             // alphas are not all zero, so they are kept.
             ArgbImage clear = known;
             for (auto& p : clear.pixels) p &= 0x00FFFFFFu;
             return d3dx::encodeBmp(clear, 32);
         }, opaque(known), pixel::Format::A8R8G8B8},
        {"bmp8_palette_top_down", bmpPalette8,
         picture(3, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u}),
         pixel::Format::X8R8G8B8},
        {"tga32_bottom_left", [=] { return tgaRaw(known, 32, Origin::BottomLeft); }, known, pixel::Format::A8R8G8B8},
        {"tga32_top_left", [=] { return tgaRaw(known, 32, Origin::TopLeft); }, known, pixel::Format::A8R8G8B8},
        {"tga24_top_right", [=] { return tgaRaw(known, 24, Origin::TopRight); }, opaque(known), pixel::Format::R8G8B8},
        {"tga_rle_bottom_left", [] { return tgaRle(blockyPicture(), Origin::BottomLeft); }, blockyPicture(),
         pixel::Format::A8R8G8B8},
        {"tga_rle_top_left_mixed_packets", [=] { return tgaRle(known, Origin::TopLeft); }, known, pixel::Format::A8R8G8B8},
        {"tga16_attribute_bit", tga16, picture(2, 1, {0xFFFF0000u, 0x000000FFu}), pixel::Format::A1R5G5B5},
        {"tga_grey", tgaGrey, picture(2, 2, {0xFF000000u, 0xFF646464u, 0xFFC8C8C8u, 0xFFFFFFFFu}), pixel::Format::L8},
        {"tga_colour_mapped", tgaMapped, picture(2, 2, {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF0000FFu}),
         pixel::Format::R8G8B8},
        {"png_rgba", [=] { return d3dx::encodePng(known); }, known, pixel::Format::A8R8G8B8},
        {"png_rgb", [=] { return d3dx::encodePng(opaque(known)); }, opaque(known), pixel::Format::X8R8G8B8},
        {"jpeg", [] { return d3dx::encodeJpeg(blockyPicture(), 95); }, blockyPicture(), pixel::Format::X8R8G8B8, 8},
        {"dds_a8r8g8b8", [=] { return ddsArgb(known); }, known, pixel::Format::A8R8G8B8},
        {"dds_r5g6b5", ddsR5G6B5, picture(2, 1, {0xFFFF0000u, 0xFF008200u}), pixel::Format::R5G6B5},
        {"dds_dxt1_partial_block", ddsDxt1,
         picture(3, 4, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFF000000u,
                        0xFFAAAAAAu, 0xFFAAAAAAu, 0xFFAAAAAAu, 0xFF555555u, 0xFF555555u, 0xFF555555u}),
         pixel::Format::A8R8G8B8},
        {"dds_dxt1_transparent", ddsDxt1Transparent,
         picture(4, 1, {0xFF000000u, 0xFFFFFFFFu, 0xFF7F7F7Fu, 0x00000000u}), pixel::Format::A8R8G8B8},
        {"dds_dxt3", ddsDxt3, picture(4, 1, {0x00FFFFFFu, 0x55FFFFFFu, 0xAAFFFFFFu, 0xFFFFFFFFu}),
         pixel::Format::A8R8G8B8},
        {"dds_dxt5", ddsDxt5, picture(4, 1, {0xFF000000u, 0x00000000u, 0xDA000000u, 0x24000000u}),
         pixel::Format::A8R8G8B8},
    };
}

class ImageFixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(ImageFixtureTest, DecodesToKnownPixels) {
    const auto& c = GetParam();
    const Bytes file = c.file();
    ASSERT_FALSE(file.empty());
    ArgbImage image;
    // The checks on result and size must stop the test, because the loops below index both
    // pictures with the decoded size.
    ASSERT_EQ(d3dx::decodeImage(file, image), S_OK);
    ASSERT_EQ(image.width, c.expected.width);
    ASSERT_EQ(image.height, c.expected.height);
    EXPECT_EQ(image.sourceFormat, c.sourceFormat);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // A tolerance of 0 demands exact pixels; only the JPEG case allows a difference, up to
            // 8 per channel.
            EXPECT_LE(channelDistance(image.at(x, y), c.expected.at(x, y)), c.tolerance)
                << "pixel " << x << "," << y << std::hex << " got " << image.at(x, y) << " want "
                << c.expected.at(x, y);
        }
    }
}

// Every shorter prefix of a good file must fail and leave the output as it was.
TEST_P(ImageFixtureTest, EveryTruncatedPrefixFailsCleanly) {
    const Bytes file = GetParam().file();
    const ArgbImage sentinel = picture(1, 1, {0x12345678u});
    // Starts at the empty file and stops one byte short of the whole. A fixture added to the table
    // therefore must not end in bytes the decoder can do without, or its longest prefixes would
    // decode and fail this test.
    for (std::size_t n = 0; n < file.size(); ++n) {
        ArgbImage image = sentinel;
        const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_EQ(d3dx::decodeImage(prefix, image), D3DXERR_INVALIDDATA) << "prefix of " << n << " bytes";
        ASSERT_EQ(image.pixels, sentinel.pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ImageFixtureTest, ::testing::ValuesIn(fixtureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- header checks: dimensions and contents ---------------------------------------

void patch32(Bytes& b, std::size_t at, std::uint32_t v) {
    // Overwrites four bytes in little-endian order, as BMP and DDS headers store them. The caller
    // must keep at + 3 inside the file.
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Only the low 16 bits of `v` are stored.
void patch16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// PNG and JPEG store the highest byte first: 8193 (0x2001) in two bytes becomes 20 01.
void patchBigEndian(Bytes& b, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * (bytes - 1 - i)));
}

// A PNG whose IHDR claims another size, with its CRC fixed so only the size is wrong.
Bytes pngWithSize(std::uint32_t width, std::uint32_t height = 2) {
    Bytes b = d3dx::encodePng(imagefixtures::knownPicture());
    // In a PNG the IHDR type starts at byte 12, after the 8-byte signature and 4-byte length, so
    // width is at 16 and height at 20.
    patchBigEndian(b, 16, width, 4);
    patchBigEndian(b, 20, height, 4);
    // The CRC covers the 4 type bytes and 13 data bytes, 17 from byte 12, and is stored right
    // after them at 29. Without this update the file could be refused for its checksum and the
    // size check would go untested.
    const auto crc = crc32(0, b.data() + 12, 17);
    patchBigEndian(b, 29, static_cast<std::uint32_t>(crc), 4);
    return b;
}
Bytes pngWithWidth(std::uint32_t width) { return pngWithSize(width); }

Bytes jpegWithSize(std::uint32_t width, std::uint32_t height = 8) {
    Bytes b = d3dx::encodeJpeg(imagefixtures::blockyPicture(), 90);
    // Looks for the baseline frame header, FF C0. After the marker come two length bytes and one
    // precision byte, which puts height at i + 5 and width at i + 7. The loop bound keeps i + 8,
    // the last byte patched, inside the file. If no such marker is found the file comes back
    // unchanged.
    for (std::size_t i = 0; i + 8 < b.size(); ++i) {
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            patchBigEndian(b, i + 5, height, 2);
            patchBigEndian(b, i + 7, width, 2);
            break;
        }
    }
    return b;
}
Bytes jpegWithWidth(std::uint32_t width) { return jpegWithSize(width); }

// Used by both BadImageTest and HugeClaimTest, which differ in how they run the decoder.
struct BadCase {
    const char* name;
    std::function<Bytes()> file;
};

// Test names carry the case name; printing it keeps the listing readable.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadImageTest : public ::testing::TestWithParam<BadCase> {};

// The image starts out empty and must still be empty after the refusal.
TEST_P(BadImageTest, IsRefused) {
    ArgbImage image;
    EXPECT_EQ(d3dx::decodeImage(GetParam().file(), image), D3DXERR_INVALIDDATA);
    EXPECT_TRUE(image.pixels.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadImageTest,
    ::testing::Values(
        BadCase{"bmp_too_wide",
                [] {
                    Bytes b = d3dx::encodeBmp(imagefixtures::knownPicture(), 24);
                    // Byte 18 holds the BMP width; 8193 is one more than the largest side allowed.
                    patch32(b, 18, 8193);
                    return b;
                }},
        BadCase{"bmp_lowest_height",
                [] {
                    Bytes b = d3dx::encodeBmp(imagefixtures::knownPicture(), 24);
                    // Byte 22 holds the height, where a negative value means top-down rows. This
                    // is the lowest 32-bit integer, whose positive counterpart does not fit in the
                    // same type.
                    patch32(b, 22, 0x80000000u);
                    return b;
                }},
        BadCase{"bmp_pixels_before_offset_past_end",
                [] {
                    Bytes b = d3dx::encodeBmp(imagefixtures::knownPicture(), 24);
                    // Byte 10 holds the offset of the pixel data. So close to the 32-bit limit,
                    // adding just 16 to it would wrap to 0.
                    patch32(b, 10, 0xFFFFFFF0u);
                    return b;
                }},
        BadCase{"bmp_index_outside_palette",
                [] {
                    Bytes b = imagefixtures::bmpPalette8();
                    // The last 8 bytes are two rows of three indices and one padding byte, so this
                    // is the first pixel. The palette has entries 0 to 2, making 3 the first index
                    // outside it.
                    b[b.size() - 8] = 3;
                    return b;
                }},
        BadCase{"bmp_rle_compression",
                [] {
                    Bytes b = imagefixtures::bmpPalette8();
                    // Byte 30 is the compression field, and 1 means 8-bit run-length encoding.
                    patch32(b, 30, 1);
                    return b;
                }},
        BadCase{"tga_zero_width",
                [] {
                    Bytes b = imagefixtures::tgaGrey();
                    // A TGA header keeps the width at byte 12 and the height at byte 14, two bytes
                    // each.
                    patch16(b, 12, 0);
                    return b;
                }},
        BadCase{"tga_too_tall",
                [] {
                    Bytes b = imagefixtures::tgaGrey();
                    patch16(b, 14, 8193);
                    return b;
                }},
        BadCase{"tga_index_outside_colour_map",
                [] {
                    Bytes b = imagefixtures::tgaMapped();
                    // The last byte of the file is the last pixel's index; the colour map has only
                    // entries 0 to 2.
                    b.back() = 3;
                    return b;
                }},
        BadCase{"tga_unknown_type",
                [] {
                    Bytes b = imagefixtures::tgaGrey();
                    b[2] = 32;
                    return b;
                }},
        BadCase{"png_too_wide", [] { return pngWithWidth(8193); }},
        BadCase{"png_zero_width", [] { return pngWithWidth(0); }},
        BadCase{"jpeg_too_wide", [] { return jpegWithWidth(8193); }},
        BadCase{"dds_too_tall",
                [] {
                    Bytes b = imagefixtures::ddsArgb(imagefixtures::knownPicture());
                    // DDS stores the height first, at byte 12, and the width after it at byte 16.
                    patch32(b, 12, 8193);
                    return b;
                }},
        BadCase{"dds_cube_map",
                [] {
                    Bytes b = imagefixtures::ddsArgb(imagefixtures::knownPicture());
                    // Byte 112 is the second capabilities field: 0x200 marks a cube map and 0xFC00
                    // its six faces.
                    patch32(b, 112, 0x200 | 0xFC00);
                    return b;
                }},
        BadCase{"dds_unknown_four_cc",
                [] {
                    Bytes b = imagefixtures::ddsDxt1();
                    patch32(b, 84, pixel::fourCC('A', 'T', 'I', '2'));
                    return b;
                }},
        BadCase{"dds_odd_bit_count",
                [] {
                    Bytes b = imagefixtures::ddsArgb(imagefixtures::knownPicture());
                    // Byte 88 is the bit count per pixel; 12 bits is not a whole number of bytes.
                    patch32(b, 88, 12);
                    return b;
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit of 8192 is inclusive and applies to each side separately; zero and negative sides are
// refused.
TEST(ImageSizeTest, CapsEachSideAndRefusesEmpty) {
    EXPECT_TRUE(d3dx::imageSizeAllowed(1, 1));
    EXPECT_TRUE(d3dx::imageSizeAllowed(8192, 8192));
    EXPECT_FALSE(d3dx::imageSizeAllowed(8193, 1));
    EXPECT_FALSE(d3dx::imageSizeAllowed(1, 8193));
    EXPECT_FALSE(d3dx::imageSizeAllowed(0, 4));
    EXPECT_FALSE(d3dx::imageSizeAllowed(4, -1));
}

// --- small files claiming the largest picture -------------------------------------

// Each claims 8192 x 8192 (256 MiB of pixels) with a few hundred bytes; it must be
// refused from its header and sizes alone, before a pixel buffer exists, so it stays far
// inside the fixture's address-space cap.
class HugeClaimTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(HugeClaimTest, IsRefusedWithoutALargeAllocation) {
    // The file is built before the cap applies, so only the decoding has to fit inside it.
    const Bytes file = GetParam().file();
    ASSERT_LT(file.size(), 4096u);
    EXPECT_TRUE(testsupport::withinAddressSpace(testsupport::kDecoderAddressSpaceCap, [&file] {
        ArgbImage image;
        return d3dx::decodeImage(file, image) == D3DXERR_INVALIDDATA && image.pixels.empty();
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Files, HugeClaimTest,
    ::testing::Values(BadCase{"bmp",
                              [] {
                                  // A side of 8192 is still allowed, so the size limit does not
                                  // refuse these files; the claim has to be held against the bytes
                                  // present. Here 8192 rows of 24576 bytes are claimed, while the
                                  // file holds two rows of 12.
                                  Bytes b = d3dx::encodeBmp(imagefixtures::knownPicture(), 24);
                                  patch32(b, 18, 8192);
                                  patch32(b, 22, 8192);
                                  return b;
                              }},
                      BadCase{"tga_raw",
                              [] {
                                  Bytes b = imagefixtures::tgaRaw(imagefixtures::knownPicture(), 32, Origin::TopLeft);
                                  patch16(b, 12, 8192);
                                  patch16(b, 14, 8192);
                                  return b;
                              }},
                      BadCase{"tga_rle",
                              [] {
                                  // Even if every packet were a run of the full 128 pixels, 8192 x
                                  // 8192 would take 524288 packets, far more than this file can
                                  // hold.
                                  Bytes b = imagefixtures::tgaRle(imagefixtures::blockyPicture(), Origin::TopLeft);
                                  patch16(b, 12, 8192);
                                  patch16(b, 14, 8192);
                                  return b;
                              }},
                      BadCase{"png", [] { return pngWithSize(8192, 8192); }},
                      BadCase{"jpeg", [] { return jpegWithSize(8192, 8192); }},
                      BadCase{"dds_dxt1",
                              [] {
                                  // At 8 bytes per 4 x 4 block the claim needs 2048 x 2048 blocks,
                                  // or 32 MiB, against the single block stored.
                                  Bytes b = imagefixtures::ddsDxt1();
                                  patch32(b, 12, 8192);
                                  patch32(b, 16, 8192);
                                  return b;
                              }},
                      BadCase{"dds_argb",
                              [] {
                                  Bytes b = imagefixtures::ddsArgb(imagefixtures::knownPicture());
                                  patch32(b, 12, 8192);
                                  patch32(b, 16, 8192);
                                  return b;
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

// The cap itself: work that does allocate a large picture fails inside it, so a decoder
// that allocated from its header would fail the cases above.
TEST(HugeClaimCapTest, AnAllocationOfAPictureFailsInsideTheCap) {
    EXPECT_FALSE(testsupport::withinAddressSpace(testsupport::kDecoderAddressSpaceCap, [] {
        // The fill value and the read of the last pixel make the work really use the whole
        // picture, so a false result means it could not be completed under the cap.
        const ArgbImage picture(8192, 8192, 1u);
        return picture.pixels.back() == 1u;
    }));
}

}  // namespace
