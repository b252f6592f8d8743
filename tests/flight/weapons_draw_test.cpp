// What pickups and missiles draw: a shown pickup and its ring of sparkles, nothing while
// taken; a missile in its lying form, in its flying form while carried, nothing once it
// exploded.

#include <gtest/gtest.h>

#include <string>

#include "engine/render/render_state_layer.h"
#include "tests/flight/weapons_rig.h"
#include "tests/support/recording_renderer.h"
#include "tests/world/draw_watch.h"

namespace flight {
namespace {

using testrig::WeaponsRig;

class WeaponsDrawTest : public ::testing::Test {
protected:
    // The draws of one object's draw, and whether it said it drew.
    std::size_t drawsOf(world::SceneObject& object, bool& drew) {
        // Set by hand, so that an object which draws nothing does so because of its own state and
        // not because it was out of view.
        object.visible = true;
        world::testrig::DrawWatch watch(device);
        EXPECT_EQ(states.beginScene(), S_OK);
        drew = object.draw(layer);
        EXPECT_EQ(states.endScene(), S_OK);
        return watch.draws().size();
    }

    WeaponsRig rig;
    gfx::RecordingDevice& device = testsupport::recordingDevice(rig.sceneRig.renderer);
    render::RenderStateLayer states{rig.sceneRig.renderer};
    world::DrawLayer layer{states, device};
};

TEST_F(WeaponsDrawTest, OnlyAShownPickupIsDrawnAndRingedWithSparkles) {
    Pickup& fuel = rig.read<Pickup>(WeaponsRig::recordText("fuel.x", {0, 2, 0}, "TYP 1  \tDIFF 1 \tWAYPOINTS 0 \t"));
    bool drew = false;
    EXPECT_EQ(drawsOf(fuel, drew), 1u);
    EXPECT_TRUE(drew);
    EXPECT_TRUE(fuel.alphaBlend);
    fuel.animate(0.02f);
    // One animate call of a shown pickup adds two sparkles. The same count is expected again
    // further down, which shows that a hidden one adds none.
    EXPECT_EQ(rig.countOf(world::ObjectType::Part), 2);

    fuel.hide = true;
    EXPECT_EQ(drawsOf(fuel, drew), 0u);
    EXPECT_FALSE(drew);
    fuel.animate(0.02f);
    EXPECT_EQ(rig.countOf(world::ObjectType::Part), 2) << "no sparkles while taken";
}

TEST_F(WeaponsDrawTest, AMissileLiesOnItsRackRidesInItsFlyingFormAndVanishesWhenItExplodes) {
    Missile& missile = rig.lyingMissile({0, 0.4f, 0});
    ASSERT_NE(missile.mesh, nullptr);
    // The extent along z tells the two forms apart: 2.2 for the lying form with its rack, 0.36 for
    // the missile once it is carried.
    EXPECT_NEAR(missile.mesh->boundsMax().z - missile.mesh->boundsMin().z, 2.2f, 1e-4f) << "the rack";
    bool drew = false;
    EXPECT_EQ(drawsOf(missile, drew), 1u);

    Aircraft& carrier = rig.boxCraft();
    // Gives the carrier a mount before collect is called, so that the missile has a place to go.
    carrier.mountCount = 1;
    missile.collect(carrier);
    ASSERT_TRUE(missile.isMounted());
    ASSERT_NE(missile.mesh, nullptr);
    EXPECT_NEAR(missile.mesh->boundsMax().z - missile.mesh->boundsMin().z, 0.36f, 1e-4f) << "the missile itself";
    EXPECT_EQ(drawsOf(missile, drew), 1u);
    EXPECT_FALSE(missile.alphaBlend);
    // Counted just before animating, so sparkles left from earlier do not matter.
    const int sparkles = rig.countOf(world::ObjectType::Part);
    missile.animate(0.02f);
    EXPECT_EQ(rig.countOf(world::ObjectType::Part), sparkles) << "no ring while carried";

    ASSERT_GE(carrier.releaseMounted(), 0);
    // After the release this call brings the missile to its exploded state, in which draw issues
    // nothing and answers false.
    missile.emitDamageSmoke();
    EXPECT_EQ(drawsOf(missile, drew), 0u);
    EXPECT_FALSE(drew);
}

}  // namespace
}  // namespace flight
