// A reflective water drawn for real with a reflection texture handed to it as the frame
// hands it one: a clear surface seen from above over black, the reflection's left half
// red and right half green laid over it in screen space at the water's REFL opacity,
// plain and bent by the bump texture.

#include "world/water/reflective_water.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/world/shadow_gl/world_gl_rig.h"
#include "tests/world/water_rig.h"

namespace world {
namespace {

using gltest::argb;

struct ReflectionCase {
    const char* name;
    friend void PrintTo(const ReflectionCase& c, std::ostream* os) { *os << c.name; }
    float reflectionAlpha;
    bool wavy;
};

class WaterReflectionRenderTest : public gltest::WorldGlFixture,
                                  public ::testing::WithParamInterface<ReflectionCase> {
protected:
    void releaseObjects() override {
        water.reset();
        scene.added.clear();
        reflection.reset();
    }

    testrig::WaterScene scene;
    std::unique_ptr<image::DeviceContext> context;
    std::unique_ptr<ReflectiveWater> water;
    std::unique_ptr<gfx::Texture> reflection;
};

TEST_P(WaterReflectionRenderTest, TheReflectionShowsThroughAtItsOpacity) {
    const ReflectionCase& c = GetParam();
    scene.settings.reflectionSize = 64;
    scene.settings.wavyReflections = c.wavy;
    context = std::make_unique<image::DeviceContext>(renderer->deviceContext());
    water = std::make_unique<ReflectiveWater>(device(), textures, context.get());
    // A surface of no opacity, so that only the reflection colours the water; a weak bump.
    const std::string record = "DIM 40 40 POS 0 0 0 RES 5 5 BUMP 16 16 1 1 TEX 1 1 VEL 0 0 0 STY 0 REFL " +
                               std::to_string(c.reflectionAlpha) + " REFR 0.01 TRA 0 SPD 0";
    sys::TokenReader in(record);
    std::string error;
    ASSERT_EQ(water->readObjectRecord(in, scene, error), S_OK) << error;
    ASSERT_EQ(water->bumpTexture() != nullptr, c.wavy) << "the GL device takes signed bump textures";
    reflection = gltest::colourTexture(
        device(), 64, 64, [](int x, int) { return x < 32 ? argb(255, 255, 0, 0) : argb(255, 0, 255, 0); },
        gfx::Format::X8R8G8B8);
    water->setReflectionTexture(reflection.get());

    // From above, +x to the right of the screen.
    ASSERT_EQ(states->setView(d3dx::matrixLookAtLH({0, 30, 0}, {0, 0, 0}, {0, 0, 1})), S_OK);
    ASSERT_EQ(states->setProjection(d3dx::matrixPerspectiveFovLH(1.5707964f, 1.0f, 1.0f, 100.0f)), S_OK);
    clear(argb(255, 0, 0, 0));
    ASSERT_EQ(states->beginScene(), S_OK);
    water->animate(0.02f);
    water->drawGeometry(*layer);
    ASSERT_EQ(states->endScene(), S_OK);

    const int expected = static_cast<int>(255.0f * c.reflectionAlpha + 0.5f);
    const std::uint32_t left = pixel(20, 32);
    const std::uint32_t right = pixel(44, 32);
    EXPECT_NEAR(gltest::red(left), expected, 3);
    EXPECT_NEAR(gltest::green(left), 0, 3);
    EXPECT_NEAR(gltest::red(right), 0, 3);
    EXPECT_NEAR(gltest::green(right), expected, 3);
    EXPECT_EQ(pixel(1, 1), 0u) << "beside the water the background stays";
}

INSTANTIATE_TEST_SUITE_P(Opacities, WaterReflectionRenderTest,
                         ::testing::Values(ReflectionCase{"half", 0.5f, false}, ReflectionCase{"quarter", 0.25f, false},
                                           ReflectionCase{"whole", 1.0f, false},
                                           ReflectionCase{"half_bent_by_the_bump", 0.5f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace world
