#include "tools/picgen/environment_map.h"

#include <gtest/gtest.h>

#include "platform/d3dx/image.h"

namespace {

double luminance(std::uint32_t argb) {
    return 0.3 * ((argb >> 16) & 0xFF) + 0.59 * ((argb >> 8) & 0xFF) + 0.11 * (argb & 0xFF);
}

double rowMean(const d3dx::ArgbImage& image, int y) {
    double sum = 0;
    for (int x = 0; x < image.width; ++x) sum += luminance(image.at(x, y));
    return sum / image.width;
}

// A square power-of-two BMP the texture loader takes as it is, sky above ground, with one
// light bright enough to glint on a skin.
TEST(EnvironmentMap, ASquareBmpWithSkyAboveGroundAndAStudioLight) {
    d3dx::ArgbImage image;
    ASSERT_EQ(d3dx::decodeBmp(picgen::encodeEnvironmentMap(), image), S_OK);
    ASSERT_EQ(image.width, picgen::kEnvironmentMapSide);
    ASSERT_EQ(image.height, picgen::kEnvironmentMapSide);
    EXPECT_GT(rowMean(image, image.height / 2 - 20), rowMean(image, image.height / 2 + 20) + 60.0);
    EXPECT_GT(rowMean(image, 10), rowMean(image, image.height - 10) + 60.0);
    double brightest = 0;
    for (std::uint32_t p : image.pixels) brightest = std::max(brightest, luminance(p));
    EXPECT_GT(brightest, 245.0);
    for (std::uint32_t p : image.pixels) ASSERT_EQ(p >> 24, 0xFFu);
}

}  // namespace
