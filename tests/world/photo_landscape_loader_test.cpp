// Photo landscapes read into a Scene: the field's extent from its size, the light, fog
// and background, the backdrop's values and panels of either panel set, the ground
// square and its grid, the start points, the shadow levels that follow from the
// backdrop, and the files that break the loader or only leave a part out.

#include "world/photo/photo_landscape_loader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/recording_renderer.h"
#include "tests/world/photo_rig.h"
#include "tests/world/scene_rig.h"
#include "world/photo/panorama_backdrop.h"
#include "world/terrain/terrain_square.h"

namespace world {
namespace {

using testrig::PhotoScene;

// The loader on the recording renderer, whose back buffer takes the desktop's format.
class PhotoRig {
public:
    static constexpr const char* kName = testrig::PhotoFolder::kName;

    // The renderer is started first, since the device handed to the textures comes from it. The
    // desktop format sets the back buffer's format and, through that, the format the panels are
    // loaded in.
    explicit PhotoRig(gfx::Format desktop = gfx::Format::X8R8G8B8) {
        gfx::RecordingSystem::Adapter adapter;
        adapter.desktop.format = desktop;
        testsupport::startRecordingRenderer(
            renderer, std::make_unique<gfx::RecordingSystem>(std::vector<gfx::RecordingSystem::Adapter>{adapter}));
        textures.device = renderer.device();
    }

    [[nodiscard]] sys::ContentFolder folder() const { return files.folder(); }
    void write(const std::string& relative, const std::string& contents) const { files.write(relative, contents); }
    // The scene file, a field of 200 m each way 2 m up, both panel sets (16 and 8 texels a
    // side, the first set's panels told apart by their blue) and the bumps.
    void writeField(const PhotoScene& scene = {}) {
        files.writeScene(scene);
        files.writeGround(*renderer.device(), textures, 100.0f, 2.0f);
        for (int i = 0; i < kPanoramaPanels; ++i) {
            files.writePicture(photoPanelName(0, i), d3dx::ArgbImage(16, 16, 0xFF102030u + static_cast<std::uint32_t>(i)));
            files.writePicture(photoPanelName(1, i), d3dx::ArgbImage(8, 8, 0xFF405060u));
        }
        files.writePicture("bumpmap.bmp", d3dx::ArgbImage(16, 16, 0xFF808080u));
    }

    // Leaves the status and error text in the rig, so a test can read them after a null return.
    // Clearing makeScene beforehand makes the scene maker return null, which is how that failure
    // is reached.
    std::unique_ptr<Scene> load(const SceneSettings& settings = {}) {
        std::unique_ptr<Scene> scene;
        status = files.load(scene, renderer, textures, settings, error, makeScene);
        return scene;
    }

    // The renderer is given the window's address, so the window is declared first and destroyed
    // last. Tests declare the rig ahead of the scene for the same reason: the scene is made on
    // this renderer and these textures.
    window::NullWindow window{64, 48};
    render::Renderer renderer{&window};
    testrig::CountingTextures textures;
    testrig::PhotoFolder files;
    bool makeScene = true;
    std::string error;
    Status status = S_OK;
};

TEST(PhotoLandscape, LoadsTheFieldWithItsBackdropGroundAndStarts) {
    PhotoRig rig;
    rig.writeField();
    std::unique_ptr<Scene> scene = rig.load();
    ASSERT_NE(scene, nullptr) << rig.error;
    EXPECT_EQ(rig.status, S_OK);

    // The size of 500 sets the field's extent, its grids and its clip distances.
    EXPECT_FLOAT_EQ(scene->landscapeRadius, 500.0f) << "the ground's own extent does not replace the size";
    // 500 squared. In x and z the box and grids below run from -2 x 500 to 2 x 500, so each is
    // 2000 across and the 10 cells a side are 200 m wide. The far clip is 2 x 500 and the view
    // distance 4 x 500.
    EXPECT_FLOAT_EQ(scene->landscapeRadiusMeasure, 250000.0f);
    EXPECT_EQ(scene->boxOrigin, (d3dx::Vector3{-1000, -1, -1000}));
    EXPECT_EQ(scene->boxSize, (d3dx::Vector3{2000, 1000, 2000}));
    EXPECT_EQ(scene->gridOrigin, (d3dx::Vector2{-1000, -1000}));
    EXPECT_EQ(scene->gridSize, (d3dx::Vector2{2000, 2000}));
    EXPECT_EQ(scene->gridColumns, 10);
    EXPECT_EQ(scene->gridRows, 10);
    EXPECT_FLOAT_EQ(scene->nearClip, 0.1f);
    EXPECT_FLOAT_EQ(scene->farClip, 1000.0f);
    EXPECT_FLOAT_EQ(scene->viewDistance, 2000.0f);
    EXPECT_EQ(scene->ambientColour, 0xFF606060u);
    EXPECT_EQ(scene->light.position, (d3dx::Vector3{1000, 2000, 3000}));
    EXPECT_EQ(scene->light.specular, (d3dx::Vector3{0.5f, 0.4f, 0.3f}));
    EXPECT_EQ(scene->fogColour, 0xFFCCCCEEu);
    EXPECT_FLOAT_EQ(scene->fogEnd, 5000.0f);
    EXPECT_EQ(scene->backgroundColour, 0xFF112233u);

    ASSERT_TRUE(scene->hasPanorama());
    const PanoramaBackdrop& panorama = *scene->panorama;
    EXPECT_FLOAT_EQ(panorama.fieldOfView(), 54.0f);
    // The horizon splits the vertical extent: 0.66 of the 100 lies above it and the remaining 0.34
    // below, giving 66 and -34.
    EXPECT_FLOAT_EQ(panorama.minimumPitch(), -34.0f);
    EXPECT_FLOAT_EQ(panorama.maximumPitch(), 66.0f);
    EXPECT_EQ(panorama.panelRenderer(), &rig.renderer);
    for (int i = 0; i < kPanoramaPanels; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(panorama.panelPicture(i), nullptr);
        EXPECT_EQ(panorama.panelPicture(i)->textureWidth(), 16) << "the L panels";
        // The preferred format on an X8R8G8B8 back buffer.
        EXPECT_EQ(panorama.panelPicture(i)->textureFormat(), pixel::Format::A8R8G8B8);
        ASSERT_NE(panorama.panelElement(i), nullptr);
        EXPECT_EQ(panorama.panelElement(i)->texture(), panorama.panelPicture(i));
    }

    // The ground square over "ground.x", the only object, which the ground grid is built
    // from and the backdrop hides.
    ASSERT_EQ(scene->objectCount(), 1);
    const auto* ground = dynamic_cast<const TerrainSquare*>(scene->object(0));
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->modelName, kPhotoGroundMeshName);
    EXPECT_NE(ground->mesh, nullptr);
    EXPECT_EQ(ground->scene, static_cast<SceneServices*>(scene.get()));
    ASSERT_NE(scene->groundGrid(), nullptr);
    // The ground grid takes its bounds from the mesh, which reaches 100 m from the middle, and not
    // from the 500 of the scene file.
    EXPECT_FLOAT_EQ(scene->groundGrid()->minX(), -100.0f);
    EXPECT_FLOAT_EQ(scene->groundGrid()->maxZ(), 100.0f);
    EXPECT_NEAR(scene->surfaceHeightAt(30.0f, -40.0f), 2.0f, 0.02f) << "the field's height, give or take the bumps";
    EXPECT_GT(scene->groundGrid()->bumpSize(), 0) << "bumpmap.bmp of the landscape folder";
    EXPECT_NE(scene->cullTree, nullptr);
    EXPECT_NE(scene->staticGrid, nullptr);
    EXPECT_NE(scene->dynamicGrid, nullptr);

    // The scene file names no start points, so each list holds the same single default: 4 m along
    // z, looking along +z and flagged as a ground start.
    for (std::int32_t list = 0; list < kStartLists; ++list) {
        SCOPED_TRACE(list);
        const StartPointList& starts = scene->startLists[static_cast<std::size_t>(list)];
        ASSERT_EQ(starts.count, 1);
        EXPECT_EQ(starts.points[0].position, (d3dx::Vector3{0, 0, 4}));
        EXPECT_EQ(starts.points[0].direction, (d3dx::Vector3{0, 0, 1}));
        EXPECT_TRUE(starts.points[0].groundStart);
    }
    for (const std::int32_t index : scene->standardSoundIndices) EXPECT_GE(index, 0);
    EXPECT_EQ(scene->currentFolder().path(), rig.folder().path());
}

TEST(PhotoLandscape, ObjectsOfAPhotoLandscapeTakeTheFartherReachingShadowLevels) {
    PhotoRig rig;
    rig.writeField();
    std::unique_ptr<Scene> photo = rig.load();
    ASSERT_NE(photo, nullptr) << rig.error;
    std::unique_ptr<Scene> plain = std::make_unique<Scene>(SceneSettings{}, SceneGraphics{rig.renderer.deviceContext(), rig.textures});

    // An object of radius 1 whose squared distance is 32000: level 1 over a photo field,
    // too far for any shadow elsewhere.
    for (Scene* scene : {photo.get(), plain.get()}) {
        std::unique_ptr<SceneObject> object = std::make_unique<SceneObject>();
        SceneObject& caster = *object;
        // The reference is taken before addObject gets the pointer, so the object can still be
        // reached if the scene takes it over.
        caster.scene = scene;
        caster.boundCentre = {0, 0, 0};
        caster.boundRadius = 1.0f;
        caster.boundRadiusSq = 1.0f;
        ASSERT_TRUE(scene->addObject(object));
        // The distance goes first, because the shadow level is chosen from it. The viewpoint lies
        // about 178.9 m along x from a centre at the origin, which squares to 32000.
        caster.updateDistanceKey({std::sqrt(32000.0f), 0, 0});
        caster.selectShadowLod();
        EXPECT_EQ(caster.shadowLod, scene == photo.get() ? 1 : -1);
    }
}

struct PanelSetCase {
    const char* name;
    // Found by argument-dependent lookup, so a failing case is printed by its name instead of as
    // raw bytes.
    friend void PrintTo(const PanelSetCase& c, std::ostream* os) { *os << c.name; }
    // The setting's value, which is not the index given to photoPanelName: the value 2 loads the
    // pictures written under index 1, and 0 those under index 0.
    std::int32_t panelSet;
    gfx::Format backBuffer;
    int side;
    pixel::Format format;
};

class PhotoPanelSetTest : public ::testing::TestWithParam<PanelSetCase> {};

// The bitmaps on disk are 24-bit in every case, so the texture format follows from the back buffer
// alone.
TEST_P(PhotoPanelSetTest, LoadsThePanelsOfTheSetInTheFormatTheBackBufferAsks) {
    PhotoRig rig(GetParam().backBuffer);
    rig.writeField();
    SceneSettings settings;
    settings.photoPanelSet = GetParam().panelSet;
    std::unique_ptr<Scene> scene = rig.load(settings);
    ASSERT_NE(scene, nullptr) << rig.error;
    for (int i = 0; i < kPanoramaPanels; ++i) {
        const image::Texture* picture = scene->panorama->panelPicture(i);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->textureWidth(), GetParam().side);
        EXPECT_EQ(picture->textureFormat(), GetParam().format);
    }
}

// On the R5G6B5 back buffer the same 16-texel pictures come out as R5G6B5 textures. Each name
// becomes part of a test name, so it has to be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Sets, PhotoPanelSetTest,
    ::testing::Values(PanelSetCase{"L_panels", 0, gfx::Format::X8R8G8B8, 16, pixel::Format::A8R8G8B8},
                      PanelSetCase{"numbered_panels", 2, gfx::Format::X8R8G8B8, 8, pixel::Format::A8R8G8B8},
                      PanelSetCase{"sixteen_bit_back_buffer", 0, gfx::Format::R5G6B5, 16, pixel::Format::R5G6B5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhotoLandscape, APanelOrGroundThatDoesNotLoadIsLeftOut) {
    PhotoRig rig;
    PhotoScene wide;
    // A field of view of 75 is accepted but held to 60. With the horizon at 0.5, half of the
    // extent of 90 lies on each side of it, hence -45 and 45.
    wide.backdrop = "HORIZON 0.5\nFOV 75\nEXTENT 90\n";
    rig.writeField(wide);
    // The damage is done after the whole field is written, or writeField would restore the files.
    // One panel is missing and one is there but unreadable, to cover both ways a picture can fail.
    rig.files.remove("L1.bmp");
    rig.write("L4.bmp", "not a picture");
    rig.files.remove(kPhotoGroundMeshName);
    std::unique_ptr<Scene> scene = rig.load();
    ASSERT_NE(scene, nullptr) << rig.error;

    const PanoramaBackdrop& panorama = *scene->panorama;
    EXPECT_FLOAT_EQ(panorama.fieldOfView(), 60.0f) << "no wider than one panel";
    EXPECT_FLOAT_EQ(panorama.minimumPitch(), -45.0f);
    EXPECT_FLOAT_EQ(panorama.maximumPitch(), 45.0f);
    for (int i = 0; i < kPanoramaPanels; ++i) {
        // Panel file names count from 1 and indices from 0, so L1.bmp is panel 0 and L4.bmp panel
        // 3.
        const bool missing = i == 0 || i == 3;
        EXPECT_EQ(panorama.panelPicture(i) == nullptr, missing) << i;
        EXPECT_EQ(panorama.panelElement(i) == nullptr, missing) << i;
    }
    ASSERT_EQ(scene->objectCount(), 1);
    // The ground square stays in the scene without a mesh. The surface height then falls back to
    // 0, while the radius still comes from the scene file.
    EXPECT_EQ(scene->object(0)->mesh, nullptr);
    EXPECT_FLOAT_EQ(scene->landscapeRadius, 500.0f);
    EXPECT_FLOAT_EQ(scene->surfaceHeightAt(30.0f, -40.0f), 0.0f);
}

struct BrokenCase {
    const char* name;
    friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }
    // Runs on a complete field, so the one thing it changes is the sole cause of the failure.
    std::function<void(PhotoRig&)> breakIt;
    Status status;
    const char* errorPart;
};

class PhotoLandscapeBrokenTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(PhotoLandscapeBrokenTest, GivesNoSceneAndSaysWhy) {
    PhotoRig rig;
    rig.writeField();
    GetParam().breakIt(rig);
    EXPECT_EQ(rig.load(), nullptr);
    EXPECT_EQ(rig.status, GetParam().status);
    EXPECT_NE(rig.error.find(GetParam().errorPart), std::string::npos) << rig.error;
}

// Replaces only the scene file; the ground, panels and bumps written earlier stay in place.
void writeScene(PhotoRig& rig, const PhotoScene& scene) { rig.files.writeScene(scene); }

INSTANTIATE_TEST_SUITE_P(
    Files, PhotoLandscapeBrokenTest,
    ::testing::Values(
        BrokenCase{"no_scene_file",
                   [](PhotoRig& rig) { rig.files.remove("Field.scn"); },
                   STATUS_FILE_NOT_FOUND, "Field.scn"},
        BrokenCase{"ends_before_the_backdrop",
                   [](PhotoRig& rig) {
                       // The text stops right after the FOV keyword, so the horizon has been read
                       // and the error names the value that is lacking.
                       PhotoScene s;
                       s.backdrop = "HORIZON 0.66\nFOV";
                       writeScene(rig, s);
                   },
                   E_FAIL, "field of view"},
        BrokenCase{"light_not_a_number",
                   [](PhotoRig& rig) {
                       PhotoScene s;
                       s.light = "AMBIENT FF606060\nLIGHTPOS 1000 x 3000\n";
                       writeScene(rig, s);
                   },
                   E_FAIL, "light position"},
        BrokenCase{"size_zero",
                   [](PhotoRig& rig) {
                       // Zero parses as a number and is refused for its value: the extent, the
                       // grids and the far clip are derived from the size.
                       PhotoScene s;
                       s.size = "SIZE 0\n";
                       writeScene(rig, s);
                   },
                   E_FAIL, "landscape size"},
        BrokenCase{"field_of_view_negative",
                   [](PhotoRig& rig) {
                       // A negative angle is refused, unlike one that is too wide, which is
                       // reduced to 60.
                       PhotoScene s;
                       s.backdrop = "HORIZON 0.66\nFOV -54\nEXTENT 100\n";
                       writeScene(rig, s);
                   },
                   E_FAIL, "field of view"},
        BrokenCase{"no_vertical_extent",
                   [](PhotoRig& rig) {
                       // With an extent of 0 both pitch limits would be 0 wherever the horizon
                       // lies.
                       PhotoScene s;
                       s.backdrop = "HORIZON 0.66\nFOV 54\nEXTENT 0\n";
                       writeScene(rig, s);
                   },
                   E_FAIL, "vertical extent"},
        BrokenCase{"no_scene_made", [](PhotoRig& rig) { rig.makeScene = false; }, E_FAIL, "no scene"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace world
