#pragma once
// Waiting rooms on the screens' fixture, driven frame by frame on the manual clock, with
// matches that record their hand-over and what the connections they adopted deliver, and
// hand-made ends of the star for the tests that play a host or a client themselves.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <deque>
#include <vector>

#include "app/process_flags.h"
#include "app/startup_data.h"
#include "net/net_messages.h"
#include "net/net_peer.h"
#include "screens/match_hand_over.h"
#include "screens/waiting_screen.h"
#include "tests/net/message_bytes.h"
#include "tests/platform/net/loopback_wait.h"
#include "tests/screens/screens_fixture.h"

namespace screenstest {

// Keeps a copy of every message it is handed (null for a block that did not decode).
class KeepingPeer : public net::NetPeer {
public:
    std::vector<std::unique_ptr<net::NetMessage>> received;
    int lost = 0;

    template <class Message>
    [[nodiscard]] std::vector<const Message*> all(net::MessageType type) const {
        std::vector<const Message*> found;
        for (const auto& m : received) {
            if (m != nullptr && m->messageType() == type) found.push_back(static_cast<const Message*>(m.get()));
        }
        return found;
    }

protected:
    void handleMessage(const net::NetMessage* message) override {
        received.push_back(message != nullptr ? net::netMessageDecode(nettest::encode(*message)) : nullptr);
    }
    void onConnectionLost() override { ++lost; }
};

struct MatchRecord {
    int made = 0;
    int runs = 0;
    screens::MatchHandOver handOver;
    screens::MatchNetworkState adopted;  // what the match's peer held once it had adopted
    std::vector<net::MessageType> received;  // what its first poll handed on
};

class RecordingMatch final : public screens::MultiplayerMatch {
public:
    RecordingMatch(const screens::MatchHandOver& handOver, net::NetPeer& room, MatchRecord& record)
        : record(record) {
        ++record.made;
        record.handOver = handOver;
        peer.adoptConnections(room);
        record.adopted = screens::MatchNetworkState{peer.listeningSocket, peer.hostConnection, peer.clientSockets,
                                                    peer.clientCount,     peer.ownSlot,        peer.isHost,
                                                    peer.active};
    }
    [[nodiscard]] std::int32_t run() override {
        ++record.runs;
        peer.netPeerPoll();
        for (const auto& m : peer.received) {
            if (m != nullptr) record.received.push_back(m->messageType());
        }
        return 0;
    }
    [[nodiscard]] net::NetPeer& network() override { return peer; }

private:
    MatchRecord& record;
    KeepingPeer peer;
};

inline screens::MatchFactory recordingFactory(MatchRecord& record) {
    return [&record](const screens::MatchHandOver& handOver, net::NetPeer& room) {
        return std::make_unique<RecordingMatch>(handOver, room, record);
    };
}

// A port nobody listens on just now. The socket layer must be started.
inline std::uint16_t freeTcpPort() {
    const net::Socket probe = net::nlOpen(0, net::kTcpStream);
    net::Address local;
    EXPECT_TRUE(net::nlGetLocalAddr(probe, local));
    (void)net::nlClose(probe);
    return local.port;
}

// A hand-made client of the room listening on `port` of this machine.
inline std::unique_ptr<KeepingPeer> connectKeepingClient(std::uint16_t port) {
    auto client = std::make_unique<KeepingPeer>();
    client->hostConnection = net::nlOpen(0, net::kTcpStream);
    EXPECT_TRUE(net::nlConnect(client->hostConnection, net::Address{0x7F000001u, port, true}));
    client->active = true;
    return client;
}

// One entry of a player list, or a client's own player data.
inline net::InitPlayerDataMsg playerEntry(int slot, bool own, const std::string& name, const std::string& aircraft,
                                          int rank) {
    net::InitPlayerDataMsg e;
    e.playerSlot = static_cast<std::int8_t>(slot);
    e.ownSlot = own ? 1 : 0;
    e.rank = static_cast<std::int8_t>(rank);
    e.setUserName(name);
    e.setAircraftName(aircraft);
    return e;
}

// A room whose console lines do not pause but are all kept, clearing or not, and whose
// notices are kept, not shown.
class TestRoom : public screens::WaitingScreen {
public:
    using WaitingScreen::WaitingScreen;
    std::vector<std::string> notices;
    std::string consoleHistory;

protected:
    void showMessage(const std::string& text) override { notices.push_back(text); }
    void presentConsole(std::uint32_t) override {
        const std::string& now = consoleText();
        consoleHistory += now.rfind(shown, 0) == 0 ? now.substr(shown.size()) : now;
        shown = now;
    }

private:
    std::string shown;
};

// The ten opponent types and two more, sorted as the program lists them.
inline std::vector<std::string> installedAircraft() {
    return {"Camel", "Cap232", "Cessna", "EuroFighter", "Extra330", "F-16",
            "Fokker", "Me109", "SpitfireVIII", "Wildcat", "Zlin"};
}

class WaitingRoomFixture : public ScreensFixture {
protected:
    WaitingRoomFixture() {
        app::startupData().aircraftNames = installedAircraft();
        app::startupData().landscapeNames = {"Desert", "Mars"};
        app::loopFlags().debugOverlay = true;
        // The test's own start keeps the socket layer up, so a closed handle reads as closed.
        EXPECT_TRUE(net::nlInit());
        port = freePort();
    }
    ~WaitingRoomFixture() override {
        rooms.clear();
        net::nlShutdown();
        app::startupData().aircraftNames.clear();
        app::startupData().landscapeNames.clear();
    }

    static std::uint16_t freePort() { return freeTcpPort(); }

    struct Room {
        std::unique_ptr<TestRoom> screen;
        std::unique_ptr<MatchRecord> record;
        TestRoom* operator->() const { return screen.get(); }
    };

    Room& addRoom(screens::WaitingRoomSetup setup, screens::ServiceAddress service = {},
                  const net::InterfaceList* interfaces = nullptr) {
        auto record = std::make_unique<MatchRecord>();
        screens::WaitingRoomServices services;
        services.service = std::move(service);
        services.matchFactory = recordingFactory(*record);
        services.gamePort = port;
        services.interfaces = interfaces;
        auto screen = std::make_unique<TestRoom>(std::move(services), std::move(setup));
        EXPECT_EQ(screen->load(), S_OK);
        rooms.push_back(Room{std::move(screen), std::move(record)});
        return rooms.back();
    }

    static screens::WaitingRoomSetup hostSetup(std::int32_t places, std::string name = "Hana",
                                               std::string aircraft = "Me109") {
        screens::WaitingRoomSetup s;
        s.mode = screens::WaitingMode::Host;
        s.playerCount = places;
        s.userName = std::move(name);
        s.aircraftName = std::move(aircraft);
        s.rank = 5;
        return s;
    }
    static screens::WaitingRoomSetup joinSetup(std::int32_t places, std::string name, std::string aircraft,
                                               std::int32_t rank) {
        screens::WaitingRoomSetup s;
        s.mode = screens::WaitingMode::Join;
        s.playerCount = places;
        s.userName = std::move(name);
        s.aircraftName = std::move(aircraft);
        s.rank = rank;
        s.hostAddress = "127.0.0.1";
        return s;
    }

    // One frame of every room still open: the clock moves on by stepMs, then each room
    // updates and draws. A short real pause lets loopback traffic arrive.
    void frame(std::uint32_t stepMs = 20) {
        sys::advanceManualClock(stepMs);
        for (Room& room : rooms) {
            if (room->isDone()) continue;
            room->update();
            if (!room->isDone()) room->render();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Frames until `done` holds; false when it did not within maxFrames.
    bool framesUntil(const std::function<bool()>& done, std::uint32_t stepMs = 20, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            frame(stepMs);
        }
        return done();
    }
    bool allDone() const {
        for (const Room& room : rooms) {
            if (!room->isDone()) return false;
        }
        return true;
    }

    // A hand-made client of the room on `port`.
    std::unique_ptr<KeepingPeer> connectClient() const { return connectKeepingClient(port); }
    static net::InitPlayerDataMsg entry(int slot, bool own, const std::string& name, const std::string& aircraft,
                                        int rank) {
        return playerEntry(slot, own, name, aircraft, rank);
    }
    // True while the handle names an open socket (the fixture keeps the layer started).
    static bool isOpen(net::Socket socket) { return net::nlGetSocketStat(socket, net::SocketStat::BytesSent) >= 0; }

    std::uint16_t port = 0;
    std::deque<Room> rooms;  // a deque: adding a room leaves the others where they are
};

}  // namespace screenstest
