// Frames drawn for real through renderView on llvmpipe: a red box mirrored in a
// reflective water, and a moving box's projected shadow on the plane beneath it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/support/headless_gl.h"
#include "tests/world/scene_object_rig.h"
#include "tests/world/shadow_gl/gl_frame_rig.h"
#include "world/culling/cull_tree.h"
#include "world/shadows/shadow_raster_set.h"
#include "world/shadows/shadow_texture_set.h"
#include "world/water/reflective_water.h"

namespace world {
namespace {

using d3dx::Vector3;
using testsupport::channel;

// The back-buffer pixel of a world point seen through view x projection.
std::pair<std::uint32_t, std::uint32_t> screenPixel(Vector3 point, const d3dx::Matrix& viewProjection,
                                                    std::uint32_t width, std::uint32_t height) {
    const Vector3 ndc = d3dx::vec3TransformCoord(point, viewProjection);
    return {static_cast<std::uint32_t>((ndc.x + 1.0f) * 0.5f * static_cast<float>(width)),
            static_cast<std::uint32_t>((1.0f - ndc.y) * 0.5f * static_cast<float>(height))};
}

SceneObject* addToScene(Scene& scene, std::unique_ptr<SceneObject> object, Vector3 at) {
    object->position = at;
    object->scene = &scene;
    object->updateWorldMatrix();
    SceneObject* added = object.get();
    EXPECT_TRUE(scene.addObject(object));
    return added;
}

void buildCullTree(Scene& scene) {
    std::vector<SceneObject*> statics;
    for (SceneObject* o : scene.sceneObjects()) {
        if (!o->dynamic) statics.push_back(o);
    }
    scene.cullTree = cullTreeBuild(nullptr, -100, -10, -100, 200, 100, 200, statics);
}

// A plain reflective water (no bump, an invisible surface, the reflection at full
// opacity) at level 0 with a red box floating above it; the reflection target is cleared
// to blue, so that water away from the box's mirror image shows blue.
TEST(FrameReflectionRender, ARedBoxShowsRedAtItsMirroredPixel) {
    constexpr std::uint32_t kScreen = 128;
    testrig::GlFrameRig rig(kScreen, kScreen);
    ASSERT_TRUE(rig.ready());
    SceneSettings settings;
    settings.reflectionSize = 128;
    rig.makeScene(settings);
    Scene& scene = *rig.scene;
    ASSERT_NE(scene.targets.reflectionTexture, nullptr);
    scene.clearReflectionWithBackground = true;
    scene.backgroundColour = 0xFF0000FFu;
    // Full ambient light: the box is pure red on every side, its mirror image too.
    scene.ambientColour = 0xFFFFFFFFu;

    auto water = std::make_unique<ReflectiveWater>(rig.device(), rig.meshTextures(), &scene.deviceContext());
    sys::TokenReader record("DIM 200 200 POS 0 0 0 RES 5 5 BUMP 16 16 1 1 TEX 1 1 VEL 0 0 0 STY 2 "
                            "REFL 1 REFR 0 TRA 0 SPD 0");
    std::string error;
    ASSERT_EQ(water->readObjectRecord(record, scene, error), S_OK) << error;
    ReflectiveWater& waterRef = *water;
    addToScene(scene, std::move(water), {0, 0, 0});

    mesh::Mesh& boxModel = rig.keep(testrig::boxMesh(rig.device(), rig.meshTextures(), {-1, -1, -1}, {1, 1, 1}));
    std::vector<d3dx::MeshMaterial> red(1);
    red[0].diffuse = {1, 0, 0, 1};
    boxModel.setMeshMaterials(red, {});
    auto box = std::make_unique<SceneObject>(&boxModel);
    box->twoSided = true;
    const Vector3 boxAt{0, 5, 0};
    addToScene(scene, std::move(box), boxAt);
    buildCullTree(scene);

    const Vector3 eye{0, 12, -30};
    const d3dx::Matrix projection = d3dx::matrixPerspectiveFovLH(0.9f, 1.0f, 0.5f, 1000.0f);
    rig.frame(projection, eye, {0, 0, 0});
    EXPECT_EQ(waterRef.currentReflection(), scene.targets.reflectionTexture.get());

    const d3dx::Matrix viewProjection = d3dx::matrixLookAtLH(eye, {0, 0, 0}, {0, 1, 0}) * projection;
    const std::vector<std::uint32_t> pixels = rig.pixels();
    const auto at = [&](Vector3 point) {
        const auto [x, y] = screenPixel(point, viewProjection, kScreen, kScreen);
        return pixels[static_cast<std::size_t>(y) * kScreen + x];
    };
    const std::uint32_t boxPixel = at(boxAt);
    const std::uint32_t mirrored = at({0, -5, 0});
    const std::uint32_t beside = at({15, 0, 5});
    EXPECT_GT(channel(boxPixel, 16), 200);
    EXPECT_GT(channel(mirrored, 16), 200) << std::hex << mirrored;
    EXPECT_LT(channel(mirrored, 0), 40) << std::hex << mirrored;
    EXPECT_LT(channel(beside, 16), 40) << std::hex << beside;
    EXPECT_GT(channel(beside, 0), 200) << std::hex << beside;
}

// A box floating over a plane under a slanted light, seen straight from above through an
// orthographic camera, so that pixel (x, y) shows the ground point (x, z) below it.
class FrameShadowRender : public ::testing::Test {
protected:
    static constexpr std::uint32_t kScreen = 128;
    static constexpr float kHalfView = 10.0f;  // the camera sees x and z in -10..10
    static constexpr float kColumnRadius = 2.0f;
    const Vector3 light{5000, 10000, 0};
    const Vector3 boxCentre{0, 4, 0};

    void SetUp() override {
        ASSERT_TRUE(rig.ready());
        rig.makeScene(SceneSettings{});
        Scene& scene = *rig.scene;
        scene.light.position = light;
        scene.ambientColour = 0xFF808080u;

        auto ground = std::make_unique<SceneObject>(
            &rig.keep(testrig::groundMesh(rig.device(), rig.meshTextures(), kHalfView)));
        ground->castsShadows = false;
        add(std::move(ground), {0, 0, 0});

        auto box = std::make_unique<SceneObject>(
            &rig.keep(testrig::boxMesh(rig.device(), rig.meshTextures(), {-1, -1, -1}, {1, 1, 1})));
        box->dynamic = true;
        box->receivesShadows = false;
        box->shadowRadius = kColumnRadius;
        box->shadowRasters = createShadowRasters(64);
        box->shadowRasters->setShadowDarkness(160);
        box->shadowTextures =
            createShadowTextures(*rig.renderer->graphicsSystem(), rig.renderer->backBufferFormat(), rig.device(), 64);
        ASSERT_NE(box->shadowTextures, nullptr);
        caster = add(std::move(box), boxCentre);

        std::vector<SceneObject*> statics{scene.object(0)};
        scene.cullTree = cullTreeBuild(nullptr, -100, -10, -100, 200, 100, 200, statics);
    }

    SceneObject* add(std::unique_ptr<SceneObject> object, Vector3 at) {
        object->position = at;
        object->scene = rig.scene.get();
        object->updateWorldMatrix();
        SceneObject* added = object.get();
        std::unique_ptr<SceneObject> owned = std::move(object);
        EXPECT_TRUE(rig.scene->addObject(owned));
        return added;
    }

    std::vector<std::uint32_t> frameFromAbove() {
        rig.frame(d3dx::matrixOrthoLH(2 * kHalfView, 2 * kHalfView, 1, 100), {0, 20, 0}, {0, 0, 0}, {0, 0, 1});
        return rig.pixels();
    }

    // The ground point under the centre of pixel (x, y).
    static Vector3 groundPoint(std::uint32_t x, std::uint32_t y) {
        const float step = 2 * kHalfView / kScreen;
        return {-kHalfView + (static_cast<float>(x) + 0.5f) * step, 0, kHalfView - (static_cast<float>(y) + 0.5f) * step};
    }
    // Inside the square column of the given radius around the axis from the box toward the
    // light: one side axis is horizontal, the other completes it across the light.
    bool inColumn(Vector3 p, float radius) const {
        const Vector3 toLight = d3dx::vec3Normalize(light);
        const Vector3 across{0, 0, 1};
        const Vector3 other = d3dx::vec3Cross(across, toLight);
        const Vector3 offset = p - boxCentre;
        return std::fabs(d3dx::vec3Dot(offset, across)) < radius && std::fabs(d3dx::vec3Dot(offset, other)) < radius;
    }

    testrig::GlFrameRig rig{kScreen, kScreen};
    SceneObject* caster = nullptr;
};

TEST_F(FrameShadowRender, TheBoxDarkensOnlyGroundInsideItsShadowColumn) {
    caster->castsShadows = false;
    const std::vector<std::uint32_t> unshadowed = frameFromAbove();
    caster->castsShadows = true;
    const std::vector<std::uint32_t> shadowed = frameFromAbove();

    int darkened = 0;
    for (std::uint32_t y = 0; y < kScreen; ++y) {
        for (std::uint32_t x = 0; x < kScreen; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * kScreen + x;
            const int before = channel(unshadowed[i], 16);
            const int after = channel(shadowed[i], 16);
            // The soft edge darkens a little; anything darker must lie in the column
            // (with half a pixel of slack for the rasterised edge), nothing gets brighter.
            if (after < before - 2) {
                EXPECT_TRUE(inColumn(groundPoint(x, y), kColumnRadius + 0.2f)) << x << "," << y;
            }
            EXPECT_LE(after, before + 2) << x << "," << y;
            if (after < before - 40) ++darkened;
        }
    }
    // The box's shadow falls 2 to 3.5 units toward -x of the box, 1 to each side in z; the
    // box itself hides the part under x > -1. Its middle is darkened, the mirror side not.
    const auto pixelOf = [](float gx, float gz) {
        const float step = 2 * kHalfView / kScreen;
        return static_cast<std::size_t>((kHalfView - gz) / step) * kScreen + static_cast<std::size_t>((gx + kHalfView) / step);
    };
    for (const auto& [gx, gz] : {std::pair{-2.5f, 0.0f}, std::pair{-2.0f, 0.5f}, std::pair{-3.0f, -0.5f}}) {
        const std::size_t i = pixelOf(gx, gz);
        EXPECT_LT(channel(shadowed[i], 16), channel(unshadowed[i], 16) - 40) << gx << "," << gz;
    }
    for (const auto& [gx, gz] : {std::pair{2.5f, 0.0f}, std::pair{-2.5f, 3.0f}, std::pair{-6.0f, 0.0f}}) {
        const std::size_t i = pixelOf(gx, gz);
        EXPECT_EQ(shadowed[i], unshadowed[i]) << gx << "," << gz;
    }
    EXPECT_GT(darkened, 100);
}

}  // namespace
}  // namespace world
