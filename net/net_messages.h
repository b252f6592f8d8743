#pragma once
// The fourteen messages of a networked match. Each constructor sets the fixed length,
// the type and the defaults; the sender sets the slot and the fields. Slots named in a
// field are player slots 0..5 (-1 where a field says "none").
//
// Decoding takes every value a sender can put into a message, a message left at its
// constructed defaults included, and refuses only values no sender can mean: a slot
// beyond the six, a kind, weapon, rank or avatar line outside its table.

#include <array>
#include <cstdint>
#include <string_view>

#include "net/net_message.h"
#include "platform/d3dx/math.h"

namespace net {

// Pilot ranks run from "Pilot Officer" (0) to "Air Chief Marshal".
inline constexpr int kMaxRank = 9;

class StartGameMsg : public NetMessage {
public:
    StartGameMsg() : NetMessage(3, MessageType::StartGame) {}
    void describe(std::span<char> text) const override;
    std::int8_t humanCount = 0;  // 0..6; 0 only when left at its default

protected:
    void writeFields(std::span<std::uint8_t> out) const override;
    [[nodiscard]] bool readFields(std::span<const std::uint8_t> block) override;
};

class DisconnectMsg : public NetMessage {
public:
    DisconnectMsg() : NetMessage(2, MessageType::Disconnect) {}
    void describe(std::span<char> text) const override;
};

// The base of every message with a time: a world step, or for SynchMsg the sender's
// match clock in ms. 24 bits travel, so the time arrives modulo 2^24.
class TimeStampMsg : public NetMessage {
public:
    TimeStampMsg() : NetMessage(5, MessageType::TimeStamp) {}
    void describe(std::span<char> text) const override;
    std::int32_t time = 0;

protected:
    TimeStampMsg(std::uint8_t fixedLength, MessageType fixedType) : NetMessage(fixedLength, fixedType) {}
    void writeFields(std::span<std::uint8_t> out) const override;
    [[nodiscard]] bool readFields(std::span<const std::uint8_t> block) override;
};

class SynchMsg : public TimeStampMsg {
public:
    SynchMsg() : TimeStampMsg(5, MessageType::Synch) {}
    void describe(std::span<char> text) const override;
};

// One player's control axes for a world step; full deflection is 1000. Each axis
// travels in 11 bits, so values outside -1024..1023 arrive wrapped.
class InputDataMsg : public TimeStampMsg {
public:
    InputDataMsg() : TimeStampMsg(11, MessageType::InputData) {}
    void describe(std::span<char> text) const override;
    std::int32_t aileron = 0;
    std::int32_t elevator = 0;
    std::int32_t rudder = 0;
    std::int32_t throttle = 0;

protected:
    void writeFields(std::span<std::uint8_t> out) const override;
    [[nodiscard]] bool readFields(std::span<const std::uint8_t> block) override;
};

// A correction of one aircraft's root body, in fixed point with 1/128 steps: positions
// (metres, world frame) x and z in -8192..8192, y in -2048..14336; velocities (m/s) and
// angular velocities (rad/s) in -256..256; quaternion components in 1/128 steps of
// -1..1. Values outside arrive wrapped; values that are not finite travel as the bottom
// of their range.
class PosDataMsg : public TimeStampMsg {
public:
    PosDataMsg() : TimeStampMsg(30, MessageType::PosData) {}
    void describe(std::span<char> text) const override;
    std::int8_t aircraftSlot = 0;
    d3dx::Vector3 position;
    d3dx::Quaternion orientation{0.0f, 0.0f, 0.0f, 0.0f};
    d3dx::Vector3 linearVelocity;
    d3dx::Vector3 angularVelocity;

protected:
    void writeFields(std::span<std::uint8_t> out) const override;
    [[nodiscard]] bool readFields(std::span<const std::uint8_t> block) override;
};

// A chat line: 64 bytes as they stand; the text ends at the first zero or after 64.
class ChatMsg : public NetMessage {
public:
    ChatMsg() : NetMessage(66, MessageType::Chat) {}
    void describe(std::span<char> text) const override;
    // Copies up to 64 bytes of the line and zero-fills the rest.
    void setText(std::string_view line);
    [[nodiscard]] std::string_view textView() const;
    std::array<char, 64> text{};

protected:
    void writeFields(std::span<std::uint8_t> out) const override;
    [[nodiscard]] bool readFields(std::span<const std::uint8_t> block) override;
};

class FireWeaponMsg : public TimeStampMsg {
public:
    FireWeaponMsg() : TimeStampMsg(6, MessageType::FireWeapon) {}
    void describe(std::span<char> text) const override;
    static constexpr std::int8_t kGunBurst = 0;
    static constexpr std::int8_t kMissile = 1;
    std::int8_t weapon = kGunBurst;  // nothing else decodes

protected:
    void writeFields(std::span<std::uint8_t> out) const override;
    [[nodiscard]] bool readFields(std::span<const std::uint8_t> block) override;
};

// One entry of the player list. The names travel zero-terminated in fields of 17 and
// 33 bytes; a longer name is cut to 16 and 32 characters.
class InitPlayerDataMsg : public NetMessage {
public:
    InitPlayerDataMsg() : NetMessage(55, MessageType::InitPlayerData) {}
    void describe(std::span<char> text) const override;
    void setUserName(std::string_view name);
    void setAircraftName(std::string_view name);
    [[nodiscard]] std::string_view userNameView() const;
    [[nodiscard]] std::string_view aircraftNameView() const;
    std::int8_t playerSlot = 0;
    std::uint8_t ownSlot = 0;  // set (not 0) in the entry that names the receiver
    std::int8_t rank = 0;      // the pilot's rank, 0..kMaxRank
    std::array<char, 17> userName{};
    std::array<char, 33> aircraftName{};

protected:
    void writeFields(std::span<std::uint8_t> out) const override;
    [[nodiscard]] bool readFields(std::span<const std::uint8_t> block) override;
};

class RespawnMsg : public NetMessage {
public:
    RespawnMsg() : NetMessage(4, MessageType::Respawn) {}
    void describe(std::span<char> text) const override;
    static constexpr std::int8_t kRestart = 0;
    static constexpr std::int8_t kShotDown = 1;
    static constexpr std::int8_t kCrashedAlone = 2;
    std::int8_t kind = -1;        // one of the three, or -1 as constructed
    std::int8_t killerSlot = -1;  // -1 none

protected:
    void writeFields(std::span<std::uint8_t> out) const override;
    [[nodiscard]] bool readFields(std::span<const std::uint8_t> block) override;
};

class CrashedMsg : public NetMessage {
public:
    CrashedMsg() : NetMessage(7, MessageType::Crashed) {}
    void describe(std::span<char> text) const override;
    std::int8_t ownerSlot = -1;        // -1 none
    std::int32_t missileIndex = -1;    // scene index of the missile that hit, -1 none

protected:
    void writeFields(std::span<std::uint8_t> out) const override;
    [[nodiscard]] bool readFields(std::span<const std::uint8_t> block) override;
};

// The scene index travels as it is; the receiver checks it against its scene.
class PickupMsg : public TimeStampMsg {
public:
    PickupMsg() : TimeStampMsg(9, MessageType::Pickup) {}
    void describe(std::span<char> text) const override;
    std::int32_t objectIndex = 0;

protected:
    void writeFields(std::span<std::uint8_t> out) const override;
    [[nodiscard]] bool readFields(std::span<const std::uint8_t> block) override;
};

// Half a row of the 64 x 64 avatar picture: line n is row n / 2, columns 0-31 for an
// even n and 32-63 for an odd one. Pixels are ARGB values.
class AvatarLineMsg : public NetMessage {
public:
    static constexpr int kLines = 128;
    static constexpr int kPixels = 32;
    AvatarLineMsg() : NetMessage(131, MessageType::AvatarLine) {}
    void describe(std::span<char> text) const override;
    std::uint8_t lineNumber = 0;  // 0..127
    std::array<std::uint32_t, kPixels> pixels{};

protected:
    void writeFields(std::span<std::uint8_t> out) const override;
    [[nodiscard]] bool readFields(std::span<const std::uint8_t> block) override;
};

class ScoresMsg : public NetMessage {
public:
    ScoresMsg() : NetMessage(26, MessageType::Scores) {}
    void describe(std::span<char> text) const override;
    std::array<std::int32_t, kMaxPlayers> scores{};  // by player slot

protected:
    void writeFields(std::span<std::uint8_t> out) const override;
    [[nodiscard]] bool readFields(std::span<const std::uint8_t> block) override;
};

}  // namespace net
