#pragma once
// One end of the match's TCP star: the host (slot 0) with up to five clients, or a
// client connected to the host alone. The peer sends encoded messages, reads what has
// arrived, cuts it into messages and hands each to handleMessage. It knows nothing of
// matches or waiting rooms; those derive from it. The owner opens the sockets, sets the
// role, slot and player count and sets `active`. Main thread only.
//
// Who sent a message is decided by the socket it came in on: on the host, a message
// read from client i is from slot i + 1 whatever its header claims, and a position
// message for another slot's aircraft is refused. The host speaks for every slot.

#include <array>
#include <cstdint>
#include <span>

#include "net/net_message.h"
#include "net/net_message_queue.h"
#include "platform/net/sockets.h"

namespace net {

class NetPeer {
public:
    static constexpr int kMaxClients = 5;

    NetPeer();
    // Frees the messages still queued; the sockets are left to netPeerClose.
    virtual ~NetPeer();
    NetPeer(const NetPeer&) = delete;
    NetPeer& operator=(const NetPeer&) = delete;

    // Once per frame; nothing while inactive. A frame of the peer runs from one poll to
    // the next: each poll first clears what the sends of the last frame gave up on.
    void netPeerPoll();
    // Reads every client (host) or the host connection (client) until nothing more has
    // arrived, handing each connection's messages on after reading it.
    void netPeerHostRead();
    void netPeerClientRead();
    // Accepts one pending client. A connection that comes while the star is full is
    // closed again and reported through onFull.
    void netPeerAccept();
    // While active: waits 250 ms for the last writes to leave, closes every socket,
    // shuts the network library down once and becomes inactive.
    void netPeerClose();
    // Takes over another peer's network: role, slots, counts, sockets and what its
    // connections have received but not yet handed on, a message cut in half included,
    // so the stream goes on where the other peer stopped. The other peer is left
    // inactive with no sockets.
    void adoptConnections(NetPeer& from);
    // Takes one client out of the star: its socket is closed and the clients after it move
    // one place down, each with what it has received, so client i stays slot i + 1.
    // Nothing for an index outside the star. Not from inside a handler of netPeerHostRead.
    void dropClient(int client);
    // For the rest of this poll nothing more is read or handed on: the messages behind the
    // one being handled stay queued and what has not been read stays on the sockets, for
    // whoever reads these connections next (a peer that adopts them).
    void holdMessages() { held = true; }

    // Each returns false when a write failed or could not finish within `limitMs` (0:
    // only retries within the same millisecond; negative: no limit). A client or socket
    // that is absent is nothing to send to, which succeeds. Sending to all tries every
    // client even after one has failed, so one lost player does not cut off the others.
    //
    // Once a write to a connection has given up, further sends to it fail at once for
    // the rest of the frame: a client that stops reading costs the host one refused
    // write per frame, not one per message it relays.
    [[nodiscard]] bool netPeerSendTo(int client, const NetMessage& message, int limitMs = 0);
    [[nodiscard]] bool netPeerSendAll(const NetMessage& message, int limitMs = 0);
    // `except` outside 0..clientCount-1 (such as -1) skips nobody.
    [[nodiscard]] bool netPeerSendAllExcept(int except, const NetMessage& message, int limitMs = 0);
    [[nodiscard]] bool netWriteAll(Socket socket, std::span<const std::uint8_t> bytes, int limitMs);
    // Sends that were tried and gave up since the peer was made (the debug display's figure).
    [[nodiscard]] int refusedWrites() const { return refused; }
    // The client whose connection netPeerHostRead is reading and handing on, -1 at any
    // other time: tells onConnectionLost and handleMessage which connection they concern,
    // and whoever those hand on to.
    [[nodiscard]] int clientBeingRead() const { return readingClient; }

    int ownSlot = 0;
    int humanPlayers = 1;
    bool isHost = false;
    bool active = false;
    Socket listeningSocket = kInvalidSocket;
    Socket hostConnection = kInvalidSocket;
    std::array<Socket, 6> clientSockets{kInvalidSocket, kInvalidSocket, kInvalidSocket,
                                        kInvalidSocket, kInvalidSocket, kInvalidSocket};
    int clientCount = 0;  // client i plays slot i + 1
    int maxClients = kMaxClients;

protected:
    virtual void hostPoll() { netPeerHostRead(); }
    virtual void clientPoll() { netPeerClientRead(); }
    // One received message, or null for one that did not decode or was refused. The
    // message belongs to the peer and is gone when this returns.
    virtual void handleMessage(const NetMessage* message) { (void)message; }
    virtual void onJoined(const Address& remote) { (void)remote; }
    virtual void onFull() {}
    // A read failed (the connection ended or broke) or its stream lost its framing.
    virtual void onConnectionLost() {}
    // For owners that show network errors; the peer itself never calls it.
    virtual void onError() {}

private:
    // Reads one connection dry into its queue; false when it failed.
    bool readConnection(Socket socket, NetMessageQueue& queue);
    // Hands the queue's messages on; senderSlot >= 0 makes that slot their sender.
    void drain(NetMessageQueue& queue, int senderSlot);
    void turnAway();
    // netWriteAll unless the connection has given up this frame; marks it when it gives up.
    [[nodiscard]] bool sendUnlessStalled(Socket socket, bool& stalled, std::span<const std::uint8_t> bytes,
                                         int limitMs);
    void clearStalls();

    std::array<NetMessageQueue, 6> clientQueues;
    NetMessageQueue hostQueue;
    // Connections a write gave up on in this frame: the clients by index, and the host.
    std::array<bool, 6> clientStalled{};
    bool hostStalled = false;
    int refused = 0;
    int readingClient = -1;
    bool held = false;
};

}  // namespace net
