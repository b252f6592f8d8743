// The landscapes of the data folder, as the build writes them, loaded through the
// landscape loader on the recording renderer with the textures and sounds loaded for
// real: every file they name is there and loads, the objects stand as designed, and the
// landscape choice screen shows their pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "app/startup_data.h"
#include "engine/image/image_loader.h"
#include "engine/image/qxi_format.h"
#include "engine/mesh/layer_textures.h"
#include "engine/render/render_state_layer.h"
#include "engine/render/renderer.h"
#include "engine/sound/sound_system.h"
#include "engine/sys/dir_listing.h"
#include "platform/audio/null_audio_device.h"
#include "platform/d3dx/image.h"
#include "platform/window/window.h"
#include "screens/landscape_select_screen.h"
#include "tests/app/app_fixture.h"
#include "tests/support/recording_renderer.h"
#include "world/collision/shape_file.h"
#include "world/landscape/landscape_integrity.h"
#include "world/landscape/landscape_loader.h"
#include "world/objects/windmill.h"
#include "world/particles/particle_emitter.h"
#include "world/terrain/splat_renderer.h"

namespace {

using world::ObjectType;

// Loads each landscape under landscapes/3d of the data folder and compares the result with a
// LandscapeCase row of expected values. LandscapeContentTest holds the renderer, the texture
// source and the sound system, and its load() builds a new Scene on them for each test that needs
// one; other tests read the files directly. RecordStandIn fills in for object kinds the factory
// does not know. LandscapeChoiceTest drives the selection screen through the application's shared
// environment and startup data, which it resets afterwards. When QX_DATA_DIR is unset,
// landscapesFolder records a failure and returns an empty folder.
sys::ContentFolder landscapesFolder() {
    const char* data = std::getenv("QX_DATA_DIR");
    if (data == nullptr) {
        ADD_FAILURE() << "QX_DATA_DIR does not name the data folder";
        return {};
    }
    return sys::ContentFolder(std::filesystem::path(data) / "landscapes" / "3d");
}

// Records of kinds whose classes other subsystems register: the shared record where the
// kind has one, then the rest of the line, so that the test sees every record load.
class RecordStandIn final : public world::SceneObject {
public:
    explicit RecordStandIn(bool sharedRecord) : sharedRecord(sharedRecord) {}
    // A failure in the shared part is passed on, so a malformed record still stops the load.
    // Taking the rest of the line keeps leftover fields from being read as the start of the next
    // record.
    Status readObjectRecord(sys::TokenReader& in, world::SceneServices& services, std::string& error) override {
        if (sharedRecord) {
            const Status read = SceneObject::readObjectRecord(in, services, error);
            if (failed(read)) return read;
        }
        std::string rest;
        (void)in.line(rest);
        return S_OK;
    }

private:
    bool sharedRecord;
};

// Handed to loadLandscape as the second of the makers, which calls for kinds to be added to the
// factory.
void registerStandIns(world::ObjectFactory& factory, world::Scene&) {
    for (const ObjectType type : {ObjectType::TerSplat, ObjectType::TerSquare, ObjectType::Water, ObjectType::WaterRef,
                                  ObjectType::Pickup, ObjectType::Missile}) {
        if (factory.hasKind(static_cast<std::int32_t>(type))) continue;
        // Of the six kinds only WaterRef is taken without the shared record. The maker below
        // captures the flag by value, since it is called after this loop has ended.
        const bool shared = type != ObjectType::WaterRef;
        (void)factory.registerKind(type, [shared](const world::ObjectContext&) { return std::make_unique<RecordStandIn>(shared); });
    }
}

// The rows at the end of the suite fill this by position, so a field added or moved here has to be
// added or moved in each of them.
struct LandscapeCase {
    const char* name;
    float fieldX;
    float fieldZ;
    float fieldHeightM;
    // Compared as a whole map: a kind that is missing here but present in the scene fails the test
    // just as a wrong number does.
    std::map<ObjectType, int> counts;
    // In the order of the splat renderer's layers, as the names are compared index by index. Each
    // name also stands for two files: "grass" means grass.jpg and grassmap.jpg.
    std::vector<std::string> layers;
    // Greenvale lists six pictures for its sky box, Mars a single one for its sky dome.
    std::vector<std::string> skyPictures;
    // Shapes of the windmill body's and its rotor's collision models.
    int millShapes;
    int rotorShapes;
    // A point over the water, and its level.
    float waterX;
    float waterZ;
    float waterLevelM;
};

class LandscapeContentTest : public ::testing::TestWithParam<LandscapeCase> {
protected:
    // The order matters: the render state layer is built on the started renderer, and the texture
    // source on that layer.
    LandscapeContentTest() {
        testsupport::startRecordingRenderer(renderer);
        states = std::make_unique<render::RenderStateLayer>(renderer);
        textures = std::make_unique<mesh::LayerTextures>(*states, landscapesFolder());
        EXPECT_EQ(sounds.initSoundSystem(), S_OK);
    }

    // The case's name serves as folder name and as the stem of file names inside it: Greenvale
    // holds Greenvale.scn and GreenvaleThumb.tga.
    [[nodiscard]] sys::ContentFolder folder() const { return landscapesFolder().subfolder(GetParam().name); }

    // A failed load is reported here but does not stop the test, so callers assert that the
    // pointer is not null before they use it. The scene works on the fixture's device context and
    // textures and must not outlive the fixture; callers keep it in a local.
    std::unique_ptr<world::Scene> load() {
        world::SceneSettings settings;
        settings.terrainDetail = true;
        settings.terrainBumpMapping = true;
        settings.effectsVolume = 80;
        world::LandscapeMakers makers{
            [this](const world::SceneSettings& s, const sys::ContentFolder& landscape) {
                return std::make_unique<world::Scene>(s, world::SceneGraphics{renderer.deviceContext(), *textures},
                                                      landscape);
            },
            registerStandIns};
        std::unique_ptr<world::Scene> scene;
        std::string error;
        EXPECT_EQ(world::loadLandscape(scene, folder(), std::string(GetParam().name) + ".scn", settings, &sounds, makers,
                                       error),
                  S_OK)
            << error;
        return scene;
    }

    // Declaration order is also the order of need: the renderer takes the window's address, the
    // later members build on the renderer, and destruction runs the other way round.
    window::NullWindow window{64, 64};
    render::Renderer renderer{&window};
    std::unique_ptr<render::RenderStateLayer> states;
    std::unique_ptr<mesh::LayerTextures> textures;
    sound::SoundSystem sounds{std::make_unique<audio::NullAudioDevice>()};
};

// Checks the files on their own, without building a scene.
TEST_P(LandscapeContentTest, PassesItsIntegrityTest) {
    std::string error;
    EXPECT_TRUE(world::checkLandscapeIntegrity(folder(), std::string(GetParam().name) + ".scn", error)) << error;
}

TEST_P(LandscapeContentTest, LoadsWithTheDesignedObjects) {
    const std::unique_ptr<world::Scene> scene = load();
    ASSERT_NE(scene, nullptr);
    std::map<ObjectType, int> counts;
    // The map's index operator starts an unseen kind at zero, so each kind needs no entry
    // beforehand. Rotors are scene objects of their own and are counted too.
    for (world::SceneObject* o : scene->sceneObjects()) ++counts[o->type];
    EXPECT_EQ(counts, GetParam().counts);
    for (const world::StartPointList& list : scene->startLists) EXPECT_EQ(list.count, 6);
    // Agrees with the three ThermalObject entries in both rows.
    EXPECT_EQ(scene->thermalCount(), 3);
}

// The terrain tiles carry world coordinates in their vertices, so each must keep a zero position
// and an identity matrix; anything else would shift it away from the ground grid.
TEST_P(LandscapeContentTest, TerrainLiesInWorldCoordinatesWithItsFieldAtItsHeight) {
    const std::unique_ptr<world::Scene> scene = load();
    ASSERT_NE(scene, nullptr);
    for (world::SceneObject* o : scene->sceneObjects()) {
        if (o->type != ObjectType::TerSplat) continue;
        ASSERT_NE(o->mesh, nullptr) << o->modelName;
        EXPECT_EQ(o->position, (d3dx::Vector3{0, 0, 0})) << o->modelName;
        EXPECT_EQ(o->worldMatrix, d3dx::matrixIdentity()) << o->modelName;
    }
    const world::GroundGrid* ground = scene->groundGrid();
    ASSERT_NE(ground, nullptr);
    EXPECT_FLOAT_EQ(ground->minX(), -1024.0f);
    EXPECT_FLOAT_EQ(ground->maxX(), 1024.0f);
    EXPECT_FLOAT_EQ(ground->minZ(), -1024.0f);
    EXPECT_FLOAT_EQ(ground->maxZ(), 1024.0f);
    // The radius reaches from the centre to a corner of the 2048 by 2048 square: 1024 * 1.41421 =
    // about 1448.15.
    EXPECT_NEAR(scene->landscapeRadius, 1024.0f * std::sqrt(2.0f), 0.01f);
    const LandscapeCase& c = GetParam();
    EXPECT_NEAR(ground->groundHeightAt(c.fieldX, c.fieldZ), c.fieldHeightM, 0.01f) << "the flat field";
    // A second point 40 along x and 10 along z shows that the field is level and that the first
    // match was no chance crossing of a slope. For Greenvale it is (40, -340).
    EXPECT_NEAR(ground->groundHeightAt(c.fieldX + 40.0f, c.fieldZ + 10.0f), c.fieldHeightM, 0.01f) << "the flat field";
    // Relief to fly around: hills well above the field somewhere.
    float highest = -1e9f;
    // 41 by 41 samples, 50 apart, that stay inside the edges at 1024.
    for (float x = -1000; x <= 1000; x += 50) {
        for (float z = -1000; z <= 1000; z += 50) highest = std::max(highest, ground->groundHeightAt(x, z));
    }
    // For Greenvale some sample must exceed 24 + 80 = 104, for Mars 40 + 80 = 120.
    EXPECT_GT(highest, c.fieldHeightM + 80.0f);
    EXPECT_EQ(ground->bumpSize(), 64) << "bumpmap.bmp";
    EXPECT_NE(scene->terrainShadowTexture, nullptr) << "shadowmap.jpg";
}

TEST_P(LandscapeContentTest, SplatRendererHoldsEveryLayerWithItsTextures) {
    const std::unique_ptr<world::Scene> scene = load();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->splatRenderer, nullptr);
    // A reference into the scene, valid only while the local scene pointer holds it.
    const world::SplatRenderer& splats = *scene->splatRenderer;
    // One tile for each of the 64 TerSplat objects in the rows.
    EXPECT_EQ(splats.tileCount(), 64);
    EXPECT_NE(splats.base(), nullptr) << "basetex.jpg";
    EXPECT_NE(splats.detail(), nullptr) << "detailmap.jpg";
    EXPECT_NE(splats.terrainShadowMap(), nullptr) << "shadowmap.jpg";
    // Has to be an ASSERT: the loop below uses the same index for the expected names and would run
    // past them if the renderer held more layers.
    ASSERT_EQ(splats.layerCount(), static_cast<int>(GetParam().layers.size()));
    for (int i = 0; i < splats.layerCount(); ++i) {
        EXPECT_EQ(splats.layer(i).name, GetParam().layers[static_cast<std::size_t>(i)]);
        EXPECT_NE(splats.layer(i).texture, nullptr) << splats.layer(i).name;
        EXPECT_NE(splats.layer(i).alphaMap, nullptr) << splats.layer(i).name;
    }
}

// Covers both kinds of water with one loop. Greenvale's WaterRef lies at 8 and waterHeightAt
// returns 8; Mars has plain Water at -6, for which the scene's water height is expected to stay 0.
TEST_P(LandscapeContentTest, WaterLiesAtItsLevel) {
    const std::unique_ptr<world::Scene> scene = load();
    ASSERT_NE(scene, nullptr);
    const LandscapeCase& c = GetParam();
    int waters = 0;
    for (world::SceneObject* o : scene->sceneObjects()) {
        if (o->type != ObjectType::Water && o->type != ObjectType::WaterRef) continue;
        ++waters;
        EXPECT_FLOAT_EQ(o->position.y, c.waterLevelM);
        // Only the reflective kind is a surface the scene's water height knows.
        EXPECT_NEAR(scene->waterHeightAt({c.waterX, 0, c.waterZ}), o->type == ObjectType::WaterRef ? c.waterLevelM : 0.0f,
                    1e-4f);
    }
    // Without this count a scene with no water would pass, as the loop would check nothing.
    EXPECT_EQ(waters, 1);
    // The ground at the test point has to be below 8 - 2 = 6 in Greenvale and below -6 - 2 = -8 on
    // Mars, so the point is well away from the shore.
    EXPECT_LT(scene->groundGrid()->groundHeightAt(c.waterX, c.waterZ), c.waterLevelM - 2.0f) << "the bed lies under it";
}

TEST_P(LandscapeContentTest, StartPointsStandOnOrAboveTheTerrain) {
    const std::unique_ptr<world::Scene> scene = load();
    ASSERT_NE(scene, nullptr);
    for (std::size_t l = 0; l < scene->startLists.size(); ++l) {
        const world::StartPointList& list = scene->startLists[l];
        for (std::int32_t i = 0; i < list.count; ++i) {
            const world::StartPoint& p = list.points[static_cast<std::size_t>(i)];
            // 900 keeps each start at least 124 inside the terrain's edge at 1024, on both axes.
            EXPECT_LT(std::abs(p.position.x), 900.0f) << l << " " << i;
            EXPECT_LT(std::abs(p.position.z), 900.0f) << l << " " << i;
            const float ground = scene->surfaceHeightAt(p.position.x, p.position.z);
            // Only the flatness of the surroundings is checked for a ground start; its own height
            // is not compared. Each of two neighbours, one along x and one along z, may differ by
            // 0.2 at most.
            if (p.groundStart) {
                // On flat ground where it is put: the ground 5 m around is as high.
                EXPECT_NEAR(scene->surfaceHeightAt(p.position.x + 5.0f, p.position.z), ground, 0.2f) << l << " " << i;
                EXPECT_NEAR(scene->surfaceHeightAt(p.position.x, p.position.z + 5.0f), ground, 0.2f) << l << " " << i;
            } else {
                // A start in the air needs more than 30 of clearance over the surface right below
                // it.
                EXPECT_GT(p.position.y, ground + 30.0f) << l << " " << i;
            }
        }
    }
}

TEST_P(LandscapeContentTest, EveryWindmillHasItsRotorAndCollisionModels) {
    const std::unique_ptr<world::Scene> scene = load();
    ASSERT_NE(scene, nullptr);
    int windmills = 0;
    // Goes by index rather than over sceneObjects(), because the rotor's index is compared with
    // the windmill's own.
    for (std::int32_t i = 0; i < scene->objectCount(); ++i) {
        auto* mill = dynamic_cast<world::Windmill*>(scene->object(i));
        if (!mill) continue;
        ++windmills;
        // ASSERT for each pointer that later lines dereference, EXPECT for those only tested for
        // presence.
        ASSERT_NE(mill->rotor, nullptr);
        EXPECT_LT(mill->rotor->objectIndex, i) << "the rotor goes into the scene before its windmill";
        // The index stored in the rotor has to lead back to the same object, so that lookups by
        // index and by pointer agree.
        EXPECT_EQ(scene->object(mill->rotor->objectIndex), mill->rotor);
        EXPECT_NE(mill->mesh, nullptr);
        EXPECT_NE(mill->rotor->mesh, nullptr);
        ASSERT_NE(mill->collisionModel, nullptr);
        ASSERT_NE(mill->rotor->collisionModel, nullptr);
        // The counts differ by landscape: one body shape and two rotor shapes in Greenvale, two
        // and one on Mars.
        EXPECT_EQ(mill->collisionModel->shapeCount(), GetParam().millShapes);
        EXPECT_EQ(mill->rotor->collisionModel->shapeCount(), GetParam().rotorShapes);
    }
    // Guards against a loop that found no windmill and so checked nothing.
    EXPECT_EQ(windmills, 3);
}

TEST_P(LandscapeContentTest, EveryFileTheObjectsNameLoads) {
    const std::unique_ptr<world::Scene> scene = load();
    ASSERT_NE(scene, nullptr);
    for (world::SceneObject* o : scene->sceneObjects()) {
        const bool terrain = o->type == ObjectType::TerSplat || o->type == ObjectType::TerSquare;
        // Terrain meshes and their shape files are looked up in the terrain subfolder, those of
        // other objects in the landscape's own folder.
        const sys::ContentFolder objectFolder = terrain ? folder().subfolder("terrain") : folder();
        // Clouds and particle emitters are left out because their names do not stand for a mesh;
        // the name of a Clouds object is checked further down as a file in the landscape's folder.
        // Empty and null names mean that there is nothing to load.
        const bool namesMesh = !o->modelName.empty() && !world::isNullName(o->modelName) &&
                               o->type != ObjectType::Clouds && o->type != ObjectType::PartEmit;
        if (namesMesh) {
            EXPECT_NE(o->mesh, nullptr) << o->modelName;
        }
        if (o->mesh) {
            const auto names = o->mesh->meshMaterials();
            const auto loaded = o->mesh->meshTextures();
            // The two lists run in parallel: entry m of the textures belongs to material m. A
            // material without a texture name, or with a null name, may have no texture.
            for (std::size_t m = 0; m < names.size(); ++m) {
                if (names[m].textureFilename && !world::isNullName(*names[m].textureFilename)) {
                    EXPECT_NE(loaded[m], nullptr) << *names[m].textureFilename;
                }
            }
        }
        // Emitters are recognised by class. For their texture only the presence of the file is
        // checked here, not that it decodes.
        if (auto* emitter = dynamic_cast<world::ParticleEmitter*>(o)) {
            EXPECT_TRUE(objectFolder.exists(emitter->textureName)) << emitter->textureName;
        }
        if (o->type == ObjectType::Clouds) {
            EXPECT_TRUE(folder().exists(o->modelName)) << o->modelName;
        }
        // A shape file beside a mesh must be one the reader takes.
        if (namesMesh) {
            const std::string shapes = world::shapeFileNameFor(o->modelName);
            // A shape file is optional, so its absence is no failure; one that exists has to parse
            // against the mesh's bounds.
            if (objectFolder.exists(shapes)) {
                std::string error;
                EXPECT_NE(world::loadShapeFile(objectFolder, shapes, o->meshBounds, error), nullptr) << shapes << error;
            }
        }
    }
    // Strictly more than the standard sounds, so the landscape must add at least one of its own.
    ASSERT_GT(scene->sceneSoundCount(), world::kStandardSounds);
    for (std::int32_t i = 0; i < scene->sceneSoundCount(); ++i) {
        EXPECT_NE(scene->sceneSound(i)->sound, nullptr) << scene->sceneSound(i)->fileName;
    }
}

// Loads pictures by names written out here or built from the case, so files that no object record
// mentions are covered as well.
TEST_P(LandscapeContentTest, FixedNameFilesLoad) {
    const sys::ContentFolder f = folder();
    const image::DeviceContext& device = renderer.deviceContext();
    std::vector<std::string> pictures{"sun.qxi", "sparkle.qxi", "missileSmoke.qxi", "bulletSmoke.qxi", "watersplash.qxi",
                                      "stream.qxi", "map.tga", "preview.jpg", std::string(GetParam().name) + "Thumb.tga"};
    pictures.insert(pictures.end(), GetParam().skyPictures.begin(), GetParam().skyPictures.end());
    for (const std::string& name : pictures) {
        // Starts empty for each name, so a failed load cannot hide behind the texture before it.
        std::unique_ptr<image::Texture> t;
        EXPECT_EQ(image::loadTexture(t, device, f, name), S_OK) << name;
    }
    const sys::ContentFolder splats = f.subfolder("splats");
    for (const char* name : {"basetex.jpg", "basetex_combined.jpg"}) {
        std::unique_ptr<image::Texture> t;
        EXPECT_EQ(image::loadTexture(t, device, splats, name), S_OK) << name;
    }
    std::unique_ptr<image::Texture> detail;
    // The detail map goes through the alpha loader, unlike the base textures above.
    EXPECT_EQ(image::loadTextureAlpha(detail, device, splats, "detailmap.jpg", true, 0), S_OK);
    // Each layer needs a colour picture and an alpha map, and the map is loaded into a two-channel
    // A8L8 texture.
    for (const std::string& layer : GetParam().layers) {
        std::unique_ptr<image::Texture> colour;
        EXPECT_EQ(image::loadTexture(colour, device, splats, layer + ".jpg"), S_OK) << layer;
        std::unique_ptr<image::Texture> alpha;
        EXPECT_EQ(image::loadTextureEx(alpha, device, splats, layer + "map.jpg", pixel::Format::A8L8, 1, true, 0xFFFFFFFFu),
                  S_OK)
            << layer;
    }
    std::unique_ptr<mesh::Mesh> lyingMissile;
    EXPECT_EQ(mesh::loadMesh(lyingMissile, *renderer.device(), *textures, f, "missilePickup.x"), S_OK);
}

// Textures get mip chains; every picture of the landscape has sides that are powers of two.
TEST_P(LandscapeContentTest, EveryPictureHasPowerOfTwoSides) {
    int pictures = 0;
    // Walks the subfolders too, so the pictures in terrain and splats are included.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder().path())) {
        const std::string ext = entry.path().extension().string();
        // The comparison is case-sensitive, so a file ending in ".TGA" would be passed over.
        if (ext != ".jpg" && ext != ".bmp" && ext != ".tga" && ext != ".qxi") continue;
        std::vector<std::uint8_t> bytes;
        // readFile takes a name within a folder, so the entry's path is split into its parent and
        // its file name.
        sys::ContentFolder parent(entry.path().parent_path());
        ASSERT_EQ(parent.readFile(entry.path().filename().string(), bytes), sys::NameError::None);
        d3dx::ArgbImage picture;
        // The .qxi format has a decoder of its own; the other three share decodeImage.
        const Status decoded = ext == ".qxi" ? image::decodeQxi(bytes, picture) : d3dx::decodeImage(bytes, picture);
        ASSERT_EQ(decoded, S_OK) << entry.path();
        // A power of two has a single bit set, so n & (n - 1) clears it: 64 & 63 = 0 passes, 96 &
        // 95 = 64 fails. The test for n > 0 shuts out zero, which would pass otherwise.
        auto powerOfTwo = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
        EXPECT_TRUE(powerOfTwo(picture.width) && powerOfTwo(picture.height))
            << entry.path() << " " << picture.width << " x " << picture.height;
        ++pictures;
    }
    // A walk that skipped everything would pass the loop, so a minimum number of pictures is
    // required.
    EXPECT_GT(pictures, 30);
}

// Runs each test above once for each row, with the landscape's name in the test's name. After the
// sky pictures a row gives body shapes, rotor shapes, and the water point's x, z and level: for
// Greenvale 1, 2, 260, 380 and 8.
INSTANTIATE_TEST_SUITE_P(
    Landscapes, LandscapeContentTest,
    ::testing::Values(
        LandscapeCase{"Greenvale", 0.0f, -350.0f, 24.0f,
                      {{ObjectType::TerSplat, 64},
                       {ObjectType::SkyBox, 1},
                       {ObjectType::Sun, 1},
                       {ObjectType::Clouds, 1},
                       {ObjectType::WaterRef, 1},
                       {ObjectType::Standard, 9},  // six buildings and three rotors
                       {ObjectType::Tree, 90},
                       {ObjectType::Windmill, 3},
                       {ObjectType::Decal, 4},
                       {ObjectType::PartEmit, 2},
                       {ObjectType::ThermalObject, 3},
                       {ObjectType::Pickup, 9},
                       {ObjectType::Missile, 3}},
                      {"grass", "rock", "sand"},
                      {"pos_x.bmp", "neg_x.bmp", "pos_y.bmp", "neg_y.bmp", "pos_z.bmp", "neg_z.bmp"},
                      1,
                      2,
                      260.0f,
                      380.0f,
                      8.0f},
        LandscapeCase{"Mars", -150.0f, -250.0f, 40.0f,
                      {{ObjectType::TerSplat, 64},
                       {ObjectType::SkyDome, 1},
                       {ObjectType::Sun, 1},
                       {ObjectType::Clouds, 1},
                       {ObjectType::Water, 1},
                       {ObjectType::Standard, 13},  // ten on the ground and three rotors
                       {ObjectType::Tree, 40},
                       {ObjectType::Windmill, 3},
                       {ObjectType::Decal, 3},
                       {ObjectType::PartEmit, 2},
                       {ObjectType::ThermalObject, 3},
                       {ObjectType::Pickup, 9},
                       {ObjectType::Missile, 3}},
                      {"sand", "rock", "moss"},
                      {"dome.qxi"},
                      2,
                      1,
                      -330.0f,
                      150.0f,
                      -6.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// The landscape choice screen, which lists the folders of the data folder, shows each
// landscape's thumbnail and the chosen one's preview.
class LandscapeChoiceTest : public apptest::AppFixture {
protected:
    LandscapeChoiceTest() : rendererWindow(1024, 768), renderer(&rendererWindow) {
        testsupport::startRecordingRenderer(renderer, testsupport::recordingSystemWithMode(1024, 768));
        // The environment is shared by the whole program and this function captures the fixture,
        // so it must not stay there once the fixture is gone.
        app::screenEnvironment().renderer = [this] { return &renderer; };
        app::screenEnvironment().startFolder = sys::ContentFolder(std::filesystem::path(std::getenv("QX_DATA_DIR")));
    }
    // Puts the shared state back to empty, so that a later test in the same process does not see
    // these names or call a renderer that no longer exists.
    ~LandscapeChoiceTest() override {
        app::startupData().landscapeNames.clear();
        app::screenEnvironment() = app::ScreenEnvironment{};
    }

    window::NullWindow rendererWindow;
    render::Renderer renderer;
};

TEST_F(LandscapeChoiceTest, ShowsEveryLandscapesThumbnailAndPreview) {
    std::vector<std::string> names = sys::listSubfolders(landscapesFolder().path());
    // A directory listing comes in no fixed order, so it is sorted before the comparison.
    std::sort(names.begin(), names.end());
    // Demands exactly these two folders; adding a landscape means extending this list as well as
    // the rows above.
    ASSERT_EQ(names, (std::vector<std::string>{"Greenvale", "Mars"}));
    // Set before the screen is made, so the names are in place when it begins and loads. The index
    // k below follows their order.
    app::startupData().landscapeNames = names;
    screens::LandscapeSelectScreen screen(1);
    screen.begin();
    ASSERT_EQ(screen.load(), S_OK);
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(names.size()); ++k) {
        EXPECT_NE(screen.thumbnailImage(k), nullptr) << names[static_cast<std::size_t>(k)];
    }
    // The test selects nothing itself, so the preview has to be there from loading alone.
    EXPECT_NE(screen.previewImage(), nullptr);
    screen.render();
    screen.release();
}

}  // namespace
