/*
 * Gives widget tests a started renderer, fonts of known size and an input engine whose state they
 * set by hand. The constructor wires everything up. A test then supplies a frame of input with
 * mouse() or pressKeys(), updates its widget itself and reads the outcome from the widget or from
 * the device's recorded calls.
 */
#pragma once
// A 640 x 480 renderer on the recording device with a box-glyph default font, a
// bitmap font in slot 1, and scripted input the test drives frame by frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/gui/bitmap_font.h"
#include "engine/gui/screen_vertex.h"
#include "engine/gui/texture_font.h"
#include "engine/image/texture.h"
#include "engine/input/input_engine.h"
#include "engine/render/renderer.h"
#include "platform/input/scripted_input_backend.h"
#include "platform/window/window.h"
#include "tests/support/recording_renderer.h"

namespace gui::testing {

// 10 x 20 cells: 'A' 6 pixels wide, 'B' 4, space 5, '*' 3, '_' 5; every other
// character has no glyph.
inline GlyphTable slotGlyphs() {
    // The table is zeroed first, which is what leaves the unlisted characters without a glyph.
    GlyphTable g{};
    g['A'] = {0, 0, 6, 20, 0.1f, 0.2f, 0.3f, 0.4f};
    g['B'] = {10, 0, 4, 20, 0.5f, 0.2f, 0.6f, 0.4f};
    g[' '] = {20, 0, 5, 20, 0.7f, 0.2f, 0.8f, 0.4f};
    g['*'] = {30, 0, 3, 20, 0.1f, 0.6f, 0.2f, 0.8f};
    g['_'] = {40, 0, 5, 20, 0.3f, 0.6f, 0.4f, 0.8f};
    return g;
}

inline constexpr int kSlot = 1;
inline constexpr int kScreenW = 640;
inline constexpr int kScreenH = 480;

struct WidgetRig {
    WidgetRig() : window(kScreenW, kScreenH), renderer(&window) {
        // Registered before the renderer is started, so that the factory is in place when the
        // default font is made.
        renderer.setDefaultFontFactory([](gfx::Device& device, int heightPt, Status& result) {
            auto font = std::make_unique<TextureFont>("Verdana", heightPt, 0u,
                                                      RasterizerFactory([](const fonts::FaceRequest& r, Status* s) {
                                                          *s = S_OK;
                                                          return fonts::createNullRasterizer(r);
                                                      }));
            result = font->initDeviceObjects(device);
            return std::unique_ptr<render::Font>(std::move(font));
        });
        testsupport::startRecordingRenderer(renderer, testsupport::recordingSystemWithMode(kScreenW, kScreenH));
        renderer.setFontSlot(kSlot, std::make_unique<BitmapFont>(slotGlyphs(), 10, 20));
        auto backend = std::make_unique<input::ScriptedInputBackend>();
        // The plain pointer is taken before the move, since the engine owns the backend from then
        // on; it stays valid as long as the engine keeps that backend.
        keys = backend.get();
        input = std::make_unique<input::InputEngine>(std::move(backend));
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor.
        EXPECT_EQ(input->createKeyboard(), S_OK);
        EXPECT_EQ(input->createMouse(false, false), S_OK);
    }

    [[nodiscard]] gfx::RecordingDevice& device() const {
        return testsupport::recordingDevice(renderer);
    }
    // Relies on the factory set in the constructor; for a default font of another type the cast
    // would give null.
    [[nodiscard]] TextureFont& defaultFont() const { return *dynamic_cast<TextureFont*>(renderer.defaultFontPtr()); }
    [[nodiscard]] BitmapFont& slotFont() const { return *dynamic_cast<BitmapFont*>(renderer.fontSlot(kSlot)); }

    std::unique_ptr<image::Texture> makeTexture(std::uint32_t w, std::uint32_t h) {
        std::unique_ptr<gfx::Texture> t;
        EXPECT_EQ(renderer.device()->createTexture(w, h, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, t), S_OK);
        return std::make_unique<image::Texture>(std::move(t), *renderer.device());
    }

    // One frame of input: the mouse at (x, y) with button 0 down or up, then a poll.
    void mouse(int x, int y, bool down) {
        input->setMousePosition(x, y);
        keys->setMouseButton(0, down);
        input->pollMouse(16);
    }
    // One frame of keys: exactly these are down.
    void pressKeys(std::vector<int> down) {
        // Old keys go up before new ones go down and the poll comes last, so a key in both lists
        // is down again by the time it is polled.
        for (int k : held) keys->setKey(k, false);
        for (int k : down) keys->setKey(k, true);
        held = std::move(down);
        input->pollKeyboard(16);
    }
    void releaseAll() { pressKeys({}); }

    // The order of these members matters: the renderer is built with the window's address and is
    // destroyed before it.
    window::NullWindow window;
    render::Renderer renderer;
    input::ScriptedInputBackend* keys = nullptr;
    std::unique_ptr<input::InputEngine> input;
    std::vector<int> held;
};

// The vertices a font wrote into a buffer.
inline std::vector<ScreenVertex> bufferVertices(gfx::VertexBuffer& vb, int count) {
    void* bits = nullptr;
    std::vector<ScreenVertex> out;
    // An empty result means the lock failed. The copy is made before the unlock because the
    // pointer is good only while locked, and count must not exceed what the buffer holds.
    if (failed(vb.lock(0, 0, &bits))) return out;
    const auto* v = static_cast<const ScreenVertex*>(bits);
    out.assign(v, v + count);
    (void)vb.unlock();
    return out;
}

}  // namespace gui::testing
