/*
 * Checks that readImageExtent finds an image's width and height in its leading bytes for BMP, PNG,
 * JPEG, TGA and DDS input, and gives nullopt when those bytes run out. Each table row holds a
 * function that builds the bytes while the test runs, and the one test body compares the result
 * with the row's extent. The encoders, fixture builders and cut supply whole and shortened
 * streams.
 */
#include "platform/d3dx/image_header.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "tests/platform/d3dx/image_fixtures.h"

namespace {

using d3dx::ImageExtent;
using imagefixtures::Bytes;

// 37 x 5: the two sides differ, so a swapped read shows.
d3dx::ArgbImage wide() { return d3dx::ArgbImage(37, 5, 0xFF336699u); }

Bytes cut(Bytes bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
}

// A PNG that is nothing but its signature and a header chunk claiming the size.
Bytes pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    // The bytes 0, 0, 0, 13 are the chunk's big-endian length: 4 for the width, 4 for the height
    // and the 5 pushed last.
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (const std::uint32_t v : {width, height}) {
        // PNG stores integers most significant byte first, so 100000 (0x000186A0) goes out as 00
        // 01 86 A0.
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    for (const std::uint8_t rest : {8, 6, 0, 0, 0}) b.push_back(rest);
    return b;
}

struct ExtentCase {
    const char* name;
    std::function<Bytes()> file;
    std::optional<ImageExtent> extent;
};
void PrintTo(const ExtentCase& c, std::ostream* out) { *out << c.name; }

class ImageExtentTest : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(ImageExtentTest, TheHeadersSizeIsReadWithoutThePixels) {
    EXPECT_EQ(d3dx::readImageExtent(GetParam().file()), GetParam().extent);
}

const std::optional<ImageExtent> kWide = ImageExtent{37, 5};

// Both cuts at 20 bytes land inside the size fields: a BMP's width occupies bytes 18 to 21, and a
// PNG's height begins at byte 20.
INSTANTIATE_TEST_SUITE_P(
    Files, ImageExtentTest,
    ::testing::Values(
        ExtentCase{"Bmp", [] { return d3dx::encodeBmp(wide(), 24); }, kWide},
        ExtentCase{"BmpTopDown", [] { return imagefixtures::bmpPalette8(); }, ImageExtent{3, 2}},
        ExtentCase{"Png", [] { return d3dx::encodePng(wide()); }, kWide},
        ExtentCase{"PngClaimingMoreThanItHolds", [] { return pngHeaderOnly(100000, 100000); },
                   ImageExtent{100000, 100000}},
        ExtentCase{"Jpeg", [] { return d3dx::encodeJpeg(wide(), 90); }, kWide},
        ExtentCase{"Tga", [] { return imagefixtures::tgaRaw(wide(), 32, imagefixtures::Origin::TopLeft); }, kWide},
        ExtentCase{"Dds", [] { return imagefixtures::ddsArgb(wide()); }, kWide},
        ExtentCase{"BmpCutInItsHeader", [] { return cut(d3dx::encodeBmp(wide(), 24), 20); }, std::nullopt},
        ExtentCase{"PngCutInItsHeader", [] { return cut(d3dx::encodePng(wide()), 20); }, std::nullopt},
        // JFIF writes its application segment first; cut there, no frame header is left.
        ExtentCase{"JpegCutBeforeItsFrame", [] { return cut(d3dx::encodeJpeg(wide(), 90), 24); }, std::nullopt},
        ExtentCase{"TgaCutInItsHeader", [] { return Bytes(13, 0); }, std::nullopt},
        ExtentCase{"Empty", [] { return Bytes{}; }, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
