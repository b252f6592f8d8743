// What the match reads of the data folder beyond the display: the cannon round's mesh,
// and the view names in the order of the camera modes in every language.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/language_table.h"
#include "engine/mesh/mesh.h"
#include "engine/render/renderer.h"
#include "game/flight_screen.h"
#include "platform/window/window.h"
#include "tests/support/recording_renderer.h"
#include "tests/world/scene_rig.h"

namespace {

sys::ContentFolder dataFolder() {
    const char* data = std::getenv("QX_DATA_DIR");
    if (data == nullptr) {
        ADD_FAILURE() << "QX_DATA_DIR does not name the data folder";
        return {};
    }
    return sys::ContentFolder(data);
}

app::LanguageTable languageFile(const std::string& name) {
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(dataFolder().subfolder("languages").readFile(name + ".lng", bytes), sys::NameError::None) << name;
    return app::LanguageTable::decode(bytes);
}

TEST(MatchContent, TheCannonRoundLoadsAsAMesh) {
    world::testrig::SceneRig rig;
    std::unique_ptr<mesh::Mesh> round;
    ASSERT_EQ(mesh::loadMesh(round, rig.device(), rig.textures, dataFolder().subfolder("pics"), "bulletmesh.x"), S_OK);
    EXPECT_GT(round->vertexCount(), 0);
}

// The ground view is mode 0 and takes the first of the four view names.
TEST(MatchContent, TheViewNamesFollowTheCameraModes) {
    const app::LanguageTable english = languageFile("English");
    EXPECT_EQ(english.entry(game::lang::kGroundViewName), "Ground View");
    EXPECT_EQ(english.entry(game::lang::kStandViewName), "Stand View");
    EXPECT_EQ(english.entry(game::lang::kChaseViewName), "Chase View");
    EXPECT_EQ(english.entry(game::lang::kCockpitViewName), "Cockpit View");
    const app::LanguageTable german = languageFile("Deutsch");
    EXPECT_EQ(german.entry(game::lang::kGroundViewName), "Bodenansicht");
    EXPECT_EQ(german.entry(game::lang::kStandViewName), "Standansicht");
}

}  // namespace
