// The frame's panorama step on the recording device: the projection from the backdrop's
// field of view and the viewport's aspect, the Scene's field-of-view angles, the backdrop
// turned to the camera and drawn with depth writing off, and nothing at all for a Scene
// without a backdrop.

#include "world/photo/panorama_frame_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/world/scene_rig.h"
#include "world/photo/panorama_backdrop.h"
#include "world/scene/scene.h"

namespace world {
namespace {

constexpr std::uint32_t kWidth = 640;
constexpr std::uint32_t kHeight = 480;

class PanoramaFrameStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::startRecordingRenderer(renderer, testsupport::recordingSystemWithMode(kWidth, kHeight));
        // The device is available only once the renderer has been started, and the Scene built
        // next is handed these textures.
        textures.device = renderer.device();
        scene = std::make_unique<Scene>(SceneSettings{}, SceneGraphics{renderer.deviceContext(), textures});
        states = std::make_unique<render::RenderStateLayer>(renderer);
        layer = std::make_unique<DrawLayer>(*states, *renderer.device());
    }
    void TearDown() override {
        // The layer was built on `*states`, so it goes before them, and all three go while the
        // renderer and its device still exist.
        scene.reset();
        layer.reset();
        states.reset();
    }

    gfx::RecordingDevice& device() { return testsupport::recordingDevice(renderer); }

    void givePanorama() {
        scene->panorama = panoramaCreate();
        PanoramaPictures pictures;
        // Fills every slot, so each panel a view can reach has a picture to draw. Ownership moves
        // from the texture to the picture and then, with the whole set, to the backdrop.
        for (auto& picture : pictures) {
            std::unique_ptr<gfx::Texture> texture;
            ASSERT_EQ(device().createTexture(16, 16, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, texture), S_OK);
            picture = std::make_unique<image::Texture>(std::move(texture), device());
        }
        scene->panorama->panoramaSetPanels(std::move(pictures), renderer);
    }

    // The step as the frame runs it, inside the frame's scene.
    void runStep(d3dx::Vector3 eye, d3dx::Vector3 target) {
        scene->eye = eye;
        scene->target = target;
        // Drops the calls made during setup, so the log starts with this run's beginScene. The
        // test without a backdrop compares the whole log and depends on it.
        device().clearCalls();
        ASSERT_EQ(device().beginScene(), S_OK);
        panoramaFrameStep(*scene, *layer);
        ASSERT_EQ(device().endScene(), S_OK);
    }

    // Gives the number of calls when the text does not occur, so a missing call ranks behind every
    // recorded one.
    std::ptrdiff_t firstCall(const std::string& text) const {
        const std::vector<std::string>& calls = testsupport::recordingDevice(renderer).calls();
        return std::find(calls.begin(), calls.end(), text) - calls.begin();
    }

    window::NullWindow window{kWidth, kHeight};
    // Takes the window's address, so `window` has to be declared first.
    render::Renderer renderer{&window};
    testrig::CountingTextures textures;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<render::RenderStateLayer> states;
    std::unique_ptr<DrawLayer> layer;
};

TEST_F(PanoramaFrameStepTest, SetsTheBackdropsProjectionAndDrawsItTurnedToTheCamera) {
    givePanorama();
    scene->nearClip = 0.1f;
    scene->farClip = 3000.0f;
    // 45 degrees between +z and +x, 45 degrees up.
    runStep({5, 10, 5}, {6, 10.0f + 1.41421356f, 6});

    // The direction is (1, 1.414, 1). Its horizontal length is also 1.414, which makes the pitch
    // 45 degrees, inside the default limit of 50 and therefore not clamped.
    EXPECT_NEAR(scene->panorama->heading(), 45.0f, 0.01f);
    EXPECT_NEAR(scene->panorama->pitch(), 45.0f, 0.01f);
    // The backdrop's default field of view, 54 degrees, is about 0.9425 radians.
    const float fovRad = 54.0f * 0.017453292f;
    const d3dx::Matrix expected = d3dx::matrixPerspectiveFovLH(fovRad, 640.0f / 480.0f, 0.1f, 3000.0f);
    const d3dx::Matrix& projection = device().state().transform(gfx::TransformState::Projection);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(projection.m[r][c], expected.m[r][c]) << r << ", " << c;
    }
    // The first angle is scaled by height over width, 0.9425 x 480 / 640 = 0.7069, while the
    // second keeps the full value given to the projection.
    EXPECT_FLOAT_EQ(scene->fieldOfViewRad, fovRad * 480.0f / 640.0f);
    EXPECT_FLOAT_EQ(scene->secondAngleRad, fovRad);

    // The view's left edge at 18 degrees: 0.3 into the first panel, on into the second,
    // both drawn while depth writing is off.
    const std::vector<std::string>& calls = device().calls();
    const std::ptrdiff_t writeOff = firstCall("setRenderState(ZWriteEnable, 0)");
    const std::ptrdiff_t writeOn = firstCall("setRenderState(ZWriteEnable, 1)");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test; the recorded text goes on after the call's name.
    const auto draws = std::count_if(calls.begin(), calls.end(),
                                     [](const std::string& c) { return c.rfind("drawPrimitiveUP", 0) == 0; });
    // The view spans 54 degrees around 45, so its right edge is at 72, past the 60 where the
    // second panel begins.
    EXPECT_EQ(draws, 2);
    std::ptrdiff_t firstDraw = 0;
    while (firstDraw < static_cast<std::ptrdiff_t>(calls.size()) &&
           calls[static_cast<std::size_t>(firstDraw)].rfind("drawPrimitiveUP", 0) != 0) {
        ++firstDraw;
    }
    EXPECT_LT(writeOff, firstDraw);
    EXPECT_GT(writeOn, firstDraw);
    // Needed beside the check above, which a missing call would also pass because firstCall then
    // returns the size.
    EXPECT_LT(writeOn, static_cast<std::ptrdiff_t>(calls.size()));
    std::uint32_t zWrite = 0;
    // The log shows the order of the calls; this reads the value that is left in force after the
    // step.
    ASSERT_EQ(device().getRenderState(gfx::RenderState::ZWriteEnable, zWrite), S_OK);
    EXPECT_EQ(zWrite, 1u);
    // The objects drawn next expect meshes' vertices.
    EXPECT_EQ(device().state().vertexShader, gfx::fvf::Xyz | gfx::fvf::Normal | gfx::fvf::Tex1);
}

TEST_F(PanoramaFrameStepTest, AViewStraightUpKeepsTheHeadingAndTopsThePitch) {
    givePanorama();
    // The three runs build on each other: this one stores a heading of 270 degrees, which the next
    // two must leave alone.
    runStep({0, 0, 0}, {-1, 0, 0});
    EXPECT_NEAR(scene->panorama->heading(), 270.0f, 0.01f);
    // Straight up has a pitch but no heading. The 90 degrees are clamped to the range's upper end,
    // 50.
    runStep({0, 0, 0}, {0, 5, 0});
    EXPECT_NEAR(scene->panorama->heading(), 270.0f, 0.01f);
    EXPECT_FLOAT_EQ(scene->panorama->pitch(), 50.0f);
    // With the eye on the target there is neither angle, so both keep their values from the run
    // before.
    runStep({0, 0, 0}, {0, 0, 0});
    EXPECT_NEAR(scene->panorama->heading(), 270.0f, 0.01f);
    EXPECT_FLOAT_EQ(scene->panorama->pitch(), 50.0f);
}

TEST_F(PanoramaFrameStepTest, AThreeDimensionalLandscapeKeepsItsProjection) {
    const d3dx::Matrix before = device().state().transform(gfx::TransformState::Projection);
    runStep({0, 0, 0}, {0, 0, 1});
    // These two calls come from runStep itself, so the step made none of its own.
    EXPECT_EQ(device().calls(), (std::vector<std::string>{"beginScene", "endScene"}));
    const d3dx::Matrix& after = device().state().transform(gfx::TransformState::Projection);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(after.m[r][c], before.m[r][c]);
    }
    // A quarter of pi, or 45 degrees: the angle a new Scene has here, left as it was because the
    // step did not run its projection part.
    EXPECT_FLOAT_EQ(scene->fieldOfViewRad, 0.7853982f);
}

}  // namespace
}  // namespace world
