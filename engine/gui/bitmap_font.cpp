/*
 * Turns a grid picture into a table of glyph sizes and texture coordinates, then uses that table
 * to measure text and to write it as quads. Creation loads the picture, scans its pixels under a
 * lock and hands the texture to the finished font. Measuring and writing both walk the text byte
 * by byte with a pen position and share the same scale and spacing, so these must be set before
 * either is called. Text already written keeps its old size until it is built again.
 */
#include "engine/gui/bitmap_font.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/gui/screen_vertex.h"
#include "engine/gui/text_quads.h"
#include "engine/image/image_loader.h"
#include "platform/base/log.h"

namespace gui {
BitmapFont::BitmapFont(const GlyphTable& table, int cellW, int cellH)
    : glyphs(table), cellWidth(cellW), cellHeight(cellH) {}

BitmapFont::~BitmapFont() = default;

std::unique_ptr<BitmapFont> BitmapFont::createBitmapFont(const image::DeviceContext& context,
                                                         const sys::ContentFolder& folder, std::string_view fileName,
                                                         std::span<const unsigned char> charMap, int cellW, int cellH) {
    // Also keeps the column and row divisions further down from dividing by zero.
    if (cellW < 1 || cellH < 1) return nullptr;
    std::unique_ptr<image::Texture> texture;
    // The format is requested explicitly because the scan reads each texel as one 32-bit value.
    if (const Status s = image::loadTextureFormat(texture, context, folder, fileName, pixel::Format::A8R8G8B8);
        failed(s) || !texture) {
        // Fonts are made again on every device rebuild: the picture is named once.
        qxlog::writeOnce(qxlog::Level::Warning, "font", "the font picture %s cannot be loaded (%s); its texts stay empty",
                         folder.pathForNotice(fileName).c_str(), failed(s) ? statusText(s) : "no texture");
        return nullptr;
    }
    gfx::LockedRect locked;
    if (failed(texture->textureInterface().lockRect(0, locked))) return nullptr;
    // The pitch is in bytes and the view wants texels, hence the division by 4: a pitch of 1024 is
    // 256 texels. It may exceed the picture's width, so rows must be stepped by pitch.
    const ArgbView view{static_cast<const std::uint32_t*>(locked.bits), texture->textureWidth(),
                        texture->textureHeight(), locked.pitch / 4};
    // Must run before the unlock, since the view points into the locked memory.
    const GlyphTable table = scanGlyphs(view, charMap, cellW, cellH);
    texture->textureInterface().unlockRect(0);

    auto font = std::make_unique<BitmapFont>(table, cellW, cellH);
    // Whole cells only: a picture 100 wide with cells of 16 has 6 columns, and the last 4 pixels
    // belong to none.
    font->columns = texture->textureWidth() / cellW;
    font->rows = texture->textureHeight() / cellH;
    font->texture = std::move(texture);
    return font;
}

std::unique_ptr<BitmapFont> BitmapFont::createBitmapFontRange(const image::DeviceContext& context,
                                                              const sys::ContentFolder& folder,
                                                              std::string_view fileName, int firstCode, int lastCode,
                                                              int cellW, int cellH) {
    std::vector<unsigned char> map;
    // Codes 32 to 126 give 95 entries, with cell 0 holding the space. A negative first code is
    // raised to 0, so cell 0 then stands for code 0; a reversed range gives an empty map.
    for (int c = std::max(firstCode, 0); c <= std::min(lastCode, 255); ++c) map.push_back(static_cast<unsigned char>(c));
    return createBitmapFont(context, folder, fileName, map, cellW, cellH);
}

// Both spacings are added after scaling, so they keep their size when the text scale changes.
void BitmapFont::setSpacing(float characterSpacing, float lineSpacingPx) {
    charSpacing = characterSpacing;
    lineSpacing = lineSpacingPx;
}

void BitmapFont::setBaseScale(float s) {
    baseScale = s;
    // Both scale setters recompute the product, so their order does not matter: base 1.5 and
    // element 2 give 3 either way.
    scale = baseScale * elementScale;
}

void BitmapFont::setElementScale(float s) {
    elementScale = s;
    scale = baseScale * elementScale;
}

// The height starts at one line, so an empty text is 0 wide and one line high. The spacing after a
// line's last character counts too: widths 5 and 7 with spacing 1 at scale 1 measure 14.
bool BitmapFont::bitmapTextExtent(const char* text, Extent* extent) const {
    if (!text || !extent) return false;
    const float line = static_cast<float>(cellHeight) * scale;
    float x = 0, y = line, widest = 0;
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            x = 0;
            y += line + lineSpacing;
            continue;
        }
        x += static_cast<float>(glyphs[c].width) * scale + charSpacing;
        widest = std::max(widest, x);
    }
    extent->width = static_cast<int>(widest + 0.5f);
    extent->height = static_cast<int>(y + 0.5f);
    return true;
}

Status BitmapFont::textExtent(std::string_view text, int& width, int& height) const {
    // A string_view need not end in a zero, which the measuring loop relies on. A zero inside the
    // text ends the measurement there.
    const std::string terminated(text);
    Extent e;
    if (!bitmapTextExtent(terminated.c_str(), &e)) return E_FAIL;
    width = e.width;
    height = e.height;
    return S_OK;
}

Status BitmapFont::buildBitmapText(gfx::VertexBuffer& vertices, gfx::IndexBuffer& indices, float x, float y, float z,
                                   std::uint32_t colour, std::string_view text, int* triangles) const {
    TextQuadWriter writer(vertices, indices);
    // An early return here leaves the caller's triangle count untouched.
    if (failed(writer.status())) return writer.status();
    float penX = x, penY = y;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            penX = x;
            penY += static_cast<float>(cellHeight) * scale + lineSpacing;
            continue;
        }
        // A space only moves the pen, so it uses up none of the buffers' room.
        if (c == ' ') {
            penX += static_cast<float>(glyphs[' '].width) * scale + charSpacing;
            continue;
        }
        const Glyph& g = glyphs[c];
        if (g.width == 0 || g.height == 0) {
            penX += static_cast<float>(cellWidth) * scale;
            continue;
        }
        // Running out of room is not an error: the quads written so far stay, and the call still
        // returns S_OK with their count.
        if (writer.full()) break;
        const float w = static_cast<float>(g.width) * scale, h = static_cast<float>(g.height) * scale;
        ScreenVertex* q = writer.nextQuad();
        // Corners go top left, top right, bottom left, bottom right.
        q[0] = {penX, penY, z, 1.0f, colour, g.texLeft, g.texTop};
        q[1] = {penX + w, penY, z, 1.0f, colour, g.texRight, g.texTop};
        q[2] = {penX, penY + h, z, 1.0f, colour, g.texLeft, g.texBottom};
        q[3] = {penX + w, penY + h, z, 1.0f, colour, g.texRight, g.texBottom};
        writer.commitQuad();
        penX += w + charSpacing;
    }
    // Five quads give 10 triangles.
    if (triangles) *triangles = static_cast<int>(2 * writer.quadCount());
    return S_OK;
}

}  // namespace gui
