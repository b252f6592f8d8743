#pragma once
// The default font: a system font rasterised once into one A4R4G4B4 texture holding
// the characters 32 to 255, drawn as textured quads in batches from one dynamic
// vertex and index buffer. Owned by the renderer; made again with every device.
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fonts/font_rasterizer.h"
#include "engine/gui/screen_vertex.h"
#include "engine/render/font.h"
#include "platform/gfx/device.h"

namespace gui {

namespace fontflag {
enum : std::uint32_t { Bold = 1, Italic = 2, Filtered = 4 };
}

// Makes the rasteriser for a face; tests pass the box rasteriser.
using RasterizerFactory = std::function<std::unique_ptr<fonts::FontRasterizer>(const fonts::FaceRequest&, Status*)>;

class TextureFont final : public render::Font {
public:
    struct CharRect {
        float texLeft = 0;
        float texTop = 0;
        float texRight = 0;
        float texBottom = 0;
    };
    struct Extent {
        int width = 0;
        int height = 0;
    };

    static constexpr int kFirstChar = 32;
    static constexpr int kCharCount = 224;
    static constexpr int kBufferVertices = 1500;
    static constexpr int kBufferIndices = 1500;
    static constexpr int kBatchChars = 250;
    // Screen resolution the point sizes are converted at.
    static constexpr int kPixelsPerInch = 96;

    // The face name is cut to 79 bytes. An empty factory uses FreeType.
    TextureFont(std::string_view faceName, int heightPt, std::uint32_t flags, RasterizerFactory factory = {});
    ~TextureFont() override;
    TextureFont(const TextureFont&) = delete;
    TextureFont& operator=(const TextureFont&) = delete;

    // Builds the glyph texture on the device. 0, E_FAIL when the face cannot be made,
    // or the device's failure code.
    [[nodiscard]] Status initDeviceObjects(gfx::Device& device);
    [[nodiscard]] Status restoreDeviceObjects();
    Status invalidateDeviceObjects();
    Status deleteDeviceObjects();
    void destroyTextureFont();

    // The extent in pixels; E_FAIL for a null text or extent.
    [[nodiscard]] Status textureTextExtent(const char* text, Extent* extent) const;
    // Draws at once, between BeginScene and EndScene; E_FAIL without a device.
    [[nodiscard]] Status drawTextureText(float x, float y, std::uint32_t colour, std::string_view text,
                                         std::uint32_t flags);
    // Writes the quads into the caller's buffers, which hold 4 vertices and 6 indices
    // per character; characters beyond what the buffers hold are cut.
    [[nodiscard]] Status buildTextureText(gfx::VertexBuffer& vertices, gfx::IndexBuffer& indices, float x, float y,
                                          std::uint32_t colour, std::string_view text, int* triangles) const;

    // The renderer's font interface: drawTextureText and the extent of textureTextExtent.
    [[nodiscard]] Status drawText(float x, float y, std::uint32_t colour, std::string_view text,
                                  std::uint32_t flags) override {
        return drawTextureText(x, y, colour, text, flags);
    }
    [[nodiscard]] Status textExtent(std::string_view text, int& width, int& height) const override;

    [[nodiscard]] gfx::Texture* texture() const { return fontTexture.get(); }
    [[nodiscard]] int atlasWidth() const { return atlasSize; }
    [[nodiscard]] int atlasHeight() const { return atlasSize; }
    [[nodiscard]] float atlasScale() const { return scale; }
    [[nodiscard]] const CharRect& charRect(unsigned char c) const { return rects[c - kFirstChar]; }
    // The z of every quad the font writes.
    static constexpr float kDepth = 0.9f;

private:
    struct Pen {
        float startX;
        float x;
        float y;
    };
    // Lays the characters out in rows in an atlas of `size`; false when they overflow it.
    bool layoutCharacters(const fonts::FontRasterizer& face, int size, fonts::CoverageBitmap* bitmap);
    [[nodiscard]] Status fillTexture(const fonts::CoverageBitmap& bitmap);
    // Moves the pen over one character; true when it leaves a quad, written into quad.
    bool advance(unsigned char c, Pen& pen, std::uint32_t colour, ScreenVertex quad[4]) const;
    [[nodiscard]] float lineHeight() const;

    std::string faceName;
    int fontHeight;
    std::uint32_t fontFlags;
    RasterizerFactory makeRasterizer;
    gfx::Device* device = nullptr;
    std::unique_ptr<gfx::Texture> fontTexture;
    std::unique_ptr<gfx::VertexBuffer> vertexBuffer;
    std::unique_ptr<gfx::IndexBuffer> indexBuffer;
    int atlasSize = 0;
    float scale = 1.0f;
    std::array<CharRect, kCharCount> rects{};
};

// The renderer's default font: "Verdana" at the given height with its device objects
// made; null with the failing status when they cannot be.
[[nodiscard]] std::unique_ptr<render::Font> makeDefaultTextureFont(gfx::Device& device, int heightPt, Status& result);

}  // namespace gui
