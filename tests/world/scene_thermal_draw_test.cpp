// How a thermal tube draws: only while thermals are shown and outside environment views,
// without fog and light 0 under full ambient light, with every switch put back.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/render/render_state_layer.h"
#include "tests/world/scene_rig.h"
#include "world/scene/draw_layer.h"
#include "world/scene/scene.h"

namespace world {
namespace {

using gfx::RenderState;
using testrig::SceneRig;

class ThermalDraw : public ::testing::Test {
protected:
    void SetUp() override {
        scene = rig.makeScene();
        scene->addThermal({{0, 0, 0}, {0, 100, 0}, 20.0f, 40.0f});
        ASSERT_EQ(scene->objectCount(), 1);
        // The rig's renderer runs on a recording device, which is what makes this downcast valid.
        device = static_cast<gfx::RecordingDevice*>(rig.renderer.device());
        (void)states.setAmbient(0xFF123456);
        (void)states.fogOn();
        (void)states.enableLight(0);
        // Drops the calls made by the setup, while the states they set stay in force on the
        // device. What is recorded from here on comes from the drawing under test.
        device->clearCalls();
    }

    // The ambient colour and fog switch in force at each draw of the tube.
    struct AtDraw {
        std::uint32_t ambient;
        std::uint32_t fog;
        bool light0;
    };
    // Replays the recorded calls in order and copies the tracked states at each draw. It starts
    // from the values of the setup, because those calls were cleared from the record.
    std::vector<AtDraw> statesAtDraws() const {
        std::vector<AtDraw> out;
        AtDraw current{0xFF123456, 1, true};
        for (const std::string& call : device->calls()) {
            unsigned v = 0;
            int on = 0;
            char name[64] = {};
            // The width of 63 leaves room for the closing zero in the 64-byte buffer.
            if (std::sscanf(call.c_str(), "setRenderState(%63[^,], %u)", name, &v) == 2) {
                if (std::string(name) == "Ambient") current.ambient = v;
                if (std::string(name) == "FogEnable") current.fog = v;
            } else if (std::sscanf(call.c_str(), "lightEnable(0, %d)", &on) == 1) {
                current.light0 = on != 0;
            } else if (call.rfind("drawIndexedPrimitive(", 0) == 0) {
                out.push_back(current);
            }
        }
        return out;
    }

    // The state layer and the draw layer are built from the rig's renderer and from one another,
    // so the rig, `states` and `layer` must stay in this order.
    SceneRig rig;
    render::RenderStateLayer states{rig.renderer};
    DrawLayer layer{states, *rig.renderer.device()};
    gfx::RecordingDevice* device = nullptr;
    std::unique_ptr<Scene> scene;
};

TEST_F(ThermalDraw, ShownTubeDrawsBothSidesUnfoggedUnderFullAmbientAndRestoresTheStates) {
    scene->showThermals = true;
    scene->object(0)->drawGeometry(layer);
    const auto draws = statesAtDraws();
    // Two-sided: back faces, then all faces.
    ASSERT_EQ(draws.size(), 2u);
    for (const AtDraw& d : draws) {
        EXPECT_EQ(d.ambient, 0xFFFFFFFFu);
        EXPECT_EQ(d.fog, 0u);
        EXPECT_FALSE(d.light0);
    }
    // The values are read back from the device and not from the recorded calls, so they are the
    // states the next object would be drawn with.
    std::uint32_t v = 0;
    EXPECT_EQ(device->getRenderState(RenderState::Ambient, v), S_OK);
    EXPECT_EQ(v, 0xFF123456u);
    EXPECT_EQ(device->getRenderState(RenderState::FogEnable, v), S_OK);
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(device->getRenderState(RenderState::AlphaBlendEnable, v), S_OK);
    EXPECT_EQ(v, 0u);
    bool light0 = false;
    EXPECT_EQ(device->getLightEnable(0, light0), S_OK);
    EXPECT_TRUE(light0);
}

// Expects no calls at all, so a skipped tube must not switch states either. The first draw relies
// on thermals being hidden by default.
TEST_F(ThermalDraw, HiddenTubeAndEnvironmentViewsAndReflectionsDrawNothing) {
    scene->object(0)->drawGeometry(layer);
    scene->showThermals = true;
    scene->targets.environmentPass = true;
    scene->object(0)->drawGeometry(layer);
    // Switched back so that the reflected draw is skipped for its own sake and not because of the
    // environment pass.
    scene->targets.environmentPass = false;
    scene->object(0)->drawReflected(layer, {0, 1, 0, 0});
    EXPECT_TRUE(device->calls().empty());
}

}  // namespace
}  // namespace world
