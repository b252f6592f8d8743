// A frame of each generated landscape of the data folder, loaded through the landscape
// loader and drawn through renderView on llvmpipe, looking over the landscape's water
// toward the horizon. The frame is saved as a PNG beside the test's output. It is checked
// by region against frames drawn without the sky and without the water: above the
// horizon the sky is what shows, below it textured ground that the sky does not touch,
// and the water shows where its surface lies.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/mesh/layer_textures.h"
#include "platform/d3dx/image_encode.h"
#include "tests/support/headless_gl.h"
#include "tests/world/shadow_gl/gl_frame_rig.h"
#include "world/landscape/landscape_loader.h"
#include "world/scene/water_surface.h"

namespace world {
namespace {

using d3dx::Vector3;
using testsupport::channel;

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 240;
// Nothing the scene draws has this colour: where it stays, nothing was drawn.
constexpr std::uint32_t kClearColour = 0xFFFF00FFu;
// A pixel counts as changed between two frames beyond this on some channel.
constexpr int kChangeThreshold = 12;

std::filesystem::path landscapesRoot() {
    const char* data = std::getenv("QX_DATA_DIR");
    return data != nullptr ? std::filesystem::path(data) / "landscapes" / "3d" : std::filesystem::path();
}

bool changed(std::uint32_t a, std::uint32_t b) {
    for (const int shift : {16, 8, 0}) {
        if (std::abs(channel(a, shift) - channel(b, shift)) > kChangeThreshold) return true;
    }
    return false;
}

int luminance(std::uint32_t c) { return (channel(c, 16) * 3 + channel(c, 8) * 6 + channel(c, 0)) / 10; }

void savePng(const std::vector<std::uint32_t>& pixels, const std::string& name) {
    d3dx::ArgbImage image(static_cast<int>(kWidth), static_cast<int>(kHeight));
    image.pixels = pixels;
    for (auto& p : image.pixels) p |= 0xFF000000u;
    const std::filesystem::path file = std::filesystem::current_path() / name;
    const std::vector<std::uint8_t> png = d3dx::encodePng(image);
    ASSERT_FALSE(png.empty());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
    std::printf("frame: %s\n", file.string().c_str());
}

// Takes every object of the given kinds out of the Scene and keeps it until the end.
void removeKinds(Scene& scene, std::initializer_list<ObjectType> kinds, std::vector<std::unique_ptr<SceneObject>>& kept) {
    for (std::int32_t i = scene.objectCount() - 1; i >= 0; --i) {
        if (std::find(kinds.begin(), kinds.end(), scene.object(i)->type) != kinds.end()) {
            kept.push_back(scene.removeObject(i));
        }
    }
}

struct LandscapeFrameCase {
    const char* name;
};

class LandscapeFrameRender : public ::testing::TestWithParam<LandscapeFrameCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.ready());
        ASSERT_FALSE(landscapesRoot().empty()) << "QX_DATA_DIR does not name the data folder";
        textures = std::make_unique<mesh::LayerTextures>(*rig.states, sys::ContentFolder(landscapesRoot()));
        SceneSettings settings;
        settings.reflectionSize = 512;
        settings.wavyReflections = true;
        settings.terrainDetail = true;
        settings.terrainBumpMapping = true;
        settings.sceneryObjects = true;
        settings.particleEffects = true;
        settings.cullRatio = 75000.0f;
        LandscapeMakers makers{[this](const SceneSettings& s, const sys::ContentFolder& landscape) {
                                   return std::make_unique<Scene>(
                                       s, SceneGraphics{rig.renderer->deviceContext(), *textures}, landscape);
                               },
                               nullptr};
        std::string error;
        const std::string name = GetParam().name;
        ASSERT_EQ(loadLandscape(rig.scene, sys::ContentFolder(landscapesRoot() / name), name + ".scn", settings, nullptr,
                                makers, error),
                  S_OK)
            << error;
        placeCamera();
    }
    void TearDown() override {
        kept.clear();
        rig.scene.reset();
    }

    // From the landscape's middle side of its water, 350 m back and 80 m above the water
    // or 40 m above the ground, whichever is higher, looking toward the water's middle
    // 8 degrees below the horizontal, so that the horizon lies in the upper half.
    void placeCamera() {
        Scene& scene = *rig.scene;
        for (SceneObject* o : scene.sceneObjects()) {
            if (o->type == ObjectType::Water || o->type == ObjectType::WaterRef) water = o;
        }
        ASSERT_NE(water, nullptr) << "every generated landscape has water";
        const auto* surface = dynamic_cast<const WaterSurface*>(water);
        ASSERT_NE(surface, nullptr);
        waterRectangle = surface->waterRectangle();
        waterLevel = -surface->waterPlane().d;
        waterCentre = {(waterRectangle.minX + waterRectangle.maxX) / 2, waterLevel,
                       (waterRectangle.minZ + waterRectangle.maxZ) / 2};
        const Vector3 outward = d3dx::vec3Normalize(Vector3{waterCentre.x, 0, waterCentre.z});
        eye = waterCentre - outward * 350.0f;
        eye.y = std::max(waterLevel + 80.0f, scene.surfaceHeightAt(eye.x, eye.z) + 40.0f);
        const float pitchRad = 8.0f * 0.017453292f;
        target = eye + (outward * std::cos(pitchRad) - Vector3{0, std::sin(pitchRad), 0}) * 100.0f;
        projection = d3dx::matrixPerspectiveFovLH(0.7853982f, static_cast<float>(kWidth) / kHeight, scene.nearClip,
                                                  scene.farClip);
        viewProjection = d3dx::matrixLookAtLH(eye, target, {0, 1, 0}) * projection;
    }

    std::vector<std::uint32_t> frame() {
        // A second frame first, so that the sun's glare and the water have settled.
        for (int i = 0; i < 2; ++i) rig.frame(projection, eye, target, {0, 1, 0}, kClearColour);
        return rig.pixels();
    }

    // Screen row of the horizon straight ahead: a point far out at the eye's height.
    int horizonRow() const {
        const Vector3 ahead = d3dx::vec3Normalize(Vector3{target.x - eye.x, 0, target.z - eye.z});
        const Vector3 ndc = d3dx::vec3TransformCoord(eye + ahead * 5000.0f, viewProjection);
        return static_cast<int>((1.0f - ndc.y) * 0.5f * kHeight);
    }
    // The screen box of the water's rectangle at its level.
    void waterScreenBox(int& left, int& top, int& right, int& bottom) const {
        left = static_cast<int>(kWidth);
        top = static_cast<int>(kHeight);
        right = -1;
        bottom = -1;
        for (const float x : {waterRectangle.minX, waterRectangle.maxX}) {
            for (const float z : {waterRectangle.minZ, waterRectangle.maxZ}) {
                const Vector3 ndc = d3dx::vec3TransformCoord({x, waterLevel, z}, viewProjection);
                const int px = static_cast<int>((ndc.x + 1.0f) * 0.5f * kWidth);
                const int py = static_cast<int>((1.0f - ndc.y) * 0.5f * kHeight);
                left = std::min(left, px);
                right = std::max(right, px);
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
        }
    }

    testrig::GlFrameRig rig{kWidth, kHeight};
    std::unique_ptr<mesh::LayerTextures> textures;
    std::vector<std::unique_ptr<SceneObject>> kept;
    SceneObject* water = nullptr;
    WaterRectangle waterRectangle;
    float waterLevel = 0.0f;
    Vector3 waterCentre{};
    Vector3 eye{};
    Vector3 target{};
    d3dx::Matrix projection{};
    d3dx::Matrix viewProjection{};
};

TEST_P(LandscapeFrameRender, SkyAboveTheHorizonTexturedGroundBelowAndTheWaterWhereItLies) {
    const std::vector<std::uint32_t> full = frame();
    savePng(full, std::string("frame_") + GetParam().name + ".png");
    const int horizon = horizonRow();
    ASSERT_GT(horizon, static_cast<int>(kHeight) / 10) << "the horizon is in view";
    ASSERT_LT(horizon, static_cast<int>(kHeight) / 2);

    Scene& scene = *rig.scene;
    removeKinds(scene, {ObjectType::Water, ObjectType::WaterRef}, kept);
    const std::vector<std::uint32_t> noWater = frame();
    removeKinds(scene, {ObjectType::SkyDome, ObjectType::SkyBox, ObjectType::Clouds, ObjectType::Sun}, kept);
    const std::vector<std::uint32_t> noSky = frame();

    const auto at = [](const std::vector<std::uint32_t>& p, int x, int y) {
        return p[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)];
    };

    // Above the horizon: everything is drawn, and most of it is sky.
    int skyPixels = 0;
    int skyShown = 0;
    for (int y = 0; y < horizon - static_cast<int>(kHeight) / 20; ++y) {
        for (int x = 0; x < static_cast<int>(kWidth); ++x) {
            ++skyPixels;
            EXPECT_NE(at(full, x, y) | 0xFF000000u, kClearColour) << x << "," << y;
            if (changed(at(noWater, x, y), at(noSky, x, y))) ++skyShown;
        }
    }
    EXPECT_GT(skyShown, skyPixels * 6 / 10) << skyShown << " of " << skyPixels;

    // The water: what it changes lies on its surface's screen box, and it shows there.
    int left = 0, top = 0, right = 0, bottom = 0;
    waterScreenBox(left, top, right, bottom);
    int waterChanged = 0;
    int changedOutside = 0;
    for (int y = 0; y < static_cast<int>(kHeight); ++y) {
        for (int x = 0; x < static_cast<int>(kWidth); ++x) {
            if (!changed(at(full, x, y), at(noWater, x, y))) continue;
            const bool inside = x >= left - 2 && x <= right + 2 && y >= top - 2 && y <= bottom + 2;
            ++(inside ? waterChanged : changedOutside);
        }
    }
    EXPECT_GT(waterChanged, 200) << "the water's box " << left << "," << top << " to " << right << "," << bottom;
    EXPECT_LT(changedOutside, waterChanged / 20);

    // Below the horizon, where the water does not show: drawn ground the sky does not
    // touch, with the fine variation of its textures.
    int groundPixels = 0;
    int untouched = 0;
    long neighbourDifference = 0;
    for (int y = horizon + static_cast<int>(kHeight) / 6; y < static_cast<int>(kHeight); ++y) {
        for (int x = 0; x + 1 < static_cast<int>(kWidth); ++x) {
            if (changed(at(full, x, y), at(noWater, x, y)) || changed(at(full, x + 1, y), at(noWater, x + 1, y))) {
                continue;
            }
            ++groundPixels;
            EXPECT_NE(at(full, x, y) | 0xFF000000u, kClearColour) << x << "," << y;
            if (!changed(at(noWater, x, y), at(noSky, x, y))) ++untouched;
            neighbourDifference += std::abs(luminance(at(noSky, x, y)) - luminance(at(noSky, x + 1, y)));
        }
    }
    ASSERT_GT(groundPixels, static_cast<int>(kWidth * kHeight / 10));
    EXPECT_GT(untouched, groundPixels * 95 / 100);
    // Untextured, lit ground changes by well under 1 from one pixel to the next.
    const double meanDifference = static_cast<double>(neighbourDifference) / groundPixels;
    EXPECT_GT(meanDifference, 1.0) << "mean luminance difference of neighbouring ground pixels";
}

INSTANTIATE_TEST_SUITE_P(Generated, LandscapeFrameRender,
                         ::testing::Values(LandscapeFrameCase{"Mars"}, LandscapeFrameCase{"Greenvale"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace world
