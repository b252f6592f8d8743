/*
 * Checks reading of fixed-size frames from a serial transmitter, using a pseudo-terminal as the
 * cable. Tests write bytes at one end and read repeatedly at the other until the expected state
 * appears, since delivery is not immediate. Bytes collect as pending until a frame is whole, and
 * only then do the channels and switches change. Opening and closing are covered too, including
 * paths that cannot be used.
 */
#include "engine/input/serial_transmitter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using input::SerialFrame;
using input::SerialTransmitter;

// Byte 1 holds the switches as bits and bytes 2 to 9 hold the eight channels, counting up from
// firstChannel: 100 gives 100 to 107. The remaining bytes hold their own index, so a lost or
// shifted byte makes the frame compare unequal.
SerialFrame frameWith(std::uint8_t switches, std::uint8_t firstChannel) {
    SerialFrame f{};
    f[0] = 0xA5;
    f[1] = switches;
    for (int c = 0; c < 8; ++c) f[static_cast<std::size_t>(2 + c)] = static_cast<std::uint8_t>(firstChannel + c);
    for (std::size_t i = 10; i < f.size(); ++i) f[i] = static_cast<std::uint8_t>(i);
    return f;
}

// The pseudo-terminal hands bytes over a moment after they are written; reads until the
// condition holds, giving up after about two seconds.
bool readUntil(SerialTransmitter& t, const std::function<bool()>& done) {
    for (int i = 0; i < 400; ++i) {
        // The condition is tested straight after each read, so a switch press that lasts for one
        // read is still there when this returns.
        EXPECT_TRUE(t.readSerialTransmitter());
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class SerialTransmitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cable.ok());
        ASSERT_EQ(transmitter.openSerialTransmitter(1, cable.devicePath()), 0);
        EXPECT_EQ(transmitter.portNumber(), 1);
    }
    void send(std::span<const std::uint8_t> bytes) { ASSERT_TRUE(cable.write(bytes)); }

    // Declared before the transmitter and so destroyed after it: the port is closed while its
    // terminal still exists.
    serial::PseudoTerminal cable;
    SerialTransmitter transmitter;
};

TEST_F(SerialTransmitterTest, FramesWrittenInPiecesArePublishedWhole) {
    // The bits 0b101 hold switches 0 and 2 and leave switch 1 up.
    const SerialFrame frame = frameWith(0b101, 100);
    send(std::span(frame).first(10));
    ASSERT_TRUE(readUntil(transmitter, [&] { return transmitter.pendingBytes() == 10; }));
    EXPECT_EQ(transmitter.currentFrame(), SerialFrame{});  // nothing half-read is shown
    EXPECT_EQ(transmitter.serialChannel(0), 0);

    send(std::span(frame).subspan(10));
    ASSERT_TRUE(readUntil(transmitter, [&] { return transmitter.currentFrame() == frame; }));
    EXPECT_EQ(transmitter.pendingBytes(), 0u);
    EXPECT_EQ(transmitter.serialChannel(0), 100);
    EXPECT_EQ(transmitter.serialChannel(7), 107);
    EXPECT_EQ(transmitter.serialChannel(8), 0);
    EXPECT_EQ(transmitter.serialChannel(-1), 0);
    EXPECT_TRUE(transmitter.serialSwitchHeld(0));
    EXPECT_FALSE(transmitter.serialSwitchHeld(1));
    EXPECT_TRUE(transmitter.serialSwitchHeld(2));
    EXPECT_FALSE(transmitter.serialSwitchHeld(8));
}

TEST_F(SerialTransmitterTest, BacklogGivesTheNewestWholeFrameAndKeepsTheRest) {
    const SerialFrame older = frameWith(0, 10);
    const SerialFrame newer = frameWith(0b10, 200);
    std::vector<std::uint8_t> bytes(older.begin(), older.end());
    bytes.insert(bytes.end(), newer.begin(), newer.end());
    // Two whole frames and five bytes of a third: the newer whole frame is shown, the older one is
    // passed over, and the five bytes wait for the rest.
    bytes.insert(bytes.end(), older.begin(), older.begin() + 5);
    send(bytes);
    ASSERT_TRUE(readUntil(transmitter, [&] { return transmitter.pendingBytes() == 5; }));
    EXPECT_EQ(transmitter.currentFrame(), newer);
    EXPECT_TRUE(transmitter.serialSwitchHeld(1));
}

TEST_F(SerialTransmitterTest, SwitchPressedOnlyOnTheFrameItGoesDown) {
    const SerialFrame up = frameWith(0, 1);
    const SerialFrame down = frameWith(0b1000, 1);
    send(up);
    // Waiting here puts the two frames in separate reads; arriving together, only the newer one
    // would be shown.
    ASSERT_TRUE(readUntil(transmitter, [&] { return transmitter.currentFrame() == up; }));
    send(down);
    ASSERT_TRUE(readUntil(transmitter, [&] { return transmitter.currentFrame() == down; }));
    EXPECT_TRUE(transmitter.serialSwitchPressed(3));
    // A read without new bytes still succeeds and ends the press, while the switch stays held.
    EXPECT_TRUE(transmitter.readSerialTransmitter());
    EXPECT_TRUE(transmitter.serialSwitchHeld(3));
    EXPECT_FALSE(transmitter.serialSwitchPressed(3));
}

TEST_F(SerialTransmitterTest, ClosedPortClearsTheFrame) {
    const SerialFrame frame = frameWith(0xFF, 50);
    send(frame);
    ASSERT_TRUE(readUntil(transmitter, [&] { return transmitter.currentFrame() == frame; }));
    transmitter.closeSerialTransmitter();
    EXPECT_EQ(transmitter.portNumber(), 0);
    // With the port closed a read reports failure, and the last frame is not left behind, so
    // switches that were held read as up.
    EXPECT_FALSE(transmitter.readSerialTransmitter());
    EXPECT_EQ(transmitter.currentFrame(), SerialFrame{});
    EXPECT_FALSE(transmitter.serialSwitchHeld(0));
}

TEST(SerialTransmitterOpenTest, MissingOrBadDevicePaths) {
    SerialTransmitter t;
    // Result 2 covers paths that cannot be opened or are not accepted, and 3 a device that opens
    // but is no serial port. The transmitter stays closed after each of them.
    EXPECT_EQ(t.openSerialTransmitter(1, "/dev/no-such-serial-port"), 2);
    EXPECT_EQ(t.openSerialTransmitter(1, ""), 2);
    EXPECT_EQ(t.openSerialTransmitter(1, "ttyS0"), 2);  // relative: never looked up
    EXPECT_EQ(t.openSerialTransmitter(1, "/dev/null"), 3);  // not a serial port
    EXPECT_FALSE(t.isOpen());
    EXPECT_FALSE(t.readSerialTransmitter());
}

}  // namespace
