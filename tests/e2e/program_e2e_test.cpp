// The real program under a private X server: it starts into the login screen, a second
// start leaves at once, a resize rebuilds the device once and the screen draws again, and
// a close request ends it with the settings written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "app/language_table.h"
#include "app/settings.h"
#include "app/settings_storage.h"
#include "platform/d3dx/image_encode.h"
#include "platform/registry/store.h"
#include "tests/e2e/program_tree.h"
#include "tests/e2e/x_session.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using e2e::dataFolder;
using e2e::kExitMs;
using e2e::kStartMs;
using e2e::ProgramTree;
using e2e::countOf;
using e2e::readText;
using e2e::saveScreenshot;
using e2e::waitForDrawnScreen;
using e2e::windowTitle;

TEST(ProgramEndToEnd, StartsIntoTheLoginScreenIsSingleInstanceRebuildsOnResizeAndSavesOnClose) {
    ASSERT_FALSE(dataFolder().empty()) << "QX_DATA_DIR names the data folder";
    e2e::XSession x(1024, 768);
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    const std::string title = windowTitle();
    ASSERT_FALSE(title.empty());
    ProgramTree tree;

    e2e::Child first(tree.program(), tree.folder(), tree.environment(x.name()), tree.log());
    ASSERT_TRUE(first.started());
    const std::optional<Window> window = x.findWindow(title, kStartMs);
    ASSERT_TRUE(window) << readText(tree.log());

    // A window without saved geometry opens at 5/6 of the screen.
    const std::optional<e2e::Grab> shown = waitForDrawnScreen(x, *window, 853, 640);
    ASSERT_TRUE(shown);
    saveScreenshot(*shown, "e2e_login_screen.png");
    EXPECT_GE(shown->distinctColours(), 32u) << readText(tree.log());

    e2e::Child second(tree.program(), tree.folder(), tree.environment(x.name()), tree.log());
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.waitExit(kExitMs), std::optional<int>(0)) << "a second start ends at once, with status 0";
    EXPECT_TRUE(first.running());

    const int rebuildsBefore = countOf(readText(tree.log()), "graphics device made again");
    x.resize(*window, 700, 500);
    EXPECT_TRUE(e2e::waitFor(
        [&] { return countOf(readText(tree.log()), "graphics device made again") > rebuildsBefore; }, kStartMs))
        << readText(tree.log());
    const std::optional<e2e::Grab> resized = waitForDrawnScreen(x, *window, 700, 500);
    ASSERT_TRUE(resized);
    saveScreenshot(*resized, "e2e_login_screen_resized.png");
    EXPECT_GE(resized->distinctColours(), 32u);
    EXPECT_EQ(countOf(readText(tree.log()), "graphics device made again"), rebuildsBefore + 1)
        << "one size change, one rebuild";

    x.requestClose(*window);
    EXPECT_EQ(first.waitExit(kExitMs), std::optional<int>(0)) << readText(tree.log());

    std::unique_ptr<registry::FileStore> store = registry::FileStore::open(tree.settingsFolder());
    ASSERT_NE(store, nullptr);
    app::Settings saved;
    ASSERT_TRUE(app::loadSettings(saved, *store));
    EXPECT_EQ(saved.windowWidth, 700) << "the window's last size is kept";
    EXPECT_EQ(saved.windowHeight, 500);
}

}  // namespace
