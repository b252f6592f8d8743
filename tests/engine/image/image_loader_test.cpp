/*
 * Writes small pictures into a temporary folder, loads them through the image functions and
 * compares the resulting pixels, formats and mip levels. The fixture supplies the device context
 * and the folder. Pictures are encoded to real file bytes first, so a load runs through reading,
 * decoding, conversion and the building of smaller levels. Expected pixels are ARGB words listed
 * row by row, and the alpha tests add a second file with _a in its name.
 */
#include <string>

#include <ostream>

#include <gtest/gtest.h>

#include "engine/image/image_loader.h"
#include "engine/image/qxi_format.h"
#include "platform/d3dx/image_convert.h"
#include "platform/d3dx/image_encode.h"
#include "tests/engine/image/image_test_device.h"
#include "tests/support/temp_folder.h"

namespace {

using d3dx::ArgbImage;
using pixel::Format;

std::string asText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The pixels must number w * h, which is not checked here, because they replace the image's own.
ArgbImage picture(int w, int h, std::vector<std::uint32_t> pixels) {
    ArgbImage image(w, h);
    image.pixels = std::move(pixels);
    return image;
}

// Colour picture 2 x 2 and an alpha picture whose red channel holds the alpha.
const ArgbImage kColour = picture(2, 2, {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u});
// The third pixel has full green and blue beside a red of 0x80, so a loader that took alpha from
// brightness or another channel would be caught.
const ArgbImage kAlpha = picture(2, 2, {0xFF000000u, 0xFF400000u, 0xFF80FFFFu, 0xFFFF0000u});

class ImageLoaderTest : public ::testing::Test {
protected:
    imagetest::DeviceFixture f;
    testsupport::TempFolder temp;
    // Built from temp's path, so it has to be declared after temp.
    sys::ContentFolder folder{temp.path()};

    // 24 bits per pixel leave no room for alpha, so the varying alpha in the tests below cannot
    // come from the colour file.
    void writeBmp(const std::string& name, const ArgbImage& image) { temp.write(name, asText(d3dx::encodeBmp(image, 24))); }
    void writePng(const std::string& name, const ArgbImage& image) { temp.write(name, asText(d3dx::encodePng(image))); }
};

struct AlphaNameCase {
    const char* name;
    const char* input;
    const char* expected;
};

// Test names carry the case name; printing it keeps the listing readable.
void PrintTo(const AlphaNameCase& c, std::ostream* os) { *os << c.name; }

class AlphaFileNameTest : public ::testing::TestWithParam<AlphaNameCase> {};

// A dot counts as the start of an extension only after the last slash or backslash: sky.v2/ground
// has its dot in the folder name, so the suffix goes to the very end.
TEST_P(AlphaFileNameTest, PutsTheSuffixBeforeTheLastExtension) {
    EXPECT_EQ(image::alphaFileName(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Names, AlphaFileNameTest,
                         ::testing::Values(AlphaNameCase{"extension", "detailmap.jpg", "detailmap_a.jpg"},
                                           AlphaNameCase{"case_kept", "wood.BMP", "wood_a.BMP"},
                                           AlphaNameCase{"no_extension", "ground", "ground_a"},
                                           AlphaNameCase{"two_dots", "sky.day.png", "sky.day_a.png"},
                                           AlphaNameCase{"dotted_folder", "sky.v2/ground", "sky.v2/ground_a"},
                                           AlphaNameCase{"dotted_folder_backslash", "pics\\a.b\\x", "pics\\a.b\\x_a"},
                                           AlphaNameCase{"dotted_folder_and_file", "a.b/c.tga", "a.b/c_a.tga"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Case is ignored but length is not: qxi2 and xi are both refused, and so is an extension that
// belongs to a folder.
TEST(ExtensionTest, OnlyExactlyFourCharacterOwnExtensionsGoToTheOwnReaders) {
    EXPECT_TRUE(image::hasQxiExtension("picture.QXI"));
    EXPECT_TRUE(image::hasQxiExtension("a.b/picture.qXi"));
    EXPECT_FALSE(image::hasQxiExtension("picture.qxi2"));
    EXPECT_FALSE(image::hasQxiExtension("picture.xi"));
    EXPECT_FALSE(image::hasQxiExtension("dir.qxi/picture"));
    EXPECT_TRUE(image::hasQxjExtension("sky.QXJ"));
    EXPECT_FALSE(image::hasQxjExtension("sky.qxi"));
}

TEST_F(ImageLoaderTest, LoadsInThePreferredFormatWithAFullChainAtTheExactSize) {
    // The left 2 x 2 has one red of 255 and two each of green and blue, so level 1 gets 255 / 4 =
    // 64 and 510 / 4 = 128 after rounding. The third column has no share in it.
    const ArgbImage odd = picture(3, 2, {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu, 0xFF000000u, 0xFF808080u});
    writePng("pics/odd.png", odd);
    std::unique_ptr<image::Texture> texture;
    // The name differs from the written one in case and slash, and the file is still found.
    ASSERT_EQ(image::loadTexture(texture, f.context, folder, "PICS\\Odd.PNG"), S_OK);
    EXPECT_EQ(texture->textureWidth(), 3);
    EXPECT_EQ(texture->textureHeight(), 2);
    EXPECT_EQ(texture->textureFormat(), Format::A8R8G8B8);
    // 3 x 2 halves to 1 x 1, rounding down, hence two levels; the size is not raised to a power of
    // two.
    EXPECT_EQ(texture->textureInterface().levelCount(), 2u);
    EXPECT_EQ(imagetest::pixelsOf(*texture), odd.pixels);
    // Level 1 (1 x 1) is the box filter of the top-left 2 x 2.
    EXPECT_EQ(imagetest::pixelsOf(*texture, 1), (std::vector<std::uint32_t>{0xFF408080u}));
}

TEST_F(ImageLoaderTest, PreferredFormatFallsBackWhenTheDeviceRefusesA8R8G8B8) {
    EXPECT_EQ(image::preferredTextureFormat(f.context), Format::A8R8G8B8);
    // The device is asked again by the next call, so the answer changes as soon as the format is
    // taken away.
    f.system.unavailableFormats.insert(Format::A8R8G8B8);
    EXPECT_EQ(image::preferredTextureFormat(f.context), Format::A4R4G4B4);
    writeBmp("a.bmp", kColour);
    std::unique_ptr<image::Texture> texture;
    ASSERT_EQ(image::loadTexture(texture, f.context, folder, "a.bmp"), S_OK);
    EXPECT_EQ(texture->textureFormat(), Format::A4R4G4B4);
}

TEST_F(ImageLoaderTest, FailuresHandOutNothing) {
    temp.write("broken.png", "not a picture");
    // A texture is passed in already, so the last check can tell that a failed load leaves the
    // caller's pointer as it was.
    auto keep = f.makeTexture(1, 1, Format::A8R8G8B8);
    image::Texture* const before = keep.get();
    EXPECT_EQ(image::loadTexture(keep, f.context, folder, "missing.png"), STATUS_FILE_NOT_FOUND);
    EXPECT_EQ(image::loadTexture(keep, f.context, folder, "broken.png"), D3DXERR_INVALIDDATA);
    EXPECT_EQ(image::loadTexture(keep, f.context, folder, "../outside.png"), E_FAIL);
    EXPECT_EQ(keep.get(), before);
}

TEST_F(ImageLoaderTest, AlphaImageRedBecomesAlphaAndTheChainIsRebuilt) {
    writeBmp("wood.BMP", kColour);
    writeBmp("wood_a.BMP", kAlpha);
    std::unique_ptr<image::Texture> texture;
    // The red values 0x00, 0x40, 0x80 and 0xFF become the top bytes. Level 1 has to be made again
    // after that: built from the colour file alone, its alpha would be 255 instead of 112.
    ASSERT_EQ(image::loadTextureAlpha(texture, f.context, folder, "wood.BMP", true, 0), S_OK);
    EXPECT_EQ(imagetest::pixelsOf(*texture),
              (std::vector<std::uint32_t>{0x00102030u, 0x40405060u, 0x80708090u, 0xFFA0B0C0u}));
    // The 1 x 1 level carries the mean alpha (0 + 64 + 128 + 255) / 4, rounded.
    EXPECT_EQ(imagetest::pixelsOf(*texture, 1).at(0) >> 24, 112u);
}

TEST_F(ImageLoaderTest, NameWithoutExtensionReadsItsAlphaImageToo) {
    // With no extension to go by, the picture type has to come from the file's content.
    writePng("ground", kColour);
    writePng("ground_a", kAlpha);
    std::unique_ptr<image::Texture> texture;
    ASSERT_EQ(image::loadTextureAlpha(texture, f.context, folder, "ground", true, 0), S_OK);
    EXPECT_EQ(imagetest::pixelsOf(*texture).at(1), 0x40405060u);
}

TEST_F(ImageLoaderTest, MissingAlphaImageFailsTheWholeLoad) {
    writeBmp("wood.bmp", kColour);
    std::unique_ptr<image::Texture> texture;
    EXPECT_EQ(image::loadTextureAlpha(texture, f.context, folder, "wood.bmp", true, 0), STATUS_FILE_NOT_FOUND);
    EXPECT_EQ(texture, nullptr);
}

TEST_F(ImageLoaderTest, AlphaImageOfAnotherSizeIsIgnored) {
    writeBmp("wood.bmp", kColour);
    // Red is 0 throughout, so using this picture by mistake would show up as an alpha of 0.
    writeBmp("wood_a.bmp", ArgbImage(4, 4, 0xFF000000u));
    std::unique_ptr<image::Texture> texture;
    ASSERT_EQ(image::loadTextureAlpha(texture, f.context, folder, "wood.bmp", true, 0), S_OK);
    EXPECT_EQ(imagetest::pixelsOf(*texture), kColour.pixels);
}

TEST_F(ImageLoaderTest, AlphaColourReadsOnlyTheAlphaImage) {
    writeBmp("shadowmap_a.jpg", kAlpha);  // the colour file does not exist at all
    std::unique_ptr<image::Texture> texture;
    // A non-zero last argument supplies the colour, here black, while the red channel still
    // supplies the alpha.
    ASSERT_EQ(image::loadTextureAlpha(texture, f.context, folder, "shadowmap.jpg", true, 0xFF000000u), S_OK);
    EXPECT_EQ(texture->textureInterface().levelCount(), 1u);
    EXPECT_EQ(imagetest::pixelsOf(*texture),
              (std::vector<std::uint32_t>{0x00000000u, 0x40000000u, 0x80000000u, 0xFF000000u}));
}

TEST_F(ImageLoaderTest, ExtensionChoosesTheReader) {
    const std::string qxi = asText(image::encodeQxi(kColour));
    temp.write("picture.QXI", qxi);
    temp.write("picture.qxi2", qxi);
    writePng("picture.xi", kColour);
    std::unique_ptr<image::Texture> texture;
    ASSERT_EQ(image::loadTextureEx(texture, f.context, folder, "picture.QXI", Format::A8R8G8B8, 1, true, 0), S_OK);
    EXPECT_EQ(imagetest::pixelsOf(*texture), kColour.pixels);  // no "_a" file was needed
    // These are the same QXI bytes that loaded above; the longer extension sends them to the
    // general decoder, which refuses them.
    EXPECT_EQ(image::loadTexture(texture, f.context, folder, "picture.qxi2"), D3DXERR_INVALIDDATA);
    ASSERT_EQ(image::loadTexture(texture, f.context, folder, "picture.xi"), S_OK);
    EXPECT_EQ(imagetest::pixelsOf(*texture), kColour.pixels);
}

TEST_F(ImageLoaderTest, ConvertsToTheRequestedFormat) {
    writePng("white.png", ArgbImage(4, 4, 0xFFFFFFFFu));
    std::unique_ptr<image::Texture> texture;
    ASSERT_EQ(image::loadTextureFormat(texture, f.context, folder, "white.png", Format::R5G6B5), S_OK);
    EXPECT_EQ(texture->textureFormat(), Format::R5G6B5);
    // R5G6B5 stores no alpha, and the read-back has 0 in that byte.
    EXPECT_EQ(imagetest::pixelsOf(*texture).at(0), 0x00FEFEFEu);
    EXPECT_EQ(image::loadTextureFormat(texture, f.context, folder, "white.png", Format::DXT1),
              D3DERR_WRONGTEXTUREFORMAT);
}

TEST_F(ImageLoaderTest, ResamplesTwoByTwoToFourByFourAndRebuildsTheChain) {
    auto source = f.makeTexture(2, 2, Format::A8R8G8B8);
    imagetest::fill(*source, {0xFF000000u, 0xFF0000C8u, 0x00C80000u, 0xFFC8C8C8u});
    std::unique_ptr<image::Texture> out;
    // Target pixel i samples source position i / 2, held at the last pixel: 0, 0.5, 1 and 1.5 give
    // the first pixel, the mean, then the second twice. For the alpha, (255 + 0) / 2 = 127.5
    // becomes 0x7F, so the fraction is dropped.
    ASSERT_EQ(image::resampleTexture(*source, out, f.context, 4, 4), S_OK);
    ASSERT_EQ(out->textureWidth(), 4);
    EXPECT_EQ(out->textureInterface().levelCount(), 3u);
    const auto p = imagetest::pixelsOf(*out);
    // Along a row: column 0, the mean of columns 0 and 1, then column 1 twice.
    EXPECT_EQ((std::vector<std::uint32_t>(p.begin(), p.begin() + 4)),
              (std::vector<std::uint32_t>{0xFF000000u, 0xFF000064u, 0xFF0000C8u, 0xFF0000C8u}));
    // Down column 0: row 0, the mean of rows 0 and 1, then row 1 twice.
    EXPECT_EQ((std::vector<std::uint32_t>{p[0], p[4], p[8], p[12]}),
              (std::vector<std::uint32_t>{0xFF000000u, 0x7F640000u, 0x00C80000u, 0x00C80000u}));
    // Level 1 comes from the new level 0, not left empty.
    const auto level1 = imagetest::pixelsOf(*out, 1);
    EXPECT_EQ(level1.size(), 4u);
    EXPECT_NE(level1.at(3), 0u);
    d3dx::ArgbImage top(4, 4);
    top.pixels = p;
    EXPECT_EQ(level1, d3dx::halveImage(top).pixels);
}

TEST_F(ImageLoaderTest, ResampleRefusesEmptySizesAndLockedSources) {
    auto source = f.makeTexture(2, 2, Format::A8R8G8B8);
    std::unique_ptr<image::Texture> out;
    EXPECT_EQ(image::resampleTexture(*source, out, f.context, 0, 4), D3DERR_INVALIDCALL);
    ASSERT_EQ(source->lockTexture(), S_OK);
    // The test holds the source's lock, so the call cannot read the pixels; any error code will
    // do.
    EXPECT_TRUE(failed(image::resampleTexture(*source, out, f.context, 4, 4)));
    (void)source->unlockTexture();
    EXPECT_EQ(out, nullptr);
}

TEST_F(ImageLoaderTest, BitmapSurfaceInTheBackBufferFormat) {
    writeBmp("panel.bmp", kColour);
    std::unique_ptr<image::Surface> surface;
    ASSERT_EQ(image::loadBitmapSurface(surface, f.context, folder, "panel.bmp"), S_OK);
    EXPECT_EQ(surface->surfaceFormat(), Format::X8R8G8B8);
    ASSERT_EQ(surface->lockSurface(), S_OK);
    EXPECT_EQ(surface->surfacePixel(1, 1), 0xFFA0B0C0u);
    (void)surface->unlockSurface();
    // A missing bitmap gives E_FAIL here, while loadTexture() reports STATUS_FILE_NOT_FOUND for
    // the same cause.
    EXPECT_EQ(image::loadBitmapSurface(surface, f.context, folder, "none.bmp"), E_FAIL);
}

}  // namespace
