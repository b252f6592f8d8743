// The sky drawn for real: a sky box of six pictures, each of four coloured quarters, seen
// from its centre toward every face, must show each picture upright and unmirrored; and
// the sun's glare, seen from an eye far from the origin, must hide behind a box standing
// between the eye and the glare and shine where the box stands aside.

#include "world/sky/sky_box.h"
#include "world/sky/sun.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/world/scene_object_rig.h"
#include "tests/world/shadow_gl/world_gl_rig.h"
#include "world/culling/cull_tree_frustum.h"

namespace world {
namespace {

using gltest::argb;

// Red tells the face; green the left (60) or right (200) half of its picture; blue the
// upper (60) or lower (200) half.
std::uint32_t quarterColour(int face, int x, int y) {
    return argb(255, static_cast<std::uint8_t>(40 * (face + 1)), x < 8 ? 60 : 200, y < 8 ? 60 : 200);
}

struct FaceView {
    const char* name;
    friend void PrintTo(const FaceView& v, std::ostream* os) { *os << v.name; }
    SkyBox::Face face;
    d3dx::Vector3 forward;
    d3dx::Vector3 up;
};

class SkyBoxRenderTest : public gltest::WorldGlFixture, public ::testing::WithParamInterface<FaceView> {
protected:
    void releaseObjects() override { sky.reset(); }

    testrig::FakeScene scene;
    std::unique_ptr<SkyBox> sky;
};

TEST_P(SkyBoxRenderTest, EachFaceShowsItsPictureUpright) {
    for (int f = 0; f < kSkyBoxFaces; ++f) {
        textures.add(SkyBox::faceTexture(static_cast<SkyBox::Face>(f)),
                     gltest::colourTexture(device(), 16, 16, [f](int x, int y) { return quarterColour(f, x, y); }));
    }
    sky = std::make_unique<SkyBox>(SkyGraphics{device(), textures});
    sys::TokenReader in("SIZE 100");
    std::string error;
    ASSERT_EQ(sky->readObjectRecord(in, scene, error), S_OK) << error;

    const FaceView& v = GetParam();
    ASSERT_EQ(states->setView(d3dx::matrixLookAtLH({0, 0, 0}, v.forward, v.up)), S_OK);
    ASSERT_EQ(states->setProjection(d3dx::matrixPerspectiveFovLH(1.5707964f, 1.0f, 1.0f, 1000.0f)), S_OK);
    clear(argb(255, 0, 0, 0));
    ASSERT_EQ(states->beginScene(), S_OK);
    sky->drawGeometry(*layer);
    ASSERT_EQ(states->endScene(), S_OK);

    struct Quarter {
        const char* where;
        std::uint32_t x, y;
        int green, blue;
    };
    for (const Quarter& q : {Quarter{"upper left", 16, 16, 60, 60}, Quarter{"upper right", 48, 16, 200, 60},
                             Quarter{"lower left", 16, 48, 60, 200}, Quarter{"lower right", 48, 48, 200, 200}}) {
        const std::uint32_t c = pixel(q.x, q.y);
        EXPECT_NEAR(gltest::red(c), 40 * (v.face + 1), 2) << q.where << ": the face's own picture";
        EXPECT_NEAR(gltest::green(c), q.green, 2) << q.where;
        EXPECT_NEAR(gltest::blue(c), q.blue, 2) << q.where;
    }
}

// The side faces seen standing upright; the top and the bottom as a viewer facing -X sees
// them when looking up or down, so that their edges meet the -X picture's.
INSTANTIATE_TEST_SUITE_P(
    Faces, SkyBoxRenderTest,
    ::testing::Values(FaceView{"pos_z", SkyBox::PosZ, {0, 0, 1}, {0, 1, 0}},
                      FaceView{"neg_z", SkyBox::NegZ, {0, 0, -1}, {0, 1, 0}},
                      FaceView{"pos_x", SkyBox::PosX, {1, 0, 0}, {0, 1, 0}},
                      FaceView{"neg_x", SkyBox::NegX, {-1, 0, 0}, {0, 1, 0}},
                      FaceView{"pos_y", SkyBox::PosY, {0, 1, 0}, {1, 0, 0}},
                      FaceView{"neg_y", SkyBox::NegY, {0, -1, 0}, {-1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct GlareCase {
    const char* name;
    friend void PrintTo(const GlareCase& c, std::ostream* os) { *os << c.name; }
    // Added to the box's place halfway between the eye and the glare.
    d3dx::Vector3 aside;
    bool hidden;
};

class SunGlareRenderTest : public gltest::WorldGlFixture, public ::testing::WithParamInterface<GlareCase> {
protected:
    void releaseObjects() override {
        sun.reset();
        box.reset();
        boxMesh.reset();
    }

    d3dx::Vector3 eye{10000, 10000, -10000};
    bool environmentPass = false;
    testrig::FakeScene scene;
    std::unique_ptr<Sun> sun;
    std::unique_ptr<mesh::Mesh> boxMesh;
    std::unique_ptr<SceneObject> box;
};

TEST_P(SunGlareRenderTest, TheGlareHidesBehindABoxOnItsLine) {
    textures.add(kSunTextureName, gltest::colourTexture(device(), 16, 16, [](int, int) { return argb(255, 255, 255, 255); }));
    textures.add("blue.bmp", gltest::colourTexture(device(), 4, 4, [](int, int) { return argb(255, 0, 0, 255); }));
    sun = std::make_unique<Sun>(eye, environmentPass, device(), textures);
    sys::TokenReader in("SIZE 500 1500 POS 5000 5000 -5000 SPD 0 COL1 1 1 1 COL2 0 0 0");
    std::string error;
    ASSERT_EQ(sun->readObjectRecord(in, scene, error), S_OK) << error;
    ASSERT_NE(sun->mesh, nullptr);

    // A blue box of half-size 600, halfway to the glare unless set aside.
    boxMesh = testrig::boxMesh(device(), textures, {-600, -600, -600}, {600, 600, 600});
    std::vector<d3dx::MeshMaterial> blue(1);
    blue[0].diffuse = {1, 1, 1, 1};
    blue[0].textureFilename = "blue.bmp";
    boxMesh->setMeshMaterials(blue, sys::ContentFolder());
    box = std::make_unique<SceneObject>(boxMesh.get());
    box->position = eye + sun->position * 0.5f + GetParam().aside;
    box->lit = false;
    box->twoSided = true;
    box->updateWorldMatrix();

    ASSERT_EQ(states->setView(d3dx::matrixLookAtLH(eye, eye + sun->position, {0, 1, 0})), S_OK);
    ASSERT_EQ(states->setProjection(d3dx::matrixPerspectiveFovLH(0.7853982f, 1.0f, 1.0f, 20000.0f)), S_OK);
    states->updateFrustumFar(20000.0f);
    const CullFrustum frustum(states->frustumPlanes());
    const std::vector<SceneObject*> opaque{box.get()};
    // Half a second of frames as the frame runs them.
    for (int i = 0; i < 10; ++i) {
        sun->frustumCull(frustum);
        sun->sunOcclusionTest(opaque, eye);
        sun->animate(0.05f);
    }
    EXPECT_EQ(sun->onScreen, !GetParam().hidden);
    EXPECT_FLOAT_EQ(sun->fade, GetParam().hidden ? 0.0f : 1.0f);

    clear(argb(255, 0, 0, 0));
    ASSERT_EQ(states->beginScene(), S_OK);
    box->drawGeometry(*layer);
    sun->drawGeometry(*layer);
    ASSERT_EQ(states->endScene(), S_OK);

    const std::uint32_t centre = pixel(32, 32);
    if (GetParam().hidden) {
        EXPECT_EQ(centre, 0x0000FFu) << "the box covers the glare";
    } else {
        EXPECT_NEAR(gltest::red(centre), 255, 2) << "the glare shines";
        EXPECT_NEAR(gltest::green(centre), 255, 2);
    }
    EXPECT_EQ(pixel(1, 1), 0u) << "the small glare leaves the corners dark";
}

INSTANTIATE_TEST_SUITE_P(Boxes, SunGlareRenderTest,
                         ::testing::Values(GlareCase{"on_the_line", {0, 0, 0}, true},
                                           GlareCase{"set_aside", {0, 4000, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace world
