/*
 * Checks line drawing, rectangle filling and colour packing on surfaces kept in memory. A helper
 * makes a surface, leaves it locked and sets white as the drawing colour, so a test can draw at
 * once. The drawn pixels are then gathered as a set of points and compared with the expected
 * shape, which works because a fresh surface reads as zero.
 */
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "engine/image/surface.h"
#include "tests/engine/image/image_test_device.h"

namespace {

using pixel::Format;
using Points = std::set<std::pair<int, int>>;

std::unique_ptr<image::Surface> makeSurface(imagetest::DeviceFixture& f, int w, int h, Format format) {
    std::unique_ptr<gfx::Surface> made;
    EXPECT_EQ(f.device.createImageSurface(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), format, made), S_OK);
    auto surface = std::make_unique<image::Surface>(std::move(made), f.device);
    EXPECT_EQ(surface->lockSurface(), S_OK);
    surface->setSurfaceColourValue(0xFFFFFFFFu);
    return surface;
}

Points setPixels(const image::Surface& s) {
    Points out;
    for (int y = 0; y < s.surfaceHeight(); ++y)
        for (int x = 0; x < s.surfaceWidth(); ++x)
            if (s.surfacePixel(x, y) != 0) out.insert({x, y});
    return out;
}

TEST(SurfaceDrawLineTest, ShallowLineTakesElevenPixelsAndEndsOneRowShort) {
    imagetest::DeviceFixture f;
    auto s = makeSurface(f, 16, 16, Format::X8R8G8B8);
    // From x = 1 on, the row is (x - 1) / 2 rounded down, so x = 10 gives row 4 and the end row 5
    // is not reached.
    s->drawLine(0, 0, 10, 5);
    EXPECT_EQ(setPixels(*s), (Points{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 3}, {8, 3}, {9, 4},
                                     {10, 4}}));
}

TEST(SurfaceDrawLineTest, SteepLineTakesElevenPixelsAndEndsOnItsEnd) {
    imagetest::DeviceFixture f;
    auto s = makeSurface(f, 16, 16, Format::R5G6B5);
    s->drawLine(0, 0, 5, 10);
    const Points pixels = setPixels(*s);
    EXPECT_EQ(pixels.size(), 11u);
    EXPECT_TRUE(pixels.count({5, 10}));
    EXPECT_TRUE(pixels.count({0, 0}));
}

TEST(SurfaceDrawLineTest, ClipsToTheSurface) {
    imagetest::DeviceFixture f;
    auto s = makeSurface(f, 8, 8, Format::X8R8G8B8);
    // The diagonal starts and ends outside, and the second line runs right to left. They share (0,
    // 0), so the expected set holds 15 points.
    s->drawLine(-4, -4, 12, 12);
    s->drawLine(12, 0, -3, 0);
    Points expected;
    for (int i = 0; i < 8; ++i) expected.insert({i, i});
    for (int i = 0; i < 8; ++i) expected.insert({i, 0});
    EXPECT_EQ(setPixels(*s), expected);
}

TEST(SurfaceFillRectTest, WidthOneSetsOnePixelPerRowIn16Bits) {
    imagetest::DeviceFixture f;
    auto s = makeSurface(f, 6, 4, Format::X1R5G5B5);
    s->fillRect(2, 1, 1, 3);
    EXPECT_EQ(setPixels(*s), (Points{{2, 1}, {2, 2}, {2, 3}}));
    EXPECT_EQ(s->surfacePixel(2, 1), 0x00FEFEFEu);
}

TEST(SurfaceFillRectTest, EmptyAndPartlyOutsideRectangles) {
    imagetest::DeviceFixture f;
    auto s = makeSurface(f, 6, 4, Format::A8R8G8B8);
    s->fillRect(1, 1, 0, 3);
    s->fillRect(1, 1, 3, -1);
    EXPECT_TRUE(setPixels(*s).empty());
    // Columns -2 to 1 and rows -2 to 0 leave (0, 0) and (1, 0) inside; the next rectangle keeps
    // just its corner (5, 3).
    s->fillRect(-2, -2, 4, 3);
    s->fillRect(5, 3, 1000, 1000);
    EXPECT_EQ(setPixels(*s), (Points{{0, 0}, {1, 0}, {5, 3}}));
}

TEST(SurfaceTest, OtherFormatsDrawNothingAndReadZero) {
    imagetest::DeviceFixture f;
    auto s = makeSurface(f, 4, 4, Format::A4R4G4B4);
    s->setSurfaceColour(255, 255, 255, 255);
    EXPECT_EQ(s->currentColour(), 0u);
    s->fillRect(0, 0, 4, 4);
    s->drawLine(0, 0, 3, 3);
    // A zero from surfacePixel could also mean that the format is not read, so the raw bytes are
    // checked to show that nothing was written.
    const auto& bytes = dynamic_cast<const gfx::MemorySurface&>(s->surfaceInterface()).image().bytes;
    for (const std::uint8_t b : bytes) EXPECT_EQ(b, 0);
    EXPECT_EQ(s->surfacePixel(0, 0), 0u);
}

TEST(SurfaceTest, ColourValuePacksIntoTheSurfaceFormat) {
    imagetest::DeviceFixture f;
    auto s = makeSurface(f, 2, 2, Format::R5G6B5);
    // Alpha 0x12 is dropped; red 255 >> 3 = 31, green 128 >> 2 = 32 and blue 64 >> 3 = 8. Reading
    // widens these to 254, 129 and 65, so a round trip is not exact.
    s->setSurfaceColourValue(0x12FF8040u);
    EXPECT_EQ(s->currentColour(), (31u << 11) | (32u << 5) | 8u);
    s->fillRect(0, 0, 1, 1);
    EXPECT_EQ(s->surfacePixel(0, 0), 0x00FE8141u);
}

}  // namespace
