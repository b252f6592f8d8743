// The layering check on a copy of the tree: the copy passes as the tree does, and one
// planted include or link against the library order fails it at that line.

#include "tools/layering/layer_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tools/layering/library_order.h"

namespace {

namespace fs = std::filesystem;

// One change to the copied tree and the report expected from it. The cases below fill it by
// position, so the order of the fields matters.
struct Plant {
    const char* name;
    // Files written into the copy (a path below the root, its text).
    std::vector<std::pair<std::string, std::string>> files;
    // Lines added at the end of a file of the copy.
    std::vector<std::pair<std::string, std::string>> appended;
    // Where the planted dependency is reported, with words its message holds; no file
    // when the plant is no dependency at all.
    std::string file;
    int line = 0;  // 0: the first appended line of `file`
    std::vector<std::string> words;
    // Whether the planted one is the only violation.
    bool alone = true;
};

// GoogleTest finds this by argument lookup and prints the case's name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const Plant& p, std::ostream* os) { *os << p.name; }

std::string describe(const layering::CheckResult& r) {
    std::string out;
    for (const auto& v : r.violations) out += v.file + ":" + std::to_string(v.line) + ": " + v.message + "\n";
    return out;
}

// The line after the last is where appended text begins: 40 lines put it at 41. That holds for a
// file ending in a newline, since an unfinished last line is counted as well and the appended text
// would continue it.
int lineCount(const fs::path& file) {
    std::ifstream in(file);
    int lines = 0;
    for (std::string s; std::getline(in, s);) ++lines;
    return lines;
}

// Every case works on a copy of its own, so a plant cannot reach the source tree or another case.
class LayerCheckPlantTest : public ::testing::TestWithParam<Plant> {
protected:
    // The library folders of the tree, copied: the check reads nothing else of them.
    void SetUp() override {
        const char* source = std::getenv("QX_SOURCE_DIR");
        // A fatal failure here keeps the test body from running on an empty copy.
        ASSERT_NE(source, nullptr) << "QX_SOURCE_DIR names the source tree";
        for (const std::string& folder : layering::orderFolders()) {
            // A folder that is missing from the source tree makes the copy throw, which fails the
            // test.
            fs::copy(fs::path(source) / folder, root.path() / folder, fs::copy_options::recursive);
        }
    }

    // Keeps two outcomes apart: a check that could not be carried out fails here with its error
    // text, while violations are returned for the caller to judge.
    layering::CheckResult check() {
        layering::CheckResult result;
        std::string error;
        EXPECT_TRUE(layering::checkLayering(root.path(), result, error)) << error;
        return result;
    }

    testsupport::TempFolder root;
};

// Checks the copy twice, before and after planting. The first pass must be free of violations, or
// a later one could not be put down to the plant.
TEST_P(LayerCheckPlantTest, OnePlantedDependencyFailsTheCopyOfThePassingTree) {
    const Plant& p = GetParam();
    const layering::CheckResult before = check();
    ASSERT_TRUE(before.violations.empty()) << describe(before);
    // A check that read no sources or no targets would find no violations either, so both counts
    // must be above zero for the clean result to mean anything.
    ASSERT_GT(before.sourcesRead, 0);
    ASSERT_GT(before.targetsRead, 0);

    // Zero means that nothing has been appended to the reported file yet; line numbers start at 1.
    int appendedAt = 0;
    for (const auto& [path, text] : p.files) root.write(path, text);
    for (const auto& [path, line] : p.appended) {
        const fs::path file = root.path() / path;
        ASSERT_TRUE(fs::exists(file)) << path;
        // Counted before the text is written, and only for the first addition to the reported
        // file: later ones must not move the expected line.
        if (path == p.file && appendedAt == 0) appendedAt = lineCount(file) + 1;
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the next line count or check reads the file.
        std::ofstream(file, std::ios::app) << line << "\n";
    }
    const layering::CheckResult after = check();
    // A plant that is no dependency must leave the copy passing, and there is no line to look for.
    if (p.file.empty()) {
        EXPECT_TRUE(after.violations.empty()) << describe(after);
        return;
    }
    const int line = p.line != 0 ? p.line : appendedAt;
    if (p.alone) {
        EXPECT_EQ(after.violations.size(), 1u) << describe(after);
    }
    bool reported = false;
    // Several violations may name the same line; each of them has to hold all the words. Those
    // elsewhere are passed over here, as the count above already covers the cases that allow just
    // one.
    for (const auto& v : after.violations) {
        if (v.file != p.file || v.line != line) continue;
        reported = true;
        for (const std::string& w : p.words) EXPECT_NE(v.message.find(w), std::string::npos) << v.message;
    }
    EXPECT_TRUE(reported) << p.file << ":" << line << " is not among\n" << describe(after);
}

// Text for the planted headers: the included file then exists in the copy and brings no dependency
// of its own.
const std::string kHeader = "#pragma once\n";

INSTANTIATE_TEST_SUITE_P(
    Plants, LayerCheckPlantTest,
    ::testing::Values(
        Plant{"engine_sys_includes_a_world_subfolder",
              {{"world/sky/planted.h", kHeader}, {"engine/sys/planted.cpp", "#include \"world/sky/planted.h\"\n"}},
              {},
              "engine/sys/planted.cpp",
              1,
              {"#include \"world/sky/planted.h\"", "engine/sys may not use world", "stands above"}},
        Plant{"relative_include_from_platform",
              {{"engine/sys/planted.h", kHeader},
               {"platform/base/planted.cpp", "#include <cstdio>\n#include \"../../engine/sys/planted.h\"\n"}},
              {},
              "platform/base/planted.cpp",
              2,
              {"platform/base may not use engine/sys"}},
        Plant{"app_library_includes_screens",
              {{"screens/planted.h", kHeader}, {"app/planted.cpp", "#include \"screens/planted.h\"\n"}},
              {},
              "app/planted.cpp",
              1,
              {"app may not use screens"}},
        Plant{"screens_include_the_executable",
              {{"screens/planted.cpp", "#include \"app/desktop_program.h\"\n"}},
              {},
              "screens/planted.cpp",
              1,
              {"screens may not use the executable"}},
        Plant{"world_includes_flight",
              {{"flight/planted.h", kHeader}, {"world/scene/planted.cpp", "#include \"flight/planted.h\"\n"}},
              {},
              "world/scene/planted.cpp",
              1,
              {"world may not use flight"}},
        Plant{"net_includes_a_test_rig",
              {{"tests/support/planted.h", kHeader}, {"net/planted.cpp", "#include \"tests/support/planted.h\"\n"}},
              {},
              "net/planted.cpp",
              1,
              {"net may not use tests/", "outside the library order"}},
        Plant{"engine_sys_links_world",
              {},
              {{"engine/sys/CMakeLists.txt", "target_link_libraries(engine_sys PRIVATE world)"}},
              "engine/sys/CMakeLists.txt",
              0,
              {"links world", "engine/sys may not use world"}},
        Plant{"net_links_a_tool",
              {{"tools/planted/CMakeLists.txt", "add_library(planted_tool STATIC planted.cpp)\n"}},
              {{"net/CMakeLists.txt", "target_link_libraries(net PRIVATE\n    planted_tool)"}},
              "net/CMakeLists.txt",
              0,
              {"links planted_tool", "net may not use tools/"}},
        Plant{"game_and_net_use_each_other",
              {{"game/planted.h", kHeader},
               {"net/planted.h", kHeader},
               {"game/planted.cpp", "#include \"net/planted.h\"\n"},
               {"net/planted.cpp", "#include \"game/planted.h\"\n"}},
              {},
              "net/planted.cpp",
              1,
              {"net and game use each other"},
              false},
        Plant{"executable_file_built_by_the_app_library",
              {},
              {{"app/CMakeLists.txt", "target_sources(app PRIVATE main.cpp)"}},
              "app/CMakeLists.txt",
              0,
              {"target app belongs to app but builds app/main.cpp, a file of the executable"}},
        // Text that only looks like an include, in comments and a raw string, after a
        // string that holds the characters that open a comment.
        Plant{"includes_in_comments_and_strings_are_none",
              {{"world/sky/planted.h", kHeader},
               {"engine/sys/planted.cpp", "const char* accept = \"*/*\";\n"
                                          "// #include \"world/sky/planted.h\"\n"
                                          "/*\n#include \"world/sky/planted.h\"\n*/\n"
                                          "const char* raw = R\"x(\n#include \"world/sky/planted.h\"\n)x\";\n"}},
              {},
              "",
              0,
              {}}),
    [](const auto& info) { return std::string(info.param.name); });

// With no library folder to read there is nothing to violate the order, so the check has to return
// false with an error instead of an empty, passing result.
TEST(LayerCheckRoot, AFolderWithoutTheLibrariesIsAnErrorNotAPass) {
    testsupport::TempFolder empty;
    // Gives the folder a build file to find, though in none of the library folders.
    empty.write("tools/CMakeLists.txt", "add_library(x STATIC x.cpp)\n");
    layering::CheckResult result;
    std::string error;
    EXPECT_FALSE(layering::checkLayering(empty.path(), result, error));
    EXPECT_NE(error.find("none of the library folders"), std::string::npos) << error;
    // A root that does not exist must be refused as well; only the return value is checked for it.
    EXPECT_FALSE(layering::checkLayering(empty.path() / "absent", result, error));
}

}  // namespace
