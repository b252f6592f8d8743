/*
 * Moves messages between the sockets of a host-and-clients star and the peer's handlers. A poll
 * resets the per-frame flags and then, by role, reads a connection's bytes into that connection's
 * own queue, from which drain hands whole messages to handleMessage. Sends encode the message into
 * a stack buffer and retry the write up to a time limit; a connection that gives up is marked
 * stalled until the flags are next cleared. Client sockets, queues and stall flags are parallel
 * arrays filled from index 0, so moving a client means moving its entry in all three.
 */
#include "net/net_peer.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "engine/sys/clock.h"
#include "net/net_messages.h"

namespace net {

namespace {

constexpr std::size_t kReadBytes = 1024;
constexpr auto kCloseDelay = std::chrono::milliseconds(250);

void closeSocket(Socket& socket) {
    if (socket != kInvalidSocket) {
        (void)nlClose(socket);
        socket = kInvalidSocket;
    }
}

// A client speaks for its own slot only: its header is rewritten to the slot of its
// socket, and a correction of another slot's aircraft is refused.
bool speaksForItself(NetMessage& message, int senderSlot) {
    // The slot is overwritten before the check, so later code does not see the one the client
    // claimed: client 2 speaks as slot 3. The cast below holds because PosDataMsg's constructor
    // sets the PosData type.
    message.slot = static_cast<std::uint8_t>(senderSlot);
    if (message.messageType() == MessageType::PosData) {
        return static_cast<const PosDataMsg&>(message).aircraftSlot == senderSlot;
    }
    return true;
}

}  // namespace

NetPeer::NetPeer() = default;

NetPeer::~NetPeer() = default;

void NetPeer::clearStalls() {
    clientStalled.fill(false);
    hostStalled = false;
}

void NetPeer::netPeerPoll() {
    clearStalls();
    held = false;
    if (!active) {
        return;
    }
    if (isHost) {
        hostPoll();
    } else {
        clientPoll();
    }
}

bool NetPeer::readConnection(Socket socket, NetMessageQueue& queue) {
    std::array<std::uint8_t, kReadBytes> buffer{};
    // Remembered so that lost framing is reported once: on later calls the queue was already
    // broken, and only a failed read returns false.
    const bool wasBroken = queue.streamBroken();
    int n = 0;
    // Zero ends the loop with the connection intact, a negative count ends it as failed. Bytes
    // read before a failure are already queued, and the callers still drain them.
    while ((n = nlRead(socket, buffer)) > 0) {
        queue.queueFeed(std::span(buffer).first(static_cast<std::size_t>(n)));
    }
    // A stream that has just lost its framing can never be read again: as good as lost.
    return n >= 0 && (wasBroken || !queue.streamBroken());
}

void NetPeer::drain(NetMessageQueue& queue, int senderSlot) {
    // The hold is tested before each pop, so when a handler calls holdMessages the next message
    // stays in the queue instead of being popped and lost.
    while (queue.count() > 0 && !held) {
        std::unique_ptr<NetMessage> message = queue.popMessage();
        if (message != nullptr && senderSlot >= 0 && !speaksForItself(*message, senderSlot)) {
            // A refused message becomes null rather than being skipped, so the handler is still
            // called once for every message popped.
            message.reset();
        }
        handleMessage(message.get());
    }
}

void NetPeer::netPeerHostRead() {
    // The count is read again each time: a handler may change the star.
    for (int i = 0; i < clientCount && i < static_cast<int>(clientSockets.size()) && !held; ++i) {
        const Socket socket = clientSockets[static_cast<std::size_t>(i)];
        if (socket == kInvalidSocket) {
            continue;
        }
        readingClient = i;
        NetMessageQueue& queue = clientQueues[static_cast<std::size_t>(i)];
        if (!readConnection(socket, queue)) {
            // The loss is reported before the last messages are handed on, and those still arrive
            // with readingClient set to this client.
            onConnectionLost();
        }
        drain(queue, i + 1);
    }
    readingClient = -1;
}

void NetPeer::netPeerClientRead() {
    if (hostConnection == kInvalidSocket || held) {
        return;
    }
    if (!readConnection(hostConnection, hostQueue)) {
        onConnectionLost();
    }
    drain(hostQueue, -1);
}

void NetPeer::turnAway() {
    const Socket extra = nlAcceptConnection(listeningSocket);
    if (extra != kInvalidSocket) {
        (void)nlClose(extra);
        onFull();
    }
}

void NetPeer::netPeerAccept() {
    // maxClients can lower the limit but not raise it: 3 gives 3, while 9 still gives 5, which
    // keeps the new index inside the six-element arrays.
    const int limit = std::min(maxClients, kMaxClients);
    if (clientCount >= limit) {
        turnAway();
        return;
    }
    const Socket socket = nlAcceptConnection(listeningSocket);
    if (socket == kInvalidSocket) {
        // Only a failure of this accept counts; an error left from an earlier call does not.
        if (nlGetError() == kSystemError) {
            closeSocket(listeningSocket);
            nlShutdown();
            active = false;
        }
        return;
    }
    Address remote;
    (void)nlGetRemoteAddr(socket, remote);
    const auto index = static_cast<std::size_t>(clientCount);
    clientSockets[index] = socket;
    clientQueues[index] = NetMessageQueue{};
    clientStalled[index] = false;
    ++clientCount;
    // Called last, when the client is already counted: a handler can send to it at index
    // clientCount - 1, which netPeerSendTo would otherwise treat as absent.
    onJoined(remote);
}

void NetPeer::netPeerClose() {
    if (!active) {
        return;
    }
    std::this_thread::sleep_for(kCloseDelay);
    closeSocket(listeningSocket);
    closeSocket(hostConnection);
    for (Socket& socket : clientSockets) {
        closeSocket(socket);
    }
    clientCount = 0;
    clearStalls();
    nlShutdown();
    active = false;
}

void NetPeer::adoptConnections(NetPeer& from) {
    ownSlot = from.ownSlot;
    humanPlayers = from.humanPlayers;
    isHost = from.isHost;
    active = from.active;
    // Exchanged rather than copied, so that each socket has one owner and closing the other peer
    // cannot close it. Sockets this peer held before are overwritten without being closed, so it
    // must have none open when it takes over.
    listeningSocket = std::exchange(from.listeningSocket, kInvalidSocket);
    hostConnection = std::exchange(from.hostConnection, kInvalidSocket);
    for (std::size_t i = 0; i < clientSockets.size(); ++i) {
        clientSockets[i] = std::exchange(from.clientSockets[i], kInvalidSocket);
        clientQueues[i] = std::exchange(from.clientQueues[i], NetMessageQueue{});
    }
    hostQueue = std::exchange(from.hostQueue, NetMessageQueue{});
    clientCount = std::exchange(from.clientCount, 0);
    maxClients = from.maxClients;
    held = false;
    from.held = false;
    clearStalls();
    from.clearStalls();
    from.active = false;
}

void NetPeer::dropClient(int client) {
    if (client < 0 || client >= clientCount || client >= static_cast<int>(clientSockets.size())) {
        return;
    }
    closeSocket(clientSockets[static_cast<std::size_t>(client)]);
    // With three clients, dropping client 1 moves client 2 down to index 1, so slot 3 becomes slot
    // 2 and clientCount falls to 2. The stall flag moves along because it belongs to the
    // connection, not to the index.
    for (auto i = static_cast<std::size_t>(client); i + 1 < static_cast<std::size_t>(clientCount); ++i) {
        clientSockets[i] = std::exchange(clientSockets[i + 1], kInvalidSocket);
        clientQueues[i] = std::exchange(clientQueues[i + 1], NetMessageQueue{});
        clientStalled[i] = std::exchange(clientStalled[i + 1], false);
    }
    const auto last = static_cast<std::size_t>(clientCount - 1);
    clientSockets[last] = kInvalidSocket;
    clientQueues[last] = NetMessageQueue{};
    clientStalled[last] = false;
    --clientCount;
}

bool NetPeer::netWriteAll(Socket socket, std::span<const std::uint8_t> bytes, int limitMs) {
    if (socket == kInvalidSocket || bytes.empty()) {
        return true;
    }
    const std::uint32_t start = sys::timeMs();
    for (;;) {
        const int written = nlWrite(socket, bytes);
        if (written >= 0) {
            if (static_cast<std::size_t>(written) >= bytes.size()) {
                return true;
            }
            bytes = bytes.subspan(static_cast<std::size_t>(written));
            continue;
        }
        if (nlGetError() != kNotReady) {
            return false;
        }
        // The limit bounds the retries, not the first try: checked before it, a clock
        // that ticked since `start` would give up a limit-0 write without ever trying.
        if (limitMs >= 0 && sys::elapsedMs(start, sys::timeMs()) > static_cast<std::uint32_t>(limitMs)) {
            return false;
        }
        nlThreadYield();
    }
}

bool NetPeer::netPeerSendTo(int client, const NetMessage& message, int limitMs) {
    std::array<std::uint8_t, kEncodeBytes> buffer{};
    if (!message.write(buffer)) {
        return false;
    }
    const auto bytes = std::span<const std::uint8_t>(buffer).first(static_cast<std::size_t>(message.size()));
    if (!isHost) {
        return sendUnlessStalled(hostConnection, hostStalled, bytes, limitMs);
    }
    if (client < 0 || client >= clientCount || client >= static_cast<int>(clientSockets.size())) {
        return true;
    }
    const auto index = static_cast<std::size_t>(client);
    return sendUnlessStalled(clientSockets[index], clientStalled[index], bytes, limitMs);
}

bool NetPeer::sendUnlessStalled(Socket socket, bool& stalled, std::span<const std::uint8_t> bytes, int limitMs) {
    if (socket == kInvalidSocket) {
        return true;
    }
    if (stalled) {
        // Fails without counting: refused goes up once when the connection gives up, not for each
        // message turned down afterwards.
        return false;
    }
    if (netWriteAll(socket, bytes, limitMs)) {
        return true;
    }
    stalled = true;
    ++refused;
    return false;
}

bool NetPeer::netPeerSendAll(const NetMessage& message, int limitMs) {
    return netPeerSendAllExcept(-1, message, limitMs);
}

bool NetPeer::netPeerSendAllExcept(int except, const NetMessage& message, int limitMs) {
    if (!isHost) {
        return true;
    }
    bool allSent = true;
    for (int client = 0; client < clientCount; ++client) {
        if (client != except && !netPeerSendTo(client, message, limitMs)) {
            allSent = false;
        }
    }
    return allSent;
}

}  // namespace net
