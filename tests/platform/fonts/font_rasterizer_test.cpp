/*
 * Checks what a FreeType-backed face draws by rasterizing characters into small coverage bitmaps
 * and counting the inked pixels inside and outside a rectangle. A face comes from a factory that
 * also reports a status, so the checks cover both the pointer and the status before anything is
 * measured. The tests measure a character first, since its extent sizes the bitmap or bounds the
 * cell the ink must stay in. Styled faces are tried twice, with the default font search and with a
 * folder holding just the regular file. The rest covers clipping, absent or unreadable font files
 * and the Windows-1252 mapping.
 */
#include "platform/fonts/font_rasterizer.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace {

using fonts::CoverageBitmap;

// Any coverage above zero counts here, while inkInside wants more than 64, so faint antialiasing
// is enough to fail an outside check but not to pass an inside one.
int inkOutside(const CoverageBitmap& bitmap, int x, int y, int w, int h) {
    int outside = 0;
    for (int row = 0; row < bitmap.height(); ++row) {
        for (int col = 0; col < bitmap.width(); ++col) {
            const bool inside = col >= x && col < x + w && row >= y && row < y + h;
            if (!inside && bitmap.at(col, row) > 0) ++outside;
        }
    }
    return outside;
}

// The rectangle is not clipped to the bitmap, so callers must pass one that lies wholly within it.
int inkInside(const CoverageBitmap& bitmap, int x, int y, int w, int h) {
    int ink = 0;
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) ink += bitmap.at(col, row) > 64 ? 1 : 0;
    }
    return ink;
}

std::unique_ptr<fonts::FontRasterizer> verdana(int height, bool bold = false, bool italic = false) {
    // Starting from a failure code proves that the factory itself writes S_OK.
    Status status = E_FAIL;
    auto face = fonts::createFreeTypeRasterizer({"Verdana", height, bold, italic}, &status);
    EXPECT_EQ(status, S_OK);
    return face;
}

TEST(FreeTypeRasterizerTest, UprightCharactersStayInsideTheirMeasuredCell) {
    auto face = verdana(24);
    ASSERT_NE(face, nullptr);
    // The braces turn the character literals into int, so that the list has a single element type
    // beside 0xC4 and 0x80.
    for (const int code : {int{'A'}, int{'g'}, int{'M'}, int{'|'}, 0xC4 /* A diaeresis */, 0x80 /* euro */}) {
        const auto c = static_cast<unsigned char>(code);
        const fonts::CharExtent e = face->measureChar(c);
        ASSERT_GT(e.width, 0) << int(c);
        ASSERT_GE(e.height, 24);
        // The cell is drawn at (10, 10), which leaves a margin of 10 pixels on each side to catch
        // stray ink.
        CoverageBitmap bitmap(e.width + 20, e.height + 20);
        face->drawChar(c, bitmap, 10, 10);
        EXPECT_GT(inkInside(bitmap, 10, 10, e.width, e.height), 4) << int(c);
        // Hinted glyphs may touch one pixel beyond their advance, never more.
        EXPECT_EQ(inkOutside(bitmap, 9, 10, e.width + 2, e.height), 0) << int(c);
    }
}

TEST(FreeTypeRasterizerTest, SpaceAdvancesWithoutInkAndClearsItsCell) {
    auto face = verdana(16);
    ASSERT_NE(face, nullptr);
    const fonts::CharExtent e = face->measureChar(' ');
    EXPECT_GT(e.width, 0);
    CoverageBitmap bitmap(e.width, e.height);
    // The cell starts full of coverage 200, so a drawChar that merely skipped the blank glyph
    // would leave ink behind and fail.
    bitmap.fill(0, 0, e.width, e.height, 200);
    face->drawChar(' ', bitmap, 0, 0);
    // With a rectangle of no size no pixel is inside, so this counts ink over the whole bitmap.
    EXPECT_EQ(inkOutside(bitmap, 0, 0, 0, 0), 0);
}

// Styled faces come from their own files where installed, else are made from the
// regular face; both must look bold and slanted.
class StyleTest : public ::testing::TestWithParam<bool> {
protected:
    // For the false parameter the folder list stays empty; for true it names one folder without
    // bold or italic files, so those styles must be made from the regular face.
    void SetUp() override {
        if (GetParam()) {
            std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                       regularOnly.path() / "DejaVuSans.ttf");
            folders.push_back(regularOnly.path());
        }
    }
    std::unique_ptr<fonts::FontRasterizer> face(bool bold, bool italic) {
        Status status = E_FAIL;
        auto f = fonts::createFreeTypeRasterizer({"Verdana", 32, bold, italic}, &status, folders);
        EXPECT_EQ(status, S_OK);
        return f;
    }
    testsupport::TempFolder regularOnly;
    std::vector<std::filesystem::path> folders;
};

TEST_P(StyleTest, BoldIsWiderAndItalicSlants) {
    auto regular = face(false, false);
    auto bold = face(true, false);
    auto italic = face(false, true);
    ASSERT_TRUE(regular && bold && italic);
    EXPECT_GT(bold->measureChar('W').width, regular->measureChar('W').width);
    // A slanted 'l' has ink further right at its top than at its bottom.
    auto inkColumn = [](const fonts::FontRasterizer& f, int row) {
        const fonts::CharExtent e = f.measureChar('l');
        CoverageBitmap b(e.width + 20, e.height);
        f.drawChar('l', b, 4, 0);
        int sum = 0, weight = 0;
        for (int x = 0; x < b.width(); ++x) {
            sum += x * b.at(x, row);
            weight += b.at(x, row);
        }
        return weight ? sum / weight : -1;
    };
    // Both rows are counted up from the italic face's ascent and are 17 rows apart, enough for a
    // slant to move the mean column. The upright face is read at the same rows.
    const int topRow = italic->ascentPx() - 20, bottomRow = italic->ascentPx() - 3;
    EXPECT_GT(inkColumn(*italic, topRow), inkColumn(*italic, bottomRow));
    EXPECT_EQ(inkColumn(*regular, topRow), inkColumn(*regular, bottomRow));
}

INSTANTIATE_TEST_SUITE_P(Faces, StyleTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "made_from_regular" : "installed_files"; });

TEST(FreeTypeRasterizerTest, DrawingAtTheBitmapEdgeIsClipped) {
    auto face = verdana(20);
    ASSERT_NE(face, nullptr);
    CoverageBitmap bitmap(8, 8);
    face->drawChar('W', bitmap, -5, -5);
    // Just the cell's top left 2 x 2 pixels fall on the 8 x 8 bitmap here.
    face->drawChar('W', bitmap, 6, 6);
    // The visible parts are drawn; ASan reports any write outside the bitmap.
    EXPECT_GT(inkInside(bitmap, 0, 0, 8, 8), 0);
}

TEST(FreeTypeRasterizerTest, MissingFontFilesFailCleanly) {
    testsupport::TempFolder empty;
    const std::filesystem::path folders[] = {empty.path()};
    Status status = S_OK;
    EXPECT_EQ(fonts::createFreeTypeRasterizer({"Verdana", 12}, &status, folders), nullptr);
    EXPECT_EQ(status, STATUS_FILE_NOT_FOUND);
    // Now the file is found but cannot be parsed, which must give a different status from a
    // missing one.
    empty.write("DejaVuSans.ttf", "not a font");
    EXPECT_EQ(fonts::createFreeTypeRasterizer({"Verdana", 12}, &status, folders), nullptr);
    EXPECT_EQ(status, E_FAIL);
}

// Windows-1252 departs from Latin-1 between 0x80 and 0x9F, hence both ends of that range are
// tried. 0x81 has no character there and gives 0, while 0xE9 keeps its value.
TEST(Windows1252Test, HighBytes) {
    EXPECT_EQ(fonts::unicodeFromWindows1252('A'), U'A');
    EXPECT_EQ(fonts::unicodeFromWindows1252(0x80), U'\u20AC');
    EXPECT_EQ(fonts::unicodeFromWindows1252(0x9F), U'\u0178');
    EXPECT_EQ(fonts::unicodeFromWindows1252(0x81), 0u);
    EXPECT_EQ(fonts::unicodeFromWindows1252(0xE9), U'\u00E9');
}

}  // namespace
