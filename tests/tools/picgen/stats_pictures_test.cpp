#include "tools/picgen/stats_pictures.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/d3dx/image.h"

namespace {

// Every clear pixel beside a covered one carries a colour, not black: a filtered edge
// then fades out in the picture's own colour instead of darkening.
TEST(StatsPictures, ClearPixelsAtTheEdgeCarryTheEdgesColour) {
    for (const std::string& name : {std::string("medalExp1.tga"), std::string("medalAircraft8.tga"),
                                    std::string("medalRank.tga"), std::string("statBar.tga")}) {
        SCOPED_TRACE(name);
        d3dx::ArgbImage image;
        ASSERT_EQ(d3dx::decodeImage(picgen::encodeStatsPicture(name), image), S_OK);
        int edgePixels = 0;
        for (int y = 1; y + 1 < image.height; ++y) {
            for (int x = 1; x + 1 < image.width; ++x) {
                if ((image.at(x, y) >> 24) != 0) continue;
                const bool besideCovered = (image.at(x - 1, y) >> 24) > 128 || (image.at(x + 1, y) >> 24) > 128 ||
                                           (image.at(x, y - 1) >> 24) > 128 || (image.at(x, y + 1) >> 24) > 128;
                if (!besideCovered) continue;
                ++edgePixels;
                EXPECT_NE(image.at(x, y) & 0xFFFFFFu, 0u) << x << "," << y;
            }
        }
        EXPECT_GT(edgePixels, 0);
    }
}

}  // namespace
