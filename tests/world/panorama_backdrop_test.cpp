// The panorama backdrop: its pitch range, the view angles it is turned by, and which
// panels it draws where for a heading and a pitch, read from the draws the recording
// device receives.

#include "world/photo/panorama_backdrop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <ostream>
#include <vector>

#include "engine/render/renderer.h"
#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"
#include "tests/support/recording_renderer.h"

namespace world {
namespace {

TEST(PanoramaRange, PitchIsClampedToTheRangeTheFractionAndExtentGive) {
    const std::unique_ptr<PanoramaBackdrop> panorama = panoramaCreate();
    EXPECT_FLOAT_EQ(panorama->heading(), 0.0f);
    EXPECT_FLOAT_EQ(panorama->fieldOfView(), 54.0f);
    panorama->panoramaSetPitch(80.0f);
    EXPECT_FLOAT_EQ(panorama->pitch(), 50.0f);
    panorama->panoramaSetPitch(-80.0f);
    EXPECT_FLOAT_EQ(panorama->pitch(), -50.0f);

    panorama->panoramaSetRange(0.66f, 100.0f);
    EXPECT_FLOAT_EQ(panorama->minimumPitch(), -34.0f);
    EXPECT_FLOAT_EQ(panorama->maximumPitch(), 66.0f);
    panorama->panoramaSetPitch(60.0f);
    EXPECT_FLOAT_EQ(panorama->pitch(), 60.0f);
    panorama->panoramaSetPitch(-40.0f);
    EXPECT_FLOAT_EQ(panorama->pitch(), -34.0f);

    // What cannot be drawn with is not stored.
    panorama->panoramaSetPitch(std::nanf(""));
    panorama->panoramaSetHeading(std::nanf(""));
    EXPECT_FLOAT_EQ(panorama->pitch(), -34.0f);
    EXPECT_FLOAT_EQ(panorama->heading(), 0.0f);
    panorama->panoramaSetFieldOfView(90.0f);
    EXPECT_FLOAT_EQ(panorama->fieldOfView(), 60.0f);
    panorama->panoramaSetFieldOfView(0.0f);
    EXPECT_FLOAT_EQ(panorama->fieldOfView(), 60.0f);
}

struct ViewCase {
    const char* name;
    friend void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }
    d3dx::Vector3 direction;
    std::optional<float> heading;
    std::optional<float> pitch;
};

class PanoramaViewAngles : public ::testing::TestWithParam<ViewCase> {};

TEST_P(PanoramaViewAngles, FollowTheDirectionFromEyeToTarget) {
    const ViewCase& c = GetParam();
    const d3dx::Vector3 eye{10.0f, 5.0f, -3.0f};
    const std::optional<float> heading = headingDegrees(eye, eye + c.direction);
    const std::optional<float> pitch = pitchDegrees(eye, eye + c.direction);
    ASSERT_EQ(heading.has_value(), c.heading.has_value());
    if (c.heading) {
        EXPECT_NEAR(*heading, *c.heading, 0.01f);
    }
    ASSERT_EQ(pitch.has_value(), c.pitch.has_value());
    if (c.pitch) {
        EXPECT_NEAR(*pitch, *c.pitch, 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Directions, PanoramaViewAngles,
    ::testing::Values(ViewCase{"along_plus_z", {0, 0, 5}, 0.0f, 0.0f}, ViewCase{"along_plus_x", {3, 0, 0}, 90.0f, 0.0f},
                      ViewCase{"along_minus_z", {0, 0, -2}, 180.0f, 0.0f},
                      ViewCase{"along_minus_x", {-7, 0, 0}, 270.0f, 0.0f},
                      ViewCase{"up_and_toward_plus_x", {2, 2, 0}, 90.0f, 45.0f},
                      ViewCase{"down_and_toward_minus_z_minus_x", {-1, -1.41421356f, -1}, 225.0f, -45.0f},
                      ViewCase{"straight_up", {0, 4, 0}, std::nullopt, 90.0f},
                      ViewCase{"straight_down", {0, -4, 0}, std::nullopt, -90.0f},
                      ViewCase{"eye_on_target", {0, 0, 0}, std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<ViewCase>& info) { return info.param.name; });

// The drawn quad of one panel as the device received it.
struct DrawnPanel {
    int panel = -1;
    gui::ScreenVertex topLeft, topRight, bottomRight, bottomLeft;
};

constexpr std::uint32_t kWidth = 640;
constexpr std::uint32_t kHeight = 480;
constexpr int kPictureSide = 64;

class PanoramaDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::startRecordingRenderer(renderer, testsupport::recordingSystemWithMode(kWidth, kHeight));
    }

    gfx::RecordingDevice& device() { return testsupport::recordingDevice(renderer); }

    // Panels whose bit is set in `present` get a picture.
    void givePanels(unsigned present = 0x3F) {
        PanoramaPictures pictures;
        for (int i = 0; i < kPanoramaPanels; ++i) {
            if ((present & (1u << i)) == 0) continue;
            std::unique_ptr<gfx::Texture> texture;
            ASSERT_EQ(device().createTexture(kPictureSide, kPictureSide, 1, 0, gfx::Format::A8R8G8B8,
                                             gfx::Pool::Managed, texture),
                      S_OK);
            pictures[static_cast<std::size_t>(i)] = std::make_unique<image::Texture>(std::move(texture), device());
        }
        panorama->panoramaSetPanels(std::move(pictures), renderer);
    }

    int panelOf(const gfx::BaseTexture* texture) const {
        for (int i = 0; i < kPanoramaPanels; ++i) {
            const image::Texture* picture = panorama->panelPicture(i);
            if (picture && &picture->textureInterface() == texture) return i;
        }
        return -1;
    }

    std::vector<DrawnPanel> drawAndRead() {
        device().clearCapturedDraws();
        device().captureDraws(true);
        EXPECT_EQ(panorama->panoramaDraw(renderer), S_OK);
        device().captureDraws(false);
        std::vector<DrawnPanel> drawn;
        for (const gfx::RecordedDraw& d : device().capturedDraws()) {
            EXPECT_EQ(d.type, gfx::PrimitiveType::TriangleFan);
            EXPECT_EQ(d.fvf, gui::kScreenVertexFvf);
            EXPECT_GE(d.vertices.size(), 4 * sizeof(gui::ScreenVertex));
            if (d.vertices.size() < 4 * sizeof(gui::ScreenVertex)) continue;
            DrawnPanel p;
            p.panel = panelOf(d.texture);
            std::memcpy(&p.topLeft, d.vertices.data(), sizeof(gui::ScreenVertex));
            std::memcpy(&p.topRight, d.vertices.data() + 28, sizeof(gui::ScreenVertex));
            std::memcpy(&p.bottomRight, d.vertices.data() + 56, sizeof(gui::ScreenVertex));
            std::memcpy(&p.bottomLeft, d.vertices.data() + 84, sizeof(gui::ScreenVertex));
            drawn.push_back(p);
        }
        return drawn;
    }

    window::NullWindow window{kWidth, kHeight};
    render::Renderer renderer{&window};
    std::unique_ptr<PanoramaBackdrop> panorama = panoramaCreate();
};

// One panel's expected place: x from x0 to x1, u from u0 to u1.
struct ExpectedPanel {
    int panel;
    float x0, x1, u0, u1;
};

void expectPanel(const DrawnPanel& drawn, const ExpectedPanel& want, float vTop, float vBottom) {
    EXPECT_EQ(drawn.panel, want.panel);
    EXPECT_NEAR(drawn.topLeft.x, want.x0, 0.01f);
    EXPECT_NEAR(drawn.bottomLeft.x, want.x0, 0.01f);
    EXPECT_NEAR(drawn.topRight.x, want.x1, 0.01f);
    EXPECT_NEAR(drawn.bottomRight.x, want.x1, 0.01f);
    EXPECT_NEAR(drawn.topLeft.u, want.u0, 1e-4f);
    EXPECT_NEAR(drawn.bottomLeft.u, want.u0, 1e-4f);
    EXPECT_NEAR(drawn.topRight.u, want.u1, 1e-4f);
    EXPECT_NEAR(drawn.bottomRight.u, want.u1, 1e-4f);
    // Over the whole height, in white.
    EXPECT_FLOAT_EQ(drawn.topLeft.y, 0.0f);
    EXPECT_FLOAT_EQ(drawn.topRight.y, 0.0f);
    EXPECT_FLOAT_EQ(drawn.bottomLeft.y, static_cast<float>(kHeight));
    EXPECT_FLOAT_EQ(drawn.bottomRight.y, static_cast<float>(kHeight));
    EXPECT_NEAR(drawn.topLeft.v, vTop, 1e-4f);
    EXPECT_NEAR(drawn.topRight.v, vTop, 1e-4f);
    EXPECT_NEAR(drawn.bottomLeft.v, vBottom, 1e-4f);
    EXPECT_NEAR(drawn.bottomRight.v, vBottom, 1e-4f);
    for (const gui::ScreenVertex* v : {&drawn.topLeft, &drawn.topRight, &drawn.bottomRight, &drawn.bottomLeft}) {
        EXPECT_EQ(v->colour, 0xFFFFFFFFu);
    }
}

// At the default field of view of 54 degrees a view covers 0.9 of a panel; on a 4:3
// viewport it shows 0.405 of the pictures' height, centred at pitch 0.
constexpr float kTexel = 0.5f / kPictureSide;
constexpr float kLevelTop = 0.2975f;
constexpr float kLevelBottom = 0.7025f;

struct HeadingCase {
    const char* name;
    friend void PrintTo(const HeadingCase& c, std::ostream* os) { *os << c.name; }
    float headingDeg;
    std::vector<ExpectedPanel> panels;
};

class PanoramaHeadingTest : public PanoramaDrawTest, public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(PanoramaHeadingTest, DrawsThePanelsTheHeadingFacesAcrossTheScreen) {
    givePanels();
    panorama->panoramaSetHeading(GetParam().headingDeg);
    const std::vector<DrawnPanel> drawn = drawAndRead();
    const std::vector<ExpectedPanel>& want = GetParam().panels;
    ASSERT_EQ(drawn.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        expectPanel(drawn[i], want[i], kLevelTop, kLevelBottom);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Headings, PanoramaHeadingTest,
    ::testing::Values(
        // The view's left edge at 90 - 27 = 63 degrees: 0.05 into the second panel.
        HeadingCase{"east_within_the_second_panel", 90.0f, {{1, 0.0f, 640.0f, 0.05f, 0.95f}}},
        // Left edge at 323 degrees, 0.3833 into the sixth panel; the view wraps into the
        // first, which takes over at (1 - 0.3833) x 640 / 0.9.
        HeadingCase{"350_wraps_from_the_sixth_to_the_first",
                    350.0f,
                    {{5, 0.0f, 438.5185f, 0.383333f, 1.0f - kTexel}, {0, 438.5185f, 640.0f, kTexel, 0.283333f}}},
        // Left edge at -27 degrees, that is 333: 0.55 into the sixth panel.
        HeadingCase{"north_across_the_seam",
                    0.0f,
                    {{5, 0.0f, 320.0f, 0.55f, 1.0f - kTexel}, {0, 320.0f, 640.0f, kTexel, 0.45f}}},
        // Left edge at 243 degrees: 0.05 into the fifth panel.
        HeadingCase{"west_within_the_fifth_panel", 270.0f, {{4, 0.0f, 640.0f, 0.05f, 0.95f}}},
        // A heading beyond a whole turn faces where its remainder does.
        HeadingCase{"a_turn_and_east", 450.0f, {{1, 0.0f, 640.0f, 0.05f, 0.95f}}}),
    [](const ::testing::TestParamInfo<HeadingCase>& info) { return info.param.name; });

TEST_F(PanoramaDrawTest, PitchMovesTheRowsShownWithinThePictures) {
    givePanels();
    panorama->panoramaSetHeading(90.0f);
    struct PitchCase {
        float pitchDeg;
        float vTop;
    };
    // At the top of the range the view shows the pictures' top rows, at the bottom their
    // bottom rows, and 20 degrees up lies a fifth of the range above the middle.
    for (const PitchCase& c : {PitchCase{50.0f, 0.0f}, PitchCase{-50.0f, 0.595f}, PitchCase{20.0f, 0.2975f - 0.2f}}) {
        SCOPED_TRACE(c.pitchDeg);
        panorama->panoramaSetPitch(c.pitchDeg);
        const std::vector<DrawnPanel> drawn = drawAndRead();
        ASSERT_EQ(drawn.size(), 1u);
        expectPanel(drawn[0], {1, 0.0f, 640.0f, 0.05f, 0.95f}, c.vTop, c.vTop + 0.405f);
    }
}

TEST_F(PanoramaDrawTest, MissingPanelsAreLeftOutAndWithoutTheFirstNothingIsDrawn) {
    // Without the sixth, heading 350 shows only the first panel's part.
    givePanels(0x1F);
    panorama->panoramaSetHeading(350.0f);
    std::vector<DrawnPanel> drawn = drawAndRead();
    ASSERT_EQ(drawn.size(), 1u);
    expectPanel(drawn[0], {0, 438.5185f, 640.0f, kTexel, 0.283333f}, kLevelTop, kLevelBottom);

    givePanels(0x3E);
    EXPECT_EQ(panorama->panelElement(0), nullptr);
    EXPECT_NE(panorama->panelElement(1), nullptr);
    panorama->panoramaSetHeading(90.0f);
    drawn = drawAndRead();
    EXPECT_TRUE(drawn.empty());
}

TEST_F(PanoramaDrawTest, DrawsInsideAnOpenSceneAndLeavesItOpen) {
    givePanels();
    panorama->panoramaSetHeading(350.0f);
    ASSERT_EQ(device().beginScene(), S_OK);
    EXPECT_EQ(drawAndRead().size(), 2u);
    EXPECT_EQ(device().endScene(), S_OK) << "the caller's scene is still open";
}

}  // namespace
}  // namespace world
