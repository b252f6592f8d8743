/*
 * Packs a colour image, an alpha image or both into a QXJ file and unpacks it with the engine's
 * reader, then checks which requests are refused.
 */
#include <gtest/gtest.h>

#include "engine/image/qxj_format.h"
#include "platform/d3dx/image_encode.h"
#include "tests/platform/d3dx/image_fixtures.h"
#include "tools/qxj/qxj_pack.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(QxjPackTest, PacksWhatTheReaderUnpacks) {
    const Bytes colour = d3dx::encodePng(imagefixtures::knownPicture());
    const Bytes alpha = imagefixtures::tgaGrey();
    struct Case {
        qxjtool::PackRequest request;
        bool hasAlpha;
    };
    // Colour alone, colour with alpha, and alpha with one flat colour in place of the colour file.
    for (const Case& c : {Case{{colour, {}, 0}, false}, Case{{colour, alpha, 0}, true}, Case{{{}, alpha, 0xFF00FF00u}, true}}) {
        Bytes qxj;
        ASSERT_EQ(qxjtool::packQxj(c.request, qxj), S_OK);
        image::QxjContents back;
        ASSERT_EQ(image::decodeQxj(qxj, back), S_OK);
        EXPECT_EQ(back.hasAlpha, c.hasAlpha);
        EXPECT_EQ(back.alphaColour, c.request.alphaColour);
        // The image files travel byte for byte; they are not decoded and encoded anew.
        EXPECT_EQ(back.colourFile, Bytes(c.request.colourFile.begin(), c.request.colourFile.end()));
        EXPECT_EQ(back.alphaFile, Bytes(c.request.alphaFile.begin(), c.request.alphaFile.end()));
    }
}

TEST(QxjPackTest, RefusesUnreadableImagesAndContradictoryRequests) {
    const Bytes colour = d3dx::encodePng(imagefixtures::knownPicture());
    // Starts with the BMP signature but ends after four bytes, so recognising the signature is not
    // enough to accept it.
    const Bytes junk = {'B', 'M', 1, 2};
    Bytes qxj{7};
    EXPECT_EQ(qxjtool::packQxj({junk, {}, 0}, qxj), D3DXERR_INVALIDDATA);
    EXPECT_EQ(qxjtool::packQxj({colour, junk, 0}, qxj), D3DXERR_INVALIDDATA);
    EXPECT_EQ(qxjtool::packQxj({{}, {}, 0}, qxj), E_INVALIDARG);
    // A flat colour contradicts a colour file, and in the next request it has no alpha image to go
    // with.
    EXPECT_EQ(qxjtool::packQxj({colour, colour, 0xFF000000u}, qxj), E_INVALIDARG);
    EXPECT_EQ(qxjtool::packQxj({{}, {}, 0xFF000000u}, qxj), E_INVALIDARG);
    EXPECT_EQ(qxj, Bytes{7});
}

}  // namespace
