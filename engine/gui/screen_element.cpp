/*
 * Converts fractional placement into pixel vertices, keeps a text layout in step with the element,
 * and draws both. Setters that affect the text end in rebuildText, which grows the buffers,
 * measures with the chosen font, aligns the result inside the quad and has the font write the
 * geometry. drawElementText only replays that geometry, so whatever is baked into it, such as
 * colour or position, needs a rebuild to change. A bitmap font in the element's slot takes
 * precedence over the renderer's default texture font.
 */
#include "engine/gui/screen_element.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/gui/bitmap_font.h"
#include "engine/gui/texture_font.h"
#include "engine/image/texture.h"
#include "engine/input/input_engine.h"
#include "engine/render/renderer.h"
#include "platform/gfx/device.h"

namespace gui {

namespace {

constexpr std::uint32_t kVertexBytes = sizeof(ScreenVertex);
// 4 vertices per character must stay addressable by 16-bit indices.
constexpr int kMaxLaidOutCharacters = 65536 / 4;

// Drawing ignores device failures: a lost state shows for one frame at most.
void setState(gfx::Device& device, gfx::RenderState state, std::uint32_t value) {
    (void)device.setRenderState(state, value);
}

void setAddressing(gfx::Device& device, std::uint32_t mode) {
    (void)device.setTextureStageState(0, gfx::StageState::AddressU, mode);
    (void)device.setTextureStageState(0, gfx::StageState::AddressV, mode);
}

}  // namespace

ScreenElement::ScreenElement(float x, float y, float width, float height, render::Renderer* renderer,
                             image::Texture* texture, input::InputEngine* input)
    : owner(renderer), picture(texture), mouse(input) {
    // Without a renderer the back buffer size stays 0, so placeQuad collapses the quad onto the
    // origin.
    if (owner != nullptr) {
        backBufferWidthPx = owner->screenWidth();
        backBufferHeightPx = owner->screenHeight();
    }
    quad[1].u = 1;
    quad[2].u = 1;
    quad[2].v = 1;
    quad[3].v = 1;
    for (auto& v : quad) v.z = depthZ;
    if (picture != nullptr) insetTextureCoordinates(1.0f, 1.0f);
    // The stored fractions start at -1, so ordinary values pass the setters' equality checks. The
    // quad that setPosition computes from the initial size of -1 is replaced by setSize. No text
    // exists yet, so neither call lays anything out.
    setPosition(x, y);
    setSize(width, height);
}

ScreenElement::~ScreenElement() = default;

// Corners run clockwise from the top left, the order drawQuad's fan needs. With x 0.25 and width
// 0.5 on an 800 pixel wide back buffer, the quad spans 200 to 600. Vertices placed by hand are
// overwritten here at the next change of position or size.
void ScreenElement::placeQuad() {
    const float w = static_cast<float>(backBufferWidthPx);
    const float h = static_cast<float>(backBufferHeightPx);
    const float left = xFrac * w;
    const float right = (xFrac + widthFrac) * w;
    const float top = yFrac * h;
    const float bottom = (yFrac + heightFrac) * h;
    quad[0].x = left;
    quad[0].y = top;
    quad[1].x = right;
    quad[1].y = top;
    quad[2].x = right;
    quad[2].y = bottom;
    quad[3].x = left;
    quad[3].y = bottom;
}

void ScreenElement::setPosition(float x, float y) {
    // Exact comparison is enough: it spares a widget that is repositioned on every draw, such as a
    // slider thumb, the cost of a new text layout while it stands still.
    if (x == xFrac && y == yFrac) return;
    xFrac = x;
    yFrac = y;
    placeQuad();
    rebuildText();
}

void ScreenElement::setSize(float width, float height) {
    if (width == widthFrac && height == heightFrac) return;
    widthFrac = width;
    heightFrac = height;
    placeQuad();
    rebuildText();
}

// Requires a texture; the callers check. For a 256 texel wide texture and sw 0.5, u runs from
// 0.5/256 to 127.5/256, the centres of texels 0 and 127, so filtering does not blend in texel 128.
void ScreenElement::insetTextureCoordinates(float sw, float sh) {
    const float du = 0.5f / static_cast<float>(picture->textureWidth());
    const float dv = 0.5f / static_cast<float>(picture->textureHeight());
    quad[0].u = du;
    quad[0].v = dv;
    quad[1].u = sw - du;
    quad[1].v = dv;
    quad[2].u = sw - du;
    quad[2].v = sh - dv;
    quad[3].u = du;
    quad[3].v = sh - dv;
}

void ScreenElement::setTexture(image::Texture* texture) {
    picture = texture;
    // The coordinates return to the whole texture, so a source rectangle or rotation has to be set
    // again after changing the picture.
    if (picture != nullptr) insetTextureCoordinates(1.0f, 1.0f);
}

void ScreenElement::setSourceRect(float sw, float sh) {
    sourceWidth = sw;
    sourceHeight = sh;
    if (picture != nullptr) insetTextureCoordinates(sw, sh);
}

// Turns the texture coordinates about (0.5, 0.5) and leaves the vertices alone, so the outline and
// the hit area stay put. It replaces the coordinates from insetTextureCoordinates, including those
// of a source rectangle. At a quarter turn the top-left corner gets (0, 1), the picture's bottom
// left, so the picture appears turned clockwise. At 45 degrees u reaches from about -0.21 to 1.21,
// and the clamp addressing in draw then repeats the edge texels.
void ScreenElement::setRotation(float angleRad) {
    if (picture == nullptr) return;
    rotationRad = angleRad;
    const float c = std::cos(angleRad);
    const float s = std::sin(angleRad);
    static constexpr float kCorner[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        const float cx = kCorner[i][0];
        const float cy = kCorner[i][1];
        quad[i].u = 0.5f + cx * c + cy * s;
        quad[i].v = 0.5f - cx * s + cy * c;
    }
}

void ScreenElement::setDepth(float z) {
    if (z == depthZ) return;
    depthZ = z;
    for (auto& v : quad) v.z = z;
    // The bitmap font receives the depth when it writes the text vertices, so the old layout would
    // keep the old depth.
    rebuildText();
}

bool ScreenElement::isMouseOver() {
    if (mouse == nullptr || !visible) return false;
    const float mx = static_cast<float>(mouse->mouseX());
    const float my = static_cast<float>(mouse->mouseY());
    const float w = static_cast<float>(backBufferWidthPx);
    const float h = static_cast<float>(backBufferHeightPx);
    // Tests the stored fractions, not the quad, so vertices moved by hand do not move the
    // clickable area.
    return xFrac * w <= mx && mx <= (xFrac + widthFrac) * w && yFrac * h <= my && my <= (yFrac + heightFrac) * h;
}

void ScreenElement::setVisible(bool flag) { visible = flag; }

void ScreenElement::update(int) {}

bool ScreenElement::wasClicked() {
    // isMouseOver is virtual, so a subclass that changes the hit area changes clicking too.
    return mouse != nullptr && visible && isMouseOver() && mouse->mouseButtonPressed(0);
}

bool ScreenElement::wasClickedOrRepeated() {
    return mouse != nullptr && visible && isMouseOver() && mouse->mouseButtonPressedOrRepeated(0);
}

void ScreenElement::setText(const char* newText) {
    if (newText == nullptr) {
        if (!text) return;
        // Null removes the text, while an empty string is kept as a text of length 0. After
        // removal rebuildText returns at once and the buffers keep their old contents, but
        // drawElementText stops at the missing text before it reaches them.
        text.reset();
    } else {
        if (text && *text == newText) return;
        text = std::string(newText);
    }
    rebuildText();
}

const char* ScreenElement::getText() const { return text ? text->c_str() : nullptr; }

void ScreenElement::setTextAlign(int vertical, int horizontal) {
    vAlign = vertical;
    hAlign = horizontal;
    rebuildText();
}

void ScreenElement::setFont(int newSlot) {
    // The cast makes a slot that holds another kind of font count as empty, so the current slot is
    // kept.
    if (owner == nullptr || dynamic_cast<BitmapFont*>(owner->fontSlot(newSlot)) == nullptr) return;
    if (newSlot == slot) return;
    slot = newSlot;
    rebuildText();
}

void ScreenElement::setTextScale(float scale) {
    if (chooseFont().bitmap == nullptr || scale == scaleOfText) return;
    scaleOfText = scale;
    rebuildText();
}

void ScreenElement::setTextColours(std::uint32_t textArgb, std::uint32_t shadowArgb) {
    if (textArgb == colourOfText && shadowArgb == colourOfShadow) return;
    colourOfText = textArgb;
    colourOfShadow = shadowArgb;
    // Both colours are written into the vertices. Turning a shadow on also needs this call,
    // because ensureTextBuffers creates shadow buffers only while the shadow colour is nonzero.
    rebuildText();
}

void ScreenElement::setVertexColours(std::uint32_t colour) {
    for (auto& v : quad) v.colour = colour;
}

// Sets at most one of the two pointers, and neither without a renderer or a usable font. The
// lookup is repeated on each call, so a font put into the slot later is picked up without telling
// the element.
ScreenElement::Fonts ScreenElement::chooseFont() const {
    Fonts fonts;
    if (owner == nullptr) return fonts;
    fonts.bitmap = dynamic_cast<BitmapFont*>(owner->fontSlot(slot));
    if (fonts.bitmap == nullptr) fonts.texture = dynamic_cast<TextureFont*>(owner->defaultFontPtr());
    return fonts;
}

int ScreenElement::prefixWidthPx(const char* s, int count) const {
    if (s == nullptr || count <= 0) return 0;
    // The count is in bytes and is cut to the string's length; the copy supplies the terminator
    // that the measuring calls need.
    const std::string prefix(s, std::min<std::size_t>(static_cast<std::size_t>(count), std::strlen(s)));
    const Fonts fonts = chooseFont();
    if (fonts.bitmap != nullptr) {
        // The font sits in a renderer slot that other elements can use too, so this element's
        // scale is set right before measuring.
        fonts.bitmap->setElementScale(scaleOfText);
        BitmapFont::Extent e;
        return fonts.bitmap->bitmapTextExtent(prefix.c_str(), &e) ? e.width : 0;
    }
    TextureFont::Extent e;
    if (fonts.texture == nullptr || failed(fonts.texture->textureTextExtent(prefix.c_str(), &e))) return 0;
    return e.width;
}

// Buffers only grow, and each character takes 4 vertices and 6 indices: 10 characters need 40
// vertices (1120 bytes) and 60 indices (120 bytes). The cap of 16384 characters keeps the highest
// vertex index at 65535. An empty text asks for no buffers.
void ScreenElement::ensureTextBuffers(int characters) {
    gfx::Device* device = owner != nullptr ? owner->device() : nullptr;
    if (device == nullptr) return;
    const int n = std::min(characters, kMaxLaidOutCharacters);
    const std::uint32_t use = gfx::usage::Dynamic | gfx::usage::WriteOnly;
    auto make = [&](int vertexCount, int indexCount, std::unique_ptr<gfx::VertexBuffer>& vb,
                    std::unique_ptr<gfx::IndexBuffer>& ib) {
        if (failed(device->createVertexBuffer(static_cast<std::uint32_t>(vertexCount) * kVertexBytes, use,
                                              kScreenVertexFvf, gfx::Pool::Default, vb))) {
            vb.reset();
            return false;
        }
        if (failed(device->createIndexBuffer(static_cast<std::uint32_t>(indexCount) * 2, use,
                                             gfx::IndexFormat::Index16, gfx::Pool::Default, ib))) {
            ib.reset();
            return false;
        }
        return true;
    };
    // Growing discards the old contents, so this must come before the geometry is written, as it
    // does in rebuildText.
    if (4 * n > textVertexCap) {
        textVb.reset();
        textIb.reset();
        textVertexCap = 4 * n;
        textIndexCap = 6 * n;
        if (!make(textVertexCap, textIndexCap, textVb, textIb)) return;
    }
    // textVertexCap is at least 4 * n by now, so shadow buffers made with the text capacities hold
    // the same text.
    if (colourOfShadow != 0 && 4 * n > shadowVertexCap) {
        shadowVb.reset();
        shadowIb.reset();
        shadowVertexCap = 4 * n;
        shadowIndexCap = 6 * n;
        (void)make(textVertexCap, textIndexCap, shadowVb, shadowIb);
    }
}

void ScreenElement::rebuildText() {
    if (!text) return;
    ensureTextBuffers(static_cast<int>(text->size()));
    const Fonts fonts = chooseFont();
    int ew = 0;
    int eh = 0;
    if (fonts.bitmap != nullptr) {
        fonts.bitmap->setElementScale(scaleOfText);
        BitmapFont::Extent e;
        if (fonts.bitmap->bitmapTextExtent(text->c_str(), &e)) {
            ew = e.width;
            eh = e.height;
        }
    } else if (fonts.texture != nullptr) {
        TextureFont::Extent e;
        if (!failed(fonts.texture->textureTextExtent(text->c_str(), &e))) {
            ew = e.width;
            eh = e.height;
        }
    } else {
        return;
    }
    // Truncating to whole pixels puts the text origin on an integer pixel centre, even when the
    // quad starts at, say, 100.7.
    const int left = static_cast<int>(quad[0].x);
    const int top = static_cast<int>(quad[0].y);
    const int w = static_cast<int>(quad[2].x - quad[0].x);
    const int h = static_cast<int>(quad[2].y - quad[0].y);
    // Serves both axes, since centre is 1 and right or bottom is 2; other values act as 0. With
    // start 100, size 200 and extent 50 the results are 100, 175 and 250 for alignments 0, 1 and
    // 2. A centred extent of 260 starts at 70 and overhangs both sides.
    auto place = [](int start, int size, int extent, int alignment) {
        if (alignment == 1) return start + (size - extent) / 2;
        if (alignment == 2) return start + size - extent;
        return start;
    };
    const float tx = static_cast<float>(place(left, w, ew, hAlign));
    const float ty = static_cast<float>(place(top, h, eh, vAlign));
    // The texture font can be used without a check, because the case with neither font has already
    // returned.
    auto write = [&](gfx::VertexBuffer& vb, gfx::IndexBuffer& ib, float px, float py, std::uint32_t colour,
                     int* triangles) {
        if (fonts.bitmap != nullptr) return fonts.bitmap->buildBitmapText(vb, ib, px, py, depthZ, colour, *text, triangles);
        return fonts.texture->buildTextureText(vb, ib, px, py, colour, *text, triangles);
    };
    // Both are tested because creation can succeed for the vertices and fail for the indices.
    if (textVb && textIb) {
        int triangles = 0;
        // A failed write counts as 0 triangles, which makes drawElementText skip the buffers
        // instead of drawing incomplete geometry.
        preparedTriangles = failed(write(*textVb, *textIb, tx, ty, colourOfText, &triangles)) ? 0 : triangles;
        ++builds;
    }
    if (colourOfShadow != 0 && shadowVb && shadowIb) {
        // This count is dropped: the shadow is the same string in the same font, shifted 2 pixels
        // right and down, so drawElementText uses preparedTriangles for both.
        int triangles = 0;
        (void)write(*shadowVb, *shadowIb, tx + 2, ty + 2, colourOfShadow, &triangles);
    }
}

// Depth 1.0 is the far end of the usual range, where anything nearer would hide the widget, so the
// test is switched off. At other depths the test stays on and nearer geometry can cover the
// widget, which itself leaves no depth behind.
void ScreenElement::disableDepthForDraw(gfx::Device& device) const {
    if (depthZ == 1.0f) {
        setState(device, gfx::RenderState::ZEnable, 0);
    } else {
        setState(device, gfx::RenderState::ZWriteEnable, 0);
    }
}

// Picks the state to restore from depthZ again, so the depth must not change between the two
// calls.
void ScreenElement::restoreDepthAfterDraw(gfx::Device& device) const {
    if (depthZ == 1.0f) {
        setState(device, gfx::RenderState::ZEnable, 1);
    } else {
        setState(device, gfx::RenderState::ZWriteEnable, 1);
    }
}

// A null texture clears stage 0, so the picture of a widget drawn earlier cannot appear on this
// one.
void ScreenElement::bindTexture(gfx::Device& device, image::Texture* texture) const {
    (void)device.setTexture(0, texture != nullptr ? &texture->textureInterface() : nullptr);
}

void ScreenElement::drawQuad(gfx::Device& device) {
    (void)device.setVertexShader(kScreenVertexFvf);
    (void)device.drawPrimitiveUP(gfx::PrimitiveType::TriangleFan, 2, quad.data(), kVertexBytes);
}

Status ScreenElement::draw(render::Renderer* renderer, std::uint32_t colour) {
    gfx::Device* device = renderer != nullptr ? renderer->device() : nullptr;
    if (device == nullptr) return S_OK;
    bindTexture(*device, picture);
    disableDepthForDraw(*device);
    // Without culling the quad shows in either winding, including one that was placed by hand.
    setState(*device, gfx::RenderState::CullMode, gfx::cull::None);
    setState(*device, gfx::RenderState::AlphaBlendEnable, 1);
    setState(*device, gfx::RenderState::SrcBlend, gfx::blend::SrcAlpha);
    setState(*device, gfx::RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    setAddressing(*device, gfx::address::Clamp);
    setVertexColours(colour);
    // The quad gets its own scene, so call this outside one, unlike drawElementText. If the scene
    // cannot begin, the quad is skipped but the states below are still reset.
    if (!failed(device->beginScene())) {
        drawQuad(*device);
        (void)device->endScene();
    }
    // These are fixed values, not the ones found on entry: code drawn afterwards can count on
    // blending off, counter-clockwise culling and wrapped addressing.
    setState(*device, gfx::RenderState::AlphaBlendEnable, 0);
    setState(*device, gfx::RenderState::CullMode, gfx::cull::Ccw);
    setAddressing(*device, gfx::address::Wrap);
    restoreDepthAfterDraw(*device);
    return S_OK;
}

Status ScreenElement::drawElementText() {
    if (!text || text->empty() || owner == nullptr || owner->device() == nullptr) return S_OK;
    gfx::Device& device = *owner->device();
    const Fonts fonts = chooseFont();
    gfx::BaseTexture* glyphs = nullptr;
    if (fonts.bitmap != nullptr && fonts.bitmap->glyphTexture() != nullptr) {
        glyphs = &fonts.bitmap->glyphTexture()->textureInterface();
    } else if (fonts.texture != nullptr) {
        glyphs = fonts.texture->texture();
    }
    (void)device.setTexture(0, glyphs);
    setState(device, gfx::RenderState::AlphaBlendEnable, 1);
    setState(device, gfx::RenderState::SrcBlend, gfx::blend::SrcAlpha);
    setState(device, gfx::RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    // Pixels with alpha below 8 are dropped; the rest are blended.
    setState(device, gfx::RenderState::AlphaTestEnable, 1);
    setState(device, gfx::RenderState::AlphaRef, 8);
    setState(device, gfx::RenderState::AlphaFunc, gfx::cmp::GreaterEqual);
    disableDepthForDraw(device);
    (void)device.setVertexShader(kScreenVertexFvf);
    // A character has 4 vertices for 2 triangles, hence 2 * triangles vertices: 10 triangles are 5
    // characters and 20 vertices.
    auto drawPrepared = [&](gfx::VertexBuffer* vb, gfx::IndexBuffer* ib) {
        if (vb == nullptr || ib == nullptr || preparedTriangles <= 0) return;
        const auto triangles = static_cast<std::uint32_t>(preparedTriangles);
        (void)device.setStreamSource(0, vb, kVertexBytes);
        (void)device.setIndices(ib, 0);
        (void)device.drawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 2 * triangles, 0, triangles);
    };
    // The shadow goes first so that the text covers it. The colour is tested because the shadow
    // buffers remain after a shadow is turned off.
    if (colourOfShadow != 0) drawPrepared(shadowVb.get(), shadowIb.get());
    drawPrepared(textVb.get(), textIb.get());
    setState(device, gfx::RenderState::AlphaBlendEnable, 0);
    setState(device, gfx::RenderState::AlphaTestEnable, 0);
    restoreDepthAfterDraw(device);
    return S_OK;
}

}  // namespace gui
