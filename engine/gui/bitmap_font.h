#pragma once
// A font cut from a glyph-grid image: the glyphs stand in equal cells and each one's
// width is found from its ink, so the font is proportional. It measures text and
// writes it as textured quads into buffers its caller owns; it never draws by itself.
// Held in the renderer's font slots; made again with every device. Main thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "engine/gui/glyph_scan.h"
#include "engine/image/device_context.h"
#include "engine/image/texture.h"
#include "engine/render/font.h"
#include "engine/sys/content_path.h"
#include "platform/gfx/resources.h"

namespace gui {

class BitmapFont : public render::Font {
public:
    struct Extent {
        int width = 0;
        int height = 0;
    };

    // The font, or null when the image cannot be loaded or a cell size is below 1.
    // charMap holds one character code per cell, in cell order.
    [[nodiscard]] static std::unique_ptr<BitmapFont> createBitmapFont(const image::DeviceContext& context,
                                                                      const sys::ContentFolder& folder,
                                                                      std::string_view fileName,
                                                                      std::span<const unsigned char> charMap,
                                                                      int cellWidth, int cellHeight);
    [[nodiscard]] static std::unique_ptr<BitmapFont> createBitmapFontRange(const image::DeviceContext& context,
                                                                           const sys::ContentFolder& folder,
                                                                           std::string_view fileName, int firstCode,
                                                                           int lastCode, int cellWidth, int cellHeight);
    // For tests and tools: a font over glyphs found elsewhere, with no texture.
    BitmapFont(const GlyphTable& glyphs, int cellWidth, int cellHeight);
    ~BitmapFont() override;
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    void setSpacing(float characterSpacing, float lineSpacingPx);
    void setBaseScale(float s);
    void setElementScale(float s);
    [[nodiscard]] float textScale() const { return scale; }

    // The text's width and height in whole pixels; false for a null text or extent.
    bool bitmapTextExtent(const char* text, Extent* extent) const;
    // Writes the text's quads; characters beyond what the buffers hold are cut (4
    // vertices and 6 indices each). The triangle count is 2 per quad written.
    [[nodiscard]] Status buildBitmapText(gfx::VertexBuffer& vertices, gfx::IndexBuffer& indices, float x, float y,
                                         float z, std::uint32_t colour, std::string_view text, int* triangles) const;

    // A bitmap font only writes into its caller's buffers; it has no drawing of its own.
    [[nodiscard]] Status drawText(float, float, std::uint32_t, std::string_view, std::uint32_t) override {
        return E_NOTIMPL;
    }
    [[nodiscard]] Status textExtent(std::string_view text, int& width, int& height) const override;

    [[nodiscard]] image::Texture* glyphTexture() const { return texture.get(); }
    [[nodiscard]] const Glyph& glyph(unsigned char c) const { return glyphs[c]; }
    [[nodiscard]] int cellWidthPx() const { return cellWidth; }
    [[nodiscard]] int cellHeightPx() const { return cellHeight; }
    [[nodiscard]] int columnCount() const { return columns; }
    [[nodiscard]] int rowCount() const { return rows; }

private:
    std::unique_ptr<image::Texture> texture;
    GlyphTable glyphs{};
    int columns = 0;
    int rows = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    float charSpacing = 0;
    float lineSpacing = 0;
    float baseScale = 1.0f;
    float elementScale = 1.0f;
    float scale = 1.0f;
};

}  // namespace gui
