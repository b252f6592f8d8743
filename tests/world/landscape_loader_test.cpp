// Scene files read into a Scene: the header values and their limits, the object records
// with their comments, the scenery filter, refused and cut-off records, and the finish.

#include "world/landscape/landscape_loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/d3dx/image_encode.h"
#include "tests/world/landscape_rig.h"
#include "world/objects/windmill.h"
#include "world/terrain/splat_renderer.h"
#include "world/terrain/terrain_splat.h"

namespace world {
namespace {

using testrig::LandscapeRig;
using testrig::SceneHeader;
using testrig::StubObject;

// ---- object records ----

struct RecordsCase {
    const char* name;
    std::string records;
    // A refused or skipped record leaves no entry here, not a -1 or a gap, so the list checks the
    // number of objects as well as their order.
    std::vector<int> values;  // the stubs' values in table order
};

class LandscapeRecordsTest : public ::testing::TestWithParam<RecordsCase> {};

// The default header is valid and each kind is a stub, so a difference in the values comes from
// how the record text was split, skipped or refused. The null check comes first because the stub
// values are read through the scene.
TEST_P(LandscapeRecordsTest, LoadsTheRecordsTheTextHolds) {
    LandscapeRig rig;
    rig.writeScene(SceneHeader{}, GetParam().records);
    std::unique_ptr<Scene> scene = rig.load();
    ASSERT_NE(scene, nullptr) << rig.error;
    EXPECT_EQ(LandscapeRig::stubValues(*scene), GetParam().values);
}

// A refused record costs the rest of its line but not the load. In "refused_record_in_the_middle"
// the stub refuses -1, the 7 behind it on the same line is dropped with it, and reading goes on at
// the next line, which gives 1 and 2. The cut-off cases end the text inside a record: the half
// record is dropped and the finished one before it stays. A block comment may end in the middle of
// a line, and the record after it still counts.
INSTANTIATE_TEST_SUITE_P(
    Records, LandscapeRecordsTest,
    ::testing::Values(
        RecordsCase{"line_comment_whatever_follows", "// TYPE TREE V 1\nTYPE TREE V 2\n", {2}},
        RecordsCase{"long_line_comment", "// " + std::string(3000, 'x') + " TYPE TREE V 1\nTYPE TREE V 2\n", {2}},
        RecordsCase{"block_comment_over_lines", "/* TYPE TREE V 1\nTYPE TREE V 2 */ TYPE TREE V 3\n", {3}},
        RecordsCase{"unclosed_block_comment_to_the_end", "TYPE TREE V 1\n/* TYPE TREE V 2\nTYPE TREE V 3\n", {1}},
        RecordsCase{"lower_case_type_name", "type tree V 4\nTYPE Decal V 5\n", {4, 5}},
        RecordsCase{"types_without_object_skip_their_line",
                    "TYPE TEST V 1 V 2\nTYPE BULLET V 2\nTYPE PART V 3\nTYPE THERMAL_OBJECT V 4\n"
                    "TYPE NO_SUCH_TYPE V 5 junk\nTYPE TREE V 6\n",
                    {6}},
        RecordsCase{"refused_record_in_the_middle", "TYPE TREE V 1\nTYPE TREE V -1 TYPE TREE V 7\nTYPE TREE V 2\n",
                    {1, 2}},
        RecordsCase{"garbage_number", "TYPE TREE V 1\nTYPE TREE V x12\nTYPE TREE V 3\n", {1, 3}},
        RecordsCase{"garbage_number_at_the_end", "TYPE TREE V 1\nTYPE TREE V -", {1}},
        RecordsCase{"cut_off_after_the_type_name", "TYPE TREE V 1\nTYPE TREE", {1}},
        RecordsCase{"cut_off_inside_the_record", "TYPE TREE V 1\nTYPE TREE V", {1}},
        RecordsCase{"no_records", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The values number the records from 1 to 10, so a wrong list shows directly which type was kept
// or dropped. With 2, 4, 7, 8 and 9 left, the kept records also hold their order from the text.
TEST(LandscapeRecords, WithoutSceneryOnlyTheGroundSkyWaterDecalsPickupsAndMissilesStay) {
    LandscapeRig rig;
    rig.writeScene(SceneHeader{},
                   "TYPE TREE V 1\nTYPE PICKUP V 2\nTYPE WINDMILL V 3\nTYPE DECAL V 4\nTYPE STANDARD V 5\n"
                   "TYPE PART_EMIT V 6\nTYPE MISSILE V 7\nTYPE SKY_DOME V 8\nTYPE WATER_REF V 9\nTYPE BODY V 10\n");
    SceneSettings settings;
    settings.sceneryObjects = false;
    std::unique_ptr<Scene> scene = rig.load(settings);
    ASSERT_NE(scene, nullptr) << rig.error;
    EXPECT_EQ(LandscapeRig::stubValues(*scene), (std::vector<int>{2, 4, 7, 8, 9}));
}

TEST(LandscapeRecords, EveryObjectIsGivenTheSceneAndItsAfterLoadOnce) {
    LandscapeRig rig;
    rig.writeScene(SceneHeader{}, "TYPE TREE V 1\nTYPE STANDARD V 2\n");
    std::unique_ptr<Scene> scene = rig.load();
    ASSERT_NE(scene, nullptr) << rig.error;
    ASSERT_EQ(scene->objectCount(), 2);
    for (SceneObject* o : scene->sceneObjects()) {
        EXPECT_EQ(o->scene, scene.get());
        // The cast to a reference throws if the object is no stub, so a wrong kind fails the test
        // here rather than being passed over. The count must be exactly 1: both a forgotten call
        // and a repeated one are errors.
        EXPECT_EQ(dynamic_cast<StubObject&>(*o).afterLoads, 1);
    }
    EXPECT_EQ(scene->object(0)->type, ObjectType::Tree);
    EXPECT_EQ(scene->object(1)->type, ObjectType::Standard);
}

TEST(LandscapeRecords, KindsTheFactoryDoesNotMakeAreSkipped) {
    // The world's own factory: nothing is registered yet for pickups and missiles.
    LandscapeRig rig;
    // The pickup's record is longer than the standard one and ends in fields of its own. Its whole
    // line has to be skipped without an object to read it, or the leftovers would disturb the
    // record that follows.
    rig.writeScene(SceneHeader{},
                   "TYPE PICKUP ALPHA 0 0 0 NULL POS 0 0 0 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1 TYP 1 DIFF 3 WAYPOINTS 0\n"
                   "TYPE STANDARD ALPHA 0 0 0 NULL POS 1 2 3 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1\n");
    // The second empty argument replaces the default registerStubKinds with an empty function, so
    // no stubs are registered and real records are needed. The other tests that load with it rely
    // on the same thing.
    std::unique_ptr<Scene> scene = rig.load({}, {});
    ASSERT_NE(scene, nullptr) << rig.error;
    ASSERT_EQ(scene->objectCount(), 1);
    EXPECT_EQ(scene->object(0)->type, ObjectType::Standard);
    EXPECT_EQ(scene->object(0)->position, (d3dx::Vector3{1, 2, 3}));
}

// ---- header ----

TEST(LandscapeHeader, ValuesGoIntoTheScene) {
    LandscapeRig rig;
    SceneHeader header;
    // The header holds four start lists in a row, so the replacement must supply four START groups
    // too: ten points, one point and two empty lists.
    header.starts.clear();
    header.starts += "START 10\n";
    // Point i stands at (i, 5, 0) with direction (0, 0, 2) and a last value of i % 2. Point 7
    // therefore starts on the ground and point 6 does not, and the direction must come out with
    // length 1 as (0, 0, 1).
    for (int i = 0; i < 10; ++i) header.starts += "SP " + std::to_string(i) + " 5 0 0 0 2 " + std::to_string(i % 2) + "\n";
    // The direction (3, 0, 4) has length 5, so it is stored as (0.6, 0, 0.8). The two values are
    // compared with a small tolerance because the division rounds.
    header.starts += "START 1\nSP 7 8 9 3 0 4 1\nSTART 0\nSTART 0\n";
    header.thermals = "THERMALS 2\nTH 0 0 0 30 0 500 0 60\nTH 100 0 100 20 100 300 100 40\n";
    rig.writeScene(header, "");
    std::unique_ptr<Scene> scene = rig.load();
    ASSERT_NE(scene, nullptr) << rig.error;

    EXPECT_EQ(scene->boxOrigin, (d3dx::Vector3{-1000, -50, -1000}));
    EXPECT_EQ(scene->boxSize, (d3dx::Vector3{2000, 1000, 2000}));
    EXPECT_EQ(scene->gridColumns, 20);
    EXPECT_FLOAT_EQ(scene->nearClip, 0.5f);
    EXPECT_FLOAT_EQ(scene->farClip, 8000.0f);
    EXPECT_FLOAT_EQ(scene->viewDistance, 3000.0f);

    // Ten entries: the first eight stay, and the file stays in step for the next list.
    const StartPointList& first = scene->startLists[0];
    ASSERT_EQ(first.count, 8);
    EXPECT_EQ(first.points[7].position, (d3dx::Vector3{7, 5, 0}));
    EXPECT_EQ(first.points[7].direction, (d3dx::Vector3{0, 0, 1}));
    EXPECT_TRUE(first.points[7].groundStart);
    EXPECT_FALSE(first.points[6].groundStart);
    ASSERT_EQ(scene->startLists[1].count, 1);
    EXPECT_EQ(scene->startLists[1].points[0].position, (d3dx::Vector3{7, 8, 9}));
    EXPECT_NEAR(scene->startLists[1].points[0].direction.x, 0.6f, 1e-6f);
    EXPECT_NEAR(scene->startLists[1].points[0].direction.z, 0.8f, 1e-6f);

    ASSERT_EQ(scene->thermalCount(), 2);
    // The second thermal has different numbers at the bottom and the top, 20 against 40 for the
    // radius, so swapped fields would show up.
    EXPECT_FLOAT_EQ(scene->thermal(1).bottomRadius, 20.0f);
    EXPECT_EQ(scene->thermal(1).topCentre, (d3dx::Vector3{100, 300, 100}));
    EXPECT_FLOAT_EQ(scene->thermal(1).topRadius, 40.0f);

    EXPECT_EQ(scene->ambientColour, 0xFF606060u);
    EXPECT_EQ(scene->light.position, (d3dx::Vector3{1000, 2000, 3000}));
    EXPECT_EQ(scene->light.diffuse, (d3dx::Vector3{1, 0.9f, 0.8f}));
    EXPECT_EQ(scene->shadowMapSize, 256);
    EXPECT_EQ(scene->shadowDarkness, 90);
    EXPECT_EQ(scene->shadowBias, 1);
    EXPECT_EQ(scene->fogColour, 0xFFCCCCEEu) << "read as unsigned hexadecimal, above the largest signed value";
    EXPECT_FLOAT_EQ(scene->fogStart, 1000.0f);
    EXPECT_FLOAT_EQ(scene->fogEnd, 5000.0f);
    EXPECT_EQ(scene->backgroundColour, 0xFF112233u);
}

// The tree record after the header is the real check. If the two surplus LAYER lines were left
// unread, the splat values and all that follows would be read from the wrong place, and the stub
// would not come out as 9.
TEST(LandscapeHeader, SplatLayersBeyondSixAreReadAndIgnored) {
    LandscapeRig rig;
    SceneHeader header;
    header.splats = "LAYERS 8\n";
    for (int i = 0; i < 8; ++i) header.splats += "LAYER layer" + std::to_string(i) + "\n";
    header.splats += "DISTANCE 1000 MARGIN 100 REPEAT 32 DETAILREPEAT 256 FADE 1\n";
    rig.writeScene(header, "TYPE TREE V 9\n");
    std::unique_ptr<Scene> scene = rig.load();
    ASSERT_NE(scene, nullptr) << rig.error;
    EXPECT_EQ(LandscapeRig::stubValues(*scene), (std::vector<int>{9}));
}

struct HeaderFaultCase {
    const char* name;
    // A pointer to the member of SceneHeader that the case replaces. The other groups keep their
    // valid defaults, so the fault under test is the one the load meets.
    std::string SceneHeader::*group;
    std::string text;
    const char* mentioned;  // a word the error names
};

class LandscapeHeaderFaultTest : public ::testing::TestWithParam<HeaderFaultCase> {};

TEST_P(LandscapeHeaderFaultTest, FailsTheLoadWithAClearMessage) {
    const HeaderFaultCase& c = GetParam();
    LandscapeRig rig;
    SceneHeader header;
    // The member access c.group binds tighter than the .* operator, so this assigns to the header
    // group that the case points to.
    header.*c.group = c.text;
    rig.writeScene(header, "TYPE TREE V 1\n");
    EXPECT_EQ(rig.load(), nullptr);
    // A scene file that exists but holds bad values gives E_FAIL; a missing one gives
    // STATUS_FILE_NOT_FOUND, which has its own test.
    EXPECT_EQ(rig.status, E_FAIL);
    EXPECT_NE(rig.error.find(c.mentioned), std::string::npos) << rig.error;
}

// Ends in a space instead of a line break because the cases append the COLUMNS and ROWS fields
// directly to it.
constexpr const char* kGrid = "GRID -1000 GRID -1000 GRIDSIZE 2000 GRIDSIZE 2000 ";
constexpr const char* kBox = "BOX -1000 BOX -50 BOX -1000 SIZE 2000 SIZE 1000 SIZE 2000\n";

// Several cases sit on a limit: near equal to far at 10 is refused, as are a near of 0, a box
// height of 0 and 0 columns. A view distance of "nan" needs care, since NaN compares false with
// everything and slips through a plain "too small or too large" test. "start_list_cut_short"
// promises two points but breaks off in the second, and the text of the next group follows at once
// without a line break. Start lists are counted from 0 in the message, so the fault there is in
// list 1.
INSTANTIATE_TEST_SUITE_P(
    Faults, LandscapeHeaderFaultTest,
    ::testing::Values(
        HeaderFaultCase{"no_cells", &SceneHeader::bounds,
                        std::string(kBox) + kGrid + "COLUMNS 0 ROWS 20 NEAR 0.5 FAR 8000 VIEW 3000\n", "grid columns"},
        HeaderFaultCase{"too_many_cells", &SceneHeader::bounds,
                        std::string(kBox) + kGrid + "COLUMNS 20 ROWS 1025 NEAR 0.5 FAR 8000 VIEW 3000\n", "grid rows"},
        HeaderFaultCase{"flat_box", &SceneHeader::bounds,
                        "BOX 0 BOX 0 BOX 0 SIZE 2000 SIZE 0 SIZE 2000\n" + std::string(kGrid) +
                            "COLUMNS 20 ROWS 20 NEAR 0.5 FAR 8000 VIEW 3000\n",
                        "box size"},
        HeaderFaultCase{"negative_grid", &SceneHeader::bounds,
                        std::string(kBox) +
                            "GRID 0 GRID 0 GRIDSIZE 2000 GRIDSIZE -5 COLUMNS 20 ROWS 20 NEAR 0.5 FAR 8000 VIEW 3000\n",
                        "grid size"},
        HeaderFaultCase{"near_not_below_far", &SceneHeader::bounds,
                        std::string(kBox) + kGrid + "COLUMNS 20 ROWS 20 NEAR 10 FAR 10 VIEW 3000\n", "near"},
        HeaderFaultCase{"near_zero", &SceneHeader::bounds,
                        std::string(kBox) + kGrid + "COLUMNS 20 ROWS 20 NEAR 0 FAR 10 VIEW 3000\n", "near"},
        HeaderFaultCase{"not_a_number", &SceneHeader::bounds,
                        std::string(kBox) + kGrid + "COLUMNS 20 ROWS 20 NEAR 0.5 FAR 8000 VIEW nan\n",
                        "view distance"},
        HeaderFaultCase{"garbage_number", &SceneHeader::fog, "FOG FFCCCCEE FOGSTART abc FOGEND 5000\n", "fog start"},
        HeaderFaultCase{"colour_not_hexadecimal", &SceneHeader::light,
                        "AMBIENT zz LIGHTPOS 1 2 3 DIFFUSE 1 1 1 SPECULAR 1 1 1\n", "ambient colour"},
        HeaderFaultCase{"negative_start_count", &SceneHeader::starts, "START -1\nSTART 0\nSTART 0\nSTART 0\n",
                        "start list 0"},
        HeaderFaultCase{"start_list_cut_short", &SceneHeader::starts, "START 0\nSTART 2\nSP 1 2 3 0 0 1 0\nSP 1 2",
                        "start list 1"},
        HeaderFaultCase{"shadow_map_too_large", &SceneHeader::shadows, "SHADOWSIZE 65536 DARKNESS 90 BIAS 1\n",
                        "shadow map size"},
        HeaderFaultCase{"no_object_count", &SceneHeader::objectCount, "OBJECTS many\n", "object count"},
        HeaderFaultCase{"splat_values_missing", &SceneHeader::splats, "LAYERS 1\nLAYER sand\n", "splat"}),
    [](const auto& info) { return std::string(info.param.name); });

// The rig makes the landscape folder but writes nothing into it, so the folder exists and just the
// scene file is absent. The message must name that file.
TEST(LandscapeHeader, AMissingSceneFileGivesNoScene) {
    LandscapeRig rig;
    EXPECT_EQ(rig.load(), nullptr);
    EXPECT_EQ(rig.status, STATUS_FILE_NOT_FOUND);
    EXPECT_NE(rig.error.find("Test.scn"), std::string::npos) << rig.error;
}

// ---- terrain and finish ----

// A square of ground from -100 to 100 in x and z rising from 0 at x = -100 to 20 at
// x = 100: height 10 at the centre.
void writeSlopeMesh(LandscapeRig& rig, const std::string& name) {
    testrig::SceneRig& s = rig.scenes;
    // Two triangles share the diagonal from (-100, -100) to (100, 100). The height depends on x
    // alone as (x + 100) / 10, which the tests use for their expected numbers: 10 at x = 0 and 15
    // at x = 50.
    std::unique_ptr<mesh::Mesh> slope = testrig::meshOf(
        s.device(), s.textures, {{-100, 0, -100}, {-100, 0, 100}, {100, 20, 100}, {100, 20, -100}}, {0, 1, 2, 0, 2, 3});
    // A failed ASSERT leaves this helper but not the test that called it, and it needs a function
    // returning void. The test then goes on without the mesh file.
    ASSERT_NE(slope, nullptr);
    // The callers create the terrain folder before they call this.
    ASSERT_EQ(slope->saveMesh(rig.folder().subfolder("terrain"), name), S_OK);
}

void writeBumpMap(LandscapeRig& rig) {
    d3dx::ArgbImage bump(4, 4, 0xFF808080u);
    const std::vector<std::uint8_t> bmp = d3dx::encodeBmp(bump, 24);
    // The string is built from a pair of iterators, so the zero bytes inside the bitmap are kept;
    // building it from a character pointer would stop at the first one.
    rig.write("terrain/bumpmap.bmp", std::string(bmp.begin(), bmp.end()));
}

// The mesh is named without a folder, so finding it depends on the loader looking in the terrain
// folder for this type.
constexpr const char* kTileRecord =
    "TYPE TER_SPLAT ALPHA 0 0 0 slope.x POS 0 0 0 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1\n";

TEST(LandscapeTerrain, TerrainRecordsReadTheirFilesFromTheTerrainFolder) {
    LandscapeRig rig;
    rig.temp.mkdir("Test/terrain");
    writeSlopeMesh(rig, "slope.x");
    // The hut lies in the landscape folder and the slope in its terrain folder, and neither name
    // exists in the other place. Both meshes can be found only if the loader switches folders for
    // the tile and switches back before the next record.
    rig.scenes.writeBoxMesh(rig.folder(), "hut.x", {-1, 0, -1}, {1, 2, 1});
    writeBumpMap(rig);
    rig.writeScene(SceneHeader{},
                   std::string(kTileRecord) +
                       "TYPE STANDARD ALPHA 0 0 0 hut.x POS 10 0 10 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1\n");
    std::unique_ptr<Scene> scene = rig.load({}, {});
    ASSERT_NE(scene, nullptr) << rig.error;
    ASSERT_EQ(scene->objectCount(), 2);
    EXPECT_NE(scene->object(0)->mesh, nullptr) << "the tile's mesh lies in the terrain folder";
    EXPECT_NE(scene->object(1)->mesh, nullptr) << "the landscape folder is current again after the tile";
    EXPECT_EQ(scene->currentFolder().path(), rig.folder().path());

    ASSERT_NE(scene->groundGrid(), nullptr);
    EXPECT_NEAR(scene->surfaceHeightAt(0, 0), 10.0f, 1e-4f);
    EXPECT_NEAR(scene->surfaceHeightAt(50, -30), 15.0f, 1e-4f);
    EXPECT_FALSE(scene->groundGrid()->repeat());
    EXPECT_EQ(scene->groundGrid()->bumpSize(), 4);
    // The farthest corner of the ground lies at (100, 100), so the radius is the square root of
    // 20000, about 141.42. The measure below is 1.25 times the squared radius, 25000, and has a
    // wider tolerance because a float is coarser at that size.
    EXPECT_NEAR(scene->landscapeRadius, 100.0f * std::sqrt(2.0f), 1e-3f);
    EXPECT_NEAR(scene->landscapeRadiusMeasure, 1.25f * 20000.0f, 0.1f);

    ASSERT_NE(scene->cullTree, nullptr);
    ASSERT_NE(scene->staticGrid, nullptr);
    ASSERT_NE(scene->dynamicGrid, nullptr);
    // The header's grid starts at -1000 and splits 2000 into 20 columns, so a cell is 100 wide and
    // (10, 10) falls into column 10, row 10. The single index is taken apart again with % 20 and /
    // 20, so the 20 here must follow the COLUMNS value of the default header.
    const std::int32_t cell = scene->staticGrid->cellOf(10, 10);
    // A negative index has no column or row, so the test must stop before the index is split
    // below.
    ASSERT_GE(cell, 0);
    bool hutListed = false;
    for (ObjectListNode* n = scene->staticGrid->cellObjects(cell % 20, cell / 20); n; n = n->next()) {
        hutListed = hutListed || n->object() == scene->object(1);
    }
    EXPECT_TRUE(hutListed) << "the collidable hut is in the static grid";
}

TEST(LandscapeTerrain, RepeatedTerrainGivesEachTileEightCopiesAroundIt) {
    LandscapeRig rig;
    rig.temp.mkdir("Test/terrain");
    writeSlopeMesh(rig, "slope.x");
    rig.writeScene(SceneHeader{}, kTileRecord);
    SceneSettings settings;
    settings.terrainExtent = true;
    std::unique_ptr<Scene> scene = rig.load(settings, {});
    ASSERT_NE(scene, nullptr) << rig.error;
    // The scene file holds one tile record; the other eight objects are the copies, and they
    // follow the source in the table.
    ASSERT_EQ(scene->objectCount(), 9);
    ASSERT_NE(scene->splatRenderer, nullptr);
    EXPECT_EQ(scene->splatRenderer->tileCount(), 9);
    const auto* source = dynamic_cast<TerrainSplat*>(scene->object(0));
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->isCopy());
    // The terrain is 200 m across in x and z.
    const d3dx::Vector3 expected[8] = {{-200, 0, -200}, {-200, 0, 0}, {-200, 0, 200}, {0, 0, -200},
                                       {0, 0, 200},     {200, 0, -200}, {200, 0, 0}, {200, 0, 200}};
    for (int i = 0; i < 8; ++i) {
        const auto* copy = dynamic_cast<TerrainSplat*>(scene->object(i + 1));
        ASSERT_NE(copy, nullptr) << i;
        EXPECT_TRUE(copy->isCopy());
        EXPECT_FALSE(copy->writesRecord);
        // The copies point to the source's mesh itself; they don't load the file again.
        EXPECT_EQ(copy->mesh, source->mesh);
        EXPECT_EQ(copy->position, expected[i]) << i;
        EXPECT_EQ(copy->scene, scene.get());
    }
    EXPECT_TRUE(scene->groundGrid()->repeat());
    // One terrain width of 200 back from x = 150 is x = -50, where the slope has height 5.
    EXPECT_NEAR(scene->surfaceHeightAt(150, 0), scene->surfaceHeightAt(-50, 0), 1e-4f) << "the ground wraps too";

    // The same scene file is loaded again with the setting off, so the copies come from the
    // setting and not from anything in the file.
    settings.terrainExtent = false;
    std::unique_ptr<Scene> single = rig.load(settings, {});
    ASSERT_NE(single, nullptr) << rig.error;
    EXPECT_EQ(single->objectCount(), 1);
    EXPECT_EQ(single->splatRenderer->tileCount(), 1);
}

TEST(LandscapeTerrain, SplatLayersAndValuesGoToTheSplatRenderer) {
    LandscapeRig rig;
    SceneHeader header;
    header.splats = "LAYERS 2\nLAYER sand\nLAYER rock\nDISTANCE 300 MARGIN 40 REPEAT 16 DETAILREPEAT 64 FADE 2\n";
    rig.writeScene(header, "");
    std::unique_ptr<Scene> scene = rig.load({}, {});
    ASSERT_NE(scene, nullptr) << rig.error;
    // A reference into the scene, so the scene has to stay alive for the checks that follow.
    const SplatRenderer& splats = *scene->splatRenderer;
    ASSERT_EQ(splats.layerCount(), 2);
    EXPECT_EQ(splats.layer(0).name, "sand");
    EXPECT_EQ(splats.layer(1).name, "rock");
    EXPECT_EQ(splats.layer(0).texture, nullptr) << "no terrain detail: no layer textures";
    // DISTANCE 300 is kept squared, as 300 * 300 = 90000, while the other values are stored as
    // written.
    EXPECT_FLOAT_EQ(splats.layerDistanceSq, 90000.0f);
    EXPECT_FLOAT_EQ(splats.detailMargin, 40.0f);
    EXPECT_FLOAT_EQ(splats.layerRepeat, 16.0f);
    EXPECT_FLOAT_EQ(splats.detailRepeat, 64.0f);
    EXPECT_EQ(splats.detailFadeLevel, 2);
}

// A missing bump map is no error: the load succeeds, the size is 0 and a lookup gives 0 instead of
// reading from an empty map.
TEST(LandscapeTerrain, WithoutBumpMapTheGroundHasNoBumps) {
    LandscapeRig rig;
    rig.temp.mkdir("Test/terrain");
    writeSlopeMesh(rig, "slope.x");
    rig.writeScene(SceneHeader{}, kTileRecord);
    std::unique_ptr<Scene> scene = rig.load({}, {});
    ASSERT_NE(scene, nullptr) << rig.error;
    ASSERT_NE(scene->groundGrid(), nullptr);
    EXPECT_EQ(scene->groundGrid()->bumpSize(), 0);
    EXPECT_EQ(scene->groundGrid()->bumpAt(0.5f, 0.5f), 0.0f);
}

TEST(LandscapeTerrain, WithoutTerrainTheGroundIsFlatAndTheRadiusZero) {
    LandscapeRig rig;
    rig.writeScene(SceneHeader{}, "TYPE TREE V 1\n");
    SceneSettings settings;
    // Repeating is asked for on purpose. Without terrain the range runs from 0 to 0, and a
    // position can't be wrapped by a width of zero, so the request must have no effect.
    settings.terrainExtent = true;
    std::unique_ptr<Scene> scene = rig.load(settings);
    ASSERT_NE(scene, nullptr) << rig.error;
    ASSERT_NE(scene->groundGrid(), nullptr);
    EXPECT_EQ(scene->groundGrid()->minX(), 0.0f);
    EXPECT_EQ(scene->groundGrid()->maxX(), 0.0f);
    EXPECT_FALSE(scene->groundGrid()->repeat()) << "an empty range never wraps";
    EXPECT_EQ(scene->landscapeRadius, 0.0f);
    EXPECT_EQ(scene->landscapeRadiusMeasure, 0.0f);
    EXPECT_EQ(scene->surfaceHeightAt(3, 4), 0.0f);
}

TEST(LandscapeTerrain, AWindmillHandsItsRotorToTheSceneFirst) {
    LandscapeRig rig;
    rig.scenes.writeBoxMesh(rig.folder(), "mill.x", {-2, 0, -2}, {2, 10, 2});
    rig.scenes.writeBoxMesh(rig.folder(), "mill2.x", {-3, 8, -0.5f}, {3, 9, 0.5f});
    // The record names just mill.x, and mill2.x appears nowhere in it, yet the rotor is expected
    // to have a mesh and a collision model.
    rig.writeScene(SceneHeader{},
                   "TYPE WINDMILL ALPHA 0 0 0 mill.x POS 5 0 5 OR 0 0 0 SC 1 1 1 TER 1 0 MISC 0 0 1 ROT 0 0 1 3\n");
    std::unique_ptr<Scene> scene = rig.load({}, {});
    ASSERT_NE(scene, nullptr) << rig.error;
    // One record gives two objects. The rotor is handed to the scene while the windmill's record
    // is still being read, so it takes index 0 and the windmill follows at 1.
    ASSERT_EQ(scene->objectCount(), 2);
    auto* windmill = dynamic_cast<Windmill*>(scene->object(1));
    ASSERT_NE(windmill, nullptr);
    EXPECT_EQ(windmill->rotor, scene->object(0));
    // The rotor has no record of its own in the scene file, so it carries the same mark as the
    // copies of a repeated tile.
    EXPECT_FALSE(scene->object(0)->writesRecord);
    EXPECT_NE(scene->object(0)->mesh, nullptr);
    EXPECT_NE(scene->object(0)->collisionModel, nullptr);
}

}  // namespace
}  // namespace world
