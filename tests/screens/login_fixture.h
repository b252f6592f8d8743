#pragma once
// The login screen on the screens fixture, against a loopback stand-in of the service whose
// answers a test sets per action: the screen driven frame by frame, the clock standing
// while a request is in flight, and the main menu replaced by a stand-in that notes the
// pilot's record it was opened with.

#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "game/pilot_stats.h"
#include "net/service_requests.h"
#include "platform/shell/update.h"
#include "screens/login_screen.h"
#include "tests/screens/screens_fixture.h"
#include "tests/screens/service_stub.h"
#include "tests/support/temp_folder.h"

namespace logintest {

inline constexpr const char* kUser = "pilot7";
inline constexpr const char* kPassword = "secret12";

// Ten lines of numbers after the first, then 28 medals: 40 games, 10 wins, medal 5 held.
inline std::string statsReply() {
    std::string body = "1\n40\n10\n2\n3\n4\n500\n25\n0\n1234";
    for (int medal = 0; medal < game::kMedalCount; ++medal) body += medal == 5 ? "\n1" : "\n0";
    return body;
}

// What the stand-in answers, per statistics action; an update file under /updates/.
struct ServicePlan {
    std::map<int, std::string> bodies{{13, "1\nWelcome"}, {1, "1\n106\n"}, {52, statsReply()}};
    std::optional<int> holdAction;  // read, then never answered
    std::string updateBytes;
    bool holdUpdate = false;
};

inline int actionOf(const std::string& path) {
    const std::size_t at = path.find("action=");
    return at == std::string::npos ? -1 : std::atoi(path.c_str() + at + 7);
}

class LoginFixture : public screenstest::ScreensFixture {
protected:
    LoginFixture()
        : stub([this](const std::string& path) { return answer(path); }) {
        writePicture("tick.tga");
        writePicture("button.tga");
        writePicture("unchecked.tga");
        game::globalPilotStats() = game::PilotStats{};
        EXPECT_TRUE(stub.ready());
    }
    ~LoginFixture() override { game::globalPilotStats() = game::PilotStats{}; }

    void setPlan(ServicePlan p) {
        const std::lock_guard<std::mutex> guard(planMutex);
        plan = std::move(p);
    }

    [[nodiscard]] screens::LoginServices services() {
        screens::LoginServices s;
        s.service = {"127.0.0.1", stub.serverPort()};
        s.launcher = &launcher;
        s.saveSettings = [this] { ++saves; };
        s.temporaryFolder = temporary.path().string();
        return s;
    }

    // The address of the update file on the stand-in.
    [[nodiscard]] std::string updateAddress(const std::string& name = "setup.bin") const {
        return "http://127.0.0.1:" + std::to_string(stub.serverPort()) + "/updates/" + name;
    }

    void frame(screens::LoginScreen& screen, std::uint32_t stepMs = 20) {
        sys::advanceManualClock(stepMs);
        screen.poll();
        screen.keys();
        if (!screen.isDone()) screen.update();
        if (!screen.isDone()) screen.render();
    }

    // Pressed for one frame, released the next.
    void click(screens::LoginScreen& screen, const gui::ScreenElement& element) {
        clickOn(element);
        frame(screen);
        keys->setMouseButton(0, false);
        frame(screen);
    }

    void press(screens::LoginScreen& screen, int scanCode) {
        keys->setKey(scanCode, true);
        frame(screen);
        keys->setKey(scanCode, false);
        frame(screen);
    }

    // Frames with the clock standing until no request is in flight (the chain has run as
    // far as it goes) or the screen is done.
    void settle(screens::LoginScreen& screen) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (screen.requestInFlight() && !screen.isDone() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frame(screen, 0);
        }
        ASSERT_FALSE(screen.requestInFlight() && !screen.isDone()) << "the chain did not come to rest";
    }

    // Real time until the stand-in has been asked `count` times.
    void waitUntilAsked(std::size_t count) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (stub.paths().size() < count && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(stub.paths().size(), count);
    }

    // Real time until `done` holds, or false after ten seconds.
    template <class F>
    static bool waitFor(F done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    static std::string text(const gui::ScreenElement* element) {
        if (element == nullptr) return "<no element>";
        const char* t = element->getText();
        return t == nullptr ? "<none>" : t;
    }

    // The ids of this process's threads as /proc lists them.
    static std::set<std::string> threadIds() {
        std::set<std::string> ids;
        if (DIR* dir = opendir("/proc/self/task"); dir != nullptr) {
            while (const dirent* e = readdir(dir)) {
                if (e->d_name[0] != '.') ids.insert(e->d_name);
            }
            closedir(dir);
        }
        return ids;
    }
    // Threads listed now that `before` did not hold.
    static std::set<std::string> threadsSince(const std::set<std::string>& before) {
        std::set<std::string> added;
        for (const std::string& id : threadIds()) {
            if (before.count(id) == 0) added.insert(id);
        }
        return added;
    }
    // Whether every one of `threads` has left /proc. A thread that pthread_join has waited
    // for stays listed for a moment while the kernel finishes tearing it down, and so may
    // one of an earlier test: so the test names the threads it watches and waits for them;
    // a worker still running stays listed and the wait fails.
    [[nodiscard]] static bool threadsGone(const std::set<std::string>& threads) {
        return waitFor([&threads] {
            const std::set<std::string> now = threadIds();
            for (const std::string& id : threads) {
                if (now.count(id) != 0) return false;
            }
            return true;
        });
    }

    std::mutex planMutex;
    ServicePlan plan;
    testsupport::TempFolder temporary;
    shell::RecordingUpdateLauncher launcher;
    int saves = 0;
    // Last: its thread answers from the plan above, so it ends before the plan goes.
    screenstest::ServiceStub stub;

private:
    std::string answer(const std::string& path) {
        const std::lock_guard<std::mutex> guard(planMutex);
        if (path.starts_with("/updates/")) {
            return plan.holdUpdate ? std::string() : screenstest::okReply(plan.updateBytes);
        }
        const int action = actionOf(path);
        if (plan.holdAction == action) return {};
        const auto body = plan.bodies.find(action);
        return screenstest::okReply(body != plan.bodies.end() ? body->second : "0Unknown request.");
    }
};

// The login whose main menu is a stand-in: it notes the record it was opened with.
class StandInMenuLogin : public screens::LoginScreen {
public:
    using LoginScreen::LoginScreen;
    int menusOpened = 0;
    game::PilotStats pilotAtMenu;

protected:
    void openMainScreen() override {
        ++menusOpened;
        pilotAtMenu = game::globalPilotStats();
    }
};

}  // namespace logintest
