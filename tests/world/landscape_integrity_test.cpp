// The integrity file of a landscape folder against the size of its scene file.

#include "world/landscape/landscape_integrity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "tests/support/temp_folder.h"

namespace world {
namespace {

// Pins the number that ties a landscape's scene file to its size in bytes, first as a plain
// function and then through files on disk. The first test checks the formula at fixed sizes and at
// the largest 64-bit size, where the result must still be at least 0 and below 2147483647. The
// table test then writes a scene file and an integrity file as the case asks, and expects the
// check to pass exactly when the error text stays empty.
TEST(LandscapeIntegrity, ValueIsTheFixedFunctionOfTheSize) {
    EXPECT_EQ(landscapeIntegrityValue(0), 104729);
    EXPECT_EQ(landscapeIntegrityValue(1000), (1000 * 40503 + 104729) % 2147483647);
    // Sizes that differ by one byte never give the same value.
    EXPECT_NE(landscapeIntegrityValue(4096), landscapeIntegrityValue(4097));
    const std::int64_t largest = landscapeIntegrityValue(std::numeric_limits<std::uint64_t>::max());
    EXPECT_GE(largest, 0);
    EXPECT_LT(largest, 2147483647);
    EXPECT_EQ(integrityFileText(1000), std::to_string(landscapeIntegrityValue(1000)) + "\n");
}

struct IntegrityCase {
    const char* name;
    bool writeScene;
    // Written into "fsi.qxf"; null writes no file. "{}" stands for the right value.
    const char* integrity;
    bool passes;
};

class LandscapeIntegrityTest : public ::testing::TestWithParam<IntegrityCase> {};

TEST_P(LandscapeIntegrityTest, PassesOnlyTheValueOfTheSceneFilesSize) {
    const IntegrityCase& c = GetParam();
    testsupport::TempFolder temp;
    const std::string scene = "OBJECTS 0\nBOX 0 0 0\n";
    if (c.writeScene) temp.write("Mars.scn", scene);
    if (c.integrity) {
        // The scene text is 20 bytes, so "{}" becomes 20 * 40503 + 104729 = 914789; the bare
        // 104729 of another case belongs to size 0. The text's size is used even when no scene
        // file is written, so that case can't fail through a wrong number.
        const std::string text = std::string(c.integrity) == "{}" ? integrityFileText(scene.size()) : c.integrity;
        temp.write("fsi.qxf", text);
    }
    std::string error;
    EXPECT_EQ(checkLandscapeIntegrity(sys::ContentFolder(temp.path()), "Mars.scn", error), c.passes);
    EXPECT_EQ(error.empty(), c.passes) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, LandscapeIntegrityTest,
    ::testing::Values(IntegrityCase{"matching", true, "{}", true},
                      IntegrityCase{"value_of_another_size", true, "104729", false},
                      IntegrityCase{"no_integrity_file", true, nullptr, false},
                      IntegrityCase{"no_number", true, "fine", false},
                      IntegrityCase{"oversized_file", true, "                                                                  1", false},
                      IntegrityCase{"no_scene_file", false, "{}", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace world
