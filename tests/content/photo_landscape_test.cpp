// The photo landscape of the data folder, as the build writes it, loaded through the
// photo landscape loader on the recording renderer with its pictures and sounds loaded
// for real: its backdrop of six panels in both sets, whose horizon lies where the scene
// file's fraction puts it and whose panels join all the way round, its flat field and
// its sounds.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/image/texture.h"
#include "engine/mesh/layer_textures.h"
#include "engine/render/render_state_layer.h"
#include "engine/render/renderer.h"
#include "engine/sound/sound_system.h"
#include "platform/audio/null_audio_device.h"
#include "platform/window/window.h"
#include "tests/support/recording_renderer.h"
#include "world/landscape/landscape_integrity.h"
#include "world/photo/panorama_backdrop.h"
#include "world/photo/photo_landscape_loader.h"

namespace {

// The fixture builds a renderer, a texture layer and a sound system on recording and null devices,
// and its load() runs the program's loader with a scene maker that hands over those same objects.
// One test runs the integrity check on the scene file, one reads the loaded scene's field, start
// lists and sounds, and a parameterised one samples the panels' pixels for each panel set. The
// scene a test receives is a local, so it is destroyed before the fixture members it was built on.
constexpr const char* kName = "Larkfield";

// An unset variable fails the test but still yields an empty folder, because gtest's fatal ASSERT
// macros cannot be used in a function that returns a value.
sys::ContentFolder photoFolder() {
    const char* data = std::getenv("QX_DATA_DIR");
    if (data == nullptr) {
        ADD_FAILURE() << "QX_DATA_DIR does not name the data folder";
        return {};
    }
    return sys::ContentFolder(std::filesystem::path(data) / "landscapes" / "photo" / kName);
}

// Red sits in bits 16 to 23 of a packed pixel, green in bits 8 to 15 and blue in the lowest byte,
// so 0xFF336699 gives a red of 0x33 = 51. The signed result lets a caller add a margin without
// wrapping at 255.
int red(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int blue(std::uint32_t c) { return static_cast<int>(c & 0xFF); }

class PhotoLandscapeContentTest : public ::testing::Test {
protected:
    // Each step uses the one before: the state layer is made from the started renderer, and the
    // textures from the state layer. The sound check is an EXPECT because ASSERT cannot return
    // from a constructor.
    PhotoLandscapeContentTest() {
        testsupport::startRecordingRenderer(renderer);
        states = std::make_unique<render::RenderStateLayer>(renderer);
        textures = std::make_unique<mesh::LayerTextures>(*states, photoFolder());
        EXPECT_EQ(sounds.initSoundSystem(), S_OK);
    }

    // A failed load is recorded here with the loader's error text, but does not end the test, so
    // callers must check the pointer before they use the scene.
    std::unique_ptr<world::Scene> load(std::int32_t panelSet = 0) {
        world::SceneSettings settings;
        settings.photoPanelSet = panelSet;
        settings.effectsVolume = 80;
        // The maker reads the renderer and textures through `this`, so it must not be called after
        // the fixture is gone. The second maker stays empty.
        world::LandscapeMakers makers{[this](const world::SceneSettings& s, const sys::ContentFolder& landscape) {
                                          return std::make_unique<world::Scene>(
                                              s, world::SceneGraphics{renderer.deviceContext(), *textures}, landscape);
                                      },
                                      {}};
        std::unique_ptr<world::Scene> scene;
        std::string error;
        EXPECT_EQ(world::loadPhotoLandscape(scene, photoFolder(), std::string(kName) + ".scn", settings, &sounds,
                                            renderer, makers, error),
                  S_OK)
            << error;
        return scene;
    }

    window::NullWindow window{64, 64};
    // Takes the address of `window`, which therefore has to be declared first: members are built
    // in declaration order and destroyed in reverse.
    render::Renderer renderer{&window};
    std::unique_ptr<render::RenderStateLayer> states;
    std::unique_ptr<mesh::LayerTextures> textures;
    sound::SoundSystem sounds{std::make_unique<audio::NullAudioDevice>()};
};

TEST_F(PhotoLandscapeContentTest, PassesItsIntegrityTest) {
    std::string error;
    EXPECT_TRUE(world::checkLandscapeIntegrity(photoFolder(), std::string(kName) + ".scn", error)) << error;
}

TEST_F(PhotoLandscapeContentTest, LoadsWithAFlatFieldItsStartsAndSounds) {
    const std::unique_ptr<world::Scene> scene = load();
    ASSERT_NE(scene, nullptr);
    EXPECT_FLOAT_EQ(scene->landscapeRadius, 800.0f);
    ASSERT_EQ(scene->objectCount(), 1);
    EXPECT_EQ(scene->object(0)->type, world::ObjectType::TerSquare);
    EXPECT_NE(scene->object(0)->mesh, nullptr) << world::kPhotoGroundMeshName;
    const world::GroundGrid* ground = scene->groundGrid();
    ASSERT_NE(ground, nullptr);
    EXPECT_FLOAT_EQ(ground->minX(), -800.0f);
    EXPECT_FLOAT_EQ(ground->maxZ(), 800.0f);
    // Samples (-700, -350), (0, 0) and (333, 166.5), all inside the field's 800 either way, with
    // about a hundredth of a unit allowed for rounding.
    for (const float x : {-700.0f, 0.0f, 333.0f}) EXPECT_NEAR(scene->surfaceHeightAt(x, 0.5f * x), 0.0f, 0.011f) << x;
    EXPECT_EQ(ground->bumpSize(), 256) << "bumpmap.bmp";
    for (const world::StartPointList& list : scene->startLists) EXPECT_EQ(list.count, 1);
    for (const std::int32_t index : scene->standardSoundIndices) {
        // Fatal, so that a negative index never reaches the sound lookup below.
        ASSERT_GE(index, 0);
        EXPECT_NE(scene->sceneSound(index)->sound, nullptr) << "the effect sounds are in the sounds folder";
    }
}

// `side` is both the width and the height expected of the set's pictures, in pixels.
struct PanelSetCase {
    std::int32_t panelSet;
    int side;
};

class PhotoPanelsContentTest : public PhotoLandscapeContentTest, public ::testing::WithParamInterface<PanelSetCase> {};

TEST_P(PhotoPanelsContentTest, ShowTheHorizonAtItsFractionAndJoinAllRound) {
    const std::unique_ptr<world::Scene> scene = load(GetParam().panelSet);
    ASSERT_NE(scene, nullptr);
    world::PanoramaBackdrop& panorama = *scene->panorama;
    EXPECT_FLOAT_EQ(panorama.fieldOfView(), 54.0f);
    EXPECT_FLOAT_EQ(panorama.maximumPitch(), 66.0f);
    const int side = GetParam().side;
    // This pass checks all the pictures before the next loop dereferences them; a null one ends
    // the test here.
    for (int i = 0; i < world::kPanoramaPanels; ++i) {
        image::Texture* picture = panorama.panelPicture(i);
        ASSERT_NE(picture, nullptr) << i;
        EXPECT_EQ(picture->textureWidth(), side);
        EXPECT_EQ(picture->textureHeight(), side);
    }
    // Sky above the horizon, two thirds down the pictures, grass below it.
    const int horizonRow = static_cast<int>(0.66f * static_cast<float>(side));
    // For a side of 512 the horizon row is 337, and the samples lie 51 rows away at 286 and 388;
    // for 256 it is 168, with samples at 143 and 193. The distance keeps them off the horizon line
    // itself.
    for (int i = 0; i < world::kPanoramaPanels; ++i) {
        SCOPED_TRACE(i);
        image::Texture& picture = *panorama.panelPicture(i);
        // The modulo pairs the last panel with the first, so the closing seam is checked too. Both
        // pictures are locked together for the comparison and unlocked at the end of the round,
        // since the next round locks `next` again as its own picture.
        image::Texture& next = *panorama.panelPicture((i + 1) % world::kPanoramaPanels);
        ASSERT_EQ(picture.lockTexture(), S_OK);
        ASSERT_EQ(next.lockTexture(), S_OK);
        for (int x = 0; x < side; x += side / 8) {
            const std::uint32_t sky = picture.getPixel(x, horizonRow - side / 10);
            EXPECT_GT(blue(sky), red(sky)) << "sky at column " << x;
            const std::uint32_t grass = picture.getPixel(x, horizonRow + side / 10);
            EXPECT_GT(green(grass), blue(grass) + 20) << "grass at column " << x;
        }
        // The last column of a panel and the first of the next show neighbouring headings.
        for (int y = 0; y < side; y += side / 16) {
            // Sixteen rows are compared per seam, and each colour channel may differ by up to 24
            // of 255, so the edges need not be identical.
            const std::uint32_t a = picture.getPixel(side - 1, y);
            const std::uint32_t b = next.getPixel(0, y);
            EXPECT_NEAR(red(a), red(b), 24) << "row " << y;
            EXPECT_NEAR(green(a), green(b), 24) << "row " << y;
            EXPECT_NEAR(blue(a), blue(b), 24) << "row " << y;
        }
        (void)next.unlockTexture();
        (void)picture.unlockTexture();
    }
}

// The name depends only on whether the set is 0. A third case needs a name of its own, because
// gtest requires unique names within a suite.
INSTANTIATE_TEST_SUITE_P(Sets, PhotoPanelsContentTest,
                         ::testing::Values(PanelSetCase{0, 512}, PanelSetCase{1, 256}),
                         [](const auto& info) { return info.param.panelSet == 0 ? "L_panels" : "numbered_panels"; });

}  // namespace
