// The real program under a private X server, started with the environment a user has: it
// starts into the login screen, a second start leaves at once, a resize rebuilds the device
// once and the screen draws again, and a close request ends it with the settings written.
// Without a display it ends at once and says why; under a bare Xvfb that resets when its
// last client leaves, every start shows its window.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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

    // The rebuild is a notice; the log file holds it as standard error does.
    const int rebuildsBefore = countOf(readText(tree.logFile()), "graphics device made again");
    x.resize(*window, 700, 500);
    EXPECT_TRUE(e2e::waitFor(
        [&] { return countOf(readText(tree.logFile()), "graphics device made again") > rebuildsBefore; }, kStartMs))
        << readText(tree.log());
    const std::optional<e2e::Grab> resized = waitForDrawnScreen(x, *window, 700, 500);
    ASSERT_TRUE(resized);
    saveScreenshot(*resized, "e2e_login_screen_resized.png");
    EXPECT_GE(resized->distinctColours(), 32u);
    EXPECT_EQ(countOf(readText(tree.logFile()), "graphics device made again"), rebuildsBefore + 1)
        << "one size change, one rebuild";
    EXPECT_EQ(countOf(readText(tree.log()), "graphics device made again"), rebuildsBefore + 1);

    x.requestClose(*window);
    EXPECT_EQ(first.waitExit(kExitMs), std::optional<int>(0)) << readText(tree.log());

    std::unique_ptr<registry::FileStore> store = registry::FileStore::open(tree.settingsFolder());
    ASSERT_NE(store, nullptr);
    app::Settings saved;
    ASSERT_TRUE(app::loadSettings(saved, *store));
    EXPECT_EQ(saved.windowWidth, 700) << "the window's last size is kept";
    EXPECT_EQ(saved.windowHeight, 500);
}

struct NoDisplayCase {
    const char* name;
    std::optional<std::string> display;
    const char* reason;
};
void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.name; }

class ProgramWithoutDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

// It once went on without a window, invisibly, at several cores for ever.
TEST_P(ProgramWithoutDisplayTest, EndsAtOnceWithStatusOneAndSaysWhy) {
    ASSERT_FALSE(dataFolder().empty()) << "QX_DATA_DIR names the data folder";
    ProgramTree tree;
    e2e::Child program(tree.program(), tree.folder(), tree.environment(GetParam().display), tree.log());
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.waitExit(kExitMs), std::optional<int>(1)) << readText(tree.log());
    const std::string said = readText(tree.log());
    EXPECT_NE(said.find("cannot open the program's window"), std::string::npos) << said;
    EXPECT_NE(said.find(GetParam().reason), std::string::npos) << said;
    EXPECT_NE(readText(tree.logFile()).find(GetParam().reason), std::string::npos) << "the log file says it too";
}

INSTANTIATE_TEST_SUITE_P(Displays, ProgramWithoutDisplayTest,
                         ::testing::Values(NoDisplayCase{"no_display_set", std::nullopt, "no display is set"},
                                           // No server listens there: the connection is refused.
                                           NoDisplayCase{"refusing_server", std::string(":4093"),
                                                         "the display \":4093\" cannot be reached"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each start under a fresh server as xvfb-run makes it: a program that let go of its only
// connection before making the window met the server resetting, about one start in five.
// On a loaded machine every step is slow, not wrong: a server that does not come up is
// started again and the start not counted, each wait is the generous one of the other
// tests, and the first start that shows no window ends the test with the program's output.
TEST(ProgramEndToEnd, TwentyStartsInARowUnderAFreshServerEachShowTheWindow) {
    ASSERT_FALSE(dataFolder().empty()) << "QX_DATA_DIR names the data folder";
    const std::string title = windowTitle();
    ASSERT_FALSE(title.empty());
    constexpr int kStarts = 20;
    constexpr int kServerRetries = 5;
    int shown = 0;
    int retries = 0;
    for (int start = 0; start < kStarts; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        // The size xvfb-run gives its server: a larger screen makes the reset take longer.
        e2e::XSession x(1280, 1024, e2e::ServerStyle::XvfbRun);
        if (!x.ok()) {
            ASSERT_LT(++retries, kServerRetries) << "Xvfb did not start, again and again";
            --start;
            continue;
        }
        ProgramTree tree;
        e2e::Child program(tree.program(), tree.folder(), tree.environment(x.name(), x.authorityFile()),
                           tree.log());
        ASSERT_TRUE(program.started());
        // The test connects only once the program holds its connection, so the test's own
        // connection cannot keep the server from resetting under the program.
        (void)e2e::waitFor(
            [&] {
                return readText(tree.logFile()).find("opened on the x11 display") != std::string::npos ||
                       !program.running();
            },
            kStartMs);
        if (!program.running() || !x.connect()) {
            ADD_FAILURE() << "no window: " << readText(tree.log());
            break;
        }
        const std::optional<Window> window = x.findWindow(title, kStartMs);
        if (!window) {
            ADD_FAILURE() << "the window never showed: " << readText(tree.log());
            break;
        }
        ++shown;
        x.requestClose(*window);
        EXPECT_EQ(program.waitExit(kExitMs), std::optional<int>(0)) << readText(tree.log());
    }
    EXPECT_EQ(shown, kStarts);
}

}  // namespace
