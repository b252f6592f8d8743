#pragma once
// The base of the match's network messages and their wire header. A message on the TCP
// stream starts with its total length (byte 0); byte 1 holds the type in bits 0-4 and
// the sender's player slot in bits 5-7. Multi-byte integers are little-endian.
//
// Objects are plain data: the sender builds one, sets the slot and the fields, and
// writes it; the receiver gets one from netMessageDecode. Any thread, no sharing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace net {

enum class MessageType : std::uint8_t {
    StartGame = 0,
    Disconnect = 1,
    InputData = 2,
    PosData = 3,
    Chat = 4,
    FireWeapon = 5,
    InitPlayerData = 6,
    Respawn = 7,
    Crashed = 8,
    Pickup = 9,
    TimeStamp = 10,
    AvatarLine = 11,
    Synch = 12,
    Scores = 13,
};
inline constexpr int kMessageTypeCount = 14;

inline constexpr int kMaxPlayers = 6;           // slots 0 (the host) to 5
inline constexpr std::size_t kEncodeBytes = 256; // holds every message

class NetMessage {
public:
    // A bare header: length 2, type 0, slot 0.
    NetMessage() = default;
    virtual ~NetMessage() = default;

    [[nodiscard]] int size() const { return length; }
    [[nodiscard]] MessageType messageType() const { return static_cast<MessageType>(type); }

    // Encodes size() bytes into out and returns true; writes nothing and returns false
    // when out is shorter. The object is left as it was.
    [[nodiscard]] bool write(std::span<std::uint8_t> out) const;
    // Fills the object from a block that starts with the header. False, with the object
    // in an unspecified state, when the block is not exactly this message or a value is
    // outside what a sender can mean (a slot beyond the players, a line beyond the picture).
    [[nodiscard]] bool read(std::span<const std::uint8_t> block);
    // One line (or a few) for the debug console, cut to fit the buffer and always
    // terminated; nothing happens with an empty buffer.
    virtual void describe(std::span<char> text) const;

    std::uint8_t length = 2;
    std::uint8_t type = 0;
    std::uint8_t slot = 0;

protected:
    NetMessage(std::uint8_t fixedLength, MessageType fixedType)
        : length(fixedLength), type(static_cast<std::uint8_t>(fixedType)) {}

    // The bytes after the header; `out` and `block` are exactly size() bytes long.
    virtual void writeFields(std::span<std::uint8_t> out) const;
    [[nodiscard]] virtual bool readFields(std::span<const std::uint8_t> block);
};

// A new message for a block of exactly one message, or null: a type above 13, a length
// byte or block length other than the type's size, or a value the type refuses. Never
// reads outside the block.
[[nodiscard]] std::unique_ptr<NetMessage> netMessageDecode(std::span<const std::uint8_t> block);

// ORs the `count` bits of `value` that begin at `sourceBit` into *word at `destBit`;
// bits that would land above bit 31 are dropped, other bits of *word stay, so the word
// is cleared first. Arguments outside 0..31 (count 0..32) change nothing.
void putBits32(std::uint32_t* word, int destBit, int count, std::uint32_t value, int sourceBit);

// Little-endian words and numbers inside a message; bytes beyond the span read as zero
// and are not written, so a word may overhang the end of a message.
[[nodiscard]] std::uint32_t loadWord(std::span<const std::uint8_t> bytes, std::size_t offset);
void storeWord(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t word);

}  // namespace net
