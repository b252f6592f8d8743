#pragma once
// The bytes a peer's connections have carried, from the socket layer's statistics: on the
// host added up over the client connections, on a client its connection to the host. For
// the debug overlay's rates. Main thread only.

#include <cstdint>

#include "net/net_peer.h"

namespace net {

struct PeerTraffic {
    std::int64_t sentBytes = 0;
    std::int64_t receivedBytes = 0;
};

[[nodiscard]] PeerTraffic peerTraffic(const NetPeer& peer);

}  // namespace net
