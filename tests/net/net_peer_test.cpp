/*
 * Runs NetPeer hosts and clients against each other over real TCP sockets on the loopback
 * interface, within one process. The fixture opens a listening host, addClient connects peers to
 * it, and the tests then write messages or raw bytes and poll the receiving side by hand until
 * they arrive. RecordingPeer keeps what its callbacks were given, and its onMessage hook lets a
 * test relay, hold messages or hand over connections from inside a poll. A client at index i of
 * the host's sockets has slot i + 1, slot 0 being the host.
 */
#include "net/net_peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "net/net_messages.h"
#include "tests/net/message_bytes.h"
#include "tests/platform/net/loopback_wait.h"

namespace {

using namespace net;
using nettest::waitFor;
using nettest::Bytes;
using nettest::encode;

// One call of handleMessage. null stays true when the peer was handed a null pointer. The message
// is kept as encoded bytes, not as a pointer, so a test can decode it after the callback has
// ended.
struct Received {
    bool null = true;
    MessageType type{};
    int slot = -1;
    Bytes bytes;
};

// A peer that keeps what it is handed and counts its callbacks.
class RecordingPeer : public NetPeer {
public:
    std::vector<Received> received;
    std::vector<Address> joined;
    int fullCount = 0;
    int lostCount = 0;
    std::function<void(const NetMessage*)> onMessage;

protected:
    void handleMessage(const NetMessage* message) override {
        Received r;
        if (message != nullptr) {
            r = Received{false, message->messageType(), message->slot, encode(*message)};
        }
        received.push_back(r);
        if (onMessage) {
            onMessage(message);
        }
    }
    void onJoined(const Address& remote) override { joined.push_back(remote); }
    void onFull() override { ++fullCount; }
    void onConnectionLost() override { ++lostCount; }
};

class NetPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(nlInit());
        host.isHost = true;
        // Opened on port 0, so the system picks a free port; it is read back below and clients
        // connect to it on the loopback address.
        host.listeningSocket = nlOpen(0, kTcpStream);
        ASSERT_NE(host.listeningSocket, kInvalidSocket);
        ASSERT_TRUE(nlListen(host.listeningSocket));
        Address local;
        ASSERT_TRUE(nlGetLocalAddr(host.listeningSocket, local));
        hostAddress = Address{0x7F000001u, local.port, true};
        host.active = true;
    }
    void TearDown() override { nlShutdown(); }

    // A client connected to the host and accepted as the host's next client.
    RecordingPeer& addClient() {
        // Connecting and accepting one client at a time makes the order of the calls the order of
        // the host's indices: the first client is index 0 and slot 1. Accepting does not wait for
        // a connection, so it is repeated until the count rises.
        auto client = std::make_unique<RecordingPeer>();
        client->hostConnection = nlOpen(0, kTcpStream);
        EXPECT_TRUE(nlConnect(client->hostConnection, hostAddress));
        client->active = true;
        const int before = host.clientCount;
        EXPECT_TRUE(waitFor([&] {
            host.netPeerAccept();
            return host.clientCount > before;
        }));
        client->ownSlot = host.clientCount;
        clients.push_back(std::move(client));
        return *clients.back();
    }

    // Waits for at least count messages; more may have arrived by then, so a test that needs an
    // exact number checks it afterwards. A wait that runs out is recorded as a failure and the
    // test goes on.
    static void pollUntil(RecordingPeer& peer, std::size_t count) {
        EXPECT_TRUE(waitFor([&] {
            peer.netPeerPoll();
            return peer.received.size() >= count;
        }));
    }

    RecordingPeer host;
    Address hostAddress;
    // Held by pointer so that the references addClient returned stay valid when the vector grows.
    std::vector<std::unique_ptr<RecordingPeer>> clients;
};

TEST_F(NetPeerTest, TheHostKnowsEachSenderByItsSocketWhateverTheHeaderClaims) {
    RecordingPeer& first = addClient();
    RecordingPeer& second = addClient();
    ASSERT_EQ(host.joined.size(), 2u);
    EXPECT_EQ(host.joined[0].ip, 0x7F000001u);

    InputDataMsg input;
    input.slot = 4;  // claims to be someone else
    input.aileron = 321;
    ASSERT_TRUE(first.netPeerSendTo(0, input));
    // Polled before the second client sends, which fixes the order of the two records. The claimed
    // slot 4 arrives as 1, the claimed 0 as 2.
    pollUntil(host, 1);
    input.slot = 0;  // claims to be the host
    ASSERT_TRUE(second.netPeerSendTo(0, input));
    pollUntil(host, 2);

    ASSERT_EQ(host.received.size(), 2u);
    EXPECT_EQ(host.received[0].type, MessageType::InputData);
    EXPECT_EQ(host.received[0].slot, 1);
    EXPECT_EQ(host.received[1].slot, 2);
    const auto decoded = netMessageDecode(host.received[1].bytes);
    EXPECT_EQ(dynamic_cast<const InputDataMsg&>(*decoded).aileron, 321);
}

TEST_F(NetPeerTest, AClientMayCorrectOnlyItsOwnAircraft) {
    RecordingPeer& client = addClient();
    PosDataMsg pos;
    pos.slot = 1;
    pos.aircraftSlot = 3;
    // The client has slot 1, so a position for aircraft 3 reaches the handler as null. The null
    // still counts as received, which is why two are awaited.
    ASSERT_TRUE(client.netPeerSendTo(0, pos));
    pos.aircraftSlot = 1;
    ASSERT_TRUE(client.netPeerSendTo(0, pos));
    pollUntil(host, 2);
    EXPECT_TRUE(host.received[0].null);
    EXPECT_FALSE(host.received[1].null);
    EXPECT_EQ(host.received[1].type, MessageType::PosData);
}

TEST_F(NetPeerTest, TheHostSpeaksForEverySlotAndReachesTheClientsItIsTold) {
    RecordingPeer& first = addClient();
    RecordingPeer& second = addClient();
    RecordingPeer& third = addClient();

    ChatMsg relayed;
    relayed.slot = 2;  // the host forwards a message of slot 2
    // The argument is a client index, not a slot: 1 leaves out the second client, which has slot
    // 2, and -1 leaves out nobody. So the first and third clients get three messages and the
    // second two.
    ASSERT_TRUE(host.netPeerSendAllExcept(1, relayed));
    ASSERT_TRUE(host.netPeerSendAllExcept(-1, relayed));
    ScoresMsg scores;
    ASSERT_TRUE(host.netPeerSendAll(scores));

    pollUntil(first, 3);
    pollUntil(third, 3);
    pollUntil(second, 2);
    EXPECT_EQ(first.received[0].slot, 2) << "a client keeps the slot the host names";
    EXPECT_EQ(first.received[2].type, MessageType::Scores);
    EXPECT_EQ(third.received.size(), 3u);
    ASSERT_EQ(second.received.size(), 2u);
    EXPECT_EQ(second.received[0].type, MessageType::Chat);
    EXPECT_EQ(second.received[1].type, MessageType::Scores);
}

TEST_F(NetPeerTest, AClientSendsToTheHostOnlyAndItsSendAllWritesNothing) {
    RecordingPeer& client = addClient();
    DisconnectMsg bye;
    // For a client both calls report success although no byte goes out; the socket's BytesSent
    // shows it.
    EXPECT_TRUE(client.netPeerSendAll(bye));
    EXPECT_TRUE(client.netPeerSendAllExcept(-1, bye));
    EXPECT_EQ(nlGetSocketStat(client.hostConnection, SocketStat::BytesSent), 0);
    ASSERT_TRUE(client.netPeerSendTo(3, bye));  // a client's index names nobody: it goes to the host
    pollUntil(host, 1);
    EXPECT_EQ(host.received[0].type, MessageType::Disconnect);
}

TEST_F(NetPeerTest, PiecesFromTwoClientsAreReassembledPerConnection) {
    RecordingPeer& first = addClient();
    RecordingPeer& second = addClient();
    ChatMsg a;
    a.setText("from the first");
    ChatMsg b;
    b.setText("from the second");
    const Bytes aBytes = encode(a);

    // The first client's 66-byte line stops after 20 bytes and the second client's whole line
    // comes in between. With one shared buffer those bytes would be taken for the rest of the
    // first line.
    ASSERT_EQ(nlWrite(first.hostConnection, std::span(aBytes).first(20)), 20);
    ASSERT_TRUE(second.netPeerSendTo(0, b));
    pollUntil(host, 1);
    ASSERT_EQ(nlWrite(first.hostConnection, std::span(aBytes).subspan(20)), 46);
    pollUntil(host, 2);

    ASSERT_EQ(host.received.size(), 2u);
    ASSERT_FALSE(host.received[0].null);
    ASSERT_FALSE(host.received[1].null);
    EXPECT_EQ(host.received[0].slot, 2);
    EXPECT_EQ(dynamic_cast<const ChatMsg&>(*netMessageDecode(host.received[0].bytes)).textView(), "from the second");
    EXPECT_EQ(host.received[1].slot, 1);
    EXPECT_EQ(dynamic_cast<const ChatMsg&>(*netMessageDecode(host.received[1].bytes)).textView(), "from the first");
}

TEST_F(NetPeerTest, AFullStarTurnsFurtherConnectionsAway) {
    for (int i = 0; i < NetPeer::kMaxClients; ++i) {
        addClient();
    }
    ASSERT_EQ(host.clientCount, 5);

    RecordingPeer sixth;
    sixth.hostConnection = nlOpen(0, kTcpStream);
    ASSERT_TRUE(nlConnect(sixth.hostConnection, hostAddress));
    sixth.active = true;
    ASSERT_TRUE(waitFor([&] {
        host.netPeerAccept();
        return host.fullCount > 0;
    }));
    EXPECT_EQ(host.clientCount, 5);
    EXPECT_EQ(host.fullCount, 1);
    EXPECT_TRUE(waitFor([&] {
        sixth.netPeerPoll();
        return sixth.lostCount > 0;
    })) << "the turned-away client sees its connection end";
}

TEST_F(NetPeerTest, ALostOrGarbledConnectionIsReportedAndTheOthersGoOn) {
    RecordingPeer& garbling = addClient();
    RecordingPeer& leaving = addClient();
    RecordingPeer& staying = addClient();

    // The length byte 0 is below the least of 2, so the host cannot find where the next message
    // would start and gives the stream up.
    const Bytes garbage{0, 5, 5, 5};
    ASSERT_EQ(nlWrite(garbling.hostConnection, garbage), 4);
    ASSERT_TRUE(waitFor([&] {
        host.netPeerPoll();
        return host.lostCount > 0;
    }));
    host.netPeerPoll();
    EXPECT_EQ(host.lostCount, 1) << "a garbled stream is reported once";
    // This message is well formed, yet it follows bytes that broke the framing, so it must not be
    // delivered. The synch from another client is what ends the wait.
    DisconnectMsg afterGarbage;
    ASSERT_TRUE(garbling.netPeerSendTo(0, afterGarbage));
    SynchMsg synch;
    ASSERT_TRUE(staying.netPeerSendTo(0, synch));
    pollUntil(host, 1);
    host.netPeerPoll();
    ASSERT_EQ(host.received.size(), 1u) << "nothing more is read from the garbled stream";
    EXPECT_EQ(host.received[0].type, MessageType::Synch);
    EXPECT_EQ(host.received[0].slot, 3);

    ASSERT_TRUE(nlClose(leaving.hostConnection));
    leaving.hostConnection = kInvalidSocket;
    ASSERT_TRUE(waitFor([&] {
        host.netPeerPoll();
        return host.lostCount > 1;
    }));
    // If the list closed up here, the third client would change its slot; it still arrives as 3
    // below. Taking a client out of the list is the work of dropClient.
    EXPECT_NE(host.clientSockets[1], kInvalidSocket) << "a lost client keeps its place";
    ASSERT_TRUE(staying.netPeerSendTo(0, synch));
    pollUntil(host, 2);
    EXPECT_EQ(host.received[1].slot, 3);
}

TEST_F(NetPeerTest, AnErrorLeftFromAnEarlierCallDoesNotShutTheHostDown) {
    for (int i = 0; i < NetPeer::kMaxClients; ++i) {
        addClient();
    }
    // A refused connection leaves a system error behind in this thread.
    const Socket refused = nlOpen(0, kTcpStream);
    const Socket closedListener = nlOpen(0, kTcpStream);
    ASSERT_TRUE(nlListen(closedListener));
    Address closedAddress;
    ASSERT_TRUE(nlGetLocalAddr(closedListener, closedAddress));
    ASSERT_TRUE(nlClose(closedListener));
    // The listener on this port has just been closed. Starting the connection still succeeds; the
    // refusal shows in a later read, which leaves kSystemError behind.
    ASSERT_TRUE(nlConnect(refused, Address{0x7F000001u, closedAddress.port, true}));
    std::array<std::uint8_t, 4> buffer{};
    ASSERT_TRUE(waitFor([&] { return nlRead(refused, buffer) < 0; }));
    ASSERT_EQ(nlGetError(), kSystemError);

    // Finding no pending connection is normal. The old kSystemError is still readable here, so it
    // must not be taken for a failure of the listening socket.
    host.netPeerAccept();  // full, nothing pending
    EXPECT_TRUE(host.active);
    EXPECT_NE(host.listeningSocket, kInvalidSocket);
}

TEST_F(NetPeerTest, WritesFailWhenTheyCannotFinishAndOneLostClientDoesNotCutOffTheOthers) {
    RecordingPeer& stalled = addClient();
    RecordingPeer& reading = addClient();
    (void)stalled;

    // The stalled client never reads: fill its connection until the host is refused,
    // and again after a pause, since the system may widen its buffers for a while.
    const Bytes block(1000, 0x5A);
    const Socket toStalled = host.clientSockets[0];
    // Single bytes fill the space that a 1000-byte block no longer fits into. After the pause a
    // further byte must be refused with kNotReady, meaning full rather than broken; if it is
    // accepted, the whole round repeats.
    ASSERT_TRUE(waitFor([&] {
        while (nlWrite(toStalled, block) >= 0) {
        }
        const Bytes oneByte{0x5A};
        while (nlWrite(toStalled, oneByte) >= 0) {  // to the brim: not even a small message fits
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return nlWrite(toStalled, oneByte) < 0 && nlGetError() == kNotReady;
    }));
    // Taken before the write so that a partly queued block would show; a message cut off in the
    // stream would shift the framing for its reader.
    const std::int64_t queued = nlGetSocketStat(toStalled, SocketStat::BytesQueued);
    EXPECT_FALSE(host.netWriteAll(toStalled, block, 20));
    EXPECT_EQ(nlGetSocketStat(toStalled, SocketStat::BytesQueued), queued) << "nothing of a refused block is kept";

    ScoresMsg scores;
    // False because one client failed, although the sending must still go on to the reader behind
    // it.
    EXPECT_FALSE(host.netPeerSendAll(scores));
    pollUntil(reading, 1);
    EXPECT_EQ(reading.received[0].type, MessageType::Scores);

    // With no socket or no bytes there is nothing to write, and that counts as success even on the
    // full connection.
    EXPECT_TRUE(host.netWriteAll(kInvalidSocket, block, 0));
    EXPECT_TRUE(host.netWriteAll(toStalled, {}, 0));
}

// Writes to the host's connection of a client that never reads until not even one byte fits,
// again after a pause, since the system may widen its buffers for a while.
void fillUntilRefused(Socket toStalled) {
    const Bytes block(1000, 0x5A);
    const Bytes oneByte{0x5A};
    ASSERT_TRUE(waitFor([&] {
        while (nlWrite(toStalled, block) >= 0) {
        }
        while (nlWrite(toStalled, oneByte) >= 0) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return nlWrite(toStalled, oneByte) < 0 && nlGetError() == kNotReady;
    }));
}

TEST_F(NetPeerTest, AClientThatStopsReadingCostsTheHostOneRefusedWritePerFrame) {
    addClient();  // never reads
    RecordingPeer& first = addClient();
    RecordingPeer& second = addClient();
    // The host relays each message to every client but its sender's, as a match does.
    host.onMessage = [&](const NetMessage* message) {
        // Relaying happens inside the host's poll. slot - 1 turns the sender's slot into its
        // client index, so the line does not return to its sender.
        if (message != nullptr) {
            (void)host.netPeerSendAllExcept(message->slot - 1, *message);
        }
    };
    fillUntilRefused(host.clientSockets[0]);

    constexpr int kFrames = 30;
    constexpr int kMessagesPerFrame = 20;
    std::vector<int> refusedPerFrame;
    std::int64_t slowestFrameUs = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        for (RecordingPeer* sender : {&first, &second}) {
            AvatarLineMsg line;
            line.slot = static_cast<std::uint8_t>(sender->ownSlot);
            for (int i = 0; i < kMessagesPerFrame; ++i) {
                line.lineNumber = static_cast<std::uint8_t>(i);
                ASSERT_TRUE(sender->netPeerSendTo(0, line)) << "frame " << frame << ", error " << nlGetError();
            }
        }
        // The clients send 40 new lines a frame, and the relay addresses the stalled client with
        // each one as well. If the host tried that connection for each line, the count could rise
        // by 40; the difference is checked after the loop against a limit of 1.
        const int refusedBefore = host.refusedWrites();
        const auto start = std::chrono::steady_clock::now();
        host.netPeerPoll();
        slowestFrameUs = std::max<std::int64_t>(
            slowestFrameUs,
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
        refusedPerFrame.push_back(host.refusedWrites() - refusedBefore);
        first.netPeerPoll();
        second.netPeerPoll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    constexpr std::size_t kFromEachOther = static_cast<std::size_t>(kFrames) * kMessagesPerFrame;
    // Lines may still be on their way after the last frame. Each reader is owed 30 * 20 = 600, and
    // the host takes in 1200.
    ASSERT_TRUE(waitFor([&] {
        host.netPeerPoll();
        first.netPeerPoll();
        second.netPeerPoll();
        return first.received.size() >= kFromEachOther && second.received.size() >= kFromEachOther;
    })) << "received " << first.received.size() << " and " << second.received.size() << " of " << kFromEachOther;
    std::printf("slowest host frame while relaying to a client that never reads: %.1f ms\n",
                static_cast<double>(slowestFrameUs) / 1000.0);

    EXPECT_EQ(host.received.size(), 2 * kFromEachOther);
    EXPECT_EQ(first.received.size(), kFromEachOther);
    EXPECT_EQ(second.received.size(), kFromEachOther);
    for (const RecordingPeer* reader : {&first, &second}) {
        for (const Received& r : reader->received) {
            ASSERT_FALSE(r.null);
            EXPECT_NE(r.slot, reader->ownSlot) << "only the other reader's lines are relayed to it";
        }
    }
    EXPECT_GE(std::accumulate(refusedPerFrame.begin(), refusedPerFrame.end(), 0), 1)
        << "the stalled client was never refused: the test did not stall it";
    for (int frame = 0; frame < kFrames; ++frame) {
        EXPECT_LE(refusedPerFrame[static_cast<std::size_t>(frame)], 1) << "frame " << frame;
    }
}

TEST_F(NetPeerTest, ClosingShutsTheNetworkOnceAndLeavesNoSocket) {
    RecordingPeer& client = addClient();
    (void)client;
    // Starts are counted: SetUp made the first and this is the second. Closing the host gives one
    // back, and TearDown the other.
    ASSERT_TRUE(nlInit());  // the start the host's close gives back
    const Socket accepted = host.clientSockets[0];
    const Socket listening = host.listeningSocket;
    host.netPeerClose();
    EXPECT_FALSE(host.active);
    EXPECT_EQ(host.listeningSocket, kInvalidSocket);
    EXPECT_EQ(host.clientCount, 0);
    EXPECT_EQ(nlGetSocketStat(accepted, SocketStat::BytesSent), -1);
    EXPECT_EQ(nlGetSocketStat(listening, SocketStat::BytesSent), -1);
    EXPECT_NE(nlOpen(0, kTcpStream), kInvalidSocket) << "the test's own start still holds";

    host.netPeerClose();  // inactive: nothing more is shut down
    // A second shutdown would have given back the remaining start, and opening a socket would
    // fail.
    EXPECT_NE(nlOpen(0, kTcpStream), kInvalidSocket);
}

TEST_F(NetPeerTest, APeerTakingOverConnectionsGoesOnMidMessage) {
    RecordingPeer& waiting = addClient();
    StartGameMsg start;
    start.humanCount = 2;
    ChatMsg chat;
    chat.setText("first line of the match");
    Bytes stream = encode(start);
    const Bytes chatBytes = encode(chat);
    // The stream is the 3 bytes of the start and 30 of the chat line's 66, so the line is cut with
    // 36 bytes to come.
    stream.insert(stream.end(), chatBytes.begin(), chatBytes.begin() + 30);

    RecordingPeer match;
    waiting.onMessage = [&](const NetMessage* message) {
        if (message != nullptr && message->messageType() == MessageType::StartGame) {
            // Runs inside waiting's own poll. Bytes of the chat line that it has already read must
            // move over with the socket, or match could not complete the line.
            match.adoptConnections(waiting);
        }
    };
    ASSERT_EQ(nlWrite(host.clientSockets[0], stream), static_cast<int>(stream.size()));
    pollUntil(waiting, 1);
    EXPECT_FALSE(waiting.active);
    EXPECT_EQ(waiting.hostConnection, kInvalidSocket);
    EXPECT_EQ(match.ownSlot, 1);

    ASSERT_EQ(nlWrite(host.clientSockets[0], std::span(chatBytes).subspan(30)), 36);
    pollUntil(match, 1);
    ASSERT_FALSE(match.received[0].null);
    EXPECT_EQ(dynamic_cast<const ChatMsg&>(*netMessageDecode(match.received[0].bytes)).textView(),
              "first line of the match");
}

TEST_F(NetPeerTest, MessagesBehindAHeldOneStayQueuedForThePeerThatAdoptsTheConnections) {
    RecordingPeer& waiting = addClient();
    StartGameMsg start;
    start.humanCount = 2;
    SynchMsg synch;
    ChatMsg chat;
    Bytes stream = encode(start);
    for (const Bytes& more : {encode(synch), encode(chat)}) stream.insert(stream.end(), more.begin(), more.end());
    waiting.onMessage = [&](const NetMessage* message) {
        // Holding ends the handing on within the current poll; the synch and the chat line stay
        // behind for the next owner of the connection.
        if (message != nullptr && message->messageType() == MessageType::StartGame) waiting.holdMessages();
    };
    ASSERT_EQ(nlWrite(host.clientSockets[0], stream), static_cast<int>(stream.size()));
    pollUntil(waiting, 1);
    ASSERT_EQ(waiting.received.size(), 1u) << "nothing behind the held message is handed on";

    RecordingPeer match;
    match.adoptConnections(waiting);
    // The host writes nothing more: both messages come from what the connection already held.
    match.netPeerPoll();
    ASSERT_EQ(match.received.size(), 2u);
    EXPECT_EQ(match.received[0].type, MessageType::Synch);
    EXPECT_EQ(match.received[1].type, MessageType::Chat);
}

TEST_F(NetPeerTest, AHostHoldingMessagesReadsNoFurtherClientInThatPoll) {
    RecordingPeer& first = addClient();
    RecordingPeer& second = addClient();
    host.onMessage = [&](const NetMessage*) { host.holdMessages(); };
    SynchMsg synch;
    ASSERT_TRUE(first.netPeerSendTo(0, synch));
    ASSERT_TRUE(second.netPeerSendTo(0, synch));
    // Polling the host to see whether both have arrived would already deliver one, so a fixed
    // pause is used.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // both have arrived on loopback
    host.netPeerPoll();
    EXPECT_EQ(host.received.size(), 1u);
    pollUntil(host, 2);
    EXPECT_EQ(host.received[1].slot, 2) << "the next poll goes on with the next client";
}

TEST_F(NetPeerTest, DroppingAClientMovesTheOnesAfterItDownWithWhatTheyHaveReceived) {
    RecordingPeer& leaving = addClient();
    RecordingPeer& second = addClient();
    RecordingPeer& third = addClient();
    ChatMsg half;
    half.setText("split across the drop");
    const Bytes halfBytes = encode(half);
    ASSERT_EQ(nlWrite(second.hostConnection, std::span(halfBytes).first(20)), 20);
    // Waits until the host has read the 20 bytes, so that part of a line lies in the queue of
    // index 1 when index 0 is dropped.
    ASSERT_TRUE(waitFor([&] {
        host.netPeerPoll();
        return nlGetSocketStat(host.clientSockets[1], SocketStat::BytesReceived) == 20;
    }));

    const Socket dropped = host.clientSockets[0];
    // Indices 1 and 2 become 0 and 1 and the last place is emptied. A client's queue has to move
    // with its socket, or the remaining 46 bytes would meet the wrong start.
    host.dropClient(0);
    EXPECT_EQ(host.clientCount, 2);
    EXPECT_EQ(nlGetSocketStat(dropped, SocketStat::BytesSent), -1) << "its socket is closed";
    EXPECT_EQ(host.clientSockets[2], kInvalidSocket);
    ASSERT_TRUE(waitFor([&] {
        leaving.netPeerPoll();
        return leaving.lostCount > 0;
    }));

    ASSERT_EQ(nlWrite(second.hostConnection, std::span(halfBytes).subspan(20)), 46);
    DisconnectMsg bye;
    ASSERT_TRUE(third.netPeerSendTo(0, bye));
    pollUntil(host, 2);
    ASSERT_FALSE(host.received[0].null);
    ASSERT_FALSE(host.received[1].null);
    // The two messages come over separate connections, so their order is open and the type tells
    // them apart. The slots are now 1 and 2, down from 2 and 3.
    for (const Received& r : host.received) {
        if (r.type == MessageType::Chat) {
            EXPECT_EQ(r.slot, 1);
            EXPECT_EQ(dynamic_cast<const ChatMsg&>(*netMessageDecode(r.bytes)).textView(), "split across the drop");
        } else {
            EXPECT_EQ(r.type, MessageType::Disconnect);
            EXPECT_EQ(r.slot, 2);
        }
    }
    ScoresMsg scores;
    ASSERT_TRUE(host.netPeerSendTo(1, scores));
    pollUntil(third, 1);
    EXPECT_EQ(third.received[0].type, MessageType::Scores) << "client 1 is now the third connection";

    // Indices outside the two clients left are ignored.
    host.dropClient(5);
    host.dropClient(-1);
    EXPECT_EQ(host.clientCount, 2);
}

}  // namespace
