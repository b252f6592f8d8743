/*
 * Checks the process-wide log, whose messages go to a replaceable sink and, while a log file is
 * open, to that file as well. The LogTest fixture swaps in a sink that records into `seen`, so a
 * test can compare what the sink got with what the file on disk holds. Sink, open file and
 * write-once memory outlive a single test, so they are put back or cleared around the tests. A
 * second fixture sets XDG_STATE_HOME and HOME and checks which log file path follows from them.
 */
#include "platform/base/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Reads the raw bytes; a file that cannot be opened reads as an empty string.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Messages go to a sink that keeps them, so the test's output stays quiet.
class LogTest : public ::testing::Test {
protected:
    LogTest() {
        // The sink captures `this`, so it must not stay installed after the fixture is gone.
        previous = qxlog::setSink([this](qxlog::Level, std::string_view tag, std::string_view text) {
            seen.push_back(std::string(tag) + ": " + std::string(text));
        });
    }
    // The body runs before the members are destroyed, so the sink is replaced while `seen` still
    // exists.
    ~LogTest() override {
        qxlog::closeLogFile();
        (void)qxlog::setSink(previous);
    }
    qxlog::Sink previous;
    std::vector<std::string> seen;
    testsupport::TempFolder dir;
};

// One test, because only the first log file of a process receives the messages written
// before it was opened.
TEST_F(LogTest, TheFileTakesTheEarlierMessagesThenEveryOneAndIsMadeAnewAtEachOpen) {
    // The file starts with old content, so appending can be told apart from rewriting.
    const fs::path file = dir.write("state/quarvelind/quarvelind.log", "a line of the last run\n");
    qxlog::write(qxlog::Level::Warning, "settings", "written before the file was open");
    ASSERT_TRUE(qxlog::openLogFile(file));
    qxlog::write(qxlog::Level::Info, "app", "graphics device made again: %dx%d", 800, 600);
    std::string text = readText(file);
    EXPECT_EQ(countOf(text, "a line of the last run"), 0) << "rewritten, not appended to";
    EXPECT_EQ(countOf(text, "[settings] warning: written before the file was open\n"), 1) << text;
    EXPECT_EQ(countOf(text, "[app] info: graphics device made again: 800x600\n"), 1) << text;
    // Order matters: the message kept from before the open comes first. A missing one would give
    // npos, the largest value, and fail here too.
    EXPECT_LT(text.find("written before"), text.find("made again"));
    EXPECT_EQ(seen.size(), 2u) << "the sink still gets every message";
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    qxlog::closeLogFile();
    qxlog::write(qxlog::Level::Info, "app", "after the close");
    EXPECT_EQ(countOf(readText(file), "after the close"), 0);

    // Comparing the whole text shows that neither the first run's lines nor the message written
    // while closed are carried into the new file.
    ASSERT_TRUE(qxlog::openLogFile(file));
    qxlog::write(qxlog::Level::Error, "app", "second run");
    text = readText(file);
    EXPECT_EQ(text, "[app] error: second run\n") << "a new file holds only its own run";
}

TEST_F(LogTest, AFileThatCannotBeMadeIsSaidAndMessagesGoOn) {
    // A regular file named "state" blocks the creation of folders below that path.
    dir.write("state", "a file where the folder should be");
    EXPECT_FALSE(qxlog::openLogFile(dir.path() / "state" / "quarvelind" / "quarvelind.log"));
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(seen.back().find("cannot write the log file"), std::string::npos) << seen.back();
    qxlog::write(qxlog::Level::Info, "app", "still logged");
    EXPECT_EQ(seen.back(), "app: still logged");
}

TEST_F(LogTest, WriteOnceNamesATextOnceUntilForgotten) {
    // Other code in this process may already have used writeOnce, so the test starts from a
    // cleared memory.
    qxlog::forgetWrittenOnce();
    for (int i = 0; i < 3; ++i) {
        qxlog::writeOnce(qxlog::Level::Warning, "screen", "picture %s not loaded", "/data/pics/black.tga");
    }
    // Both the tag and the formatted text count: another argument or another tag makes a new
    // message, so five calls leave three entries.
    qxlog::writeOnce(qxlog::Level::Warning, "screen", "picture %s not loaded", "/data/pics/button.tga");
    qxlog::writeOnce(qxlog::Level::Warning, "font", "picture %s not loaded", "/data/pics/black.tga");
    EXPECT_EQ(seen, (std::vector<std::string>{"screen: picture /data/pics/black.tga not loaded",
                                              "screen: picture /data/pics/button.tga not loaded",
                                              "font: picture /data/pics/black.tga not loaded"}));
    qxlog::forgetWrittenOnce();
    qxlog::writeOnce(qxlog::Level::Warning, "screen", "picture %s not loaded", "/data/pics/black.tga");
    EXPECT_EQ(seen.size(), 4u);
}

// An empty optional means the variable is unset, which is not the same as set to "".
struct PlaceCase {
    const char* name;
    std::optional<std::string> stateHome;
    std::optional<std::string> home;
    std::string expected;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class UserLogFileTest : public ::testing::TestWithParam<PlaceCase> {
protected:
    UserLogFileTest() : savedState(read("XDG_STATE_HOME")), savedHome(read("HOME")) {}
    ~UserLogFileTest() override {
        put("XDG_STATE_HOME", savedState);
        put("HOME", savedHome);
    }
    static std::optional<std::string> read(const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
    }
    static void put(const char* name, const std::optional<std::string>& v) {
        // A variable that was unset before the test is removed again, not left behind as an empty
        // string.
        v ? ::setenv(name, v->c_str(), 1) : ::unsetenv(name);
    }
    std::optional<std::string> savedState;
    std::optional<std::string> savedHome;
};

TEST_P(UserLogFileTest, FollowsTheStateFolderRules) {
    put("XDG_STATE_HOME", GetParam().stateHome);
    put("HOME", GetParam().home);
    EXPECT_EQ(qxlog::userLogFile().string(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Places, UserLogFileTest,
    ::testing::Values(
        PlaceCase{"state_home", "/srv/state", "/home/pilot", "/srv/state/quarvelind/quarvelind.log"},
        PlaceCase{"default_below_home", std::nullopt, "/home/pilot",
                  "/home/pilot/.local/state/quarvelind/quarvelind.log"},
        PlaceCase{"relative_state_home_is_ignored", "state", "/home/pilot",
                  "/home/pilot/.local/state/quarvelind/quarvelind.log"},
        PlaceCase{"nowhere", std::nullopt, std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
