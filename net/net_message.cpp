/*
 * Encodes and checks the two-byte header shared by the match's messages, and supplies bit and word
 * helpers for their bodies. write clears the output, sets the header and passes the same span to
 * the virtual writeFields; read tests the header first and only then calls readFields. The base
 * versions of both hooks do nothing, so a bare header is a complete message.
 */
#include "net/net_message.h"

#include <cstdio>

#include "engine/sys/bit_packer.h"

namespace net {

void putBits32(std::uint32_t* word, int destBit, int count, std::uint32_t value, int sourceBit) {
    if (word == nullptr || destBit < 0 || destBit > 31 || sourceBit < 0 || sourceBit > 31 || count < 0 ||
        count > 32) {
        return;
    }
    // Shifting a 32-bit value by 32 is undefined, so a full count gets its mask directly.
    const std::uint32_t mask = count == 32 ? 0xFFFFFFFFu : ((1u << count) - 1u);
    *word |= ((value >> sourceBit) & mask) << destBit;
}

std::uint32_t loadWord(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4 && offset + i < bytes.size(); ++i) {
        // Byte 0 lands lowest: 34 12 at the very end of a block loads as 0x1234.
        word |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    }
    return word;
}

void storeWord(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t word) {
    for (std::size_t i = 0; i < 4 && offset + i < bytes.size(); ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
}

bool NetMessage::write(std::span<std::uint8_t> out) const {
    if (out.size() < length || length < 2) {
        return false;
    }
    const auto message = out.first(length);
    // Name fields are written without their padding, so the bytes behind a short name are zero
    // only because of this fill.
    std::fill(message.begin(), message.end(), std::uint8_t{0});
    message[0] = length;
    sys::putBits8(&message[1], 0, 5, type, 0);
    sys::putBits8(&message[1], 5, 3, slot, 0);
    writeFields(message);
    return true;
}

bool NetMessage::read(std::span<const std::uint8_t> block) {
    // The size is compared first; with length at 2 or more, that makes block[0] and block[1]
    // readable.
    if (block.size() != length || block[0] != length) {
        return false;
    }
    std::uint8_t readType = 0;
    std::uint8_t readSlot = 0;
    sys::putBits8(&readType, 0, 5, block[1], 0);
    sys::putBits8(&readSlot, 0, 3, block[1], 5);
    // The header's three bits reach slot 7; no match has more than six players.
    if (readType != type || readSlot >= kMaxPlayers) {
        return false;
    }
    slot = readSlot;
    return readFields(block);
}

void NetMessage::describe(std::span<char> text) const {
    if (!text.empty()) {
        std::snprintf(text.data(), text.size(), "NetMsg (P%d): Base class: Type: %d", slot, type);
    }
}

void NetMessage::writeFields(std::span<std::uint8_t>) const {}

bool NetMessage::readFields(std::span<const std::uint8_t>) { return true; }

}  // namespace net
