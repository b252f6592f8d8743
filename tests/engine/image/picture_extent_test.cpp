/*
 * Checks the size readPictureExtent reports for a file's bytes, given the name it goes by. Each
 * case builds its bytes in memory and compares the answer with an expected extent, or with nullopt
 * when the bytes do not suit the reader that the extension selects. The colour and alpha images
 * differ in size, so a result also shows which embedded image was measured.
 */
#include "engine/image/picture_extent.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/image/qxi_format.h"
#include "engine/image/qxj_format.h"
#include "platform/d3dx/image_encode.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using d3dx::ImageExtent;

// 40 x 33: large enough for the block layout, sides that differ.
d3dx::ArgbImage picture() { return d3dx::ArgbImage(40, 33, 0xFF204060u); }

// Without a colour image, alphaColour is set to a nonzero value. With one it stays 0, because the
// writer refuses a colour image combined with an alpha colour and would return an empty file.
Bytes qxj(bool colour) {
    image::QxjContents c;
    c.hasAlpha = true;
    c.alphaColour = colour ? 0u : 0xFFFFFFFFu;
    if (colour) c.colourFile = d3dx::encodePng(picture());
    c.alphaFile = d3dx::encodeBmp(d3dx::ArgbImage(9, 7, 0xFFFFFFFFu), 24);
    return image::encodeQxj(c);
}

struct ExtentCase {
    const char* name;
    const char* fileName;
    // A function, so the picture is encoded when the test runs rather than at registration.
    std::function<Bytes()> file;
    std::optional<ImageExtent> extent;
};
void PrintTo(const ExtentCase& c, std::ostream* out) { *out << c.name; }

class PictureExtentTest : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(PictureExtentTest, TheFileIsReadAsItsExtensionChoosesItsReader) {
    EXPECT_EQ(image::readPictureExtent(GetParam().file(), GetParam().fileName), GetParam().extent);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PictureExtentTest,
    ::testing::Values(
        ExtentCase{"Qxi", "avatar.QXI", [] { return image::encodeQxi(picture()); }, ImageExtent{40, 33}},
        ExtentCase{"QxiCut", "avatar.qxi",
                   [] {
                       Bytes b = image::encodeQxi(picture());
                       // Ten bytes hold the whole height (bytes 4 to 7) but just half of the width
                       // (bytes 8 to 11).
                       b.resize(10);
                       return b;
                   },
                   std::nullopt},
        ExtentCase{"PngNamedQxi", "avatar.qxi", [] { return d3dx::encodePng(picture()); }, std::nullopt},
        ExtentCase{"QxjColourImage", "me.qxj", [] { return qxj(true); }, ImageExtent{40, 33}},
        ExtentCase{"QxjAlphaOnly", "me.qxj", [] { return qxj(false); }, ImageExtent{9, 7}},
        ExtentCase{"QxjCut", "me.qxj", [] { return Bytes(8, 0); }, std::nullopt},
        ExtentCase{"StandardFile", "me.png", [] { return d3dx::encodePng(picture()); }, ImageExtent{40, 33}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
