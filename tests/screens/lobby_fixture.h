#pragma once
// The lobby on the screens fixture: a logged-in pilot, two landscapes and two aircraft in
// the name lists, the lobby driven frame by frame, and a lobby whose selection screens and
// waiting rooms are noted rather than run.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "app/settings.h"
#include "app/startup_data.h"
#include "game/pilot_stats.h"
#include "screens/lobby_screen.h"
#include "tests/screens/screens_fixture.h"

namespace lobbytest {

inline constexpr const char* kUser = "pilot7";
inline constexpr const char* kPassword = "secret12";

// The lobby with its children noted: a selection screen answers `selectionResult`, a
// waiting room is noted with its order and returns at once.
class NotingLobby : public screens::LobbyScreen {
public:
    using LobbyScreen::LobbyScreen;
    std::vector<std::string> children;  // the selection screens' types
    std::int32_t selectionResult = -1;
    std::vector<screens::LobbyRoomOrder> rooms;
    // Runs inside the room, with the lobby released.
    std::function<void()> inRoom;

protected:
    std::int32_t runChild(std::unique_ptr<app::Screen> child) override {
        app::playClickSound();
        release();
        children.emplace_back(typeid(*child).name());
        child.reset();
        EXPECT_EQ(load(), S_OK);
        return selectionResult;
    }
    void runWaitingRoom(const screens::LobbyRoomOrder& order) override {
        EXPECT_EQ(chatField(), nullptr) << "the lobby is released while the room runs";
        rooms.push_back(order);
        if (inRoom) inRoom();
    }
};

class LobbyFixture : public screenstest::ScreensFixture {
protected:
    LobbyFixture() {
        writePicture("button.tga");
        writePicture("black.tga");
        game::PilotStats pilot;
        pilot.userName = kUser;
        pilot.password = kPassword;
        pilot.rank = 4;
        game::globalPilotStats() = pilot;
        app::startupData().landscapeNames = {"Mars", "Meadow"};
        app::startupData().aircraftNames = {"Camel", "Fokker"};
        app::globalSettings().singlePilot.landscape = 0;
        app::globalSettings().singlePilot.aircraft = 1;
    }
    ~LobbyFixture() override {
        game::globalPilotStats() = game::PilotStats{};
        app::startupData().landscapeNames.clear();
        app::startupData().aircraftNames.clear();
    }

    [[nodiscard]] static screens::LobbyServices services(std::uint16_t port,
                                                         std::optional<std::string> address = "10.0.0.7") {
        screens::LobbyServices s;
        s.service = {"127.0.0.1", port};
        s.localAddress = [address] { return address; };
        return s;
    }

    void frame(screens::LobbyScreen& lobby, std::uint32_t stepMs = 20) {
        sys::advanceManualClock(stepMs);
        lobby.poll();
        lobby.keys();
        if (!lobby.isDone()) lobby.update();
        if (!lobby.isDone()) lobby.render();
    }

    // Pressed for one frame, released the next.
    void click(screens::LobbyScreen& lobby, const gui::ScreenElement& element) {
        clickOn(element);
        frame(lobby);
        keys->setMouseButton(0, false);
        frame(lobby);
    }

    void press(screens::LobbyScreen& lobby, int scanCode) {
        keys->setKey(scanCode, true);
        frame(lobby);
        keys->setKey(scanCode, false);
        frame(lobby);
    }

    // Frames with the clock standing until the queue is empty and no request is in flight.
    void settle(screens::LobbyScreen& lobby) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((lobby.requestInFlight() || lobby.queuedKind(0) != screens::LobbyRequestKind::None) &&
               !lobby.isDone() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frame(lobby, 0);
        }
        ASSERT_FALSE(lobby.requestInFlight()) << "the lobby's requests did not come to rest";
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
};

}  // namespace lobbytest
