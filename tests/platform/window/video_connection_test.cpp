/*
 * Checks when a video connection may open and how the list of requested drivers is read. Each
 * connection case sets the environment variables that steer SDL, tries to open, and expects either
 * a working connection with a desktop size or a null pointer with a reason. The variables belong
 * to the whole process, so a fixture member saves them before each case and restores them
 * afterwards. The list parser is tested apart from this, with no connection.
 */
#include "platform/window/video_connection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The variables SDL chooses its driver by, put back after each case.
class VideoEnvironment {
public:
    VideoEnvironment() {
        for (const char* name : kNames) saved.push_back(read(name));
    }
    // Relies on saved having the same order as kNames, one entry for each name.
    ~VideoEnvironment() {
        for (std::size_t i = 0; i < saved.size(); ++i) set(kNames[i], saved[i]);
    }
    // No value removes the variable, while an empty string sets it to empty. The cases below need
    // both states.
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

private:
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    // Copies the text, because later setenv calls may invalidate the pointer that getenv returned.
    static std::optional<std::string> read(const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
    }
    std::vector<std::optional<std::string>> saved;
};

struct ConnectCase {
    const char* name;
    std::optional<std::string> display;
    std::optional<std::string> driver;  // SDL_VIDEODRIVER
    bool opens;
    const char* reasonHolds;  // for a refusal: what the reason must name
};
void PrintTo(const ConnectCase& c, std::ostream* os) { *os << c.name; }

class VideoConnectionTest : public ::testing::TestWithParam<ConnectCase> {
protected:
    // Being a member, it is built before the test body and destroyed after it, so the early return
    // for refusals and a failed assertion restore the variables too.
    VideoEnvironment environment;
};

// Without a reachable display SDL falls back to drivers that show nothing; only a user who
// names one of them gets it.
TEST_P(VideoConnectionTest, OpensOnlyAVisibleDisplayOrADriverTheUserNamed) {
    const ConnectCase& c = GetParam();
    VideoEnvironment::set("DISPLAY", c.display);
    // Cleared in each case, so that a Wayland session on the developer's machine can't turn an
    // expected refusal into a success.
    VideoEnvironment::set("WAYLAND_DISPLAY", std::nullopt);
    VideoEnvironment::set("SDL_VIDEODRIVER", c.driver);
    std::string reason;
    std::unique_ptr<window::VideoConnection> video = window::VideoConnection::open(reason);
    ASSERT_EQ(video != nullptr, c.opens) << reason;
    if (!c.opens) {
        EXPECT_NE(reason.find(c.reasonHolds), std::string::npos) << reason;
        return;
    }
    // A case that opens must name a driver, since this reads the optional without a check.
    EXPECT_EQ(video->driverName(), *c.driver);
    std::int32_t w = 0;
    std::int32_t h = 0;
    EXPECT_TRUE(video->desktopSize(w, h));
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
}

// An empty DISPLAY must give the same reason as an unset one. A display that is set but refuses
// must be quoted by its value, so the user can see which one was tried. The two named drivers open
// with no display at all.
INSTANTIATE_TEST_SUITE_P(
    Drivers, VideoConnectionTest,
    ::testing::Values(ConnectCase{"no_display_set", std::nullopt, std::nullopt, false, "DISPLAY and WAYLAND_DISPLAY"},
                      ConnectCase{"empty_display", std::string(), std::nullopt, false, "DISPLAY and WAYLAND_DISPLAY"},
                      // No server listens on this number, so the connection is refused.
                      ConnectCase{"refusing_display", std::string(":4093"), std::nullopt, false, "\":4093\""},
                      ConnectCase{"offscreen_named", std::nullopt, std::string("offscreen"), true, ""},
                      ConnectCase{"dummy_named", std::nullopt, std::string("dummy"), true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A requested driver list, and whether "offscreen" counts as named in it. A null pointer stands
// for an unset variable.
struct RequestCase {
    const char* name;
    const char* requested;
    bool names;
};
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class VideoDriverRequestedTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(VideoDriverRequestedTest, ReadsTheCommaSeparatedList) {
    EXPECT_EQ(window::videoDriverRequested(GetParam().requested, "offscreen"), GetParam().names);
}

// Entries are compared whole and without regard to case: "OffScreen" matches, "offscreens" does
// not. Empty entries match nothing, so ",," names no driver.
INSTANTIATE_TEST_SUITE_P(Lists, VideoDriverRequestedTest,
                         ::testing::Values(RequestCase{"unset", nullptr, false}, RequestCase{"alone", "offscreen", true},
                                           RequestCase{"any_case", "OffScreen", true},
                                           RequestCase{"in_a_list", "x11,offscreen", true},
                                           RequestCase{"other_driver", "x11", false},
                                           RequestCase{"longer_name", "offscreens", false},
                                           RequestCase{"empty_entries", ",,", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
