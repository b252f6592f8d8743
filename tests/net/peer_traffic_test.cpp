// The bytes a peer's connections carried: on the host summed over its clients, on a
// client its connection to the host; over loopback.

#include "net/peer_traffic.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "net/net_messages.h"
#include "tests/platform/net/loopback_wait.h"

namespace {

using namespace net;
using nettest::waitFor;

class PeerTrafficTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(nlInit());
        host.isHost = true;
        // Port 0 lets the system pick a free port, so the test does not depend on a fixed one;
        // nlGetLocalAddr then reads back which port it got.
        host.listeningSocket = nlOpen(0, kTcpStream);
        ASSERT_NE(host.listeningSocket, kInvalidSocket);
        ASSERT_TRUE(nlListen(host.listeningSocket));
        Address local;
        ASSERT_TRUE(nlGetLocalAddr(host.listeningSocket, local));
        hostAddress = Address{0x7F000001u, local.port, true};
        host.active = true;
    }
    // The peers close their connections first; nlShutdown comes last because closing still uses
    // the socket library.
    void TearDown() override {
        for (auto& c : clients) c->netPeerClose();
        host.netPeerClose();
        nlShutdown();
    }
    NetPeer& addClient() {
        auto client = std::make_unique<NetPeer>();
        client->hostConnection = nlOpen(0, kTcpStream);
        EXPECT_TRUE(nlConnect(client->hostConnection, hostAddress));
        client->active = true;
        const int before = host.clientCount;
        // The host accepts on this same thread, so it is polled until its count passes the value
        // taken before.
        EXPECT_TRUE(waitFor([&] {
            host.netPeerAccept();
            return host.clientCount > before;
        }));
        clients.push_back(std::move(client));
        // The peer lives behind a unique_ptr, so this reference stays valid when a later call
        // makes the vector grow.
        return *clients.back();
    }

    NetPeer host;
    Address hostAddress;
    std::vector<std::unique_ptr<NetPeer>> clients;
};

TEST_F(PeerTrafficTest, TheHostAddsUpItsClientsAndAClientCountsItsHostConnection) {
    NetPeer& first = addClient();
    NetPeer& second = addClient();
    // Two connections are open by now, yet connecting alone must count as no traffic.
    EXPECT_EQ(peerTraffic(host).sentBytes, 0);
    EXPECT_EQ(peerTraffic(host).receivedBytes, 0);

    ASSERT_TRUE(first.netPeerSendTo(0, InputDataMsg{}));
    ASSERT_TRUE(second.netPeerSendTo(0, ChatMsg{}));
    EXPECT_EQ(peerTraffic(first).sentBytes, InputDataMsg{}.size());
    EXPECT_EQ(peerTraffic(second).sentBytes, ChatMsg{}.size());
    const std::int64_t both = InputDataMsg{}.size() + ChatMsg{}.size();
    // Delivery takes time, so the host polls until the total fits. The comparison is exact: a
    // total that overshoots fails as surely as one that falls short.
    EXPECT_TRUE(waitFor([&] {
        host.netPeerPoll();
        return peerTraffic(host).receivedBytes == both;
    }));

    ASSERT_TRUE(host.netPeerSendAll(DisconnectMsg{}));
    EXPECT_EQ(peerTraffic(host).sentBytes, 2 * DisconnectMsg{}.size()) << "one message to each client";
    EXPECT_TRUE(waitFor([&] {
        first.netPeerPoll();
        return peerTraffic(first).receivedBytes == DisconnectMsg{}.size();
    }));
}

// The client count is raised without opening a socket, so the sum has to come out as 0 over slots
// that hold no connection.
TEST(PeerTraffic, APeerWithoutConnectionsCarriedNothing) {
    NetPeer alone;
    alone.isHost = true;
    alone.clientCount = 3;  // counted, but no socket stands behind them
    EXPECT_EQ(peerTraffic(alone).sentBytes, 0);
    EXPECT_EQ(peerTraffic(alone).receivedBytes, 0);
}

}  // namespace
