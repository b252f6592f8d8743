// The avatar pictures of a match: sent line by line from the own picture, stored into
// the sender's, and exchanged whole between two peers over loopback TCP.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/head_up_display.h"
#include "net/net_peer.h"
#include "platform/d3dx/image_convert.h"
#include "tests/game/hud_rig.h"
#include "tests/platform/net/loopback_wait.h"

namespace {

using hudtest::HudRig;

// Returns null when the bytes decode to another kind of message or to none, since a dynamic_cast
// of null is null as well. In that case the first pointer still owns the message and frees it.
std::unique_ptr<net::AvatarLineMsg> decodeLine(const std::vector<std::uint8_t>& bytes) {
    std::unique_ptr<net::NetMessage> m = net::netMessageDecode(bytes);
    auto* line = dynamic_cast<net::AvatarLineMsg*>(m.get());
    if (line == nullptr) return nullptr;
    // Ownership moves to the pointer of the derived type. Without the release both pointers would
    // delete the same message.
    m.release();
    return std::unique_ptr<net::AvatarLineMsg>(line);
}

// The texture's level as ARGB pixels, read through the texture's own lock.
d3dx::ArgbImage level(image::Texture& t, int index) {
    // Each mip level halves the side, so level 0 is 64 pixels wide and level 1 is 32.
    const int side = game::kAvatarSide >> index;
    d3dx::ArgbImage out;
    out.width = side;
    out.height = side;
    out.pixels.resize(static_cast<std::size_t>(side * side));
    // The level must be locked while the pixels are read. This is an EXPECT because GoogleTest's
    // ASSERT macros need a function that returns void.
    EXPECT_EQ(t.lockTextureLevel(index), S_OK);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) out.pixels[static_cast<std::size_t>(y * side + x)] = t.getPixel(x, y);
    }
    (void)t.unlockTextureLevel(index);
    return out;
}

// Reads the picture's own copy of the pixels and not the texture. The rows are stored top to
// bottom as in level(), so the two results can be compared directly.
d3dx::ArgbImage copyOf(const game::AvatarPicture& a) {
    d3dx::ArgbImage out;
    out.width = game::kAvatarSide;
    out.height = game::kAvatarSide;
    for (int y = 0; y < game::kAvatarSide; ++y) {
        for (int x = 0; x < game::kAvatarSide; ++x) out.pixels.push_back(a.pixel(x, y));
    }
    return out;
}

// The texture shows the copy at level 0 and its halving at level 1.
void expectShownWithMips(const game::AvatarPicture& a) {
    // A failed ASSERT leaves just this helper, not the test that called it.
    ASSERT_NE(a.texture(), nullptr);
    const d3dx::ArgbImage copy = copyOf(a);
    EXPECT_EQ(level(*a.texture(), 0).pixels, copy.pixels);
    // The expected level 1 is computed from the current copy, so a texture whose smaller level was
    // not rebuilt after a line came in fails here.
    EXPECT_EQ(level(*a.texture(), 1).pixels, d3dx::halveImage(copy).pixels);
}

class HudAvatarTest : public HudRig {};

TEST_F(HudAvatarTest, SendsEachHalfRowOfTheOwnPictureOnceInOrder) {
    match.state.ownSlot = 1;
    load();
    // 64 rows of two halves make 128 lines. The two calls beyond that must send nothing and leave
    // the counter at 128.
    for (int i = 0; i < 130; ++i) hud.sendAvatarLine();
    ASSERT_EQ(match.sent.size(), 128u);  // nothing after the 128th
    EXPECT_EQ(hud.avatarLinesSent(), 128);
    for (int n = 0; n < 128; ++n) {
        const auto line = decodeLine(match.sent[static_cast<std::size_t>(n)]);
        ASSERT_NE(line, nullptr) << n;
        EXPECT_EQ(line->slot, 1);
        EXPECT_EQ(line->lineNumber, n);
        const int row = n / 2;
        const int first = n % 2 == 0 ? 0 : 32;
        for (int i = 0; i < 32; ++i) {
            ASSERT_EQ(line->pixels[static_cast<std::size_t>(i)], hud.avatar(1).pixel(first + i, row)) << n << "," << i;
        }
    }
}

TEST_F(HudAvatarTest, StoresLinesIntoTheSendersPictureAndRebuildsItsMips) {
    load();
    const d3dx::ArgbImage before = copyOf(hud.avatar(1));
    // Each pixel gets its own value, base plus its column, so a line that is shifted or reversed
    // would be noticed.
    auto store = [&](int n, std::uint32_t base) {
        net::AvatarLineMsg m;
        m.slot = 1;
        m.lineNumber = static_cast<std::uint8_t>(n);
        for (int i = 0; i < 32; ++i) m.pixels[static_cast<std::size_t>(i)] = base + static_cast<std::uint32_t>(i);
        hud.storeAvatarLine(m);
    };
    store(6, 0xFF100000);    // even: the left half of row 3
    store(7, 0xFF200000);    // odd: its right half
    // The last valid line number, with a half-transparent alpha that must be kept as sent and not
    // made opaque.
    store(127, 0x80300000);  // the right half of the last row
    const game::AvatarPicture& a = hud.avatar(1);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(a.pixel(i, 3), 0xFF100000u + static_cast<std::uint32_t>(i));
        EXPECT_EQ(a.pixel(32 + i, 3), 0xFF200000u + static_cast<std::uint32_t>(i));
        EXPECT_EQ(a.pixel(32 + i, 63), 0x80300000u + static_cast<std::uint32_t>(i));
        // The other half of the same row and the row above keep their old pixels, so a line
        // changes exactly its own 32.
        EXPECT_EQ(a.pixel(i, 63), before.at(i, 63));
        EXPECT_EQ(a.pixel(i, 2), before.at(i, 2));
    }
    expectShownWithMips(a);
    // Slot 1's earlier pixels can stand in for slot 0's, because both began with the default
    // picture.
    EXPECT_EQ(copyOf(hud.avatar(0)).pixels, before.pixels);  // the other slots are untouched
}

TEST_F(HudAvatarTest, IgnoresALineForASlotOutsideThePlayersOrBeyondThePicture) {
    load();
    std::vector<std::vector<std::uint32_t>> before;
    for (int s = 0; s < game::kHudSlots; ++s) before.push_back(copyOf(hud.avatar(s)).pixels);
    for (const auto& [slot, line] : {std::pair{2, 0}, {5, 10}, {7, 10}, {1, 128}, {1, 255}}) {
        net::AvatarLineMsg m;
        m.slot = static_cast<std::uint8_t>(slot);
        m.lineNumber = static_cast<std::uint8_t>(line);
        m.pixels.fill(0x12345678);
        hud.storeAvatarLine(m);
    }
    for (int s = 0; s < game::kHudSlots; ++s) EXPECT_EQ(copyOf(hud.avatar(s)).pixels, before[s]) << s;
}

// A match's peer that hands every avatar line to its display.
class AvatarPeer : public net::NetPeer {
public:
    // Not owned. It must be set before the peer is polled, because the handler uses it directly.
    game::HeadUpDisplay* hud = nullptr;
    // Counts the lines handed on, which tells the test when the whole picture has arrived.
    int stored = 0;

protected:
    void handleMessage(const net::NetMessage* message) override {
        if (const auto* line = dynamic_cast<const net::AvatarLineMsg*>(message)) {
            hud->storeAvatarLine(*line);
            ++stored;
        }
    }
};

class AvatarExchangeTest : public HudRig {
protected:
    void SetUp() override {
        ASSERT_TRUE(net::nlInit());
        host.isHost = true;
        // Port 0 lets the system choose a free port, so test runs do not collide. The client needs
        // the number, which is why it is read back from the socket below.
        host.listeningSocket = net::nlOpen(0, net::kTcpStream);
        ASSERT_TRUE(net::nlListen(host.listeningSocket));
        net::Address local;
        ASSERT_TRUE(net::nlGetLocalAddr(host.listeningSocket, local));
        host.active = true;
        client.hostConnection = net::nlOpen(0, net::kTcpStream);
        ASSERT_TRUE(net::nlConnect(client.hostConnection, net::Address{0x7F000001u, local.port, true}));
        client.active = true;
        client.ownSlot = 1;
        // A connection may take a moment to reach the listening side, so accepting is repeated
        // until the host counts one client.
        ASSERT_TRUE(nettest::waitFor([&] {
            host.netPeerAccept();
            return host.clientCount == 1;
        }));
    }
    void TearDown() override { net::nlShutdown(); }

    // Declared before the display that refers to it, so it is built first and destroyed last.
    hudtest::StubMatch clientMatch;
    game::HeadUpDisplay clientHud{clientMatch};
    AvatarPeer host;
    AvatarPeer client;
};

TEST_F(AvatarExchangeTest, TwoPeersExchangeTheirAvatarsByteForByte) {
    // The host flies slot 0 with the default picture, the client slot 1 with its own.
    load();
    start.write("pics/clientAvatar.tga", hudtest::avatarFile(7));
    clientMatch.state.playerCount = 2;
    clientMatch.state.ownSlot = 1;
    game::HudLoadContext c = loadContext();
    c.loadFlightScreen = [] { return S_OK; };  // the host's display holds the flight pictures
    c.loadWorldAndPlayers = [] { return S_OK; };
    c.loadOwnAvatar = [this](const sys::ContentFolder& pics, std::unique_ptr<image::Texture>& out) {
        return image::loadTexture(out, renderer.deviceContext(), pics, "clientAvatar.tga");
    };
    ASSERT_EQ(clientHud.loadHud(c), S_OK);
    const d3dx::ArgbImage hostOwn = copyOf(hud.avatar(0));
    const d3dx::ArgbImage clientOwn = copyOf(clientHud.avatar(1));
    // The pictures must differ beforehand. If they were equal, the final comparisons would pass
    // without a line having been exchanged.
    ASSERT_NE(hostOwn.pixels, clientOwn.pixels);
    ASSERT_NE(copyOf(hud.avatar(1)).pixels, clientOwn.pixels);

    host.hud = &hud;
    client.hud = &clientHud;
    // Connects each display's outgoing lines to its own peer: the host sends to its clients, the
    // client to the host.
    match.onSend = [&](const net::NetMessage& m) { return host.netPeerSendAll(m, -1); };
    clientMatch.onSend = [&](const net::NetMessage& m) { return client.netPeerSendTo(0, m, -1); };
    // Two lines per frame from each side, as during the intro.
    for (int frame = 0; frame < 64; ++frame) {
        for (game::HeadUpDisplay* d : {&hud, &clientHud}) {
            d->sendAvatarLine();
            d->sendAvatarLine();
        }
        host.netPeerPoll();
        client.netPeerPoll();
    }
    // The last lines may still be under way when the loop ends, so both sides are polled until
    // each has stored 128.
    ASSERT_TRUE(nettest::waitFor([&] {
        host.netPeerPoll();
        client.netPeerPoll();
        return host.stored == 128 && client.stored == 128;
    }));
    EXPECT_EQ(copyOf(hud.avatar(1)).pixels, clientOwn.pixels);
    EXPECT_EQ(copyOf(clientHud.avatar(0)).pixels, hostOwn.pixels);
    expectShownWithMips(hud.avatar(1));
    expectShownWithMips(clientHud.avatar(0));
}

}  // namespace
