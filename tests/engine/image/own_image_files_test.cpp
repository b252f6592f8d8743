/*
 * Runs the QXI and QXJ loaders and the QXI saver against real files in a temporary folder and a
 * recording device. Most tests encode a picture in memory, write it to disk, load it into a
 * texture and compare the pixels read back; the save tests go the other way and compare the file's
 * bytes. Failure tests separate a file that cannot be opened (E_FAIL) from one whose contents are
 * refused (D3DXERR_INVALIDDATA), and check that no texture comes out. The last group repeats the
 * refusal under an address-space cap, with small files that claim huge pictures.
 */
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <ostream>

#include <gtest/gtest.h>

#include "engine/image/own_image_files.h"
#include "engine/image/qxi_format.h"
#include "engine/image/qxj_format.h"
#include "engine/sys/rand15.h"
#include "platform/base/byte_io.h"
#include "platform/d3dx/image_convert.h"
#include "platform/d3dx/image_encode.h"
#include "tests/engine/image/image_test_device.h"
#include "tests/support/address_space_cap.h"
#include "tests/support/temp_folder.h"

namespace {

using d3dx::ArgbImage;
using pixel::Format;
using Bytes = std::vector<std::uint8_t>;

// Built from an iterator range, so zero bytes in binary data do not end the string early.
std::string asText(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// A file that cannot be opened reads as empty, so a comparison with expected contents then fails.
Bytes readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixed seed makes every call return the same picture, so a test can call it again instead of
// keeping a copy.
ArgbImage avatarPicture() {
    sys::Rand15 rng(42);
    ArgbImage image(64, 64);
    for (auto& p : image.pixels) p = (static_cast<std::uint32_t>(rng.next()) << 17) ^ static_cast<std::uint32_t>(rng.next());
    return image;
}

// The vector replaces the one the constructor sized, so it must hold w * h values, row by row.
ArgbImage picture(int w, int h, std::vector<std::uint32_t> pixels) {
    ArgbImage image(w, h);
    image.pixels = std::move(pixels);
    return image;
}

// folder is built from temp's path, so temp has to be declared first.
class OwnImageFilesTest : public ::testing::Test {
protected:
    imagetest::DeviceFixture f;
    testsupport::TempFolder temp;
    sys::ContentFolder folder{temp.path()};
};

TEST_F(OwnImageFilesTest, QxiLoadsExactPixelsWithItsChain) {
    const ArgbImage avatar = avatarPicture();
    temp.write("pics/avatar.qxi", asText(image::encodeQxi(avatar)));
    std::unique_ptr<image::Texture> texture;
    // The backslash in the name must find the file written with a forward slash. A level count of
    // 0 asks for the full chain: 64, 32, 16, 8, 4, 2, 1 makes the 7 levels expected below.
    ASSERT_EQ(image::loadQxiImage(texture, f.context, folder, "pics\\avatar.qxi", Format::A8R8G8B8, 0), S_OK);
    EXPECT_EQ(texture->textureInterface().levelCount(), 7u);
    EXPECT_EQ(imagetest::pixelsOf(*texture), avatar.pixels);
    // Level 1 must match halveImage exactly, which fixes the filter used for the chain as well as
    // its size.
    EXPECT_EQ(imagetest::pixelsOf(*texture, 1), d3dx::halveImage(avatar).pixels);
}

TEST_F(OwnImageFilesTest, QxiFailures) {
    // 100 bytes keep the whole 16-byte header and cut the file within its block data, so the sizes
    // read well and the failure comes from the missing pixels.
    temp.write("short.qxi", asText(image::encodeQxi(avatarPicture())).substr(0, 100));
    std::unique_ptr<image::Texture> texture;
    EXPECT_EQ(image::loadQxiImage(texture, f.context, folder, "missing.qxi", Format::A8R8G8B8, 0), E_FAIL);
    EXPECT_EQ(image::loadQxiImage(texture, f.context, folder, "short.qxi", Format::A8R8G8B8, 0), D3DXERR_INVALIDDATA);
    EXPECT_EQ(texture, nullptr);
}

TEST_F(OwnImageFilesTest, SavedAvatarReadsBackAndReplacesTheOldFile) {
    const ArgbImage avatar = avatarPicture();
    auto texture = f.makeTexture(64, 64, Format::A8R8G8B8);
    imagetest::fill(*texture, avatar.pixels);
    // An older file is already at the target, so the save has to replace it rather than create it.
    const auto file = temp.write("pics/avatar.qxi", "old picture");
    ASSERT_EQ(image::saveQxiImage(*texture, file), S_OK);
    EXPECT_EQ(readAll(file), image::encodeQxi(avatar));
    std::unique_ptr<image::Texture> back;
    ASSERT_EQ(image::loadQxiImage(back, f.context, folder, "pics/avatar.qxi", Format::A8R8G8B8, 1), S_OK);
    EXPECT_EQ(imagetest::pixelsOf(*back), avatar.pixels);
    // Counts the entries of the folder: the saved file must be the single one, so a working file
    // left beside it would make this 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path() / "pics"), {}), 1) << "temporary left behind";
}

TEST_F(OwnImageFilesTest, FailedSaveReportsAndKeepsWhatWasThere) {
    auto texture = f.makeTexture(64, 64, Format::A8R8G8B8);
    // A folder with something in it occupies the target path, so the saved file cannot take its
    // place. The file inside shows afterwards whether the failed save removed anything.
    const auto folderInTheWay = temp.mkdir("pics/avatar.qxi");
    temp.write("pics/avatar.qxi/keep", "kept");
    EXPECT_EQ(image::saveQxiImage(*texture, folderInTheWay), E_FAIL);
    EXPECT_EQ(readAll(folderInTheWay / "keep"), (Bytes{'k', 'e', 'p', 't'}));
    // Missing parent folders are not created by the save; they make it fail.
    EXPECT_EQ(image::saveQxiImage(*texture, temp.path() / "no/such/folder/avatar.qxi"), E_FAIL);
    // A texture that cannot be locked reports the lock's failure and writes nothing.
    const auto file = temp.write("locked.qxi", "old");
    // Holding the lock here makes the save's own lock attempt fail. The old contents checked below
    // show that the target was not emptied before that.
    ASSERT_EQ(texture->lockTexture(), S_OK);
    EXPECT_EQ(image::saveQxiImage(*texture, file), D3DERR_INVALIDCALL);
    (void)texture->unlockTexture();
    EXPECT_EQ(readAll(file), (Bytes{'o', 'l', 'd'}));
}

TEST_F(OwnImageFilesTest, SavesWhatGetPixelReads) {
    auto texture = f.makeTexture(16, 8, Format::R5G6B5);
    // White in a 16-bit format without alpha shows that the file receives getPixel's values, not
    // the colour passed to fill: the first pixel is stored as alpha 0 and 254 for red, green and
    // blue.
    imagetest::fill(*texture, std::vector<std::uint32_t>(16 * 8, 0xFFFFFFFFu));
    const auto file = temp.path() / "small.qxi";
    ASSERT_EQ(image::saveQxiImage(*texture, file), S_OK);
    const Bytes bytes = readAll(file);
    // A 16 x 8 picture is too small for blocks and is stored raw: 12 header bytes and 4 per pixel,
    // 524 in all.
    ASSERT_EQ(bytes.size(), 12u + 16u * 8u * 4u);
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 16), (Bytes{0, 254, 254, 254}));
}

const ArgbImage kColour = picture(2, 2, {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u});
// Red runs 00, 40, 80, FF while green and blue differ from it in the last two pixels, so an alpha
// taken from another channel or from an average would give other results.
const ArgbImage kAlpha = picture(2, 2, {0xFF000000u, 0xFF400000u, 0xFF80FFFFu, 0xFFFF0000u});

// contents goes through the encoder, expected is level 0 as ARGB, and levels is the chain length
// when the loader is asked for 0 levels.
struct QxjCase {
    const char* name;
    image::QxjContents contents;
    std::vector<std::uint32_t> expected;
    std::uint32_t levels;
};

// Test names carry the case name; printing it keeps the listing readable.
void PrintTo(const QxjCase& c, std::ostream* os) { *os << c.name; }

class QxjLoadTest : public ::testing::TestWithParam<QxjCase> {};

// The file is written as sky.QXJ and requested as sky.qxj, so the lookup must also ignore case.
TEST_P(QxjLoadTest, GivesThePictureTheContainerDescribes) {
    imagetest::DeviceFixture f;
    testsupport::TempFolder temp;
    temp.write("sky.QXJ", asText(image::encodeQxj(GetParam().contents)));
    std::unique_ptr<image::Texture> texture;
    ASSERT_EQ(image::loadQxjImage(texture, f.context, sys::ContentFolder(temp.path()), "sky.qxj", Format::A8R8G8B8, 0),
              S_OK);
    EXPECT_EQ(imagetest::pixelsOf(*texture), GetParam().expected);
    EXPECT_EQ(texture->textureInterface().levelCount(), GetParam().levels);
}

// A 2 x 2 picture has a chain of two levels, 2 and 1. The alpha image's red becomes the alpha:
// 0xFF400000 over grey 0x808080 gives 0x40808080. A 3 x 3 alpha image does not fit the 2 x 2
// colour image and leaves it unchanged. Without a colour image, alphaColour supplies the RGB of
// every pixel, and the texture has one level even though 0 was requested.
INSTANTIATE_TEST_SUITE_P(
    Containers, QxjLoadTest,
    ::testing::Values(
        QxjCase{"colour_only", {false, 0, d3dx::encodePng(kColour), {}}, kColour.pixels, 2},
        QxjCase{"colour_with_alpha_image",
                {true, 0, d3dx::encodeJpeg(ArgbImage(2, 2, 0xFF808080u), 100), d3dx::encodeBmp(kAlpha, 24)},
                {0x00808080u, 0x40808080u, 0x80808080u, 0xFF808080u}, 2},
        QxjCase{"alpha_image_of_another_size_ignored",
                {true, 0, d3dx::encodePng(kColour), d3dx::encodePng(ArgbImage(3, 3, 0))}, kColour.pixels, 2},
        QxjCase{"alpha_colour_without_colour_image",
                {true, 0xFF00FF00u, {}, d3dx::encodePng(kAlpha)},
                {0x0000FF00u, 0x4000FF00u, 0x8000FF00u, 0xFF00FF00u}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OwnImageFilesTest, QxjFailures) {
    const Bytes good = image::encodeQxj({true, 0, d3dx::encodePng(kColour), d3dx::encodePng(kAlpha)});
    // One byte short: the header is intact, but the alpha image's stated size runs past the end of
    // the file.
    temp.write("cut.qxj", asText(Bytes(good.begin(), good.end() - 1)));
    // Here the container itself is well formed and the embedded alpha file is not an image, so the
    // refusal has to come from decoding it.
    temp.write("bad_alpha.qxj", asText(image::encodeQxj({true, 0, d3dx::encodePng(kColour), Bytes{1, 2, 3}})));
    std::unique_ptr<image::Texture> texture;
    EXPECT_EQ(image::loadQxjImage(texture, f.context, folder, "none.qxj", Format::A8R8G8B8, 0), E_FAIL);
    EXPECT_EQ(image::loadQxjImage(texture, f.context, folder, "cut.qxj", Format::A8R8G8B8, 0), D3DXERR_INVALIDDATA);
    EXPECT_EQ(image::loadQxjImage(texture, f.context, folder, "bad_alpha.qxj", Format::A8R8G8B8, 0),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(texture, nullptr);
}

// --- small files claiming the largest picture -------------------------------------

Bytes qxiHeader(std::int32_t height, std::int32_t width, std::int32_t blockSize) {
    Bytes b;
    byteio::ByteWriter w(b);
    w.u32(0);
    w.i32(height);
    w.i32(width);
    w.i32(blockSize);
    return b;
}

// A JPEG of a few hundred bytes whose frame header claims 8192 x 8192.
Bytes hugeJpeg() {
    Bytes b = d3dx::encodeJpeg(ArgbImage(16, 8, 0xFF404040u), 90);
    // Stopping at i + 8 keeps the last patched byte, the low half of the width, inside the buffer.
    for (std::size_t i = 0; i + 8 < b.size(); ++i) {
        // FF C0 is the baseline frame marker. Two length bytes and one precision byte follow it,
        // which puts the height at i + 5 and the width at i + 7. Without a match the JPEG would
        // keep its real 16 x 8 size and load normally.
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            for (const std::size_t at : {i + 5, i + 7}) {
                b[at] = 0x20;  // 8192, big-endian
                b[at + 1] = 0x00;
            }
            break;
        }
    }
    return b;
}

// bytes is a function, so each file is built when its test runs and not while the cases are being
// registered. The extension of file selects the loader.
struct HugeCase {
    const char* name;
    const char* file;
    std::function<Bytes()> bytes;
};

void PrintTo(const HugeCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter to the existing fixture; TestWithParam would bring in a
// second ::testing::Test base.
class OwnHugeClaimTest : public OwnImageFilesTest, public ::testing::WithParamInterface<HugeCase> {};

// The whole load, from the file to the texture, is refused before any picture or
// texture exists, so it stays far inside the fixture's address-space cap.
TEST_P(OwnHugeClaimTest, IsRefusedWithoutALargeAllocation) {
    const Bytes file = GetParam().bytes();
    // Keeps the cases honest: the largest file here is 16 + 8192 bytes, so a big allocation could
    // only come from the claimed size.
    ASSERT_LT(file.size(), 16384u);
    temp.write(GetParam().file, asText(file));
    EXPECT_TRUE(testsupport::withinAddressSpace(testsupport::kDecoderAddressSpaceCap, [this] {
        std::unique_ptr<image::Texture> texture;
        const bool own = std::string_view(GetParam().file).ends_with(".qxi");
        const Status s = own ? image::loadQxiImage(texture, f.context, folder, GetParam().file, Format::A8R8G8B8, 0)
                             : image::loadQxjImage(texture, f.context, folder, GetParam().file, Format::A8R8G8B8, 0);
        // Both conditions count: the claim must be reported as bad data, and no texture may be
        // handed back. Running out of memory under the cap would not give this status.
        return s == D3DXERR_INVALIDDATA && texture == nullptr;
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Files, OwnHugeClaimTest,
    ::testing::Values(
        // 1,024 constant blocks of 256 in 8 bytes each: 256 MiB of pixels from 8 KiB.
        HugeCase{"qxi_large_constant_blocks", "big.qxi",
                 [] {
                     Bytes b = qxiHeader(8192, 8192, 256);
                     b.resize(b.size() + 32 * 32 * 8, 0);
                     return b;
                 }},
        HugeCase{"qxi_blocks_of_eight_cut_short", "short.qxi",
                 [] {
                     // Blocks of 8 would need 1024 * 1024 blocks of at least 8 bytes, 8 MiB in
                     // all; the file brings 1000 of them.
                     Bytes b = qxiHeader(8192, 8192, 8);
                     b.resize(b.size() + 1000 * 8, 0);
                     return b;
                 }},
        HugeCase{"qxi_raw_cut_short", "raw.qxi",
                 [] {
                     // A width of 31 is below the 32 that blocks need, so this is read as raw:
                     // 8192 * 31 * 4 = 1,015,808 bytes of pixels are claimed and about 4,000 are
                     // present.
                     Bytes b = qxiHeader(8192, 31, 0);
                     b.resize(b.size() + 4000, 0x7F);
                     return b;
                 }},
        HugeCase{"qxj_embedded_jpeg", "big.qxj", [] { return image::encodeQxj({false, 0, hugeJpeg(), {}}); }},
        HugeCase{"qxj_embedded_alpha_jpeg", "alpha.qxj",
                 [] { return image::encodeQxj({true, 0xFF00FF00u, {}, hugeJpeg()}); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
