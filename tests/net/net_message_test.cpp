/*
 * Pins the wire format of the network messages and the limits that decoding puts on them. Exact
 * bytes are compared for chosen messages, while roundTrip sends values through encode and
 * netMessageDecode to show what arrives after wrapping and truncation. Parameterised tables then
 * cover the debug text, blocks that must be refused and values at the ends of the fields' ranges.
 * The factories built by made, sent and spoiled create a message or block when its test runs. The
 * last test covers putBits32 on its own.
 */
#include "net/net_message.h"
#include "net/net_messages.h"
#include "tests/net/message_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <typeinfo>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace net;
using nettest::Bytes;
using nettest::encode;

// Uses EXPECT because gtest's ASSERT macros can only return from a void function. A block that
// fails to decode, or decodes to another class, is recorded as a failure and a default T comes
// back, so the calling test goes on without dereferencing null.
template <class T>
T roundTrip(const T& message) {
    const Bytes bytes = encode(message);
    auto decoded = netMessageDecode(bytes);
    EXPECT_NE(decoded, nullptr);
    auto* typed = dynamic_cast<T*>(decoded.get());
    EXPECT_NE(typed, nullptr);
    return typed != nullptr ? *typed : T{};
}

std::string describe(const NetMessage& message) {
    std::array<char, 512> text{};
    message.describe(text);
    return text.data();
}

TEST(NetMessageWireTest, InputDataPacksEachAxisPlus1024IntoElevenBits) {
    InputDataMsg input;
    input.slot = 3;
    input.time = 0x030201;
    input.aileron = 0;
    input.elevator = -1024;
    input.rudder = 1023;
    // Rudder starts at bit 22 of the first word, so ten of its eleven bits fit there and the top
    // one opens the next word. With the offset, 1023 is 2047: 0x3FF goes in the first part and 1
    // in the second, below throttle's 1000 + 1024 = 2024.
    input.throttle = 1000;
    // W5 = 1024 | 0 << 11 | (2047 & 0x3FF) << 22; W9 = 2047 >> 10 | 2024 << 1.
    const Bytes expected{11, 0x62, 0x01, 0x02, 0x03, 0x00, 0x04, 0xC0, 0xFF, 0xD1, 0x0F};
    EXPECT_EQ(encode(input), expected);

    const InputDataMsg back = roundTrip(input);
    EXPECT_EQ(back.slot, 3);
    EXPECT_EQ(back.time, 0x030201);
    EXPECT_EQ(back.aileron, 0);
    EXPECT_EQ(back.elevator, -1024);
    EXPECT_EQ(back.rudder, 1023);
    EXPECT_EQ(back.throttle, 1000);

    input.aileron = 1024;  // one past the range: wraps to 11 bits
    // -1025 + 1024 is -1, whose low eleven bits are 2047, and 2047 - 1024 arrives as 1023.
    input.throttle = -1025;
    const InputDataMsg wrapped = roundTrip(input);
    EXPECT_EQ(wrapped.aileron, -1024);
    EXPECT_EQ(wrapped.throttle, 1023);
}

TEST(NetMessageWireTest, PositionMessageOfRestingValuesHasTheOffsetsInTheirBits) {
    PosDataMsg pos;
    pos.slot = 1;
    pos.aircraftSlot = 2;
    const Bytes bytes = encode(pos);
    // 30 bytes: two of header, three of time, one for the aircraft, twelve for six velocity
    // components, four for the quaternion and eight for the position.
    ASSERT_EQ(bytes.size(), 30u);
    EXPECT_EQ(bytes[1], 3 | 1 << 5);
    EXPECT_EQ(bytes[5], 2);
    // A velocity component takes 16 bits, nine of whole number offset by 256 and seven of
    // fraction, so a resting one is 0x0100 and a word holds two.
    EXPECT_EQ(loadWord(bytes, 6), 0x01000100u);   // velocities 0: 256 in both 9-bit fields
    EXPECT_EQ(loadWord(bytes, 10), 0x01000100u);
    EXPECT_EQ(loadWord(bytes, 14), 0x01000100u);
    EXPECT_EQ(loadWord(bytes, 18), 0x80808080u);  // quaternion components 0: 128 each
    // The three coordinates share 64 bits at 21 each, 14 whole and 7 of fraction. Zero x is stored
    // as 8192, bit 13. y starts at bit 21, so its 2048, bit 11, falls on bit 32, which is bit 0 of
    // the next word. z starts at bit 10 of that word, and its 8192 lands on bit 23.
    EXPECT_EQ(loadWord(bytes, 22), 0x00002000u);  // x 8192; y 2048 has no bit below 11
    EXPECT_EQ(loadWord(bytes, 26), 0x00800001u);  // y's bit 11; z 8192 from bit 10
}

struct FixedCase {
    // Becomes part of the gtest test name through the generator at the end of the suite, so it may
    // hold only letters, digits and underscores and must be unique in its table.
    const char* name;
    float sent;
    float arrives;
};

class PositionYTest : public ::testing::TestWithParam<FixedCase> {};

// y is offset by 2048 and the whole part kept to 14 bits, which gives -2048 up to just under
// 14336. -1.25 is sent as floor -2 with 0.75, or 96/128; 3.3 keeps 38 of its 38.4 parts and
// arrives as 3 + 38/128 = 3.296875. At 14336 the offset sum is 16384, one past 14 bits, and wraps
// to 0, that is -2048.
TEST_P(PositionYTest, TravelsAsFloorPlusSevenBitFractionWithinFourteenBits) {
    PosDataMsg pos;
    pos.position.y = GetParam().sent;
    EXPECT_FLOAT_EQ(roundTrip(pos).position.y, GetParam().arrives);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PositionYTest,
    ::testing::Values(FixedCase{"negative_keeps_its_fraction", -1.25f, -1.25f},
                      FixedCase{"just_under_the_top", 14335.9921875f, 14335.9921875f},
                      FixedCase{"top_wraps_to_bottom", 14336.0f, -2048.0f},
                      FixedCase{"bottom", -2048.0f, -2048.0f},
                      FixedCase{"fraction_truncated_to_128ths", 3.3f, 3.296875f},
                      FixedCase{"not_a_number_gives_bottom", std::numeric_limits<float>::quiet_NaN(), -2048.0f},
                      FixedCase{"infinity_gives_bottom", std::numeric_limits<float>::infinity(), -2048.0f},
                      FixedCase{"huge_value_wraps_without_overflow", 1.0e30f, -2048.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetMessageWireTest, PositionMessageCarriesEveryFieldAndLeavesTheSenderAlone) {
    PosDataMsg pos;
    pos.time = 16777216 + 5;  // 24 bits travel
    pos.position = {-8192.0f, 100.5f, 8191.9921875f};
    pos.orientation = {0.0f, 0.5f, -0.5f, 1.0f};
    pos.linearVelocity = {-1.25f, 255.0f, -256.0f};
    // 300 lies outside the nine-bit range of -256 to just under 256: 300 + 256 = 556 keeps 44,
    // which arrives as 44 - 256 = -212.
    pos.angularVelocity = {300.0f, 0.0078125f, -0.0078125f};
    const PosDataMsg copy = pos;
    const PosDataMsg back = roundTrip(pos);

    EXPECT_EQ(back.time, 5);
    EXPECT_FLOAT_EQ(back.position.x, -8192.0f);
    EXPECT_FLOAT_EQ(back.position.y, 100.5f);
    EXPECT_FLOAT_EQ(back.position.z, 8191.9921875f);
    // w of exactly 1 is 256, which 8 bits keep as 0: it arrives as -1, the same rotation.
    EXPECT_FLOAT_EQ(back.orientation.w, -1.0f);
    EXPECT_FLOAT_EQ(back.orientation.x, 0.0f);
    EXPECT_FLOAT_EQ(back.orientation.y, 0.5f);
    EXPECT_FLOAT_EQ(back.orientation.z, -0.5f);
    EXPECT_FLOAT_EQ(back.linearVelocity.x, -1.25f);
    EXPECT_FLOAT_EQ(back.linearVelocity.y, 255.0f);
    EXPECT_FLOAT_EQ(back.linearVelocity.z, -256.0f);
    EXPECT_FLOAT_EQ(back.angularVelocity.x, 300.0f - 512.0f);
    EXPECT_FLOAT_EQ(back.angularVelocity.y, 0.0078125f);
    EXPECT_FLOAT_EQ(back.angularVelocity.z, -0.0078125f);

    // Wrapping must happen on the way into the buffer: the sender still holds 16777221, although 5
    // arrives.
    EXPECT_EQ(pos.time, copy.time);
    EXPECT_EQ(pos.position.y, copy.position.y);
    EXPECT_EQ(pos.orientation.w, copy.orientation.w);
}

TEST(NetMessageWireTest, FixedFieldsAreLittleEndianAndAvatarPixelsAlphaFirst) {
    // A crash as constructed has owner -1 in one byte and missile index -1 in four, which gives
    // the five 0xFF bytes.
    CrashedMsg crashed;
    EXPECT_EQ(encode(crashed), (Bytes{7, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

    PickupMsg pickup;
    pickup.time = 7;
    pickup.objectIndex = 0x01020304;
    EXPECT_EQ(encode(pickup), (Bytes{9, 9, 7, 0, 0, 4, 3, 2, 1}));

    // 131 is two header bytes, the line number and 32 pixels of four bytes. Pixel words go out
    // highest byte first, unlike the pickup index above, so pixel 31 starts at 3 + 31 * 4 = 127.
    AvatarLineMsg line;
    line.slot = 5;
    line.lineNumber = 127;
    line.pixels[0] = 0x11223344u;
    line.pixels[31] = 0xFF000080u;
    const Bytes bytes = encode(line);
    ASSERT_EQ(bytes.size(), 131u);
    EXPECT_EQ(bytes[1], 11 | 5 << 5);
    EXPECT_EQ(bytes[2], 127);
    EXPECT_EQ((Bytes{bytes[3], bytes[4], bytes[5], bytes[6]}), (Bytes{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ((Bytes{bytes[127], bytes[128], bytes[129], bytes[130]}), (Bytes{0xFF, 0x00, 0x00, 0x80}));
    const AvatarLineMsg back = roundTrip(line);
    EXPECT_EQ(back.pixels, line.pixels);

    ScoresMsg scores;
    scores.scores = {1, -50, 0, 300000, -1, 7};
    EXPECT_EQ(roundTrip(scores).scores, scores.scores);

    RespawnMsg respawn;
    respawn.kind = 1;
    respawn.killerSlot = 4;
    const RespawnMsg backRespawn = roundTrip(respawn);
    EXPECT_EQ(backRespawn.kind, 1);
    EXPECT_EQ(backRespawn.killerSlot, 4);
}

TEST(NetMessageWireTest, TimeKeepsTwentyFourBits) {
    SynchMsg synch;
    synch.time = 16777215;
    EXPECT_EQ(roundTrip(synch).time, 16777215);
    synch.time = 16777216;
    EXPECT_EQ(roundTrip(synch).time, 0);
}

TEST(NetMessageNamesTest, NamesFillTheirFieldsAndAlwaysEndTerminated) {
    InitPlayerDataMsg entry;
    entry.playerSlot = 2;
    entry.ownSlot = 1;
    entry.rank = 9;
    entry.setUserName("SixteenCharsLong");
    entry.setAircraftName(std::string(40, 'x'));  // cut to the field's 32
    const Bytes bytes = encode(entry);
    // 55 is two header bytes, three one-byte fields, 17 bytes for the user name and 33 for the
    // aircraft name. Both name fields have room for a terminator beyond the 16 and 32 characters,
    // at bytes 21 and 54.
    ASSERT_EQ(bytes.size(), 55u);
    EXPECT_EQ(std::string(bytes.begin() + 5, bytes.begin() + 21), "SixteenCharsLong");
    EXPECT_EQ(bytes[21], 0);
    EXPECT_EQ(bytes[54], 0);

    const InitPlayerDataMsg back = roundTrip(entry);
    EXPECT_EQ(back.userNameView(), "SixteenCharsLong");
    EXPECT_EQ(back.aircraftNameView(), std::string(32, 'x'));
    EXPECT_EQ(back.playerSlot, 2);
    EXPECT_EQ(back.ownSlot, 1);
    EXPECT_EQ(back.rank, 9);

    // A hostile sender that fills both fields to the end without a zero.
    Bytes hostile = bytes;
    // No zero is left from byte 5 to the end. Decoding has to close the user name itself at index
    // 16, or reading it would run on into the aircraft name behind it.
    std::fill(hostile.begin() + 5, hostile.end(), 'A');
    auto decoded = netMessageDecode(hostile);
    ASSERT_NE(decoded, nullptr);
    const auto& named = dynamic_cast<const InitPlayerDataMsg&>(*decoded);
    EXPECT_EQ(named.userNameView(), std::string(16, 'A'));
    EXPECT_EQ(named.userName[16], '\0');
    EXPECT_EQ(named.aircraftNameView(), std::string(32, 'A'));
}

TEST(NetMessageNamesTest, ChatBytesTravelAsTheyStand) {
    ChatMsg chat;
    chat.setText(std::string(70, 'c'));  // cut to 64, no zero left
    const ChatMsg back = roundTrip(chat);
    // The 64 text bytes carry no terminator when full, so both textView and describe have to stop
    // at the field's end by its length.
    EXPECT_EQ(back.textView(), std::string(64, 'c'));
    EXPECT_EQ(describe(back), "NetMsg (P0): Chat '" + std::string(64, 'c') + "'");

    chat.setText("hi");
    chat.text[10] = 'z';  // after the end of the line: kept, but not part of the text
    const ChatMsg short_ = roundTrip(chat);
    EXPECT_EQ(short_.textView(), "hi");
    EXPECT_EQ(short_.text[10], 'z');
}

TEST(NetMessageWriteTest, ABufferTooShortIsRefusedAndLeftUntouched) {
    PosDataMsg pos;
    // One byte short of the 30. The 0xAB filler would show a write that stored part of the message
    // before checking the length.
    Bytes small(29, 0xAB);
    EXPECT_FALSE(pos.write(small));
    EXPECT_EQ(small, Bytes(29, 0xAB));
}

struct DescribeCase {
    const char* name;
    // A factory, not a message: gtest copies its parameters, which a unique_ptr member would not
    // allow.
    std::function<std::unique_ptr<NetMessage>()> make;
    const char* text;
};

class NetMessageDescribeTest : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(NetMessageDescribeTest, FormatsTheDebugLine) { EXPECT_EQ(describe(*GetParam().make()), GetParam().text); }

// Builds a factory that makes a new T and lets fill set it up. fill is captured by value because
// the factory outlives the expression in the table. The caller must name T, since it cannot be
// deduced from a lambda.
template <class T>
std::function<std::unique_ptr<NetMessage>()> made(std::function<void(T&)> fill) {
    return [fill] {
        auto message = std::make_unique<T>();
        fill(*message);
        return message;
    };
}

// The header shows the sender as P and adds T for the types that carry a time, even when it is 0,
// as in pickup and fire. Input axes are padded to four digits with the sign on top, so -5 prints
// as -0005 and 12 as 0012.
INSTANTIATE_TEST_SUITE_P(
    Types, NetMessageDescribeTest,
    ::testing::Values(
        DescribeCase{"base", made<NetMessage>([](NetMessage& m) { m.slot = 1; }), "NetMsg (P1): Base class: Type: 0"},
        DescribeCase{"start", made<StartGameMsg>([](StartGameMsg& m) { m.humanCount = 3; }),
                     "NetMsg (P0): Start Game, 3 Humans"},
        DescribeCase{"input", made<InputDataMsg>([](InputDataMsg& m) {
                         m.slot = 2;
                         m.time = 77;
                         m.aileron = -5;
                         m.elevator = 12;
                         m.rudder = 1000;
                         m.throttle = 0;
                     }),
                     "NetMsg (P2, T77): Input Data:\nA:-0005  E:0012 R:1000  T0000"},
        DescribeCase{"position", made<PosDataMsg>([](PosDataMsg& m) {
                         m.time = 9;
                         m.aircraftSlot = 4;
                         m.position = {1.0f, 2.5f, -3.0f};
                         m.orientation = {0.0f, 0.0f, 0.0f, 1.0f};
                     }),
                     "NetMsg (P0, T9): Pos Data (Plane 4):\nPx:1.00  Py:2.50  Pz:-3.00\nQw:1.00  Qx:0.00  Qy:0.00  "
                     "Qz:0.00\nVx:0.00  Vy:0.00  Vz:0.00\nAx:0.00  Ay:0.00  Az:0.00\n"},
        DescribeCase{"init_player", made<InitPlayerDataMsg>([](InitPlayerDataMsg& m) {
                         m.playerSlot = 3;
                         m.setUserName("ace");
                         m.setAircraftName("Camel");
                     }),
                     "NetMsg (P0): InitPlayerData: UName ace, AName Camel, I: 3"},
        DescribeCase{"respawn", made<RespawnMsg>([](RespawnMsg&) {}), "NetMsg (P0): Respawn (Type -1, Own: -1)"},
        DescribeCase{"crashed", made<CrashedMsg>([](CrashedMsg&) {}), "NetMsg (P0): Crashed (Owner -1)"},
        DescribeCase{"pickup", made<PickupMsg>([](PickupMsg& m) { m.objectIndex = 12; }),
                     "NetMsg (P0, T0): Pickup No: 12"},
        DescribeCase{"avatar_line_counts_from_one", made<AvatarLineMsg>([](AvatarLineMsg& m) { m.lineNumber = 127; }),
                     "NetMsg (P0): Avatar Line 128"},
        DescribeCase{"fire", made<FireWeaponMsg>([](FireWeaponMsg& m) { m.weapon = 1; }),
                     "NetMsg (P0, T0): Fire Weapon 1"},
        DescribeCase{"time_stamp", made<TimeStampMsg>([](TimeStampMsg& m) { m.time = 4; }),
                     "NetMsg (P0, T4): TimeStamp"},
        DescribeCase{"synch", made<SynchMsg>([](SynchMsg& m) { m.time = 12000; }), "NetMsg (P0, T12000): Synch"},
        DescribeCase{"disconnect", made<DisconnectMsg>([](DisconnectMsg& m) { m.slot = 5; }),
                     "NetMsg (P5): Disconnect"},
        DescribeCase{"scores", made<ScoresMsg>([](ScoresMsg&) {}), "NetMsg (P0): Scores."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetMessageDescribeCutTest, AShortBufferGetsATerminatedStart) {
    ScoresMsg scores;
    // Seven characters and a terminator fit in eight bytes. The buffer starts full of '#', so the
    // zero that ends the string must come from describe.
    std::array<char, 8> text{};
    text.fill('#');
    scores.describe(text);
    EXPECT_EQ(std::string(text.data()), "NetMsg ");
}

// Blocks that must not become messages, each a valid message with one thing spoiled.
struct RefusalCase {
    const char* name;
    std::function<Bytes()> block;
};

class NetMessageDecodeRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(NetMessageDecodeRefusalTest, GivesNoMessage) { EXPECT_EQ(netMessageDecode(GetParam().block()), nullptr); }

// Encodes a T after fill has set its fields, then lets spoil damage the bytes. write is expected
// to succeed even with out-of-range values, so the refusal under test comes from decoding. Without
// a spoil the std::function is empty and is skipped. The block has exactly message.size() bytes,
// so its length is right unless spoil changes it.
template <class T>
std::function<Bytes()> spoiled(std::function<void(T&)> fill, std::function<void(Bytes&)> spoil = {}) {
    return [fill, spoil] {
        T message;
        fill(message);
        Bytes bytes(static_cast<std::size_t>(message.size()));
        EXPECT_TRUE(message.write(bytes));
        if (spoil) {
            spoil(bytes);
        }
        return bytes;
    };
}

// The cases mark the limits of decoding. Types end at 13 although five bits reach 31, and slots
// end at 5 although three bits reach 7. Ranks run from 0 to 9, weapons from 0 to 1, respawn kinds
// from -1 to 2 and avatar lines up to 127. An aircraft or player slot of -1 is not a slot, while
// the owner of a crash and the killer in a respawn may be -1.
INSTANTIATE_TEST_SUITE_P(
    Blocks, NetMessageDecodeRefusalTest,
    ::testing::Values(
        RefusalCase{"empty", [] { return Bytes{}; }},
        RefusalCase{"length_byte_only", [] { return Bytes{2}; }},
        RefusalCase{"type_above_13", [] { return Bytes{2, 14}; }},
        RefusalCase{"type_31", [] { return Bytes{2, 31}; }},
        RefusalCase{"eleven_bytes_typed_as_position", [] {
                        // 11 is the length of an input message. The type byte says position, which
                        // needs 30, so the length has to be checked against the type before fields
                        // are read.
                        Bytes b(11, 0);
                        b[0] = 11;
                        b[1] = 3;
                        return b;
                    }},
        RefusalCase{"length_byte_differs_from_block",
                    spoiled<DisconnectMsg>([](DisconnectMsg&) {}, [](Bytes& b) { b[0] = 3; })},
        RefusalCase{"block_longer_than_message",
                    spoiled<DisconnectMsg>([](DisconnectMsg&) {}, [](Bytes& b) { b.push_back(0); })},
        RefusalCase{"sender_slot_6", spoiled<DisconnectMsg>([](DisconnectMsg& m) { m.slot = 6; })},
        RefusalCase{"avatar_line_128", spoiled<AvatarLineMsg>([](AvatarLineMsg& m) { m.lineNumber = 128; })},
        RefusalCase{"start_with_seven_humans", spoiled<StartGameMsg>([](StartGameMsg& m) { m.humanCount = 7; })},
        RefusalCase{"start_with_negative_humans", spoiled<StartGameMsg>([](StartGameMsg& m) { m.humanCount = -1; })},
        RefusalCase{"player_entry_of_rank_10", spoiled<InitPlayerDataMsg>([](InitPlayerDataMsg& m) { m.rank = 10; })},
        RefusalCase{"player_entry_of_rank_minus_1",
                    spoiled<InitPlayerDataMsg>([](InitPlayerDataMsg& m) { m.rank = -1; })},
        RefusalCase{"weapon_2", spoiled<FireWeaponMsg>([](FireWeaponMsg& m) { m.weapon = 2; })},
        RefusalCase{"weapon_minus_1", spoiled<FireWeaponMsg>([](FireWeaponMsg& m) { m.weapon = -1; })},
        RefusalCase{"respawn_of_kind_minus_2", spoiled<RespawnMsg>([](RespawnMsg& m) { m.kind = -2; })},
        RefusalCase{"position_of_aircraft_6", spoiled<PosDataMsg>([](PosDataMsg& m) { m.aircraftSlot = 6; })},
        RefusalCase{"position_of_aircraft_minus_1", spoiled<PosDataMsg>([](PosDataMsg& m) { m.aircraftSlot = -1; })},
        RefusalCase{"player_entry_for_slot_6",
                    spoiled<InitPlayerDataMsg>([](InitPlayerDataMsg& m) { m.playerSlot = 6; })},
        RefusalCase{"respawn_of_unknown_kind", spoiled<RespawnMsg>([](RespawnMsg& m) {
                        m.kind = 3;
                        m.killerSlot = -1;
                    })},
        RefusalCase{"respawn_killed_by_slot_6", spoiled<RespawnMsg>([](RespawnMsg& m) {
                        m.kind = 1;
                        m.killerSlot = 6;
                    })},
        RefusalCase{"crash_owned_by_slot_minus_2", spoiled<CrashedMsg>([](CrashedMsg& m) { m.ownerSlot = -2; })}),
    [](const auto& info) { return std::string(info.param.name); });

// What the match, the waiting room and the pairing put into each message, at the ends of
// every field's range: each must decode to the same message. The values are ones the wire
// carries exactly, so the decoded message describes itself and encodes as the sent one.
struct SenderCase {
    const char* name;
    std::function<std::unique_ptr<NetMessage>()> make;
};

class NetMessageSenderTest : public ::testing::TestWithParam<SenderCase> {};

TEST_P(NetMessageSenderTest, DecodesBackToTheSentMessage) {
    const std::unique_ptr<NetMessage> sent = GetParam().make();
    const Bytes bytes = encode(*sent);
    const std::unique_ptr<NetMessage> decoded = netMessageDecode(bytes);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(typeid(*decoded), typeid(*sent));
    EXPECT_EQ(decoded->slot, sent->slot);
    // The debug text rounds positions to two decimals and shows no scores, so the byte comparison
    // after it is what covers those fully.
    EXPECT_EQ(describe(*decoded), describe(*sent));
    EXPECT_EQ(encode(*decoded), bytes);
}

// Fills both names to their full 16 and 32 characters, so that the terminator sits in the last
// byte of its field. The int arguments are cast down to one-byte fields, so callers must stay in
// their range.
InitPlayerDataMsg playerEntry(int sender, int slot, int ownFlag, int rank) {
    InitPlayerDataMsg m;
    m.slot = static_cast<std::uint8_t>(sender);
    m.playerSlot = static_cast<std::int8_t>(slot);
    m.ownSlot = static_cast<std::uint8_t>(ownFlag);
    m.rank = static_cast<std::int8_t>(rank);
    m.setUserName("SixteenCharsLong");
    m.setAircraftName(std::string(32, 'A'));
    return m;
}

RespawnMsg respawn(int sender, int kind, int killer) {
    RespawnMsg m;
    m.slot = static_cast<std::uint8_t>(sender);
    m.kind = static_cast<std::int8_t>(kind);
    m.killerSlot = static_cast<std::int8_t>(killer);
    return m;
}

// The counterpart of made for a message that already exists: T is deduced, the message is captured
// by value, and the factory hands out a new copy at each call.
template <class T>
std::function<std::unique_ptr<NetMessage>()> sent(T message) {
    return [message] { return std::make_unique<T>(message); };
}

INSTANTIATE_TEST_SUITE_P(
    Senders, NetMessageSenderTest,
    ::testing::Values(
        SenderCase{"start_as_constructed", sent(StartGameMsg{})},
        SenderCase{"start_for_one_human", made<StartGameMsg>([](StartGameMsg& m) { m.humanCount = 1; })},
        SenderCase{"start_for_six_humans", made<StartGameMsg>([](StartGameMsg& m) { m.humanCount = 6; })},
        SenderCase{"disconnect_of_the_host", sent(DisconnectMsg{})},
        SenderCase{"disconnect_of_slot_5", made<DisconnectMsg>([](DisconnectMsg& m) { m.slot = 5; })},
        SenderCase{"input_at_full_deflection", made<InputDataMsg>([](InputDataMsg& m) {
                       m.time = 30000;  // the last step of a ten-minute match
                       m.aileron = -1000;
                       m.elevator = 1000;
                       m.rudder = -1000;
                       m.throttle = 1000;
                   })},
        SenderCase{"input_of_a_computer_pilot", made<InputDataMsg>([](InputDataMsg& m) {
                       m.slot = 5;
                       m.time = 16777215;
                       m.aileron = 1023;
                       m.elevator = -1024;
                       m.rudder = 0;
                       m.throttle = -1;
                   })},
        SenderCase{"position_of_each_aircraft_by_the_host", made<PosDataMsg>([](PosDataMsg& m) {
                       m.time = 1234;
                       m.aircraftSlot = 5;
                       m.position = {-8192.0f, 14335.9921875f, 8191.9921875f};
                       // A component of -1 is stored as 0 and survives, while +1 would be 256 and
                       // come back as -1, which could not encode or describe itself as the sent
                       // value did.
                       m.orientation = {0.5f, -0.5f, 0.5f, -1.0f};
                       m.linearVelocity = {-256.0f, 255.9921875f, 0.0078125f};
                       m.angularVelocity = {-0.0078125f, 0.0f, 100.25f};
                   })},
        SenderCase{"position_of_a_client_own_aircraft", made<PosDataMsg>([](PosDataMsg& m) {
                       m.slot = 3;
                       m.aircraftSlot = 3;
                       m.position = {10.5f, -2048.0f, -3.25f};
                       m.orientation = {0.0f, 0.0f, 0.0f, 0.9921875f};
                   })},
        SenderCase{"chat_line_of_64_bytes", made<ChatMsg>([](ChatMsg& m) {
                       m.slot = 4;
                       m.setText(std::string(64, '*'));
                   })},
        SenderCase{"empty_chat_line", sent(ChatMsg{})},
        SenderCase{"gun_burst", made<FireWeaponMsg>([](FireWeaponMsg& m) {
                       m.slot = 2;
                       m.time = 500;
                       m.weapon = FireWeaponMsg::kGunBurst;
                   })},
        SenderCase{"missile", made<FireWeaponMsg>([](FireWeaponMsg& m) { m.weapon = FireWeaponMsg::kMissile; })},
        SenderCase{"player_entry_as_constructed", sent(InitPlayerDataMsg{})},
        SenderCase{"player_entry_of_the_host_for_the_receiver", sent(playerEntry(0, 5, 1, 9))},
        SenderCase{"player_entry_of_the_host_for_itself", sent(playerEntry(0, 0, 0, 0))},
        SenderCase{"player_entry_of_a_joining_client", sent(playerEntry(4, 4, 0, 3))},
        SenderCase{"respawn_as_constructed", sent(RespawnMsg{})},
        SenderCase{"respawn_of_the_constructed_kind_with_a_killer", sent(respawn(1, -1, 5))},
        SenderCase{"respawn_on_request", sent(respawn(3, RespawnMsg::kRestart, -1))},
        SenderCase{"respawn_shot_down_by_the_host", sent(respawn(5, RespawnMsg::kShotDown, 0))},
        SenderCase{"respawn_shot_down_by_slot_5", sent(respawn(0, RespawnMsg::kShotDown, 5))},
        SenderCase{"respawn_crashed_alone", sent(respawn(2, RespawnMsg::kCrashedAlone, -1))},
        SenderCase{"crash_without_missile", sent(CrashedMsg{})},
        SenderCase{"crash_by_a_missile", made<CrashedMsg>([](CrashedMsg& m) {
                       m.slot = 1;
                       m.missileIndex = 2147483647;
                   })},
        SenderCase{"pickup_of_the_first_object", sent(PickupMsg{})},
        SenderCase{"pickup_of_a_far_object", made<PickupMsg>([](PickupMsg& m) {
                       m.slot = 5;
                       m.objectIndex = 99999;
                   })},
        SenderCase{"time_stamp_as_constructed", sent(TimeStampMsg{})},
        SenderCase{"first_avatar_line", made<AvatarLineMsg>([](AvatarLineMsg& m) { m.pixels.fill(0xFFFFFFFFu); })},
        SenderCase{"last_avatar_line", made<AvatarLineMsg>([](AvatarLineMsg& m) {
                       m.slot = 5;
                       m.lineNumber = 127;
                       m.pixels.fill(0x80123456u);
                   })},
        SenderCase{"synch_at_the_start", sent(SynchMsg{})},
        SenderCase{"synch_at_the_end_of_the_intro", made<SynchMsg>([](SynchMsg& m) { m.time = 12000; })},
        SenderCase{"scores_of_every_sign", made<ScoresMsg>([](ScoresMsg& m) {
                       // Written as a difference because 2147483648 does not fit an int, so the
                       // lowest value has no literal of its own.
                       m.scores = {-2147483647 - 1, -50, 0, 10, 999999, 2147483647};
                   })}),
    [](const auto& info) { return std::string(info.param.name); });

// Each type at its constructed defaults, which senders leave in place where a Part gives
// no value, decodes to its own class.
TEST(NetMessageDecodeTest, EveryTypeDecodesToItsOwnClassWithItsHeader) {
    // The order is that of the type numbers, because the loop expects all[i].type to equal i. The
    // loop runs as far as this list, so a new type is tested only after it is added here at its
    // number, with its length in sizes.
    const std::vector<std::unique_ptr<NetMessage>> all = [] {
        std::vector<std::unique_ptr<NetMessage>> v;
        v.push_back(std::make_unique<StartGameMsg>());
        v.push_back(std::make_unique<DisconnectMsg>());
        v.push_back(std::make_unique<InputDataMsg>());
        v.push_back(std::make_unique<PosDataMsg>());
        v.push_back(std::make_unique<ChatMsg>());
        v.push_back(std::make_unique<FireWeaponMsg>());
        v.push_back(std::make_unique<InitPlayerDataMsg>());
        v.push_back(std::make_unique<RespawnMsg>());
        v.push_back(std::make_unique<CrashedMsg>());
        v.push_back(std::make_unique<PickupMsg>());
        v.push_back(std::make_unique<TimeStampMsg>());
        v.push_back(std::make_unique<AvatarLineMsg>());
        v.push_back(std::make_unique<SynchMsg>());
        v.push_back(std::make_unique<ScoresMsg>());
        return v;
    }();
    // Whole lengths on the wire, header included, by type number: 30 at index 3 is the position
    // message and 5 + 17 + 33 = 55 at index 6 the player entry.
    const std::array<int, kMessageTypeCount> sizes{3, 2, 11, 30, 66, 6, 55, 4, 7, 9, 5, 131, 5, 26};
    for (std::size_t i = 0; i < all.size(); ++i) {
        NetMessage& message = *all[i];
        message.slot = 5;
        ASSERT_EQ(message.type, i);
        EXPECT_EQ(message.size(), sizes[i]);
        const Bytes bytes = encode(message);
        auto decoded = netMessageDecode(bytes);
        ASSERT_NE(decoded, nullptr) << "type " << i;
        EXPECT_EQ(typeid(*decoded), typeid(message));
        EXPECT_EQ(decoded->slot, 5);
        EXPECT_EQ(decoded->size(), sizes[i]);
    }
}

TEST(PutBitsTest, OrsOnlyTheCountedBitsAndIgnoresRangesOutside) {
    // Bit 31 is set beforehand and must survive, which shows that the new bits are ORed in and the
    // rest left alone. The arguments after the word are target bit, count, value and the first bit
    // taken from the value.
    std::uint32_t word = 0x80000000u;
    putBits32(&word, 4, 8, 0xABCDu, 4);  // bits 4-11 of 0xABCD are 0xBC
    EXPECT_EQ(word, 0x80000BC0u);
    putBits32(&word, 28, 8, 0xFFu, 0);  // the four bits above 31 are dropped
    EXPECT_EQ(word, 0xF0000BC0u);
    std::uint32_t whole = 0;
    // A full word is a boundary of its own: in C++ a 32-bit mask built by shifting 1 by 32 places
    // would be undefined.
    putBits32(&whole, 0, 32, 0x12345678u, 0);
    EXPECT_EQ(whole, 0x12345678u);
    // Target bit 32, a count of 33 and a source bit of -1 are ignored. Bit 0 of 0x12345678 is
    // clear, so a stray 1 stored there would show.
    putBits32(&whole, 32, 1, 1u, 0);
    putBits32(&whole, 0, 33, 1u, 0);
    putBits32(&whole, 0, 1, 1u, -1);
    EXPECT_EQ(whole, 0x12345678u);
}

}  // namespace
