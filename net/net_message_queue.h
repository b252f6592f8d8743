#pragma once
// Cuts one connection's byte stream into messages and keeps the newest 512 of them, in
// arrival order, until they are popped. Entries may be null: a block that did not decode.
// The owner's thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "net/net_message.h"

namespace net {

class NetMessageQueue {
public:
    static constexpr int kCapacity = 512;

    // Takes the bytes that have arrived, in any pieces; every message they complete is
    // decoded and queued. When the queue is full the oldest entry is dropped to make room.
    // A length byte below 2 cannot start a message: the stream has lost its framing, and
    // it and everything after it on this connection is ignored (see streamBroken).
    void queueFeed(std::span<const std::uint8_t> bytes);
    // The oldest entry (which may be null), or null when the queue is empty.
    [[nodiscard]] std::unique_ptr<NetMessage> popMessage();

    [[nodiscard]] int count() const { return queued; }
    [[nodiscard]] bool streamBroken() const { return broken; }

private:
    void queueEnqueue(std::unique_ptr<NetMessage> message);

    std::array<std::unique_ptr<NetMessage>, kCapacity> ring;
    int queued = 0;
    int readIndex = 0;
    int writeIndex = 0;
    std::array<std::uint8_t, 256> assembly{};
    int assembled = 0;
    int messageLength = 0;
    bool broken = false;
};

}  // namespace net
