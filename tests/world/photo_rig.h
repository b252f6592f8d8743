#pragma once
// Photo landscapes under test: a photo scene file put together from groups a test can
// replace, written with its ground, panel pictures and bumps into a landscape folder of a
// temporary folder, and loaded into a plain Scene on the renderer the test draws with.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "platform/d3dx/image.h"
#include "platform/d3dx/image_encode.h"
#include "tests/support/temp_folder.h"
#include "tests/world/scene_object_rig.h"
#include "world/photo/panorama_backdrop.h"
#include "world/photo/photo_landscape_loader.h"

namespace world::testrig {

// The photo scene file, each group replaceable.
struct PhotoScene {
    std::string size = "SIZE 500\n";
    std::string light = "AMBIENT FF606060\nLIGHTPOS 1000 2000 3000\nDIFFUSE 1 0.9 0.8\nSPECULAR 0.5 0.4 0.3\n";
    std::string fog = "FOG FFCCCCEE\nFOGSTART 1000 FOGEND 5000\n";
    std::string background = "BACKGROUND FF112233\n";
    std::string backdrop = "HORIZON 0.66\nFOV 54\nEXTENT 100\n";

    [[nodiscard]] std::string text() const { return size + light + fog + background + backdrop; }
};

class PhotoFolder {
public:
    static constexpr const char* kName = "Field";

    PhotoFolder() { temp.mkdir(kName); }

    [[nodiscard]] sys::ContentFolder folder() const { return sys::ContentFolder(temp.path() / kName); }
    [[nodiscard]] std::string sceneFileName() const { return std::string(kName) + ".scn"; }
    void write(const std::string& relative, const std::string& contents) const {
        temp.write(std::string(kName) + "/" + relative, contents);
    }
    void remove(const std::string& relative) const { std::filesystem::remove(folder().path() / relative); }
    void writeScene(const PhotoScene& scene) const { write(sceneFileName(), scene.text()); }
    // A 24-bit bitmap.
    void writePicture(const std::string& name, const d3dx::ArgbImage& image) const {
        const std::vector<std::uint8_t> bytes = d3dx::encodeBmp(image, 24);
        write(name, std::string(bytes.begin(), bytes.end()));
    }
    // A flat square field from -half to half in x and z at `heightM`.
    void writeGround(gfx::Device& device, mesh::TextureSource& textures, float half, float heightM) const {
        std::unique_ptr<mesh::Mesh> ground =
            meshOf(device, textures, {{-half, heightM, -half}, {-half, heightM, half}, {half, heightM, half}, {half, heightM, -half}},
                   {0, 1, 2, 0, 2, 3});
        ASSERT_NE(ground, nullptr);
        ASSERT_EQ(ground->saveMesh(folder(), kPhotoGroundMeshName), S_OK);
    }

    // Loads the folder into a plain Scene made on `renderer` (none when `makeScene` is
    // clear); the status, and the Scene in `out` on success.
    Status load(std::unique_ptr<Scene>& out, render::Renderer& renderer, mesh::TextureSource& textures,
                const SceneSettings& settings, std::string& error, bool makeScene = true) const {
        LandscapeMakers makers{[&renderer, &textures, makeScene](const SceneSettings& s, const sys::ContentFolder& landscape) {
                                   return makeScene ? std::make_unique<Scene>(
                                                          s, SceneGraphics{renderer.deviceContext(), textures}, landscape)
                                                    : nullptr;
                               },
                               {}};
        error.clear();
        return loadPhotoLandscape(out, folder(), sceneFileName(), settings, nullptr, renderer, makers, error);
    }

    testsupport::TempFolder temp;
};

}  // namespace world::testrig
