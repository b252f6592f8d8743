/*
 * Packs and sizes bit fields with plain shifts and masks, keeping no state.
 */
#include "engine/sys/bit_packer.h"

namespace sys {

namespace {
constexpr std::uint32_t kMasks[9] = {0, 1, 3, 7, 15, 31, 63, 127, 255};
}

void putBits8(std::uint8_t* dest, int destBit, int n, std::uint8_t src, int srcBit) {
    if (dest == nullptr || n < 0 || n > 8 || destBit < 0 || destBit > 7 || srcBit < 0 || srcBit > 7) return;
    // With n 3, src 180, srcBit 2 and destBit 5, the mask 28 leaves 20, which moves down to 5 and
    // up to 160.
    std::uint32_t t = ((kMasks[n] << srcBit) & 255u) & src;
    t >>= srcBit;
    t = (t << destBit) & 255u;
    *dest = static_cast<std::uint8_t>(*dest | t);
}

int bitsForRange(std::uint8_t range) {
    int bits = 0;
    while (bits < 8 && (range >> bits) != 0) ++bits;
    return bits;
}

}  // namespace sys
