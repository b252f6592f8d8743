/*
 * Gathers stream bytes in assembly until the count in the first one is reached, then decodes the
 * block and puts the result in a ring. The assembly state lives between calls, so a message may
 * arrive in pieces and one call may complete several. Pop until count() is 0, not until null, as a
 * null may also be a queued block that did not decode.
 */
#include "net/net_message_queue.h"

#include <algorithm>

namespace net {

void NetMessageQueue::queueFeed(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty() && !broken) {
        if (assembled == 0) {
            messageLength = bytes[0];
            if (messageLength < 2) {
                broken = true;
                return;
            }
        }
        // A length byte is at most 255, so a whole message fits the 256 bytes of assembly.
        const std::size_t wanted = static_cast<std::size_t>(messageLength - assembled);
        const std::size_t taken = std::min(wanted, bytes.size());
        std::copy_n(bytes.begin(), taken, assembly.begin() + assembled);
        assembled += static_cast<int>(taken);
        bytes = bytes.subspan(taken);
        if (assembled == messageLength) {
            queueEnqueue(netMessageDecode(std::span(assembly).first(static_cast<std::size_t>(messageLength))));
            assembled = 0;
            messageLength = 0;
        }
    }
}

void NetMessageQueue::queueEnqueue(std::unique_ptr<NetMessage> message) {
    // In a full ring writeIndex equals readIndex, so the place about to be written holds the
    // oldest entry.
    if (queued == kCapacity) {
        ring[static_cast<std::size_t>(readIndex)].reset();
        readIndex = (readIndex + 1) % kCapacity;
        --queued;
    }
    ring[static_cast<std::size_t>(writeIndex)] = std::move(message);
    writeIndex = (writeIndex + 1) % kCapacity;
    ++queued;
}

std::unique_ptr<NetMessage> NetMessageQueue::popMessage() {
    if (queued == 0) {
        return nullptr;
    }
    auto message = std::move(ring[static_cast<std::size_t>(readIndex)]);
    readIndex = (readIndex + 1) % kCapacity;
    --queued;
    return message;
}

}  // namespace net
