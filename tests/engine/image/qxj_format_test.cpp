/*
 * Tests the QXJ container in memory, without decoding the images it carries: byte sequences take
 * the place of real picture files. Contents are encoded and decoded again, then files are cut
 * short or have their header sizes altered to see them refused. The scrambling of embedded bytes
 * is checked separately, by properties that hold without knowing the key.
 */
#include <string>

#include <ostream>

#include <gtest/gtest.h>

#include "engine/image/qxj_format.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using image::QxjContents;

// Steps of 7 wrap at 256 and, 7 being odd, no value repeats within 256 bytes, so shifted or
// swapped data shows up in a comparison.
Bytes sequence(std::size_t n, std::uint8_t start) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(start + i * 7);
    return b;
}

// fileSize is the 16-byte header plus the embedded files, with no padding: 16 + 45 + 70 = 131 for
// both images.
struct RoundTripCase {
    const char* name;
    QxjContents contents;
    std::size_t fileSize;
};

// Test names carry the case name; printing it keeps the listing readable.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class QxjRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(QxjRoundTripTest, KeepsBothImagesAndTheHeader) {
    const auto& c = GetParam();
    const Bytes file = image::encodeQxj(c.contents);
    ASSERT_EQ(file.size(), c.fileSize);
    QxjContents back;
    ASSERT_EQ(image::decodeQxj(file, back), S_OK);
    EXPECT_EQ(back.hasAlpha, c.contents.hasAlpha);
    EXPECT_EQ(back.alphaColour, c.contents.alphaColour);
    EXPECT_EQ(back.colourFile, c.contents.colourFile);
    EXPECT_EQ(back.alphaFile, c.contents.alphaFile);
}

TEST_P(QxjRoundTripTest, EveryTruncatedPrefixFailsCleanly) {
    const Bytes file = image::encodeQxj(GetParam().contents);
    for (std::size_t n = 0; n < file.size(); ++n) {
        QxjContents out;
        // A marker value: a failed decode must leave the caller's contents as they were, not half
        // filled.
        out.colourFile = {9};
        ASSERT_EQ(image::decodeQxj(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)), out),
                  D3DXERR_INVALIDDATA)
            << n;
        ASSERT_EQ(out.colourFile, Bytes{9});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Containers, QxjRoundTripTest,
    ::testing::Values(RoundTripCase{"colour_only", {false, 0, sequence(60, 1), {}}, 16 + 60},
                      RoundTripCase{"colour_and_alpha", {true, 0, sequence(45, 3), sequence(70, 5)}, 16 + 45 + 70},
                      RoundTripCase{"alpha_with_colour", {true, 0xFF000000u, {}, sequence(33, 8)}, 16 + 33}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QxjFormatTest, ScramblesEachByteByItsPositionInTheEmbeddedFile) {
    const Bytes plain = sequence(200, 0);
    Bytes stored = plain;
    image::scrambleQxj(stored);
    int unchanged = 0;
    // Some bytes may map to themselves by chance, so a few matches out of 200 are allowed.
    for (std::size_t i = 0; i < plain.size(); ++i) unchanged += stored[i] == plain[i];
    EXPECT_LT(unchanged, 10);
    // A rotated byte of all ones stays all ones, a key byte never XORs to it: the
    // selector repeats every 27 bytes, whatever the key.
    Bytes ones(54, 0xFF);
    image::scrambleQxj(ones);
    for (std::size_t i = 0; i < 27; ++i) EXPECT_EQ(ones[i] == 0xFF, ones[i + 27] == 0xFF) << i;
    // Rotation by 3 to the right: 0x01 is stored as 0x20 where the selector picks rotation.
    Bytes single(27, 0x01);
    image::scrambleQxj(single);
    for (std::size_t i = 0; i < 27; ++i) {
        // The all-ones result serves as a map: positions still at 0xFF are the rotated ones, and
        // the others were XORed with the key and are not checked here.
        if (ones[i] == 0xFF) {
            EXPECT_EQ(single[i], 0x20) << i;
        }
    }
    image::unscrambleQxj(stored);
    EXPECT_EQ(stored, plain);
}

TEST(QxjFormatTest, ScramblingRestartsForTheAlphaImage) {
    const Bytes same = sequence(40, 2);
    const Bytes file = image::encodeQxj({true, 0, same, same});
    // Bytes 16 to 55 are the colour image and 56 to 95 the alpha image. Were the position to run
    // on, the second would start at 40, which is 13 in the 27-byte cycle, and equal inputs would
    // be stored differently.
    EXPECT_EQ(Bytes(file.begin() + 16, file.begin() + 56), Bytes(file.begin() + 56, file.end()));
}

TEST(QxjFormatTest, RefusesSizesBeyondTheFile) {
    Bytes file = image::encodeQxj({true, 0, sequence(10, 0), sequence(10, 0)});
    QxjContents out;
    // The colour size is at bytes 8 to 11. 11 is one too many, as 11 + 10 exceeds the 20 bytes
    // stored. 0xFFFFFFFF catches a 32-bit sum: 16 + 0xFFFFFFFF + 10 wraps to 25, which would seem
    // to fit in 36.
    for (const std::uint32_t colourSize : {11u, 0xFFFFFFFFu}) {
        Bytes bad = file;
        for (int i = 0; i < 4; ++i) bad[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(colourSize >> (8 * i));
        EXPECT_EQ(image::decodeQxj(bad, out), D3DXERR_INVALIDDATA) << colourSize;
    }
    Bytes bad = file;
    // Turns the alpha size at bytes 12 to 15 from 10 into 0xFF0000FF.
    bad[12] = 0xFF;
    bad[15] = 0xFF;
    EXPECT_EQ(image::decodeQxj(bad, out), D3DXERR_INVALIDDATA);
}

TEST(QxjFormatTest, WithoutAlphaTheAlphaSizeIsIgnored) {
    Bytes file = image::encodeQxj({false, 0, sequence(10, 0), {}});
    // Claims 255 alpha bytes in a file that ends after the colour image; with the alpha flag off
    // this must not matter.
    file[12] = 0xFF;
    QxjContents out;
    ASSERT_EQ(image::decodeQxj(file, out), S_OK);
    EXPECT_EQ(out.colourFile, sequence(10, 0));
    EXPECT_TRUE(out.alphaFile.empty());
}

// An empty result is how the writer refuses. The three cases are a colour image together with an
// alpha colour, the alpha flag without an alpha image, and no image at all.
TEST(QxjFormatTest, WriterRefusesContentsThatContradictTheHeader) {
    EXPECT_TRUE(image::encodeQxj({true, 0xFF000000u, sequence(5, 0), sequence(5, 0)}).empty());
    EXPECT_TRUE(image::encodeQxj({true, 0, sequence(5, 0), {}}).empty());
    EXPECT_TRUE(image::encodeQxj({false, 0, {}, {}}).empty());
}

}  // namespace
