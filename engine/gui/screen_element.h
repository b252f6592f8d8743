#pragma once
// The base of every 2-D widget: a textured quad placed in fractions of the back buffer,
// an optional text laid out once per change into buffers the element owns, a hit test
// against the mouse and a visible flag that doubles as the enabled flag. Each draw sets
// every state it needs inside its own scene and puts the states back. The element owns
// its text and buffers, never the renderer, the texture or the input engine. Main
// thread only; made in a screen's load and deleted with the device's other objects.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/gui/screen_vertex.h"
#include "platform/base/status.h"
#include "platform/gfx/device.h"
#include "platform/gfx/resources.h"

namespace render {
class Renderer;
}
namespace image {
class Texture;
}
namespace input {
class InputEngine;
}

namespace gui {

class BitmapFont;
class TextureFont;

namespace align {
enum : int { Top = 0, Centre = 1, Bottom = 2 };
enum : int { Left = 0, Right = 2 };
}  // namespace align

class ScreenElement {
public:
    // x, y, width and height are fractions of the back buffer, whose pixel size is read
    // from the renderer once, here. texture and input may be null.
    ScreenElement(float x, float y, float width, float height, render::Renderer* renderer, image::Texture* texture,
                  input::InputEngine* input);
    virtual ~ScreenElement();
    ScreenElement(const ScreenElement&) = delete;
    ScreenElement& operator=(const ScreenElement&) = delete;

    // Draws the quad only, never the text. Device failures are ignored; returns 0.
    virtual Status draw(render::Renderer* renderer, std::uint32_t colour);
    // The mouse on the quad, edges included; false without input or while invisible.
    [[nodiscard]] virtual bool isMouseOver();
    virtual void setVisible(bool flag);
    // dtMs: milliseconds since the last update.
    virtual void update(int dtMs);
    // A copy is kept; the same bytes again (or null twice) change nothing.
    virtual void setText(const char* text);
    // Null when the element has no text.
    [[nodiscard]] virtual const char* getText() const;
    // Lays the text out again even when nothing changed.
    virtual void setTextAlign(int vertical, int horizontal);
    // Slots 0..7 of the renderer; a slot without a font is ignored.
    virtual void setFont(int slot);
    // Applies only to a bitmap font; ignored while the element's slot holds none.
    virtual void setTextScale(float scale);

    void setPosition(float x, float y);
    void setSize(float width, float height);
    [[nodiscard]] bool isVisible() const { return visible; }
    [[nodiscard]] bool wasClicked();
    [[nodiscard]] bool wasClickedOrRepeated();
    void setTexture(image::Texture* texture);
    // Texture coordinates from the top-left corner of the texture.
    void setSourceRect(float sourceWidth, float sourceHeight);
    // Turns the picture about the quad's centre; ignored without a texture.
    void setRotation(float angleRad);
    void setDepth(float z);
    // shadow 0 means no shadow.
    void setTextColours(std::uint32_t text, std::uint32_t shadow);
    void setVertexColours(std::uint32_t colour);
    // Draws the prepared shadow, then the text; the caller brackets it in a scene.
    Status drawElementText();

    [[nodiscard]] float x() const { return xFrac; }
    [[nodiscard]] float y() const { return yFrac; }
    [[nodiscard]] float width() const { return widthFrac; }
    [[nodiscard]] float height() const { return heightFrac; }
    [[nodiscard]] float depth() const { return depthZ; }
    [[nodiscard]] int pixelWidth() const { return backBufferWidthPx; }
    [[nodiscard]] int pixelHeight() const { return backBufferHeightPx; }
    [[nodiscard]] image::Texture* texture() const { return picture; }
    [[nodiscard]] float rotation() const { return rotationRad; }
    [[nodiscard]] int fontSlot() const { return slot; }
    [[nodiscard]] float textScale() const { return scaleOfText; }
    [[nodiscard]] int verticalAlign() const { return vAlign; }
    [[nodiscard]] int horizontalAlign() const { return hAlign; }
    [[nodiscard]] std::uint32_t textColour() const { return colourOfText; }
    [[nodiscard]] std::uint32_t shadowColour() const { return colourOfShadow; }
    [[nodiscard]] int textTriangles() const { return preparedTriangles; }
    [[nodiscard]] int textVertexCapacity() const { return textVertexCap; }
    [[nodiscard]] int shadowVertexCapacity() const { return shadowVertexCap; }
    [[nodiscard]] gfx::VertexBuffer* textVertices() const { return textVb.get(); }
    [[nodiscard]] gfx::VertexBuffer* shadowVertices() const { return shadowVb.get(); }
    // Counts every layout of the text that wrote into the buffers.
    [[nodiscard]] int textBuildCount() const { return builds; }
    // Top-left, top-right, bottom-right, bottom-left. Writable: a backdrop places its
    // panels by hand; draw uses the vertices as they stand and sets only their colours.
    [[nodiscard]] std::array<ScreenVertex, 4>& vertices() { return quad; }
    [[nodiscard]] const std::array<ScreenVertex, 4>& vertices() const { return quad; }

    [[nodiscard]] render::Renderer* renderer() const { return owner; }
    [[nodiscard]] input::InputEngine* inputEngine() const { return mouse; }

    // Pixel width of the first `count` characters as the layout measures them.
    [[nodiscard]] int prefixWidthPx(const char* text, int count) const;

protected:
    // Depth test off for depth 1.0, else depth writing off; the matching restore.
    void disableDepthForDraw(gfx::Device& device) const;
    void restoreDepthAfterDraw(gfx::Device& device) const;
    // The quad as a fan of 2 triangles, inside the caller's scene.
    void drawQuad(gfx::Device& device);
    void bindTexture(gfx::Device& device, image::Texture* texture) const;

private:
    struct Fonts {
        BitmapFont* bitmap = nullptr;
        TextureFont* texture = nullptr;
    };
    [[nodiscard]] Fonts chooseFont() const;
    void rebuildText();
    void ensureTextBuffers(int characters);
    void placeQuad();
    // Samples from the centres of the outermost texels of the shown part.
    void insetTextureCoordinates(float sw, float sh);

    render::Renderer* owner;
    float xFrac = -1;
    float yFrac = -1;
    float depthZ = 1.0f;
    float widthFrac = -1;
    float heightFrac = -1;
    int backBufferWidthPx = 0;
    int backBufferHeightPx = 0;
    bool visible = true;
    image::Texture* picture;
    input::InputEngine* mouse;
    std::array<ScreenVertex, 4> quad{};
    float sourceWidth = 1.0f;
    float sourceHeight = 1.0f;
    int slot = 0;
    float scaleOfText = 1.0f;
    std::optional<std::string> text;
    int vAlign = align::Centre;
    int hAlign = align::Centre;
    int preparedTriangles = 0;
    std::uint32_t colourOfText = 0xFFFFFFFF;
    std::uint32_t colourOfShadow = 0;
    std::unique_ptr<gfx::VertexBuffer> textVb;
    std::unique_ptr<gfx::IndexBuffer> textIb;
    std::unique_ptr<gfx::VertexBuffer> shadowVb;
    std::unique_ptr<gfx::IndexBuffer> shadowIb;
    int textVertexCap = 0;
    int textIndexCap = 0;
    int shadowVertexCap = 0;
    int shadowIndexCap = 0;
    float rotationRad = 0;
    int builds = 0;
};

}  // namespace gui
