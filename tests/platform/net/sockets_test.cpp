/*
 * Exercises the socket layer over real loopback TCP connections, along with its address parsing
 * and error reporting. The fixture starts the library, opens a listener on a free port and
 * connects a client to it; the tests then write at one end and poll the other. Calls don't wait,
 * so anything that depends on the peer goes through waitFor. Failures return -1, false or
 * kInvalidSocket, and the reason is then read from the calling thread's last error. The lifetime,
 * error and address tests stand outside the fixture and manage the library's start themselves, or
 * do without it.
 */
#include "platform/net/sockets.h"
#include "tests/platform/net/loopback_wait.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace net;
using nettest::waitFor;

Address loopback(std::uint16_t port) { return Address{0x7F000001u, port, true}; }

// Starts the library for each test and stops it afterwards. The last shutdown closes every open
// socket, so tests needn't close the ones they leave behind.
class SocketsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(nlInit()); }
    void TearDown() override { nlShutdown(); }

    // A listener on a port of the system's choosing.
    Socket listen(std::uint16_t& port) {
        const Socket listener = nlOpen(0, kTcpStream);
        EXPECT_NE(listener, kInvalidSocket);
        EXPECT_TRUE(nlListen(listener));
        // The port is known only once the socket is bound, so it is read back here for the client
        // to connect to.
        Address local;
        EXPECT_TRUE(nlGetLocalAddr(listener, local));
        port = local.port;
        return listener;
    }

    // A connected pair: the client end and the end the listener accepted.
    void connectPair(Socket& client, Socket& server) {
        std::uint16_t port = 0;
        // Kept in the fixture so that the listener's handle outlives this call and the accept
        // below can poll it.
        listener = listen(port);
        client = nlOpen(0, kTcpStream);
        ASSERT_NE(client, kInvalidSocket);
        // Success here means only that the attempt has begun; a refusal shows up later, on a read.
        ASSERT_TRUE(nlConnect(client, loopback(port)));
        // Accept returns kInvalidSocket until the connection has come in, so it is tried again
        // until it yields the server end.
        ASSERT_TRUE(waitFor([&] { return (server = nlAcceptConnection(listener)) != kInvalidSocket; }));
    }

    // Reads until `count` bytes have come or the stream fails.
    std::vector<std::uint8_t> readExactly(Socket socket, std::size_t count, const std::function<void()>& between = {}) {
        // The result may be short if the stream fails or the wait runs out, and may be longer than
        // asked if more bytes have come. Callers therefore compare the whole content or the size.
        std::vector<std::uint8_t> received;
        std::array<std::uint8_t, 4096> buffer{};
        waitFor([&] {
            // Runs before every pass, so a test can keep the other end moving while this one
            // drains.
            if (between) {
                between();
            }
            int n = 0;
            // Takes everything at hand before waiting again. Zero means nothing for now, and a
            // negative result means the stream is over; both leave the inner loop, but only the
            // negative one ends the wait early.
            while ((n = nlRead(socket, buffer)) > 0) {
                received.insert(received.end(), buffer.begin(), buffer.begin() + n);
            }
            return n < 0 || received.size() >= count;
        });
        return received;
    }

    Socket listener = kInvalidSocket;
};

TEST_F(SocketsTest, BytesWrittenAtOneEndArriveAtTheOtherAndAreCounted) {
    Socket client = kInvalidSocket;
    Socket server = kInvalidSocket;
    connectPair(client, server);

    const std::vector<std::uint8_t> hello{'h', 'e', 'l', 'l', 'o'};
    ASSERT_EQ(nlWrite(client, hello), 5);
    EXPECT_EQ(readExactly(server, 5), hello);
    EXPECT_EQ(nlGetSocketStat(client, SocketStat::BytesSent), 5);
    EXPECT_EQ(nlGetSocketStat(server, SocketStat::BytesReceived), 5);
    // Five bytes fit straight into the system's buffer, so none stay in the library's own.
    EXPECT_EQ(nlGetSocketStat(client, SocketStat::BytesQueued), 0);

    Address remote;
    Address clientLocal;
    ASSERT_TRUE(nlGetRemoteAddr(server, remote));
    ASSERT_TRUE(nlGetLocalAddr(client, clientLocal));
    EXPECT_EQ(remote.ip, 0x7F000001u);
    // The server sees the client under the port the system gave it on connecting, which is the
    // client's own local port.
    EXPECT_EQ(remote.port, clientLocal.port);
}

TEST_F(SocketsTest, ReadingFindsNothingYetThenTheEndOfTheStream) {
    Socket client = kInvalidSocket;
    Socket server = kInvalidSocket;
    connectPair(client, server);
    std::array<std::uint8_t, 16> buffer{};

    // An open but idle stream reads as 0, distinct from the -1 that follows once the peer has
    // closed.
    EXPECT_EQ(nlRead(server, buffer), 0);
    ASSERT_TRUE(nlClose(client));
    ASSERT_TRUE(waitFor([&] { return nlRead(server, buffer) != 0; }));
    // The end of the stream is lasting: reading again after the first failure gives the same
    // answer.
    EXPECT_EQ(nlRead(server, buffer), -1);
    EXPECT_EQ(nlGetError(), kEndOfData);
}

TEST_F(SocketsTest, WritingToAClosedPeerFailsWithoutKillingTheProcess) {
    Socket client = kInvalidSocket;
    Socket server = kInvalidSocket;
    connectPair(client, server);
    ASSERT_TRUE(nlClose(server));

    // The first writes may still be taken; once the reset has come back the stream
    // reports a system error instead of raising SIGPIPE.
    const std::vector<std::uint8_t> block(100, 7);
    ASSERT_TRUE(waitFor([&] { return nlWrite(client, block) < 0; }));
    EXPECT_EQ(nlGetError(), kSystemError);
    EXPECT_FALSE(nlGetSystemErrorStr(nlGetSystemError()).empty());
}

TEST_F(SocketsTest, AcceptWithNothingPendingIsNotASystemError) {
    std::uint16_t port = 0;
    const Socket listening = listen(port);
    // No waiting connection and a real failure both return kInvalidSocket; only the error tells
    // them apart. Callers that poll for a connection rely on kNotReady here.
    EXPECT_EQ(nlAcceptConnection(listening), kInvalidSocket);
    EXPECT_EQ(nlGetError(), kNotReady);
}

TEST_F(SocketsTest, SocketsAreUsedOnlyAsTheirKindAllows) {
    std::uint16_t port = 0;
    const Socket listening = listen(port);
    std::array<std::uint8_t, 4> buffer{};
    // A listener carries no data, so reading and writing are refused because of the kind of
    // socket, before any question of a connection.
    EXPECT_EQ(nlRead(listening, buffer), -1);
    EXPECT_EQ(nlGetError(), kWrongSocketKind);
    EXPECT_EQ(nlWrite(listening, buffer), -1);
    EXPECT_EQ(nlGetError(), kWrongSocketKind);

    const Socket stream = nlOpen(0, kTcpStream);
    EXPECT_EQ(nlAcceptConnection(stream), kInvalidSocket);
    EXPECT_EQ(nlGetError(), kWrongSocketKind);
    // A default address isn't marked valid, so connecting fails at once with kBadAddress instead
    // of trying address zero.
    EXPECT_FALSE(nlConnect(stream, Address{}));
    EXPECT_EQ(nlGetError(), kBadAddress);

    EXPECT_EQ(nlOpen(0, 17), kInvalidSocket);
    EXPECT_EQ(nlGetError(), kBadArgument);
    // 65535 is the highest port; one more must be refused, not cut down to 16 bits, where it would
    // become 0 and ask for any free port.
    EXPECT_EQ(nlOpen(65536, kTcpStream), kInvalidSocket);
    EXPECT_EQ(nlGetError(), kBadArgument);
    EXPECT_TRUE(nlSelectNetwork(kIpNetwork));
    EXPECT_FALSE(nlSelectNetwork(1));
    EXPECT_EQ(nlGetError(), kUnknownNetwork);
}

TEST_F(SocketsTest, AStaleOrDoubleCloseLeavesEveryOtherSocketAlone) {
    Socket client = kInvalidSocket;
    Socket server = kInvalidSocket;
    connectPair(client, server);
    const Socket spare = nlOpen(0, kTcpStream);
    ASSERT_TRUE(nlClose(spare));

    EXPECT_FALSE(nlClose(spare));
    EXPECT_EQ(nlGetError(), kBadSocket);
    EXPECT_FALSE(nlClose(kInvalidSocket));
    // A new socket must not get the closed one's handle. If it did, the stale close below would
    // shut a socket that now belongs to someone else.
    const Socket newer = nlOpen(0, kTcpStream);
    EXPECT_NE(newer, spare);
    EXPECT_FALSE(nlClose(spare));

    // The connected pair still carries data after all the failed closes.
    const std::vector<std::uint8_t> ping{1, 2, 3};
    ASSERT_EQ(nlWrite(client, ping), 3);
    EXPECT_EQ(readExactly(server, 3), ping);
    EXPECT_EQ(nlGetSocketStat(spare, SocketStat::BytesSent), -1);
    EXPECT_EQ(nlGetError(), kBadSocket);
}

// A peer that does not read makes the system stop taking bytes. Every write reported as
// taken must then arrive whole and in order, and a refused one not at all.
TEST_F(SocketsTest, WritesTheSystemCannotTakeAreBufferedAndArriveWholeInOrder) {
    Socket client = kInvalidSocket;
    Socket server = kInvalidSocket;
    connectPair(client, server);

    constexpr std::size_t kBlock = 1000;
    std::vector<std::uint8_t> expected;
    std::uint32_t blocks = 0;
    for (;;) {
        std::vector<std::uint8_t> block(kBlock);
        for (std::size_t i = 0; i < kBlock; ++i) {
            // Each block starts 31 further on than the one before: block 0 begins with 0, block 1
            // with 31, block 2 with 62. A lost, repeated or swapped neighbour therefore shows up
            // in the comparison.
            block[i] = static_cast<std::uint8_t>((blocks * 31 + i) & 0xFF);
        }
        const int n = nlWrite(client, block);
        if (n < 0) {
            break;
        }
        // A write is taken whole or refused whole. A partial count would leave the caller to
        // resend the remainder, and expected would no longer match the stream.
        ASSERT_EQ(n, static_cast<int>(kBlock));
        expected.insert(expected.end(), block.begin(), block.end());
        ++blocks;
        // Stops the loop after 200 MB, should the writes never be refused.
        ASSERT_LT(blocks, 200000u) << "the system never stopped taking bytes";
    }
    EXPECT_EQ(nlGetError(), kNotReady);
    // A refusal comes only after the system's buffer is full and the library's own holds
    // something; what waits there never exceeds kSendBufferBytes.
    const std::int64_t queued = nlGetSocketStat(client, SocketStat::BytesQueued);
    EXPECT_GT(queued, 0);
    EXPECT_LE(queued, static_cast<std::int64_t>(kSendBufferBytes));

    // The writer's reads push the buffered rest out while the other end drains.
    std::array<std::uint8_t, 1> none{};
    // An empty span takes no data from the client, but the read still sends queued bytes on.
    // Without these calls the tail would stay in the client's buffer, and the server would wait
    // for it until the time ran out.
    const auto received = readExactly(server, expected.size(), [&] { (void)nlRead(client, std::span(none).first(0)); });
    ASSERT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    EXPECT_EQ(nlGetSocketStat(client, SocketStat::BytesQueued), 0);
    // The refused block must not be counted, so the total equals the bytes that were accepted.
    EXPECT_EQ(nlGetSocketStat(client, SocketStat::BytesSent), static_cast<std::int64_t>(expected.size()));
}

TEST_F(SocketsTest, ARefusedConnectionShowsAsASystemErrorOnTheStream) {
    std::uint16_t port = 0;
    const Socket closedListener = listen(port);
    // Opening and closing a listener yields a port on which nobody is listening any more.
    ASSERT_TRUE(nlClose(closedListener));

    const Socket client = nlOpen(0, kTcpStream);
    // Connecting reports success even though the port is closed, because it doesn't wait for the
    // answer. The refusal arrives as a system error on a later read.
    ASSERT_TRUE(nlConnect(client, loopback(port)));
    std::array<std::uint8_t, 8> buffer{};
    ASSERT_TRUE(waitFor([&] { return nlRead(client, buffer) < 0; }));
    EXPECT_EQ(nlGetError(), kSystemError);
    EXPECT_NE(nlGetSystemError(), 0);
}

// Runs without the fixture, because it has to see the library before its first start. Starts are
// counted: two starts need two shutdowns, and the socket opened in between lives until the second.
TEST(SocketsLifetimeTest, StartsAreCountedAndTheLastShutdownClosesEverySocket) {
    EXPECT_EQ(nlOpen(0, kTcpStream), kInvalidSocket);
    EXPECT_EQ(nlGetError(), kNotInitialised);
    EXPECT_FALSE(nlEnable(0x41));

    ASSERT_TRUE(nlInit());
    ASSERT_TRUE(nlInit());
    EXPECT_TRUE(nlEnable(0x41));
    EXPECT_TRUE(nlHint(0x62, 1));
    const Socket first = nlOpen(0, kTcpStream);
    ASSERT_NE(first, kInvalidSocket);
    nlShutdown();
    EXPECT_GE(nlGetSocketStat(first, SocketStat::BytesSent), 0) << "one start is still running";

    nlShutdown();
    EXPECT_EQ(nlGetSocketStat(first, SocketStat::BytesSent), -1);
    EXPECT_EQ(nlOpen(0, kTcpStream), kInvalidSocket);
    nlShutdown();  // one more than started: harmless
    // The surplus shutdown must not push the count below zero, or this start would not bring the
    // library up again.
    ASSERT_TRUE(nlInit());
    const Socket again = nlOpen(0, kTcpStream);
    EXPECT_NE(again, kInvalidSocket);
    // Handles aren't reused across a restart either, so one kept from the earlier run can't reach
    // a new socket.
    EXPECT_NE(again, first);
    nlShutdown();
}

TEST(SocketsErrorTest, EachThreadHasItsOwnError) {
    EXPECT_FALSE(nlClose(12345));
    ASSERT_EQ(nlGetError(), kBadSocket);
    int seenByWorker = -1;
    // The worker is joined within the same statement, so its result is ready below. A new thread
    // starts with no error, whatever the main thread has recorded.
    std::thread([&] { seenByWorker = nlGetError(); }).join();
    EXPECT_EQ(seenByWorker, kNoError);
    EXPECT_EQ(nlGetError(), kBadSocket);
    EXPECT_STRNE(nlGetErrorStr(kEndOfData), nlGetErrorStr(kNotReady));
}

// One text to parse and what should come of it; ip and port count only when valid is true.
struct AddressCase {
    const char* name;
    const char* text;
    bool valid;
    std::uint32_t ip;
    std::uint16_t port;
};

class StringToAddrTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(StringToAddrTest, ParsesDecimalGroupsAndAnOptionalPort) {
    const AddressCase& c = GetParam();
    // Recognisable starting values: a refused text must leave them, and an accepted one must
    // replace them all. Text without a port has to turn the 99 into 0.
    Address address{0xDEADBEEFu, 99, false};
    ASSERT_EQ(nlStringToAddr(c.text, address), c.valid);
    if (c.valid) {
        EXPECT_TRUE(address.valid);
        EXPECT_EQ(address.ip, c.ip);
        EXPECT_EQ(address.port, c.port);
    } else {
        EXPECT_EQ(nlGetError(), kBadAddress);
        EXPECT_EQ(address.ip, 0xDEADBEEFu) << "a refused text leaves the address alone";
    }
}

// Leading zeros don't make a group octal: 010 is 10, or 0x0A, and 020 is 20, or 0x14. A group has
// one to three digits, so 0001 is refused although its value would fit.
INSTANTIATE_TEST_SUITE_P(
    Texts, StringToAddrTest,
    ::testing::Values(AddressCase{"plain", "127.0.0.1", true, 0x7F000001u, 0},
                      AddressCase{"zero_padded_is_decimal", "010.000.000.001", true, 0x0A000001u, 0},
                      AddressCase{"padded_with_port", "192.168.001.020:4001", true, 0xC0A80114u, 4001},
                      AddressCase{"highest", "255.255.255.255:65535", true, 0xFFFFFFFFu, 65535},
                      AddressCase{"group_above_255", "256.0.0.1", false, 0, 0},
                      AddressCase{"three_groups", "10.0.1", false, 0, 0},
                      AddressCase{"five_groups", "1.2.3.4.5", false, 0, 0},
                      AddressCase{"empty_group", "1..2.3", false, 0, 0},
                      AddressCase{"four_digit_group", "0001.2.3.4", false, 0, 0},
                      AddressCase{"port_too_large", "1.2.3.4:65536", false, 0, 0},
                      AddressCase{"empty_port", "1.2.3.4:", false, 0, 0},
                      AddressCase{"signed_port", "1.2.3.4:-1", false, 0, 0},
                      AddressCase{"leading_space", " 1.2.3.4", false, 0, 0},
                      AddressCase{"name", "localhost", false, 0, 0},
                      AddressCase{"empty", "", false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AddressTest, TextAndPortRoundTrip) {
    Address address;
    std::string text = "left over";
    EXPECT_FALSE(nlAddrToString(address, text));
    // A refused address clears the text, so nothing from an earlier call can pass for the result.
    EXPECT_TRUE(text.empty());

    ASSERT_TRUE(nlStringToAddr("010.001.002.003", address));
    ASSERT_TRUE(nlSetAddrPort(address, 4001));
    ASSERT_TRUE(nlAddrToString(address, text));
    // Padding is dropped on the way out: 010.001 comes back as 10.1.
    EXPECT_EQ(text, "10.1.2.3:4001");
    EXPECT_FALSE(nlSetAddrPort(address, 65536));
    EXPECT_FALSE(nlSetAddrPort(address, -1));
    // Refused ports leave the one already set.
    EXPECT_EQ(address.port, 4001);
}

TEST(AddressTest, NamesResolveAndDottedNamesNeedNoLookup) {
    Address address;
    ASSERT_TRUE(nlGetAddrFromName("localhost", address));
    EXPECT_EQ(address.ip, 0x7F000001u);
    // Dotted text is parsed directly, port included, with no name lookup. 010 is again decimal,
    // giving 10.0.0.9.
    ASSERT_TRUE(nlGetAddrFromName("010.000.000.009:80", address));
    EXPECT_EQ(address.ip, 0x0A000009u);
    EXPECT_EQ(address.port, 80);
    // 256 characters are more than a DNS name can have, so this is refused as a bad address.
    EXPECT_FALSE(nlGetAddrFromName(std::string(256, 'a'), address));
    EXPECT_EQ(nlGetError(), kBadAddress);
    EXPECT_FALSE(nlGetAddrFromName(":80", address));
}

}  // namespace
