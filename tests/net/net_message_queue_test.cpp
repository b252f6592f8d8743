/*
 * Checks how NetMessageQueue turns a byte stream into messages. The tests encode real messages,
 * feed their bytes whole or in pieces cut at chosen places, and pop the results in arrival order.
 * A null pop has two meanings here, an empty queue or a block that did not decode, so the tests
 * look at count() before they pop.
 */
#include "net/net_message_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "net/net_messages.h"
#include "tests/net/message_bytes.h"

namespace {

using namespace net;
using nettest::Bytes;
using nettest::encode;

Bytes pickup(int index) {
    PickupMsg message;
    message.objectIndex = index;
    return encode(message);
}

void feed(NetMessageQueue& queue, const Bytes& bytes, std::size_t from, std::size_t to) {
    queue.queueFeed(std::span(bytes).subspan(from, to - from));
}

TEST(NetMessageQueueTest, AMessageInThreePiecesIsDecodedOnceAfterTheLast) {
    ChatMsg chat;
    chat.setText("three pieces");
    const Bytes bytes = encode(chat);
    NetMessageQueue queue;
    // The encoded line is 66 bytes, so the cuts leave pieces of 20, 40 and 6. The first already
    // holds the length byte, and the queue must keep what it has across the calls.
    feed(queue, bytes, 0, 20);
    EXPECT_EQ(queue.count(), 0);
    feed(queue, bytes, 20, 60);
    EXPECT_EQ(queue.count(), 0);
    feed(queue, bytes, 60, 66);
    ASSERT_EQ(queue.count(), 1);
    const auto message = queue.popMessage();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(dynamic_cast<const ChatMsg&>(*message).textView(), "three pieces");
    EXPECT_EQ(queue.count(), 0);
    EXPECT_EQ(queue.popMessage(), nullptr);
}

TEST(NetMessageQueueTest, CompleteMessagesAreQueuedAndAStartedOneWaitsForTheRest) {
    Bytes stream = pickup(1);
    const Bytes second = pickup(2);
    const Bytes third = pickup(3);
    stream.insert(stream.end(), second.begin(), second.end());
    // Just the length byte of the third message is fed, the smallest start a message can have.
    stream.push_back(third[0]);
    NetMessageQueue queue;
    queue.queueFeed(stream);
    EXPECT_EQ(queue.count(), 2);
    feed(queue, third, 1, third.size());
    ASSERT_EQ(queue.count(), 3);
    for (int expected = 1; expected <= 3; ++expected) {
        const auto message = queue.popMessage();
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(dynamic_cast<const PickupMsg&>(*message).objectIndex, expected);
    }
}

TEST(NetMessageQueueTest, KeepsTheNewest512InArrivalOrder) {
    Bytes stream;
    for (int i = 0; i < 600; ++i) {
        const Bytes one = pickup(i);
        stream.insert(stream.end(), one.begin(), one.end());
    }
    NetMessageQueue queue;
    queue.queueFeed(stream);
    ASSERT_EQ(queue.count(), NetMessageQueue::kCapacity);
    // 600 messages into 512 places push out the oldest 88, so indices 88 to 599 remain.
    for (int expected = 88; expected < 600; ++expected) {
        const auto message = queue.popMessage();
        ASSERT_NE(message, nullptr);
        ASSERT_EQ(dynamic_cast<const PickupMsg&>(*message).objectIndex, expected);
    }
    EXPECT_EQ(queue.count(), 0);
}

TEST(NetMessageQueueTest, ABlockThatDoesNotDecodeIsQueuedAsNullAndTheStreamGoesOn) {
    Bytes stream(11, 0);
    // The length byte agrees with the block, so the framing stays intact: the queue can step 11
    // bytes on to the next message and leaves a null in this one's place.
    stream[0] = 11;
    stream[1] = 3;  // a position message is 30 bytes, not 11
    const Bytes next = pickup(9);
    stream.insert(stream.end(), next.begin(), next.end());
    NetMessageQueue queue;
    queue.queueFeed(stream);
    ASSERT_EQ(queue.count(), 2);
    EXPECT_EQ(queue.popMessage(), nullptr);
    const auto message = queue.popMessage();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(dynamic_cast<const PickupMsg&>(*message).objectIndex, 9);
    EXPECT_FALSE(queue.streamBroken());
}

class NetMessageQueueFramingTest : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(NetMessageQueueFramingTest, ALengthByteBelowTwoEndsTheStreamWithoutLooping) {
    Bytes stream = pickup(1);
    // The length counts its own byte and the type byte, so 2 is the least; at 0 a reader would
    // step nowhere and find the same byte again.
    stream.push_back(GetParam());
    const Bytes after = pickup(2);
    stream.insert(stream.end(), after.begin(), after.end());
    NetMessageQueue queue;
    queue.queueFeed(stream);
    EXPECT_TRUE(queue.streamBroken());
    queue.queueFeed(after);
    ASSERT_EQ(queue.count(), 1) << "what came before is kept, nothing after is read";
    const auto message = queue.popMessage();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(dynamic_cast<const PickupMsg&>(*message).objectIndex, 1);
}

INSTANTIATE_TEST_SUITE_P(LengthBytes, NetMessageQueueFramingTest, ::testing::Values(0, 1));

}  // namespace
