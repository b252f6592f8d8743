/*
 * Converts PNG and TGA bytes to QXI and reads them back with the engine's own decoder, then checks
 * that other input is refused without touching the output.
 */
#include <gtest/gtest.h>

#include "engine/image/qxi_format.h"
#include "platform/d3dx/image_encode.h"
#include "tests/platform/d3dx/image_fixtures.h"
#include "tools/qxi/qxi_convert.h"

namespace {

TEST(QxiConvertTest, PngAndTgaBecomeTheSamePicture) {
    const d3dx::ArgbImage picture = imagefixtures::knownPicture();
    // The TGA is run-length coded and stored bottom row first, so equal pixels also prove that its
    // rows were turned over.
    for (const auto& file : {d3dx::encodePng(picture), imagefixtures::tgaRle(picture, imagefixtures::Origin::BottomLeft)}) {
        std::vector<std::uint8_t> qxi;
        ASSERT_EQ(qxitool::convertToQxi(file, qxi), S_OK);
        d3dx::ArgbImage back;
        ASSERT_EQ(image::decodeQxi(qxi, back), S_OK);
        EXPECT_EQ(back.pixels, picture.pixels);
    }
}

TEST(QxiConvertTest, OtherOrBrokenFilesAreRefused) {
    std::vector<std::uint8_t> qxi{7};
    EXPECT_EQ(qxitool::convertToQxi(d3dx::encodeBmp(imagefixtures::knownPicture(), 24), qxi), D3DXERR_INVALIDDATA);
    EXPECT_EQ(qxitool::convertToQxi(std::vector<std::uint8_t>{1, 2, 3}, qxi), D3DXERR_INVALIDDATA);
    EXPECT_EQ(qxi, std::vector<std::uint8_t>{7});
}

}  // namespace
