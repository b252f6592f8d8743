// Whatever a peer sends, as one block and as a stream cut in two: decoding must stay in
// bounds, every decoded message must describe itself, and writing a decoded message and
// decoding that again must give the same bytes.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "net/net_message.h"
#include "net/net_message_queue.h"

namespace {

void checkStable(const net::NetMessage& message) {
    std::array<char, 512> text{};
    message.describe(text);
    if (std::memchr(text.data(), '\0', text.size()) == nullptr) {
        std::abort();
    }
    std::array<std::uint8_t, net::kEncodeBytes> first{};
    if (!message.write(first)) {
        std::abort();
    }
    const auto encoded = std::span<const std::uint8_t>(first).first(static_cast<std::size_t>(message.size()));
    const auto again = net::netMessageDecode(encoded);
    if (again == nullptr) {
        std::abort();
    }
    std::array<std::uint8_t, net::kEncodeBytes> second{};
    if (!again->write(second) || first != second) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto message = net::netMessageDecode(bytes)) {
        checkStable(*message);
    }

    net::NetMessageQueue queue;
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    queue.queueFeed(bytes.first(cut));
    queue.queueFeed(bytes.subspan(cut));
    if (queue.count() < 0 || queue.count() > net::NetMessageQueue::kCapacity) {
        std::abort();
    }
    while (queue.count() > 0) {
        if (const auto message = queue.popMessage()) {
            checkStable(*message);
        }
    }
    return 0;
}
