// One aircraft of the sorted list loaded from the data folder's models: into a physics
// scene's aircraft list with its parts in the scene's table, or standalone in the scene's
// world; and every way the load is refused, each leaving the scene as it was.

#include "game/aircraft_model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "flight/aircraft/model_file.h"
#include "tests/flight/physics_scene_rig.h"
#include "tests/support/temp_folder.h"

namespace {

using flight::testrig::PhysicsSceneRig;

sys::ContentFolder dataFolder() {
    const char* data = std::getenv("QX_DATA_DIR");
    EXPECT_NE(data, nullptr) << "QX_DATA_DIR names the data folder";
    return sys::ContentFolder(data == nullptr ? std::filesystem::path() : std::filesystem::path(data));
}

const std::vector<std::string> kNames{"Cessna"};

class AircraftModelTest : public ::testing::Test {
protected:
    game::AircraftModelContext context(const sys::ContentFolder& start, const std::vector<std::string>& names) {
        return {start, names, &rig.device(), &rig.sceneRig.textures, nullptr};
    }

    // Each part where its model puts it, its scene object's pose taken from its body.
    static void expectAtModelPose(const flight::Aircraft& craft) {
        for (int i = 0; i < craft.partCount(); ++i) {
            const flight::PhysicsBody& part = *craft.getPart(i);
            EXPECT_NEAR(part.bodyPosition().x, part.modelPosition.x, 1e-4f) << i;
            EXPECT_NEAR(part.bodyPosition().y, part.modelPosition.y, 1e-4f) << i;
            EXPECT_NEAR(part.bodyPosition().z, part.modelPosition.z, 1e-4f) << i;
        }
        EXPECT_GT(craft.getPart(0)->shadowRadius, 0.0f) << "the craft sphere is measured";
    }

    PhysicsSceneRig rig;
};

TEST_F(AircraftModelTest, InASceneTheCraftJoinsItsListAndItsPartsTheTable) {
    flight::Aircraft* craft = nullptr;
    ASSERT_TRUE(game::loadAircraftModel(craft, *rig.scene, 0, context(dataFolder(), kNames)));
    ASSERT_NE(craft, nullptr);
    EXPECT_EQ(rig.scene->aircraftCount(), 1);
    EXPECT_EQ(rig.scene->aircraft(0), craft);
    EXPECT_EQ(craft->craftScene(), rig.scene.get());
    EXPECT_EQ(rig.scene->startedCraftCount, 1);
    ASSERT_GT(craft->partCount(), 0);
    EXPECT_EQ(rig.scene->objectCount(), craft->partCount());
    for (int i = 0; i < craft->partCount(); ++i) {
        const flight::PhysicsBody* part = craft->getPart(i);
        ASSERT_GE(part->objectIndex, 0) << i;
        EXPECT_EQ(rig.scene->object(part->objectIndex), part) << i;
        EXPECT_NE(part->mesh, nullptr) << i;
    }
    expectAtModelPose(*craft);
}

TEST_F(AircraftModelTest, StandaloneTheCraftIsTheCallersAndTheSceneHoldsNothing) {
    std::unique_ptr<flight::Aircraft> craft;
    ASSERT_TRUE(game::loadAircraftModel(craft, rig.scene->world(), rig.scene->bodyGraphics(), 0,
                                        context(dataFolder(), kNames)));
    ASSERT_NE(craft, nullptr);
    EXPECT_EQ(craft->craftScene(), nullptr);
    EXPECT_EQ(rig.scene->aircraftCount(), 0);
    EXPECT_EQ(rig.scene->objectCount(), 0);
    expectAtModelPose(*craft);
    // Given to a scene later, it leaves the scene again when it is deleted.
    craft->addCraftToScene(*rig.scene);
    EXPECT_EQ(rig.scene->objectCount(), craft->partCount());
    craft.reset();
    EXPECT_EQ(rig.scene->objectCount(), 0);
}

struct RefusedCase {
    const char* name;
    std::vector<std::string> names;
    std::int32_t index;
    // Written into the start folder's "models", each with its size check: name, then the
    // model file's text.
    std::vector<std::pair<std::string, std::string>> folders;
};
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class AircraftModelRefusedTest : public AircraftModelTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(AircraftModelRefusedTest, NothingIsLeftInTheScene) {
    const RefusedCase& c = GetParam();
    testsupport::TempFolder start;
    for (const auto& [folder, model] : c.folders) {
        start.write("models/" + folder + "/" + folder + ".qxm", model);
        start.write("models/" + folder + "/err.dat", std::to_string(flight::modelSizeCheck(model.size())));
    }
    // A loaded craft stands in the scene already: a refused one must not disturb it.
    flight::Aircraft* first = nullptr;
    ASSERT_TRUE(game::loadAircraftModel(first, *rig.scene, 0, context(dataFolder(), kNames)));
    const int objects = rig.scene->objectCount();

    flight::Aircraft* craft = first;
    EXPECT_FALSE(game::loadAircraftModel(craft, *rig.scene, c.index, context(sys::ContentFolder(start.path()), c.names)));
    EXPECT_EQ(craft, nullptr);
    EXPECT_EQ(rig.scene->aircraftCount(), 1);
    EXPECT_EQ(rig.scene->aircraft(0), first);
    EXPECT_EQ(rig.scene->objectCount(), objects);

    std::unique_ptr<flight::Aircraft> alone = std::make_unique<flight::Aircraft>(rig.scene->world());
    EXPECT_FALSE(game::loadAircraftModel(alone, rig.scene->world(), rig.scene->bodyGraphics(), c.index,
                                         context(sys::ContentFolder(start.path()), c.names)));
    EXPECT_EQ(alone, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, AircraftModelRefusedTest,
    ::testing::Values(RefusedCase{"index_below_the_list", {"Cessna"}, -1, {}},
                      RefusedCase{"index_past_the_list", {"Cessna"}, 1, {}},
                      RefusedCase{"no_such_folder", {"Missing"}, 0, {}},
                      RefusedCase{"a_model_file_that_does_not_read", {"Broken"}, 0, {{"Broken", "QXCRAFT4\n1 0 1\n"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
