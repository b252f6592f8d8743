/*
 * Sums the bytes sent and received over a peer's connections, choosing by role which sockets
 * count.
 */
#include "net/peer_traffic.h"

#include <algorithm>

#include "platform/net/sockets.h"

namespace net {

PeerTraffic peerTraffic(const NetPeer& peer) {
    PeerTraffic traffic;
    const auto add = [&](Socket socket) {
        if (socket == kInvalidSocket) return;
        // A socket the layer does not know answers a negative figure: nothing carried.
        traffic.sentBytes += std::max<std::int64_t>(nlGetSocketStat(socket, SocketStat::BytesSent), 0);
        traffic.receivedBytes += std::max<std::int64_t>(nlGetSocketStat(socket, SocketStat::BytesReceived), 0);
    };
    if (peer.isHost) {
        // Clamped because clientCount is a public field that nothing ties to the array's size; an
        // entry without a socket is skipped by add.
        const int clients = std::clamp(peer.clientCount, 0, static_cast<int>(peer.clientSockets.size()));
        for (int client = 0; client < clients; ++client) add(peer.clientSockets[static_cast<std::size_t>(client)]);
    } else {
        add(peer.hostConnection);
    }
    return traffic;
}

}  // namespace net
