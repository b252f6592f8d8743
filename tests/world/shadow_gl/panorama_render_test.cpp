// The panorama backdrop drawn for real: six pictures whose red tells the panel, whose
// green runs across and whose blue runs down each picture, seen at a known heading and
// pitch, must fill the screen with the panels and the parts of them that the heading
// faces, drawn alone and as the frame of a photo landscape loaded from its folder.

#include "world/photo/panorama_backdrop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "tests/world/photo_rig.h"
#include "tests/world/shadow_gl/world_gl_rig.h"
#include "world/scene/scene.h"

namespace world {
namespace {

using gltest::argb;

constexpr int kSide = 64;

// Panel p's texel (x, y): red 40 x (p + 1), green 4x + 2, blue 4y + 2.
int panelRed(int panel) { return 40 * (panel + 1); }

class PanoramaRenderTest : public gltest::WorldGlFixture {
protected:
    void releaseObjects() override { panorama.reset(); }

    void givePanels() {
        PanoramaPictures pictures;
        for (int p = 0; p < kPanoramaPanels; ++p) {
            auto texture = gltest::colourTexture(device(), kSide, kSide, [p](int x, int y) {
                return argb(255, static_cast<std::uint8_t>(panelRed(p)), static_cast<std::uint8_t>(4 * x + 2),
                            static_cast<std::uint8_t>(4 * y + 2));
            });
            ASSERT_NE(texture, nullptr);
            pictures[static_cast<std::size_t>(p)] = std::make_unique<image::Texture>(std::move(texture), device());
        }
        panorama->panoramaSetPanels(std::move(pictures), *renderer);
    }

    void drawAt(float headingDeg, float pitchDeg) {
        panorama->panoramaSetHeading(headingDeg);
        panorama->panoramaSetPitch(pitchDeg);
        clear(argb(255, 0, 0, 0));
        ASSERT_EQ(states->beginScene(), S_OK);
        ASSERT_EQ(panorama->panoramaDraw(*renderer), S_OK);
        ASSERT_EQ(states->endScene(), S_OK);
    }

    std::unique_ptr<PanoramaBackdrop> panorama = panoramaCreate();
};

// Where a screen pixel should sample: which panel and which texel of it.
struct Sample {
    std::uint32_t x, y;
    int panel;
    int texelX, texelY;
};

void expectSample(std::uint32_t colour, const Sample& s) {
    SCOPED_TRACE(::testing::Message() << "pixel (" << s.x << ", " << s.y << ")");
    EXPECT_NEAR(gltest::red(colour), panelRed(s.panel), 2) << "the panel";
    // Filtering blends neighbouring texels: within two texels across and down.
    EXPECT_NEAR(gltest::green(colour), 4 * s.texelX + 2, 8) << "across the picture";
    EXPECT_NEAR(gltest::blue(colour), 4 * s.texelY + 2, 8) << "down the picture";
}

TEST_F(PanoramaRenderTest, AHeadingOf350ShowsTheSixthPanelThenTheFirst) {
    givePanels();
    drawAt(350.0f, 0.0f);
    // The view's left edge lies 0.3833 into the sixth panel; the first takes over at
    // (1 - 0.3833) x 64 / 0.9 = 43.9 pixels. On a square screen the view shows 0.54 of
    // the pictures' height, rows 0.23 to 0.77 at pitch 0.
    for (const Sample& s : {Sample{2, 32, 5, 26, 32}, Sample{30, 32, 5, 51, 32}, Sample{50, 32, 0, 6, 32},
                            Sample{62, 32, 0, 16, 32}, Sample{30, 2, 5, 51, 16}, Sample{30, 61, 5, 51, 48}}) {
        expectSample(pixel(s.x, s.y), s);
    }
}

TEST_F(PanoramaRenderTest, LookingUpEastShowsTheTopOfTheSecondPanel) {
    givePanels();
    drawAt(90.0f, 50.0f);
    // One panel from 0.05 to 0.95 across; at the top of the pitch range rows 0 to 0.54.
    for (const Sample& s : {Sample{1, 1, 1, 4, 0}, Sample{32, 32, 1, 32, 17}, Sample{62, 62, 1, 59, 33}}) {
        expectSample(pixel(s.x, s.y), s);
    }
}


// The whole frame of a photo landscape loaded from its folder: the backdrop takes its own
// projection over whatever the caller set, turns to the camera's heading and fills the
// screen, with the ground square under the eye hidden behind it.
class PhotoFrameRenderTest : public gltest::WorldGlFixture {
protected:
    void releaseObjects() override { scene.reset(); }

    testrig::PhotoFolder files;
    std::unique_ptr<Scene> scene;
};

TEST_F(PhotoFrameRenderTest, TheFrameShowsThePanelsTheCameraHeadsFor) {
    files.writeScene({});
    files.writeGround(device(), textures, 100.0f, 0.0f);
    for (int p = 0; p < kPanoramaPanels; ++p) {
        d3dx::ArgbImage picture(kSide, kSide);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                picture.pixels[static_cast<std::size_t>(y * kSide + x)] =
                    argb(255, static_cast<std::uint8_t>(panelRed(p)), static_cast<std::uint8_t>(4 * x + 2),
                         static_cast<std::uint8_t>(4 * y + 2));
            }
        }
        files.writePicture(photoPanelName(0, p), picture);
    }
    std::string error;
    ASSERT_EQ(files.load(scene, *renderer, textures, SceneSettings{}, error), S_OK) << error;
    ASSERT_EQ(scene->objectCount(), 1) << "the ground square";

    const float headingRad = 350.0f * 0.017453292f;
    const d3dx::Vector3 eye{0.0f, 1.7f, 0.0f};
    const d3dx::Vector3 direction{std::sin(headingRad), 0.0f, std::cos(headingRad)};
    ASSERT_EQ(states->setProjection(d3dx::matrixPerspectiveFovLH(1.5707964f, 1.0f, 1.0f, 100.0f)), S_OK);
    clear(argb(255, 0, 0, 0));
    ASSERT_EQ(states->beginScene(), S_OK);
    scene->renderView(*layer, d3dx::matrixLookAtLH(eye, eye + direction, {0, 1, 0}), eye, eye + direction, direction);
    ASSERT_EQ(states->endScene(), S_OK);

    EXPECT_NEAR(scene->panorama->heading(), 350.0f, 0.01f);
    // Across as the backdrop drawn alone at heading 350. Down, the file's horizon fraction
    // puts the horizon, where the camera looks, 0.66 down the pictures: rows 0.39 to 0.93
    // are shown, the lowest ones over the ground square.
    for (const Sample& s : {Sample{2, 32, 5, 26, 42}, Sample{30, 32, 5, 51, 42}, Sample{50, 32, 0, 6, 42},
                            Sample{62, 32, 0, 16, 42}, Sample{30, 2, 5, 51, 26}, Sample{30, 61, 5, 51, 57},
                            Sample{56, 62, 0, 11, 58}}) {
        expectSample(pixel(s.x, s.y), s);
    }
}

}  // namespace
}  // namespace world
