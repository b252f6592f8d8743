#pragma once
// A message's wire bytes, for tests that build streams by hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "net/net_message.h"

namespace nettest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes encode(const net::NetMessage& message) {
    Bytes bytes(static_cast<std::size_t>(message.size()));
    EXPECT_TRUE(message.write(bytes));
    return bytes;
}

}  // namespace nettest
