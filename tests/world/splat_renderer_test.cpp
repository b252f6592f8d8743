// The terrain splat renderer on the spy device: the tables' limits, the coverage flags and
// sub-meshes from the maps under each tile, the detail map's faded mip levels, what each
// of the four passes draws with which textures, the mirrored draw, and a repeated terrain
// whose copies outlive their source tile.

#include "world/terrain/splat_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/scene_rig.h"
#include "tests/world/spy_device.h"
#include "tests/world/terrain_rig.h"

namespace world {
namespace {

using testrig::filledTexture;
using testrig::textureAt;
using testrig::whiteWithAlpha;
using testrig::worldAt;

// Two tiles side by side along x, the left one over the left half of the terrain's texture
// space and the right one over the right half.
class SplatRendererTest : public ::testing::Test {
protected:
    // Each tile gets its mesh and world matrix before it joins the renderer. The left mesh spans x
    // 0 to 10 and the right one 10 to 20, and their texture ranges meet at u = 0.5, which is the
    // boundary the maps in fillLayers() are built around.
    void SetUp() override {
        leftMesh = testrig::tileMesh(device(), textures, 1, 0, 10, 0, 10, {0.0f, 0.0f}, {0.5f, 1.0f});
        rightMesh = testrig::tileMesh(device(), textures, 1, 10, 20, 0, 10, {0.5f, 0.0f}, {1.0f, 1.0f});
        left.setModel(leftMesh.get());
        left.updateWorldMatrix();
        right.setModel(rightMesh.get());
        right.updateWorldMatrix();
        ASSERT_TRUE(renderer.addSplatTile(left));
        ASSERT_TRUE(renderer.addSplatTile(right));
    }

    gfx::Device& device() { return *rig.device; }
    // An 8 x 8 map whose alpha is `alpha` where `covered(x)` holds for the texel's column.
    std::unique_ptr<image::Texture> map(bool (*covered)(int), std::uint8_t alpha = 255) {
        // The row is ignored because the tiles split the terrain along x only; coverage can differ
        // between them just by column.
        return filledTexture(device(), 8, 8, gfx::Format::A8R8G8B8,
                             [&](int x, int, std::uint8_t* t) { whiteWithAlpha(t, covered(x) ? alpha : 0); });
    }
    std::unique_ptr<image::Texture> plain() {
        return filledTexture(device(), 1, 1, gfx::Format::A8R8G8B8, [](int, int, auto* t) { whiteWithAlpha(t, 255); });
    }
    // Layer 0 covers the left half, layer 1 all of it; the shadow map darkens the right
    // side beyond column 4, which the left tile still takes in (its largest coordinate
    // 0.5 rounds to column 4).
    void fillLayers() {
        // The renderer takes ownership and baseTexture is empty afterwards, so the tests reach the
        // base through renderer.base().
        baseTexture = plain();
        renderer.setBaseTexture(std::move(baseTexture));
        // The sand map covers columns 0 to 3. The right tile starts at u = 0.5, column 4 of 8, so
        // no sand reaches it.
        ASSERT_TRUE(renderer.addSplatLayer("sand", plain(), map([](int x) { return x < 4; })));
        ASSERT_TRUE(renderer.addSplatLayer("grass", plain(), map([](int) { return true; })));
        shadow = map([](int x) { return x >= 5; }, 96);
        // The renderer is given a bare pointer here, unlike the layers it owns, so the fixture
        // keeps the shadow texture alive.
        renderer.setShadowMap(&shadow->textureInterface());
        // Both steps come after the maps are set. The first reads the map texels under each tile
        // and sets its flags; the second builds the sub-meshes, and a layer flagged empty ends up
        // without one.
        renderer.markTileCoverage();
        renderer.prepareSplatTileMeshes(device(), textures);
    }
    std::vector<SceneObject*> both() { return {&left, &right}; }
    // The texture a layer or the base draws with.
    gfx::BaseTexture* layerTexture(int j) { return &renderer.layer(j).texture->textureInterface(); }
    gfx::BaseTexture* alphaMap(int j) { return &renderer.layer(j).alphaMap->textureInterface(); }

    testrig::SpyRig rig;
    testrig::NoTextures textures;
    // Declared before the tiles and therefore destroyed after them, as the tiles hold bare
    // pointers to these meshes.
    std::unique_ptr<mesh::Mesh> leftMesh, rightMesh;
    TerrainSplat left{nullptr};
    TerrainSplat right{nullptr};
    SplatRenderer renderer;
    std::unique_ptr<image::Texture> baseTexture, shadow;
};

TEST_F(SplatRendererTest, TablesHoldTheirLimitsAndIgnoreWhatComesAfter) {
    // A renderer of its own, because the fixture's already holds two tiles and would fill up
    // early.
    SplatRenderer full;
    // The tiles are held by pointer so that their addresses stay put while the vector grows; the
    // renderer keeps those addresses.
    std::vector<std::unique_ptr<TerrainSplat>> tiles;
    for (int i = 0; i < kMaxSplatTiles; ++i) {
        tiles.push_back(std::make_unique<TerrainSplat>(nullptr));
        ASSERT_TRUE(full.addSplatTile(*tiles.back()));
    }
    TerrainSplat extra{nullptr};
    EXPECT_FALSE(full.addSplatTile(extra));
    EXPECT_EQ(full.tileCount(), kMaxSplatTiles);
    EXPECT_EQ(full.tile(kMaxSplatTiles - 1), tiles.back().get());
    // Asking one past the last tile gives null and does not read beyond the table.
    EXPECT_EQ(full.tile(kMaxSplatTiles), nullptr);

    for (int j = 0; j < kMaxSplatLayers; ++j) ASSERT_TRUE(full.addSplatLayer("layer" + std::to_string(j), plain(), plain()));
    EXPECT_FALSE(full.addSplatLayer("seventh", plain(), plain()));
    EXPECT_EQ(full.layerCount(), kMaxSplatLayers);
    // The refused layer must not have overwritten the last accepted one.
    EXPECT_EQ(full.layer(5).name, "layer5");
}

TEST_F(SplatRendererTest, CoverageAndSubMeshesFollowTheMapsUnderEachTile) {
    fillLayers();
    const SplatTileMeshes& l = left.splatMeshes();
    const SplatTileMeshes& r = right.splatMeshes();
    EXPECT_FALSE(l.layerEmpty[0]);
    EXPECT_TRUE(r.layerEmpty[0]);
    EXPECT_FALSE(l.layerEmpty[1]);
    EXPECT_FALSE(r.layerEmpty[1]);
    // Layers 2 and up were not added, so their flags must say empty and no pass will look for
    // their meshes.
    for (int j = 2; j < kMaxSplatLayers; ++j) EXPECT_TRUE(l.layerEmpty[static_cast<std::size_t>(j)]) << "no such layer";
    // The left tile reaches column 4 at most and the shadow starts at column 5, so one column
    // decides this.
    EXPECT_FALSE(l.hasShadow);
    EXPECT_TRUE(r.hasShadow);

    EXPECT_NE(l.layerMeshes[0], nullptr);
    EXPECT_EQ(r.layerMeshes[0], nullptr);
    EXPECT_NE(l.layerMeshes[1], nullptr);
    EXPECT_NE(r.layerMeshes[1], nullptr);
    EXPECT_EQ(l.shadowMesh, nullptr);
    // Asserted, since the next line dereferences it.
    ASSERT_NE(r.shadowMesh, nullptr);
    // The right tile is a single square of two triangles, and the shadow takes in both.
    EXPECT_EQ(r.shadowMesh->faceCount(), 2);

    // Without a shadow map nothing has shadow.
    renderer.setShadowMap(nullptr);
    // The right tile was marked as shadowed a moment ago, so marking has to clear a flag as well
    // as set it.
    renderer.markTileCoverage();
    EXPECT_FALSE(right.splatMeshes().hasShadow);
}

TEST_F(SplatRendererTest, PreparationPassesOverCopiesAndTilesWithoutAMesh) {
    // Made before the layers exist, so the copy cannot have been handed finished meshes; it has to
    // see what its source is given later.
    std::unique_ptr<TerrainSplat> copy = left.makeRepeatCopy({20, 0, 0});
    TerrainSplat meshless{nullptr};
    ASSERT_TRUE(renderer.addSplatTile(*copy));
    ASSERT_TRUE(renderer.addSplatTile(meshless));
    fillLayers();
    // Compares addresses: the two tiles must refer to one set of meshes, not to equal ones.
    EXPECT_EQ(&copy->splatMeshes(), &left.splatMeshes()) << "the copy shares its source's meshes";
    // Layer 1 covers the whole terrain, so a missing sub-mesh here can only come from the tile
    // having no mesh to cut it from.
    EXPECT_EQ(meshless.splatMeshes().layerMeshes[1], nullptr);
    // A new tile starts with the shadow flag set. Had marking touched this tile, the flag would
    // have followed the map.
    EXPECT_TRUE(meshless.splatMeshes().hasShadow) << "left as constructed";
}

TEST_F(SplatRendererTest, EachPassDrawsItsTilesWithItsTextures) {
    fillLayers();
    std::unique_ptr<image::Texture> detail = plain();
    gfx::BaseTexture* detailTexture = &detail->textureInterface();
    renderer.setDetailMap(std::move(detail));
    // Well under the limit of 1000000 at which layers stop, so distance removes nothing here.
    left.distanceKey = right.distanceKey = 100.0f;
    // The margin keeps the detail on one tile: the eye at x = 5 is inside the left box, while the
    // right box starts at 10 and grows only to 8.
    renderer.detailMargin = 2.0f;
    rig.device->draws.clear();
    renderer.renderSplats(both(), *rig.layer, {5, 1, 5});  // just over the left tile

    using gfx::StageState;
    // What one draw must show: the tile it places, the textures of both stages and whether it
    // blends.
    struct Expected {
        const TerrainSplat* tile;
        gfx::BaseTexture* stage0;
        gfx::BaseTexture* stage1;
        std::uint32_t blend;
    };
    gfx::BaseTexture* base = &renderer.base()->textureInterface();
    gfx::BaseTexture* shadowMap = &shadow->textureInterface();
    // The order matters as much as the content. A pass finishes all its tiles before the next one
    // starts, and layers blend in the order they were added, so later ones lie on top of earlier
    // ones.
    const std::vector<Expected> expected{
        {&left, base, nullptr, 0},         {&right, base, nullptr, 0},              // base
        {&left, layerTexture(0), alphaMap(0), 1},                                   // sand, left only
        {&left, layerTexture(1), alphaMap(1), 1}, {&right, layerTexture(1), alphaMap(1), 1},  // grass
        {&left, detailTexture, nullptr, 1},                                         // detail near the eye
        {&right, shadowMap, nullptr, 1},                                            // shadow
    };
    const auto& draws = rig.device->draws;
    // Stops on a wrong count, as the loop indexes both lists with the same number.
    ASSERT_EQ(draws.size(), expected.size());
    for (std::size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE("draw " + std::to_string(i));
        EXPECT_EQ(worldAt(draws[i]), expected[i].tile->worldMatrix);
        EXPECT_EQ(textureAt(draws[i], 0), expected[i].stage0);
        EXPECT_EQ(textureAt(draws[i], 1), expected[i].stage1);
        EXPECT_EQ(draws[i].rs(gfx::RenderState::AlphaBlendEnable), expected[i].blend);
        EXPECT_EQ(draws[i].rs(gfx::RenderState::Lighting), 0u);
        // Only the two base draws write depth. The passes after them blend over the same surface,
        // whose depth is already there.
        EXPECT_EQ(draws[i].rs(gfx::RenderState::ZWriteEnable), i < 2 ? 1u : 0u);
    }
    // The layers repeat across the terrain while their maps span it once.
    EXPECT_EQ(draws[2].transform(gfx::textureTransform(0)), d3dx::matrixScaling(32, 32, 32));
    EXPECT_EQ(draws[2].transform(gfx::textureTransform(1)), d3dx::matrixIdentity());
    EXPECT_EQ(draws[2].ts(0, StageState::ColorOp), gfx::top::SelectArg1);
    // Stage 1 takes the alpha of stage 0 as its second argument, so the layer texture's own alpha
    // can still play a part beside the map's.
    EXPECT_EQ(draws[2].ts(1, StageState::AlphaArg2), gfx::ta::Current);
    // The detail repeats 256 times across the terrain, eight times as often as a layer's 32.
    EXPECT_EQ(draws[5].transform(gfx::textureTransform(0)), d3dx::matrixScaling(256, 256, 256));
    // Blending between mip levels makes the detail fade out gradually where its levels lose their
    // alpha, not in a visible step.
    EXPECT_EQ(draws[5].ts(0, StageState::MipFilter), gfx::filter::Linear);
    // The shadow map spans the terrain once, so the detail's scaling must be gone by this draw.
    EXPECT_EQ(draws[6].transform(gfx::textureTransform(0)), d3dx::matrixIdentity());

    // The frame's states come back.
    EXPECT_EQ(rig.rs(gfx::RenderState::Lighting), 1u);
    EXPECT_EQ(rig.rs(gfx::RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(rig.rs(gfx::RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(rig.rs(gfx::RenderState::ZFunc), gfx::cmp::LessEqual);
    // Stage 1 is checked too, since the layer pass binds the alpha maps there; a texture left on
    // it would reach whatever is drawn next.
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(textureAt(rig.device->state(), s), nullptr);
        EXPECT_EQ(rig.ts(s, StageState::TextureTransformFlags), gfx::ttff::Disable);
        EXPECT_EQ(rig.ts(s, StageState::MipFilter), gfx::filter::Point);
    }
    EXPECT_EQ(rig.ts(0, StageState::ColorOp), gfx::top::Modulate);
}

// A distance key and an eye position, and the draws they must leave. The key governs the layers
// and the eye governs the detail, so the two can be varied separately.
struct ReachCase {
    const char* name;
    float distanceKey;
    d3dx::Vector3 eye;
    int layerDraws;
    int detailDraws;
};

class SplatReachTest : public SplatRendererTest, public ::testing::WithParamInterface<ReachCase> {};

// Only the left tile is drawn: two layers reach it, the detail map its grown box.
TEST_P(SplatReachTest, LayersStopAtTheLayerDistanceAndDetailAtTheGrownBox) {
    fillLayers();
    renderer.setDetailMap(plain());
    // Takes the shadow pass out, so that the total is made up of base, layers and detail only.
    renderer.setShadowMap(nullptr);
    // Set by hand, which lets a case pair any key with any eye, even a far key with an eye right
    // over the tile.
    left.distanceKey = GetParam().distanceKey;
    const std::vector<SceneObject*> only{&left};
    rig.device->draws.clear();
    renderer.renderSplats(only, *rig.layer, GetParam().eye);
    // One base draw, then the layers, then the detail.
    ASSERT_EQ(static_cast<int>(rig.device->draws.size()), 1 + GetParam().layerDraws + GetParam().detailDraws);
}

// Both edges are exact. A key of 999999 draws the layers and 1000000 already drops them. The
// default margin is 100, so the left tile's box, 0 to 10 in x and z, grows to 110 and -100; an eye
// on that corner still gets the detail and one at x = 110.01 does not.
INSTANTIATE_TEST_SUITE_P(
    Reach, SplatReachTest,
    ::testing::Values(ReachCase{"near", 999999.0f, {5, 0, 5}, 2, 1},
                      ReachCase{"exactly_at_layer_distance", 1000000.0f, {5, 0, 5}, 0, 1},
                      ReachCase{"eye_on_grown_box", 10.0f, {110, 100, -100}, 2, 1},
                      ReachCase{"eye_just_outside", 10.0f, {110.01f, 0, 5}, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplatRendererTest, SwitchesAndMissingTexturesRemoveTheirPasses) {
    // No layers at all: base, detail and shadow only.
    renderer.setDetailMap(plain());
    // Covers every column, so both tiles have shadow and each adds one shadow draw.
    std::unique_ptr<image::Texture> shade = map([](int) { return true; });
    renderer.setShadowMap(&shade->textureInterface());
    renderer.markTileCoverage();
    renderer.prepareSplatTileMeshes(device(), textures);
    rig.device->draws.clear();
    // No base texture has been set, yet the base pass still draws both tiles. With the default
    // margin of 100 the eye at x = 5 is also within reach of the right tile, which starts at 10.
    renderer.renderSplats(both(), *rig.layer, {5, 0, 5});
    EXPECT_EQ(rig.device->draws.size(), 2u + 2u + 2u) << "the eye is within the margin of both";

    // With no layers in the renderer, switching these three off leaves nothing that could draw.
    renderer.basePass = false;
    renderer.detailPass = false;
    renderer.shadowPass = false;
    rig.device->draws.clear();
    renderer.renderSplats(both(), *rig.layer, {5, 0, 5});
    EXPECT_TRUE(rig.device->draws.empty());

    // A layer without its alpha map is skipped; objects that are not tiles are passed over.
    ASSERT_TRUE(renderer.addSplatLayer("rock", plain(), nullptr));
    SceneObject stone;
    // The list may hold other kinds of object and null entries, and the renderer has to get past
    // both without a draw.
    const std::vector<SceneObject*> mixed{&left, &stone, nullptr};
    rig.device->draws.clear();
    renderer.renderSplats(mixed, *rig.layer, {5, 0, 5});
    EXPECT_TRUE(rig.device->draws.empty());
}

TEST_F(SplatRendererTest, TheReflectedTerrainShowsOnlyTheBaseMirrored) {
    // Prepares layers and a shadow map on purpose, so that they would show up in the count below
    // if the mirrored draw used them.
    fillLayers();
    // The plane is y = 2, so a height y is mirrored to 4 - y.
    const d3dx::Matrix mirror = d3dx::matrixReflect({0, 1, 0, -2});
    rig.device->draws.clear();
    renderer.renderSplatsReflected(both(), *rig.layer, mirror);
    const auto& draws = rig.device->draws;
    ASSERT_EQ(draws.size(), 2u);
    // The tile's own matrix comes first and the mirror second: the tile is placed in the world and
    // then reflected there.
    EXPECT_EQ(worldAt(draws[0]), left.worldMatrix * mirror);
    EXPECT_EQ(worldAt(draws[1]), right.worldMatrix * mirror);
    for (const gfx::DeviceState& d : draws) {
        EXPECT_EQ(textureAt(d, 0), &renderer.base()->textureInterface());
        EXPECT_EQ(textureAt(d, 1), nullptr);
        EXPECT_EQ(d.rs(gfx::RenderState::AlphaBlendEnable), 0u);
        EXPECT_EQ(d.rs(gfx::RenderState::ZWriteEnable), 1u);
    }
    EXPECT_EQ(rig.rs(gfx::RenderState::Lighting), 1u);
    EXPECT_EQ(textureAt(rig.device->state(), 0), nullptr);
}

// A texture format and the first mip level that must lose its alpha.
struct FadeCase {
    const char* name;
    gfx::Format format;
    int fadeLevel;
};

class DetailFadeTest : public SplatRendererTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(DetailFadeTest, LevelsFromTheFadeLevelOnLoseTheirAlphaAndKeepTheirColour) {
    const FadeCase& c = GetParam();
    // Every texel opaque red in the texture's format.
    std::unique_ptr<image::Texture> detail = filledTexture(device(), 8, 8, c.format, [&](int, int, std::uint8_t* t) {
        if (c.format == gfx::Format::A8R8G8B8) {
            // A8R8G8B8 lies in memory as blue, green, red, alpha, lowest byte first, so t[2] is
            // the red and t[3] the alpha.
            t[0] = 0, t[1] = 0, t[2] = 255, t[3] = 255;
        } else {
            t[0] = 0x00, t[1] = 0xFF;  // A4R4G4B4: alpha 15, red 15
        }
    }, 0);
    ASSERT_NE(detail, nullptr);
    // Taken before the move. The renderer then owns the texture, and the reference stays good
    // because only the owning pointer changes hands.
    gfx::Texture& texture = detail->textureInterface();
    renderer.setDetailMap(std::move(detail));
    renderer.detailFadeLevel = c.fadeLevel;
    renderer.fadeDetailMipLevels();
    // An 8 x 8 texture has a full chain of four levels: 8, 4, 2 and 1.
    ASSERT_EQ(texture.levelCount(), 4u);
    for (std::uint32_t level = 0; level < texture.levelCount(); ++level) {
        gfx::LockedRect locked;
        ASSERT_EQ(texture.lockRect(level, locked), S_OK);
        const auto* t = static_cast<const std::uint8_t*>(locked.bits);
        // With a fade level of 2, levels 0 and 1 keep their alpha and 2 and 3 lose it. A fade
        // level of 9 is past the chain, so no level changes.
        const bool faded = static_cast<int>(level) >= c.fadeLevel;
        if (c.format == gfx::Format::A8R8G8B8) {
            EXPECT_EQ(t[3], faded ? 0 : 255) << "level " << level;
            EXPECT_EQ(t[2], 255) << "level " << level;
        } else {
            // Alpha and red share this byte, alpha in the upper four bits. Clearing only the alpha
            // turns 0xFF into 0x0F; a result of 0 would mean the red had gone too.
            EXPECT_EQ(t[1], faded ? 0x0F : 0xFF) << "level " << level;
        }
        (void)texture.unlockRect(level);
    }
}

INSTANTIATE_TEST_SUITE_P(Fades, DetailFadeTest,
                         ::testing::Values(FadeCase{"default_level_one", gfx::Format::A8R8G8B8, 1},
                                           FadeCase{"from_level_two", gfx::Format::A8R8G8B8, 2},
                                           FadeCase{"sixteen_bit_fallback", gfx::Format::A4R4G4B4, 1},
                                           FadeCase{"level_past_the_chain", gfx::Format::A8R8G8B8, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// The terrain repeated around itself: one tile and its eight copies in a Scene, the copies
// sharing what the source was prepared with. Taking the source away first must leave the
// copies whole (run under the address sanitizer).
TEST(RepeatedTerrain, NineTilesDrawAndOutliveTheirSourceCleanly) {
    testrig::SceneRig sceneRig;
    SceneSettings settings;
    settings.terrainExtent = true;
    std::unique_ptr<Scene> scene = sceneRig.makeScene(settings);
    testrig::NoTextures none;
    // The tile is 100 units wide around its origin, so copies shifted by 100 meet it edge to edge.
    std::unique_ptr<mesh::Mesh> tileShape =
        testrig::tileMesh(sceneRig.device(), none, 2, -50, 50, -50, 50, {0, 0}, {1, 1});
    SplatRenderer renderer;
    ASSERT_TRUE(renderer.addSplatLayer("grass", filledTexture(sceneRig.device(), 1, 1, gfx::Format::A8R8G8B8,
                                                              [](int, int, auto* t) { whiteWithAlpha(t, 255); }),
                                       filledTexture(sceneRig.device(), 4, 4, gfx::Format::A8R8G8B8,
                                                     [](int, int, auto* t) { whiteWithAlpha(t, 255); })));

    auto source = std::make_unique<TerrainSplat>(&scene->deviceContext());
    // The height and the rotation are not zero, so the checks on the copies can tell that both
    // were carried over.
    source->position = {0, 3, 0};
    source->rotation = {0.5f, 0, 0};
    source->modelName = "tile.x";
    source->setModel(tileShape.get());
    source->updateWorldMatrix();
    source->scene = scene.get();
    // Kept because the unique_ptr is moved away on the next line, while the tile itself stays
    // where it is and is used until it is removed.
    TerrainSplat& sourceTile = *source;
    std::unique_ptr<SceneObject> asObject = std::move(source);
    ASSERT_TRUE(scene->addObject(asObject));
    ASSERT_TRUE(renderer.addSplatTile(sourceTile));
    renderer.markTileCoverage();
    renderer.prepareSplatTileMeshes(sceneRig.device(), none);
    ASSERT_NE(sourceTile.splatMeshes().layerMeshes[0], nullptr);

    std::vector<TerrainSplat*> copies;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dz = -1; dz <= 1; ++dz) {
            if (dx == 0 && dz == 0) continue;
            // The offset is added to the source's position, which is why the copies are expected
            // at a height of 3 although the offset has 0 there.
            std::unique_ptr<TerrainSplat> copy = sourceTile.makeRepeatCopy({100.0f * dx, 0, 100.0f * dz});
            EXPECT_TRUE(copy->isCopy());
            // A copy writes no record and has no model name, though it draws with the source's
            // mesh.
            EXPECT_FALSE(copy->writesRecord);
            EXPECT_TRUE(copy->modelName.empty());
            EXPECT_EQ(copy->mesh, tileShape.get());
            EXPECT_EQ(copy->rotation, sourceTile.rotation);
            EXPECT_EQ(copy->position, (d3dx::Vector3{100.0f * dx, 3, 100.0f * dz}));
            EXPECT_EQ(copy->scene, scene.get());
            // The bare pointer is noted before ownership goes to the scene; these pointers form
            // the draw list later.
            copies.push_back(copy.get());
            ASSERT_TRUE(renderer.addSplatTile(*copy));
            std::unique_ptr<SceneObject> added = std::move(copy);
            ASSERT_TRUE(scene->addObject(added));
        }
    }
    EXPECT_EQ(scene->objectCount(), 9);
    EXPECT_EQ(renderer.tileCount(), 9);

    render::RenderStateLayer states(sceneRig.renderer);
    DrawLayer layer(states, sceneRig.device());
    // Holds the copies only, so the draw count stays the same whether the source exists or not.
    std::vector<SceneObject*> visible(copies.begin(), copies.end());
    // Clears the device's log, draws the list once and returns how many mesh draws were made. No
    // detail or shadow map is set, so just the base and the one layer can contribute.
    const auto drawsNow = [&] {
        auto& recording = static_cast<gfx::RecordingDevice&>(sceneRig.device());
        recording.clearCalls();
        renderer.renderSplats(visible, layer, {0, 0, 0});
        return recording.callsStartingWith("drawIndexedPrimitive").size();
    };
    EXPECT_EQ(drawsNow(), 8u + 8u) << "base and grass on every copy";

    // The source goes; the copies keep what they share.
    std::unique_ptr<SceneObject> gone = scene->removeObject(sourceTile.objectIndex);
    ASSERT_NE(gone, nullptr);
    // This destroys the source tile, so sourceTile must not be used from here on. The meshes it
    // was prepared with have to live on through the copies.
    gone.reset();
    EXPECT_EQ(drawsNow(), 8u + 8u);
    // The scene was declared before the mesh and the renderer and would otherwise be destroyed
    // after them. Resetting it here lets the copies go while the mesh they point to still exists.
    scene.reset();
}

}  // namespace
}  // namespace world
