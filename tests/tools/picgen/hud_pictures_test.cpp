/*
 * Decodes the generated display pictures and checks their pixels against the way the display uses
 * them. One table fixes the size of each picture and whether its border must be clear; further
 * tests sample single pixels to see which way the turned pictures point. The dashboard tests start
 * from screen fractions, convert them with onDashboard to pixels of the dashboard picture, and
 * look for face, bezel and panel at growing distances from a dial's centre. The layout numbers
 * here therefore have to move together with the picture and the display.
 */
#include "tools/picgen/hud_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/d3dx/image.h"

namespace {

// GoogleTest's fatal assertions need a void function, so a failure here is only recorded and the
// caller still receives an image. The table test guards itself by asserting the size before it
// reads border pixels.
d3dx::ArgbImage decoded(const std::string& name) {
    d3dx::ArgbImage image;
    const std::vector<std::uint8_t> bytes = picgen::encodeHudPicture(name);
    EXPECT_FALSE(bytes.empty()) << name;
    EXPECT_EQ(d3dx::decodeImage(bytes, image), S_OK) << name;
    return image;
}

std::uint32_t alphaOf(std::uint32_t argb) { return argb >> 24; }
// One colour channel scaled to 0..1: shift 16 is red, 8 green, 0 blue.
double channel(std::uint32_t argb, int shift) { return ((argb >> shift) & 0xFF) / 255.0; }
// The weights add up to 1, so white gives 1 and the limits in the tests are fractions of full
// brightness.
double luminance(std::uint32_t argb) {
    return 0.299 * channel(argb, 16) + 0.587 * channel(argb, 8) + 0.114 * channel(argb, 0);
}
// A power of two has a single bit set, which v - 1 clears: 64 & 63 is 0, but 48 & 47 is 32. Zero
// would pass that test too, hence the first condition.
bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

struct PictureCase {
    const char* file;
    int width;
    int height;
    bool clearBorder;  // a mark drawn over the view: nothing along its edges
};
void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.file; }

class HudPictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(HudPictureTest, DecodesAtAPowerOfTwoSizeAndDrawsSomething) {
    const PictureCase& c = GetParam();
    const d3dx::ArgbImage image = decoded(c.file);
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    EXPECT_TRUE(powerOfTwo(image.width) && powerOfTwo(image.height));
    // At least one nearly opaque pixel, so a picture of the right size that was left blank fails.
    EXPECT_TRUE(std::any_of(image.pixels.begin(), image.pixels.end(), [](std::uint32_t p) { return alphaOf(p) > 200; }));
    if (!c.clearBorder) return;
    // A needle is turned inside its square: clamped edge texels must be clear.
    for (int i = 0; i < c.width; ++i) {
        EXPECT_EQ(alphaOf(image.at(i, 0)), 0u) << i;
        EXPECT_EQ(alphaOf(image.at(i, c.height - 1)), 0u) << i;
    }
    for (int i = 0; i < c.height; ++i) {
        EXPECT_EQ(alphaOf(image.at(0, i)), 0u) << i;
        EXPECT_EQ(alphaOf(image.at(c.width - 1, i)), 0u) << i;
    }
}

// The 18 rows match the count the name list is held to below; a new picture needs a row here and a
// new count there.
INSTANTIATE_TEST_SUITE_P(
    Pictures, HudPictureTest,
    ::testing::Values(PictureCase{"dashBoard.tga", 1024, 256, false}, PictureCase{"needleRPM.tga", 64, 64, true},
                      PictureCase{"needlePitch.tga", 64, 64, true}, PictureCase{"needleRoll.tga", 64, 64, true},
                      PictureCase{"crown.tga", 64, 64, true}, PictureCase{"spoon.tga", 64, 32, true},
                      PictureCase{"crownGlow.tga", 64, 64, true}, PictureCase{"spoonGlow.tga", 64, 64, true},
                      PictureCase{"radarBlipAir.tga", 16, 16, true}, PictureCase{"radarBlipGround.tga", 16, 16, true},
                      PictureCase{"fuellight.tga", 32, 32, true}, PictureCase{"missilelight.tga", 128, 32, true},
                      PictureCase{"lockonlight.tga", 128, 32, true}, PictureCase{"ammoBar.bmp", 64, 8, false},
                      PictureCase{"bulletTarget.tga", 64, 64, true}, PictureCase{"missileTarget.tga", 64, 64, true},
                      PictureCase{"redArrow.tga", 32, 32, true}, PictureCase{"avatarDefault.tga", 64, 64, false}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so needleRPM.tga becomes
        // needleRPM_tga.
        std::string name = info.param.file;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

TEST(HudPictures, EveryNameIsWrittenAndNothingElse) {
    EXPECT_EQ(picgen::hudPictureNames().size(), 18u);
    // An unknown name is answered with no bytes, the same condition decoded() reports as a
    // failure.
    EXPECT_TRUE(picgen::encodeHudPicture("notAPicture.tga").empty());
}

TEST(HudPictures, TheDefaultAvatarIsOpaqueSixtyFourSquare) {
    const d3dx::ArgbImage avatar = decoded("avatarDefault.tga");
    // all_of is true for an image without pixels, so the width is settled first.
    ASSERT_EQ(avatar.width, 64);
    EXPECT_TRUE(std::all_of(avatar.pixels.begin(), avatar.pixels.end(), [](std::uint32_t p) { return alphaOf(p) == 255; }));
}

// Pictures the display turns show their subject pointing up (or nose right) at rest.
TEST(HudPictures, NeedlesAndTheArrowPointTheWayTheDisplayTurnsThem) {
    const d3dx::ArgbImage needle = decoded("needleRPM.tga");
    // In a picture 64 wide the middle falls between columns 31 and 32, and a thin needle may fill
    // either one, so the stronger of the two counts.
    EXPECT_GT(std::max(alphaOf(needle.at(31, 14)), alphaOf(needle.at(32, 14))), 200u);  // astride the centre line
    EXPECT_EQ(alphaOf(needle.at(32, 52)), 0u);
    const d3dx::ArgbImage pitch = decoded("needlePitch.tga");
    EXPECT_GT(alphaOf(pitch.at(50, 32)), 200u);  // the nose
    EXPECT_EQ(alphaOf(pitch.at(32, 50)), 0u);
    const d3dx::ArgbImage roll = decoded("needleRoll.tga");
    // Both probes lie 24 pixels from the centre column, so a wing drawn off centre would miss one.
    EXPECT_GT(alphaOf(roll.at(8, 32)), 200u);  // both wing tips
    EXPECT_GT(alphaOf(roll.at(56, 32)), 200u);
    const d3dx::ArgbImage arrow = decoded("redArrow.tga");
    EXPECT_GT(alphaOf(arrow.at(16, 6)), 200u);
    EXPECT_EQ(alphaOf(arrow.at(16, 27)), 0u);  // the notch at its tail
}

// Screen fractions of the display's layout onto the dashboard picture's pixels.
struct DashPoint {
    int x;
    int y;
};
// The dashboard covers the screen from 0.1 to 0.9 across and from 0.734 to the bottom edge,
// stretched over 1024 x 256 pixels. The engine dial's centre, 0.287 across, lands at 0.187 / 0.8 *
// 1024 = 239 after truncation. Nothing is clamped: a point off the dashboard gives a pixel off the
// picture.
DashPoint onDashboard(double screenX, double screenY) {
    return {static_cast<int>((screenX - 0.1) / 0.8 * 1024), static_cast<int>((screenY - 0.734) / 0.266 * 256)};
}

struct DialCase {
    const char* name;
    // Top left corner and size in screen fractions. The height is 1.33 times the width, which
    // makes the dial round on the picture: 0.08 by 0.1064 is 102.4 pixels both ways.
    double x, y, w, h;  // the display's needle rectangle
};
void PrintTo(const DialCase& c, std::ostream* out) { *out << c.name; }

class DashboardDialTest : public ::testing::TestWithParam<DialCase> {};

// Under each needle: a dark face inside, a bright bezel at its rim, the panel beyond.
TEST_P(DashboardDialTest, AGaugeFaceSitsUnderTheNeedle) {
    // Static, so the picture is decoded once and shared by the dial cases.
    static const d3dx::ArgbImage dash = decoded("dashBoard.tga");
    const DialCase& c = GetParam();
    const double cx = c.x + c.w / 2;
    const double cy = c.y + c.h / 2;
    const double rx = c.w / 2;
    const double ry = c.h / 2;
    // Offsets in units of the dial's radius, at about a third of it from the centre; for the
    // engine dial 0.3 is some 15 pixels.
    for (const auto& [dx, dy] : {std::pair{0.3, 0.12}, {-0.3, -0.12}, {0.05, -0.35}}) {
        const DashPoint p = onDashboard(cx + dx * rx, cy + dy * ry);
        EXPECT_LT(luminance(dash.at(p.x, p.y)), 0.25) << p.x << "," << p.y;
        EXPECT_EQ(alphaOf(dash.at(p.x, p.y)), 255u);
    }
    const DashPoint rim = onDashboard(cx, cy - 0.96 * ry);
    EXPECT_GT(luminance(dash.at(rim.x, rim.y)), 0.5) << rim.x << "," << rim.y;
    // The panel must be neither as dark as black nor as bright as the bezel, so the sample is held
    // between two limits.
    const DashPoint beyond = onDashboard(cx - 1.15 * rx, cy);
    EXPECT_GT(luminance(dash.at(beyond.x, beyond.y)), 0.1);
    EXPECT_LT(luminance(dash.at(beyond.x, beyond.y)), 0.4);
}

INSTANTIATE_TEST_SUITE_P(Dials, DashboardDialTest,
                         ::testing::Values(DialCase{"engine", 0.247, 0.8138, 0.08, 0.1064},
                                           DialCase{"speed", 0.334, 0.7618, 0.08, 0.1064},
                                           DialCase{"fuel", 0.343, 0.8801, 0.06, 0.0798},
                                           DialCase{"roll", 0.594, 0.7751, 0.06, 0.0798},
                                           DialCase{"pitch", 0.68, 0.8271, 0.06, 0.0798}),
                         [](const auto& info) { return std::string(info.param.name); });

// The radar face: green about (0.5, 0.867) out to 0.08 of the screen's width (0.08 x 1.33
// of its height), the bezel there, the panel beyond.
TEST(HudPictures, TheRadarFaceIsCentredUnderTheBlips) {
    const d3dx::ArgbImage dash = decoded("dashBoard.tga");
    // Green has to beat red by 0.02, about 5 of 255 levels, so a neutral grey does not count as
    // green.
    auto green = [](std::uint32_t p) { return channel(p, 8) > channel(p, 16) + 0.02 && channel(p, 8) > channel(p, 0); };
    const double r = 0.08;
    // The radius is 102.4 pixels, so 0.88 of it samples about 12 pixels inside the edge. With the
    // 0.98 probes below, this pins the change from face to bezel to a band of some 10 pixels.
    for (const auto& [ux, uy] : {std::pair{0.2, 0.1}, {-0.55, 0.3}, {0.0, 0.88}, {0.88, 0.0}, {-0.88, 0.0}}) {
        const DashPoint p = onDashboard(0.5 + ux * r, 0.867 + uy * r * 1.33);
        EXPECT_TRUE(green(dash.at(p.x, p.y))) << ux << "," << uy;
    }
    for (const auto& [ux, uy] : {std::pair{0.98, 0.0}, {-0.98, 0.0}, {0.0, -0.98}}) {
        const DashPoint p = onDashboard(0.5 + ux * r, 0.867 + uy * r * 1.33);
        EXPECT_FALSE(green(dash.at(p.x, p.y))) << ux << "," << uy;
        EXPECT_GT(luminance(dash.at(p.x, p.y)), 0.25) << ux << "," << uy;
    }
    // About 12 pixels outside the radius, where the bezel must have ended.
    const DashPoint beyond = onDashboard(0.5 - 1.12 * r, 0.867);
    EXPECT_FALSE(green(dash.at(beyond.x, beyond.y)));
    EXPECT_LT(luminance(dash.at(beyond.x, beyond.y)), 0.4);
}

}  // namespace
