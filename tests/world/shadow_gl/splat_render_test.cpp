// The terrain's splat layers drawn for real: a black base, a red layer whose map covers
// the left half of the terrain fully and a blue layer whose map covers the near half at
// half strength, seen from straight above; each quarter of the screen shows the blend
// its maps ask for.

#include "world/terrain/splat_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/shadow_gl/world_gl_rig.h"

namespace world {
namespace {

using gltest::argb;

class SplatRenderTest : public gltest::WorldGlFixture {
protected:
    void releaseObjects() override {
        splats.reset();
        tile.reset();
        tileMesh.reset();
    }

    // One tile over the whole view: x and z -10..10, u growing with x, v with z.
    void makeTile() {
        std::vector<d3dx::MeshVertex> vertices{{{-10, 0, -10}, {0, 1, 0}, {0, 0}},
                                               {{10, 0, -10}, {0, 1, 0}, {1, 0}},
                                               {{-10, 0, 10}, {0, 1, 0}, {0, 1}},
                                               {{10, 0, 10}, {0, 1, 0}, {1, 1}}};
        std::vector<d3dx::MeshMaterial> materials(1);
        materials[0].diffuse = {1, 1, 1, 1};
        ASSERT_EQ(mesh::buildMesh(tileMesh, device(), textures, vertices, std::vector<std::uint16_t>{0, 2, 1, 1, 2, 3},
                                  materials, sys::ContentFolder()),
                  S_OK);
        tile = std::make_unique<TerrainSplat>(nullptr);
        tile->setModel(tileMesh.get());
        tile->updateWorldMatrix();
        tile->distanceKey = 0.0f;
    }
    std::unique_ptr<image::Texture> texture(int size, const std::function<std::uint32_t(int, int)>& colour) {
        return std::make_unique<image::Texture>(gltest::colourTexture(device(), size, size, colour), device());
    }

    std::unique_ptr<mesh::Mesh> tileMesh;
    std::unique_ptr<TerrainSplat> tile;
    std::unique_ptr<SplatRenderer> splats = std::make_unique<SplatRenderer>();
};

TEST_F(SplatRenderTest, TwoLayersBlendAsTheirMapsSay) {
    makeTile();
    splats->setBaseTexture(texture(4, [](int, int) { return argb(255, 0, 0, 0); }));
    ASSERT_TRUE(splats->addSplatLayer("red", texture(4, [](int, int) { return argb(255, 255, 0, 0); }),
                                      texture(8, [](int x, int) { return argb(x < 4 ? 255 : 0, 255, 255, 255); })));
    ASSERT_TRUE(splats->addSplatLayer("blue", texture(4, [](int, int) { return argb(255, 0, 0, 255); }),
                                      texture(8, [](int, int y) { return argb(y < 4 ? 128 : 0, 255, 255, 255); })));
    ASSERT_TRUE(splats->addSplatTile(*tile));
    splats->markTileCoverage();
    splats->prepareSplatTileMeshes(device(), textures);

    // From straight above with +z up the screen and +x to the right.
    ASSERT_EQ(states->setView(d3dx::matrixLookAtLH({0, 20, 0}, {0, 0, 0}, {0, 0, 1})), S_OK);
    ASSERT_EQ(states->setProjection(d3dx::matrixOrthoLH(20, 20, 1, 100)), S_OK);
    clear(argb(255, 0, 255, 0));
    ASSERT_EQ(states->beginScene(), S_OK);
    const std::vector<SceneObject*> visible{tile.get()};
    splats->renderSplats(visible, *layer, {0, 20, 0});
    ASSERT_EQ(states->endScene(), S_OK);

    struct Expected {
        const char* where;
        std::uint32_t x, y;
        int r, g, b;
    };
    // v grows with z, which runs up the screen: the blue map's first rows are the lower half.
    for (const Expected& e : {Expected{"upper left: red only", 16, 16, 255, 0, 0},
                              Expected{"lower left: half blue over red", 16, 48, 127, 0, 128},
                              Expected{"lower right: half blue over the base", 48, 48, 0, 0, 128},
                              Expected{"upper right: the base alone", 48, 16, 0, 0, 0}}) {
        const std::uint32_t c = pixel(e.x, e.y);
        EXPECT_NEAR(gltest::red(c), e.r, 3) << e.where;
        EXPECT_NEAR(gltest::green(c), e.g, 3) << e.where;
        EXPECT_NEAR(gltest::blue(c), e.b, 3) << e.where;
    }
}

}  // namespace
}  // namespace world
