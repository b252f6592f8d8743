#pragma once
// A match's star over loopback with real sockets: the host's listening socket and the
// clients' connections made and accepted as the waiting room leaves them, so that a
// MatchNetwork (or a plain recording peer) can take over each end.

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "game/match_network.h"
#include "net/net_messages.h"
#include "net/net_peer.h"
#include "tests/net/message_bytes.h"
#include "tests/platform/net/loopback_wait.h"

namespace gametest {

using nettest::waitFor;

// A plain peer that decodes and keeps whatever it is handed.
class RecordingPeer : public net::NetPeer {
public:
    struct Received {
        net::MessageType type{};
        int slot = -1;
        nettest::Bytes bytes;
    };
    std::vector<Received> received;
    int nullCount = 0;
    int lostCount = 0;

    [[nodiscard]] bool hasChat(int slot, std::string_view text) const {
        for (const Received& r : received) {
            if (r.type != net::MessageType::Chat || r.slot != slot) continue;
            const auto decoded = net::netMessageDecode(r.bytes);
            if (decoded && static_cast<const net::ChatMsg&>(*decoded).textView() == text) return true;
        }
        return false;
    }

protected:
    void handleMessage(const net::NetMessage* message) override {
        if (message == nullptr) {
            ++nullCount;
            return;
        }
        received.push_back({message->messageType(), message->slot, nettest::encode(*message)});
    }
    void onConnectionLost() override { ++lostCount; }
};

// Every peer of the star joins the test's one start of the socket layer; the sockets
// close when the fixture shuts it down.
class LoopbackStar : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(net::nlInit());
        hostRoom.isHost = true;
        hostRoom.active = true;
        hostRoom.listeningSocket = net::nlOpen(0, net::kTcpStream);
        ASSERT_NE(hostRoom.listeningSocket, net::kInvalidSocket);
        ASSERT_TRUE(net::nlListen(hostRoom.listeningSocket));
        net::Address local;
        ASSERT_TRUE(net::nlGetLocalAddr(hostRoom.listeningSocket, local));
        hostAddress = net::Address{0x7F000001u, local.port, true};
    }
    void TearDown() override { net::nlShutdown(); }

    // A client room connected (to the host, or to what carries its connection there) and
    // accepted as the host room's next client.
    net::NetPeer& connectClient() { return connectClientThrough(hostAddress); }
    net::NetPeer& connectClientThrough(const net::Address& address) {
        auto room = std::make_unique<net::NetPeer>();
        room->hostConnection = net::nlOpen(0, net::kTcpStream);
        EXPECT_TRUE(net::nlConnect(room->hostConnection, address));
        room->active = true;
        const int before = hostRoom.clientCount;
        EXPECT_TRUE(waitFor([&] {
            hostRoom.netPeerAccept();
            return hostRoom.clientCount > before;
        }));
        room->ownSlot = hostRoom.clientCount;
        clientRooms.push_back(std::move(room));
        return *clientRooms.back();
    }

    net::NetPeer hostRoom;
    net::Address hostAddress;
    std::vector<std::unique_ptr<net::NetPeer>> clientRooms;
};

template <class M, class Fill>
std::unique_ptr<net::NetMessage> makeMessage(int slot, Fill fill) {
    auto message = std::make_unique<M>();
    message->slot = static_cast<std::uint8_t>(slot);
    fill(*message);
    return message;
}

}  // namespace gametest
