/*
 * Rasterizes a range of characters into one square texture and draws text as textured quads cut
 * from it. initDeviceObjects picks the atlas size, lays out the characters and fills the texture;
 * restoreDeviceObjects then makes the dynamic buffers and needs the device stored by the first
 * step. The character rectangles from the layout are shared by measuring and drawing, so they must
 * match the current atlas size. Text can be written to a caller's buffers or drawn at once in
 * batches through the font's own.
 */
#include "engine/gui/texture_font.h"

#include "engine/gui/text_quads.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/base/log.h"

namespace gui {
namespace {

// a x b / c rounded half away from zero, as screen fonts convert point sizes.
int mulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    // The product is taken in 64 bits so that large heights can't overflow before the division.
    const long long product = static_cast<long long>(a) * b;
    const long long half = (c > 0 ? c : -c) / 2;
    // Integer division truncates towards zero, so half the divisor is added with the product's
    // sign: 11 x 96 / 72 is 14.67, and (1056 + 36) / 72 gives 15.
    const long long q = product >= 0 ? (product + half) / c : (product - half) / c;
    return static_cast<int>(q);
}

// Only a starting size: 12 points give 256, 13 give 512 and 25 give 1024. initDeviceObjects may
// lower it to the device's limit or double it.
int wantedAtlasSize(int heightPt) {
    if (heightPt > 24) return 1024;
    if (heightPt > 12) return 512;
    return 256;
}

}  // namespace

TextureFont::TextureFont(std::string_view name, int heightPt, std::uint32_t flags, RasterizerFactory factory)
    : faceName(name.substr(0, 79)), fontHeight(heightPt), fontFlags(flags), makeRasterizer(std::move(factory)) {
    // The member is tested, not the parameter, which has already been moved from. An empty factory
    // falls back to FreeType.
    if (!makeRasterizer) {
        makeRasterizer = [](const fonts::FaceRequest& request, Status* status) {
            return fonts::createFreeTypeRasterizer(request, status);
        };
    }
}

TextureFont::~TextureFont() { destroyTextureFont(); }

// Runs without a bitmap to test a size and with one to draw. Both passes walk the same positions,
// and each overwrites the rectangles, so the last call must use the final atlas size.
bool TextureFont::layoutCharacters(const fonts::FontRasterizer& face, int size, fonts::CoverageBitmap* bitmap) {
    int x = 0, y = 0;
    bool fits = true;
    for (int c = kFirstChar; c < kFirstChar + kCharCount; ++c) {
        const auto code = static_cast<unsigned char>(c);
        const fonts::CharExtent e = face.measureChar(code);
        // The extra texel keeps neighbours apart, so filtering at an edge doesn't pick up the next
        // character. At size 256, a character 8 wide at x 250 needs 259 and starts a new row.
        if (x + e.width + 1 > size) {
            x = 0;
            y += e.height + 1;
        }
        // The walk goes on after a misfit, so each character still gets a rectangle.
        if (y + e.height > size) fits = false;
        if (bitmap) face.drawChar(code, *bitmap, x, y);
        const float fs = static_cast<float>(size);
        // Stored as fractions of the atlas, ready as texture coordinates; measuring multiplies
        // them by the atlas size again.
        rects[static_cast<std::size_t>(c - kFirstChar)] = {static_cast<float>(x) / fs, static_cast<float>(y) / fs,
                                                          static_cast<float>(x + e.width) / fs,
                                                          static_cast<float>(y + e.height) / fs};
        x += e.width + 1;
    }
    return fits;
}

Status TextureFont::initDeviceObjects(gfx::Device& target) {
    device = &target;
    scale = 1.0f;
    const int wanted = wantedAtlasSize(fontHeight);
    // A reported maximum of 0 turns off both the shrinking and the growing below.
    const int maxWidth = static_cast<int>(std::min<std::uint32_t>(device->deviceCaps().maxTextureWidth, 1u << 14));
    atlasSize = wanted;
    if (maxWidth > 0 && atlasSize > maxWidth) {
        atlasSize = maxWidth;
        // When 1024 is wanted but 512 is the limit, scale is 0.5: characters are rasterized at
        // half resolution and advance enlarges their quads by the same factor.
        scale = static_cast<float>(maxWidth) / static_cast<float>(wanted);
    }
    const int dpi = static_cast<int>(static_cast<float>(kPixelsPerInch) * scale);
    fonts::FaceRequest request{faceName, mulDiv(fontHeight, dpi, 72), (fontFlags & fontflag::Bold) != 0,
                               (fontFlags & fontflag::Italic) != 0};
    Status status = E_FAIL;
    const std::unique_ptr<fonts::FontRasterizer> face = makeRasterizer(request, &status);
    if (!face) return E_FAIL;
    // Large heights need a larger atlas than the size rule gives; grow it while the
    // device allows, and past that the characters that do not fit are left out.
    while (!layoutCharacters(*face, atlasSize, nullptr) && maxWidth > 0 && atlasSize * 2 <= maxWidth) atlasSize *= 2;

    std::unique_ptr<gfx::Texture> created;
    // A managed texture survives a device reset, so only the buffers have to be made again
    // afterwards.
    status = device->createTexture(static_cast<std::uint32_t>(atlasSize), static_cast<std::uint32_t>(atlasSize), 1, 0,
                                   gfx::Format::A4R4G4B4, gfx::Pool::Managed, created);
    if (failed(status)) return status;
    fontTexture = std::move(created);
    fonts::CoverageBitmap bitmap(atlasSize, atlasSize);
    // The second pass draws at the settled size. A misfit is logged but isn't an error, so the
    // font stays usable for the characters that fit.
    if (!layoutCharacters(*face, atlasSize, &bitmap)) {
        qxlog::write(qxlog::Level::Warning, "font", "\"%s\" at %d pt does not fit a %d texture", faceName.c_str(),
                     fontHeight, atlasSize);
    }
    return fillTexture(bitmap);
}

Status TextureFont::fillTexture(const fonts::CoverageBitmap& bitmap) {
    gfx::LockedRect locked;
    const Status status = fontTexture->lockRect(0, locked);
    if (failed(status)) return status;
    for (int y = 0; y < atlasSize; ++y) {
        // Rows are found through the pitch, which may be larger than the row's own bytes.
        auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(locked.bits) +
                                                     static_cast<std::ptrdiff_t>(y) * locked.pitch);
        for (int x = 0; x < atlasSize; ++x) {
            // The top four bits of coverage become alpha over full white, so the vertex colour can
            // tint the text: 200 gives 12 and the texel 0xCFFF. Coverage below 16 becomes fully
            // clear.
            const unsigned a = bitmap.at(x, y) >> 4;
            row[x] = a > 0 ? static_cast<std::uint16_t>((a << 12) | 0x0FFFu) : 0;
        }
    }
    return fontTexture->unlockRect(0);
}

// Both buffers are made in locals first and replace the members only when both exist, so a failure
// leaves the old pair in place.
Status TextureFont::restoreDeviceObjects() {
    if (!device) return E_FAIL;
    std::unique_ptr<gfx::VertexBuffer> vb;
    Status status = device->createVertexBuffer(kBufferVertices * sizeof(ScreenVertex),
                                               gfx::usage::Dynamic | gfx::usage::WriteOnly, kScreenVertexFvf,
                                               gfx::Pool::Default, vb);
    if (failed(status)) return status;
    std::unique_ptr<gfx::IndexBuffer> ib;
    status = device->createIndexBuffer(kBufferIndices * sizeof(std::uint16_t), gfx::usage::Dynamic | gfx::usage::WriteOnly,
                                       gfx::IndexFormat::Index16, gfx::Pool::Default, ib);
    if (failed(status)) return status;
    vertexBuffer = std::move(vb);
    indexBuffer = std::move(ib);
    return S_OK;
}

// Must run before a device reset, which fails while default-pool resources are still held.
Status TextureFont::invalidateDeviceObjects() {
    vertexBuffer.reset();
    indexBuffer.reset();
    return S_OK;
}

Status TextureFont::deleteDeviceObjects() {
    fontTexture.reset();
    // With no device, restoring and drawing return E_FAIL until initDeviceObjects runs again.
    device = nullptr;
    return S_OK;
}

void TextureFont::destroyTextureFont() {
    (void)invalidateDeviceObjects();
    (void)deleteDeviceObjects();
}

Status TextureFont::textExtent(std::string_view text, int& width, int& height) const {
    // The measuring loop stops at a NUL, which a string_view need not have, hence the copy. Width
    // and height stay untouched on failure.
    const std::string terminated(text);
    Extent e;
    const Status status = textureTextExtent(terminated.c_str(), &e);
    if (succeeded(status)) {
        width = e.width;
        height = e.height;
    }
    return status;
}

std::unique_ptr<render::Font> makeDefaultTextureFont(gfx::Device& device, int heightPt, Status& result) {
    auto font = std::make_unique<TextureFont>("Verdana", heightPt, 0);
    result = font->initDeviceObjects(device);
    // The order matters: restoring needs the device that the first call stores. If either step
    // fails, the caller gets null and the reason in result.
    if (succeeded(result)) result = font->restoreDeviceObjects();
    if (failed(result)) return nullptr;
    return font;
}

float TextureFont::lineHeight() const {
    const CharRect& space = charRect(' ');
    return (space.texBottom - space.texTop) * static_cast<float>(atlasSize);
}

Status TextureFont::textureTextExtent(const char* text, Extent* extent) const {
    if (!text || !extent) return E_FAIL;
    const float line = lineHeight();
    // Height starts at one line, so an empty text measures 0 wide and one line high, and "ab\nc"
    // two lines high and as wide as its wider line.
    float x = 0, y = line, widest = 0;
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            x = 0;
            y += line;
            continue;
        }
        if (c < kFirstChar) continue;
        const CharRect& r = charRect(c);
        x += (r.texRight - r.texLeft) * static_cast<float>(atlasSize);
        widest = std::max(widest, x);
    }
    extent->width = static_cast<int>(widest);
    extent->height = static_cast<int>(y);
    return S_OK;
}

// True means that quad was filled and must be counted. A line break only moves the pen, and codes
// below kFirstChar do nothing.
bool TextureFont::advance(unsigned char c, Pen& pen, std::uint32_t colour, ScreenVertex quad[4]) const {
    if (c == '\n') {
        pen.x = pen.startX;
        pen.y += lineHeight();
        return false;
    }
    if (c < kFirstChar) return false;
    const CharRect& r = charRect(c);
    const float size = static_cast<float>(atlasSize);
    // Dividing by scale undoes the reduced resolution: 8 texels at scale 0.5 cover 16 pixels.
    const float w = (r.texRight - r.texLeft) * size / scale;
    const float h = (r.texBottom - r.texTop) * size / scale;
    // Half a pixel up and left puts texel centres on pixel centres.
    const float left = pen.x - 0.5f, top = pen.y - 0.5f;
    // Bottom left, top left, bottom right, top right: writeQuadIndices depends on this order to
    // join the two triangles along the diagonal.
    quad[0] = {left, top + h, kDepth, 1.0f, colour, r.texLeft, r.texBottom};
    quad[1] = {left, top, kDepth, 1.0f, colour, r.texLeft, r.texTop};
    quad[2] = {left + w, top + h, kDepth, 1.0f, colour, r.texRight, r.texBottom};
    quad[3] = {left + w, top, kDepth, 1.0f, colour, r.texRight, r.texTop};
    pen.x += w;
    return true;
}

Status TextureFont::buildTextureText(gfx::VertexBuffer& vertices, gfx::IndexBuffer& indices, float x, float y,
                                     std::uint32_t colour, std::string_view text, int* triangles) const {
    TextQuadWriter writer(vertices, indices);
    if (failed(writer.status())) return writer.status();
    Pen pen{x, x, y};
    for (const char ch : text) {
        // Checked before nextQuad, which would point past the locked memory once full; the rest of
        // the text is dropped.
        if (writer.full()) break;
        if (advance(static_cast<unsigned char>(ch), pen, colour, writer.nextQuad())) writer.commitQuad();
    }
    // Two triangles per quad, so "ab" reports 4. The count isn't written when a lock fails.
    if (triangles) *triangles = static_cast<int>(2 * writer.quadCount());
    return S_OK;
}

Status TextureFont::drawTextureText(float x, float y, std::uint32_t colour, std::string_view text, std::uint32_t flags) {
    if (!device || !fontTexture || !vertexBuffer || !indexBuffer) return E_FAIL;
    gfx::Device& d = *device;
    (void)d.setTexture(0, fontTexture.get());
    (void)d.setRenderState(gfx::RenderState::AlphaTestEnable, 1);
    (void)d.setRenderState(gfx::RenderState::AlphaRef, 8);
    (void)d.setRenderState(gfx::RenderState::AlphaFunc, gfx::cmp::GreaterEqual);
    (void)d.setRenderState(gfx::RenderState::ZEnable, 0);
    (void)d.setVertexShader(kScreenVertexFvf);
    (void)d.setStreamSource(0, vertexBuffer.get(), sizeof(ScreenVertex));
    (void)d.setIndices(indexBuffer.get(), 0);
    // Without the flag the filters are left as the device has them.
    if (flags & fontflag::Filtered) {
        (void)d.setTextureStageState(0, gfx::StageState::MinFilter, gfx::filter::Linear);
        (void)d.setTextureStageState(0, gfx::StageState::MagFilter, gfx::filter::Linear);
    }
    void* vbits = nullptr;
    void* ibits = nullptr;
    // Locks both buffers or neither. Discard hands out fresh memory, so a batch the device is
    // still drawing isn't overwritten.
    const auto lockBoth = [&] {
        if (failed(vertexBuffer->lock(0, 0, &vbits, gfx::lock::Discard))) return false;
        if (failed(indexBuffer->lock(0, 0, &ibits, gfx::lock::Discard))) {
            vertexBuffer->unlock();
            return false;
        }
        return true;
    };
    // The buffers must be unlocked before the device draws from them, and this happens even for
    // zero quads.
    const auto flush = [&](int quads) {
        vertexBuffer->unlock();
        indexBuffer->unlock();
        if (quads > 0) {
            (void)d.drawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, static_cast<std::uint32_t>(4 * quads), 0,
                                         static_cast<std::uint32_t>(2 * quads));
        }
    };
    bool locked = lockBoth();
    Pen pen{x, x, y};
    int quads = 0;
    // A failed relock ends the loop and drops the remaining text.
    for (std::size_t i = 0; locked && i < text.size(); ++i) {
        auto* out = static_cast<ScreenVertex*>(vbits);
        if (!advance(static_cast<unsigned char>(text[i]), pen, colour, out + 4 * quads)) continue;
        writeQuadIndices(static_cast<std::uint16_t*>(ibits), static_cast<std::uint32_t>(quads++));
        // A full batch is drawn and numbering restarts at quad 0, while the pen carries on from
        // where it was.
        if (quads == kBatchChars) {
            flush(quads);
            quads = 0;
            locked = lockBoth();
        }
    }
    // Draws the last partial batch. When the text ended exactly on a full one, this only releases
    // the new locks.
    if (locked) flush(quads);
    (void)d.setRenderState(gfx::RenderState::AlphaTestEnable, 0);
    (void)d.setRenderState(gfx::RenderState::ZEnable, 1);
    return S_OK;
}

}  // namespace gui
