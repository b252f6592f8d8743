/*
 * Draws single characters with FreeType from a DejaVu Sans file. The factory makes an empty
 * rasterizer and calls open once, which finds the file, sets the pixel size and works out ascent,
 * descent and any faked styling. Measuring and drawing then both go through loadGlyph, which
 * overwrites the face's one glyph slot, so results must be read before the next load. FreeType
 * lengths here are in 1/64 pixel and are rounded to whole pixels as they leave.
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <system_error>

#include "platform/base/log.h"
#include "platform/fonts/font_rasterizer.h"

namespace fonts {
namespace {

constexpr int kMaxEmHeightPx = 1024;

// Tried in this order when the caller passes no folders; the first match wins and subfolders are
// not searched.
const std::array<std::filesystem::path, 4> kSystemFolders = {
    "/usr/share/fonts/truetype/dejavu",
    "/usr/share/fonts/dejavu",
    "/usr/share/fonts/TTF",
    "/usr/local/share/fonts",
};

// The program names one face; every name is drawn with DejaVu Sans, whose metrics
// are close to the face the screens were laid out for.
const char* styledFileName(bool bold, bool italic) {
    if (bold && italic) return "DejaVuSans-BoldOblique.ttf";
    if (bold) return "DejaVuSans-Bold.ttf";
    if (italic) return "DejaVuSans-Oblique.ttf";
    return "DejaVuSans.ttf";
}

std::filesystem::path findFile(std::span<const std::filesystem::path> folders, const char* name) {
    for (const auto& folder : folders) {
        std::error_code ec;
        const auto candidate = folder / name;
        // The error_code form makes a missing or unreadable folder a plain miss instead of an
        // exception.
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

class FreeTypeRasterizer final : public FontRasterizer {
public:
    ~FreeTypeRasterizer() override {
        // The face goes first because closing the library also frees its faces. The null checks
        // cover an open that stopped halfway.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    Status open(const FaceRequest& request, std::span<const std::filesystem::path> folders) {
        bool syntheticBold = false, syntheticItalic = false;
        std::filesystem::path file = findFile(folders, styledFileName(request.bold, request.italic));
        if (file.empty()) {
            // Styled files come in a separate package; the regular face can fake them.
            file = findFile(folders, styledFileName(false, false));
            // Both styles are faked together: a bold italic request without its own file starts
            // from the regular face, even if a bold file exists.
            syntheticBold = request.bold;
            syntheticItalic = request.italic;
        }
        if (file.empty()) return STATUS_FILE_NOT_FOUND;
        if (FT_Init_FreeType(&library) != 0) return E_FAIL;
        if (FT_New_Face(library, file.c_str(), 0, &face) != 0) return E_FAIL;
        const int em = std::clamp(request.emHeightPx, 1, kMaxEmHeightPx);
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) return E_FAIL;
        if (syntheticItalic) {
            // Entries are 16.16 fixed point: 0x10000 is 1 and 0x3666 about 0.21, so x shifts by
            // 0.21 of the height above the baseline. The face applies it to later glyph loads.
            FT_Matrix shear{0x10000, 0x3666, 0, 0x10000};  // about 12 degrees of slant
            FT_Set_Transform(face, &shear, nullptr);
        }
        // One 24th of the em, but at least half a pixel: em 48 gives 128 (2 pixels), em 10 gives
        // 26, raised to 32.
        emboldenStrength = syntheticBold ? std::max<FT_Pos>(em * 64 / 24, 32) : 0;
        // Both round up so the cell holds the full extent: 700 becomes 11 pixels. The descender is
        // negative below the baseline, hence the sign change.
        ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
        descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
        return S_OK;
    }

    CharExtent measureChar(unsigned char code) const override {
        int advance = 0;
        // Rounds to the nearest pixel, 500 giving 8. A failed load leaves the width at 0 but keeps
        // the cell height.
        if (loadGlyph(code, false)) advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        return {advance, ascent + descent};
    }

    void drawChar(unsigned char code, CoverageBitmap& target, int x, int y) const override {
        const CharExtent extent = measureChar(code);
        target.fill(x, y, extent.width, extent.height, 0);
        if (!loadGlyph(code, true)) return;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
        const int left = x + slot->bitmap_left;
        // bitmap_top counts upwards from the baseline: with y = 0, ascent 11 and bitmap_top 8, the
        // first row lands on 3.
        const int top = y + ascent - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int ty = top + static_cast<int>(row);
            if (ty < 0 || ty >= target.height()) continue;
            // Pitch is signed and may exceed the width, so the row is cast to keep the product
            // signed.
            const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int tx = left + static_cast<int>(col);
                if (tx < 0 || tx >= target.width()) continue;
                // A glyph can reach past its cell; taking the larger value keeps ink already
                // there.
                target.set(tx, ty, std::max(target.at(tx, ty), src[col]));
            }
        }
    }

    int ascentPx() const override { return ascent; }

private:
    bool loadGlyph(unsigned char code, bool render) const {
        const char32_t unicode = unicodeFromWindows1252(code);
        // Unassigned codes and characters the face lacks draw its missing-glyph box.
        const FT_UInt index = unicode == 0 ? 0 : FT_Get_Char_Index(face, unicode);
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return false;
        FT_GlyphSlot slot = face->glyph;
        // Thickening needs the outline, so it comes before rendering turns that into a bitmap. The
        // advance grows equally for measuring and drawing.
        if (emboldenStrength > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline_Embolden(&slot->outline, emboldenStrength);
            slot->advance.x += emboldenStrength;
        }
        if (render && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
        return true;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Pos emboldenStrength = 0;
    int ascent = 0;
    int descent = 0;
};

}  // namespace

std::unique_ptr<FontRasterizer> createFreeTypeRasterizer(const FaceRequest& request, Status* status,
                                                         std::span<const std::filesystem::path> fontFolders) {
    auto rasterizer = std::make_unique<FreeTypeRasterizer>();
    const Status result =
        rasterizer->open(request, fontFolders.empty() ? std::span<const std::filesystem::path>(kSystemFolders) : fontFolders);
    if (status) *status = result;
    // Returning null here also destroys the half-opened rasterizer, releasing what open had
    // acquired.
    if (failed(result)) {
        qxlog::write(qxlog::Level::Warning, "fonts", "cannot open a face for \"%s\": %s", request.faceName.c_str(),
                     statusText(result));
        return nullptr;
    }
    return rasterizer;
}

}  // namespace fonts
