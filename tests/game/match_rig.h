#pragma once
// A match on the data folder: the generated landscape "Mars" read into a physics scene on
// the recording renderer, the generated "Cessna" in every slot, the scripted keyboard and
// a manual clock. The match records every message it sends by the sending rule and every
// notice it shows, and frames run as the modal loop runs them (poll, keys, update,
// render) with the clock advanced first.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/startup_data.h"
#include "engine/render/render_state_layer.h"
#include "engine/sys/clock.h"
#include "engine/sys/dir_listing.h"
#include "game/match_screen.h"
#include "game/physics_flight_world.h"
#include "platform/gfx/recording_device.h"
#include "tests/game/flight_screen_rig.h"

namespace matchtest {

// DirectInput scan codes of the default bindings the tests press.
inline constexpr int kKeyEscape = 1;
inline constexpr int kKeyQ = 16;
inline constexpr int kKeyR = 19;
inline constexpr int kKeyG = 34;
inline constexpr int kKeyReturn = 28;
inline constexpr int kKeySpace = 57;
inline constexpr int kKeyRightCtrl = 157;
inline constexpr int kKeyLeft = 203;
inline constexpr int kKeyV = 47;

struct SentMessage {
    net::MessageType type;
    int slot;
    std::vector<std::uint8_t> bytes;
    // What the events' messages carry: a pickup's scene index, a crash's breaker.
    std::int32_t objectIndex = -1;
    int ownerSlot = -1;
};

class RecordingMatch : public game::MatchScreen {
public:
    using MatchScreen::MatchScreen;
    bool sendToPlayers(const net::NetMessage& message) override {
        std::array<std::uint8_t, net::kEncodeBytes> bytes{};
        EXPECT_TRUE(message.write(bytes));
        SentMessage kept{message.messageType(), message.slot, {bytes.begin(), bytes.begin() + message.size()}};
        if (const auto* pickup = dynamic_cast<const net::PickupMsg*>(&message)) kept.objectIndex = pickup->objectIndex;
        if (const auto* crashed = dynamic_cast<const net::CrashedMsg*>(&message)) kept.ownerSlot = crashed->ownerSlot;
        sent.push_back(std::move(kept));
        return true;
    }
    [[nodiscard]] int sentOf(net::MessageType type) const {
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [&](const SentMessage& m) { return m.type == type; }));
    }
    std::vector<SentMessage> sent;
};

class MatchRig : public flighttest::FlightRig {
protected:
    MatchRig() : layer(renderer) {
        const char* data = std::getenv("QX_DATA_DIR");
        EXPECT_NE(data, nullptr);
        dataFolder = sys::ContentFolder{std::filesystem::path(data != nullptr ? data : ".")};
        app::screenEnvironment().startFolder = dataFolder;
        std::vector<std::string> names = sys::listSubfolders(dataFolder.subfolder("landscapes").subfolder("3d").path());
        std::sort(names.begin(), names.end());
        app::startupData().landscapeNames = names;
        marsIndex = static_cast<int>(std::find(names.begin(), names.end(), "Mars") - names.begin());
        app::startupData().aircraftNames = {"Cessna"};
        app::Settings& s = app::globalSettings();
        app::defaultKeyBindings(s);
        s.singlePilot.controller = 0;
        s.singlePilot.view = 2;
        s.windowed = true;
    }
    ~MatchRig() override {
        match.reset();
        app::startupData().aircraftNames.clear();
    }

    game::MatchServices services() {
        game::MatchServices given;
        given.worldMaker = game::physicsWorldMaker(renderer.deviceContext(), layer, dataFolder);
        given.pulseOpener = &pulses;
        given.stateLayer = &layer;
        given.showMessage = [this](std::string_view text) { notices.emplace_back(text); };
        return given;
    }

    // A match of `players` slots on Mars, all humans up to `humans`, handed over and loaded.
    RecordingMatch& makeMatch(int players = 1, int humans = 1, bool host = true, int ownSlot = 0,
                              game::MatchServices given = {}) {
        if (!given.worldMaker) given = services();
        match = std::make_unique<RecordingMatch>(std::move(given));
        match->isHost = host;
        match->ownSlot = ownSlot;
        game::MatchSetup setup;
        setup.viewedSlot = ownSlot;
        setup.humanCount = humans;
        setup.playerCount = players;
        setup.landscapeIndex = marsIndex;
        setup.matchLengthMs = 360000;
        for (int i = 0; i < players; ++i) setup.players[static_cast<std::size_t>(i)].userName = "pilot" + std::to_string(i);
        match->handOver(setup);
        return *match;
    }

    RecordingMatch& loadedMatch(int players = 1, int humans = 1, bool host = true, int ownSlot = 0) {
        RecordingMatch& m = makeMatch(players, humans, host, ownSlot);
        EXPECT_EQ(m.load(), S_OK);
        return m;
    }

    // One frame as the modal loop runs it.
    void matchFrame(std::uint32_t ms) {
        sys::advanceManualClock(ms);
        match->poll();
        match->keys();
        match->update();
        match->render();
    }
    // Frames of `ms` until the match clock has passed the intro.
    void pastIntro(std::uint32_t ms = 100) {
        while (match->matchClockMs < match->introEndMs) matchFrame(ms);
        matchFrame(20);
    }

    flight::PhysicsScene& scene() { return *match->physicsScene(); }
    gfx::RecordingDevice& recordingDevice() { return *static_cast<gfx::RecordingDevice*>(renderer.device()); }

    render::RenderStateLayer layer;
    sys::ContentFolder dataFolder;
    int marsIndex = 0;
    std::vector<std::string> notices;
    std::unique_ptr<RecordingMatch> match;
};

}  // namespace matchtest
