#pragma once
// Frames of a Scene drawn for real: a renderer on the GL device of a hidden window, its
// render-state layer and a Scene on it, one renderView inside a cleared frame, and the
// back buffer's pixels read back. Include only where the test links qx_test_gl.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/render/render_state_layer.h"
#include "engine/render/renderer.h"
#include "tests/support/headless_gl.h"
#include "world/scene/draw_layer.h"
#include "world/scene/scene.h"

namespace world::testrig {

class GlFrameRig {
public:
    // A window of `width` x `height`; ready() says whether the device came up.
    GlFrameRig(std::uint32_t width, std::uint32_t height, mesh::TextureSource* meshTextures = nullptr)
        : width(width), height(height) {
        window = testsupport::hiddenGlWindow("frame test", width, height);
        if (!window) return;
        renderer = std::make_unique<render::Renderer>(window.get());
        if (failed(renderer->createD3D(std::make_unique<gfx::gl::GlGraphicsSystem>())) ||
            failed(renderer->createDevice(false, 0, 0, false))) {
            renderer.reset();
            return;
        }
        states = std::make_unique<render::RenderStateLayer>(*renderer);
        layer = std::make_unique<DrawLayer>(*states, *renderer->device());
        textures = meshTextures;
    }
    ~GlFrameRig() {
        scene.reset();
        meshes.clear();
        layer.reset();
        states.reset();
        renderer.reset();
        window.reset();
    }

    [[nodiscard]] bool ready() const { return layer != nullptr; }
    gfx::Device& device() const { return *renderer->device(); }
    // The texture source meshes take their textures from: the one given, else one that
    // has none.
    mesh::TextureSource& meshTextures() { return textures ? *textures : cacheSource; }

    void makeScene(const SceneSettings& settings, sys::ContentFolder folder = {}) {
        scene = std::make_unique<Scene>(settings, SceneGraphics{renderer->deviceContext(), meshTextures()},
                                        std::move(folder));
    }

    // One frame: the back buffer cleared to `clearColour`, the projection set, renderView
    // from `eye` toward `target` with `up`.
    void frame(const d3dx::Matrix& projection, d3dx::Vector3 eye, d3dx::Vector3 target,
               d3dx::Vector3 up = {0, 1, 0}, std::uint32_t clearColour = 0xFF000000u) {
        ASSERT_EQ(renderer->clearTargetDepth(clearColour, 1.0f), S_OK);
        ASSERT_EQ(states->setProjection(projection), S_OK);
        ASSERT_EQ(states->beginScene(), S_OK);
        scene->renderView(*layer, d3dx::matrixLookAtLH(eye, target, up), eye, target,
                          d3dx::vec3Normalize(target - eye));
        ASSERT_EQ(states->endScene(), S_OK);
    }

    // The back buffer as 0xAARRGGBB, top row first.
    [[nodiscard]] std::vector<std::uint32_t> pixels() const {
        std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
        std::unique_ptr<gfx::Surface> back;
        EXPECT_EQ(device().backBuffer(back), S_OK);
        gfx::LockedRect locked;
        EXPECT_EQ(back->lockRect(locked), S_OK);
        for (std::uint32_t y = 0; y < height; ++y) {
            std::memcpy(&out[static_cast<std::size_t>(y) * width],
                        static_cast<const std::uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch,
                        4u * width);
        }
        EXPECT_EQ(back->unlockRect(), S_OK);
        return out;
    }

    mesh::Mesh& keep(std::unique_ptr<mesh::Mesh> m) {
        EXPECT_NE(m, nullptr);
        meshes.push_back(std::move(m));
        return *meshes.back();
    }

    std::uint32_t width;
    std::uint32_t height;
    std::unique_ptr<window::SdlWindow> window;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<render::RenderStateLayer> states;
    std::unique_ptr<DrawLayer> layer;
    std::vector<std::unique_ptr<mesh::Mesh>> meshes;
    std::unique_ptr<Scene> scene;

private:
    // Meshes without texture names never ask it for anything.
    struct NoTextures final : mesh::TextureSource {
        gfx::Texture* getCachedTexture(const sys::ContentFolder&, const std::string&) override { return nullptr; }
        void releaseCachedTexture(gfx::Texture*) override {}
    };
    NoTextures cacheSource;
    mesh::TextureSource* textures = nullptr;
};

}  // namespace world::testrig
