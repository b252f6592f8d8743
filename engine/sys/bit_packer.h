#pragma once
// The bit copier that packs bit fields into bytes: the own image format's bit stream
// and the network messages' header byte are built with it.

#include <cstdint>

namespace sys {

// ORs the n bits of src that begin at bit srcBit into *dest, moved to begin at bit
// destBit; bits that would land above bit 7 are dropped and the other bits of *dest
// stay, so callers clear a byte before filling it. destBit and srcBit are 0..7 and n
// is 0..8; arguments outside those ranges change nothing.
void putBits8(std::uint8_t* dest, int destBit, int n, std::uint8_t src, int srcBit);

// The number of bits that hold every value from 0 to range: 0 for 0, 1 for 1, 2 for
// 2..3, ..., 8 for 128..255.
[[nodiscard]] int bitsForRange(std::uint8_t range);

}  // namespace sys
